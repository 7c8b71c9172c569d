#include "tasklist/nuactiontreewidget.h"

#include "models/actionmodel.h"
#include "storage/undoredoobject.h"
#include "panels/nuprotectionlevelinspector.h"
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

    connect(m_delegate, &NuActionDetailsViewDelegate::itemCountForContextUIDChanged, this,
            &NuActionTreeWidget::setItemCountForContextUIDChanged);
    connect(m_delegate, &NuActionDetailsViewDelegate::contextModelInvalidated, this,
            &NuActionTreeWidget::setContextModelInvalidated);
    connect(m_delegate, &NuActionDetailsViewDelegate::scopeBarNeedsReloadForContexts, this,
            &NuActionTreeWidget::scopeBarReloadForContexts);
    connect(m_delegate, &NuActionDetailsViewDelegate::updateCalculationsRequested, this,
            &NuActionTreeWidget::editorUpdateCalculations);
    connect(m_delegate, &NuActionDetailsViewDelegate::updateSaveStateRequested, this,
            &NuActionTreeWidget::editorUpdateSaveState);
    connect(m_delegate->protectionLevelPicker(), &NuProtectionLevelInspector::protectionLevelChanged, this,
            &NuActionTreeWidget::currentListNeedsRecount);
}

void NuActionTreeWidget::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QList<int>& roles)
{
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    QWidget* editor = openEditor();
    const QModelIndex edited = m_delegate->editedRow();
    if (!editor || !edited.isValid() || topLeft.parent() != edited.parent())
        return;
    if (edited.row() >= topLeft.row() && edited.row() <= bottomRight.row() && topLeft.column() <= 0)
        m_delegate->setEditorData(editor, edited.siblingAtColumn(0));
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
    // Without keyboard focus in the view (another window is active), the in-place editor
    // is still the view's open editor.
    if (!widget)
        widget = viewport()->findChild<QWidget*>(QStringLiteral("editorframe"), Qt::FindDirectChildrenOnly);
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
    m_delegate->updateCalculations(openEditor());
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
