#include "tasklist/nuactiontreewidget.h"

#include "models/actionmodel.h"
#include "storage/undoredoobject.h"
#include "widgets/nuactiondetailsviewdelegate.h"

#include <QApplication>
#include <QKeyEvent>

NuActionTreeWidget::NuActionTreeWidget(QWidget* parent)
    : QTreeView(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    m_delegate = new NuActionDetailsViewDelegate(nullptr);
    setItemDelegate(m_delegate);
    m_delegate->setDelegateViewMode(0);
    m_delegate->setCurrentWidthForOptionRectWorkaround(float(width()));
}

NuActionTreeWidget::~NuActionTreeWidget()
{
    setItemDelegate(nullptr);
    delete m_delegate;
}

void NuActionTreeWidget::setCurrentProjectUID(const QString& uid)
{
    if (uid != m_currentProjectUID)
        m_delegate->setState(0);
    m_currentProjectUID = uid;
}

QWidget* NuActionTreeWidget::openEditor() const
{
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    QWidget* widget = QApplication::focusWidget();
    while (widget && widget->parentWidget() != viewport())
        widget = widget->parentWidget();
    return widget;
}

void NuActionTreeWidget::delSelectedItem()
{
}

void NuActionTreeWidget::deselectCurrentIndex()
{
    m_delegate->setState(0);
    if (QWidget* editor = openEditor())
        QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (selectionModel()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void NuActionTreeWidget::prepareModelChange()
{
    if (QWidget* editor = openEditor()) {
        commitData(editor);
        QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        setFocus();
    }
}

void NuActionTreeWidget::forceRefreshOfCurrentIndex()
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        update(current);
    viewport()->update();
}

void NuActionTreeWidget::editorUpdateSaveState()
{
    if (QWidget* editor = openEditor())
        itemDelegate()->setModelData(editor, model(), currentIndex());
}

void NuActionTreeWidget::editorUpdateCalculations()
{
}

void NuActionTreeWidget::currentListNeedsRecount()
{
    emit itemCountInListChanged(currentIndex().siblingAtColumn(ActionModel::ColUid).data().toString());
}

void NuActionTreeWidget::setItemCountForContextUIDChanged(QString contextUID)
{
    emit itemCountForContextUIDChanged(contextUID);
}

void NuActionTreeWidget::setContextModelInvalidated()
{
    emit contextModelInvalidated();
}

void NuActionTreeWidget::scopeBarReloadForContexts()
{
    emit scopeBarNeedsReloadForContexts();
}

void NuActionTreeWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Pickers of the editor are separate windows; they must not outlive it.
    if (editor) {
        static const char* const pickerOwners[] = { "contextLineEdit", "dateLineCalendarButton",
                                                    "protectionLevelPopUpButton", "repeatPopUpButton" };
        for (const char* name : pickerOwners) {
            if (QObject* owner = editor->findChild<QObject*>(QLatin1String(name)))
                QMetaObject::invokeMethod(owner, "closePicker");
        }
    }
    m_delegate->setState(0);
    QTreeView::closeEditor(editor, hint);
    setFocus();
    emit itemEditorClosed();
    emit activated(currentIndex());
}

void NuActionTreeWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        emit toggleQuicklook();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void NuActionTreeWidget::focusInEvent(QFocusEvent* event)
{
    m_delegate->setMasterFocus(true);
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void NuActionTreeWidget::focusOutEvent(QFocusEvent* event)
{
    m_delegate->setMasterFocus(false);
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

void NuActionTreeWidget::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    m_delegate->setCurrentWidthForOptionRectWorkaround(float(width()));
}
