#include "library/nuprojecttreewidget.h"

#include "library/nulibrarydragsource.h"
#include "library/nulibrarydropacceptance.h"
#include "library/nulibrarymenu.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "widgets/kystyleditemdelegate.h"
#include "widgets/kytreeexpansion.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

// What a right-click menu entry does: the tree's slot of the same name in the
// Project menu, or the signal the entry leaves the tree by.
void carryOut(NuProjectTreeWidget* tree, NuLibraryMenu::Entry entry)
{
    switch (entry) {
    case NuLibraryMenu::Rename: tree->editSelectedItem(); break;
    case NuLibraryMenu::AddProject: tree->addProjectSelected(); break;
    case NuLibraryMenu::AddContext: tree->addContextSelected(); break;
    case NuLibraryMenu::Delete: tree->delSelectedItemFromContextMenu(); break;
    case NuLibraryMenu::MoveAllCompletedToTrash: tree->moveAllCompletedToTrashFromContextMenu(); break;
    case NuLibraryMenu::EmptyTrash: tree->emptyTrashFromContextMenu(); break;
    case NuLibraryMenu::ToggleFlag: tree->setSelectedFolderTypeToggleFlagging(); break;
    case NuLibraryMenu::TypeProject: tree->setSelectedFolderTypeProject(); break;
    case NuLibraryMenu::TypeFolder: tree->setSelectedFolderTypeFolder(); break;
    case NuLibraryMenu::TypeMeeting: tree->setSelectedFolderTypeMeeting(); break;
    case NuLibraryMenu::StatusGreen: tree->setSelectedFolderStatusGreen(); break;
    case NuLibraryMenu::StatusYellow: tree->setSelectedFolderStatusYellow(); break;
    case NuLibraryMenu::StatusRed: tree->setSelectedFolderStatusRed(); break;
    case NuLibraryMenu::RunActive: tree->setSelectedFolderStatusActive(); break;
    case NuLibraryMenu::RunOnHold: tree->setSelectedFolderStatusOnHold(); break;
    case NuLibraryMenu::RunCancelled: tree->setSelectedFolderStatusCancelled(); break;
    case NuLibraryMenu::RunCompleted: tree->setSelectedFolderStatusCompleted(); break;
    }
}

} // namespace

NuProjectTreeWidget::NuProjectTreeWidget(QWidget* parent)
    : QTreeView(parent)
{
    setAcceptDrops(true);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    setHeaderHidden(true);
    setIconSize(QSize(22, 22));
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { showContextMenu(pos); });
    m_delegate = new KyStyledItemDelegate(nullptr);
    setItemDelegate(m_delegate);
}

NuProjectTreeWidget::~NuProjectTreeWidget()
{
    setItemDelegate(nullptr);
    delete m_delegate;
}

void NuProjectTreeWidget::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTreeView::scrollTo(KyTreeExpansion::reachableRow(index), hint);
}

QString NuProjectTreeWidget::currentRowText(int column) const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QString();
    return current.siblingAtColumn(column).data(Qt::DisplayRole).toString();
}

QWidget* NuProjectTreeWidget::openEditor() const
{
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    const QList<QLineEdit*> editors = viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    for (QLineEdit* editor : editors) {
        // Also while the window is hidden on its way out; a closed editor is hidden itself.
        if (editor->isVisibleTo(viewport()))
            return editor;
    }
    return nullptr;
}

void NuProjectTreeWidget::commitOpenEditor()
{
    if (QWidget* editor = openEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// ---------------------------------------------------------------------------
// Context menu and the project setters

void NuProjectTreeWidget::showContextMenu(const QPoint& pos, bool actionWheelClicked)
{
    QPoint screenPos = pos;
    if (!actionWheelClicked) {
        const QModelIndex row = indexAt(pos);
        if (!row.isValid())
            return;
        const QModelIndex first = row.siblingAtColumn(0);
        if (first != currentIndex().siblingAtColumn(0))
            setCurrentIndex(first);
        emit activated(first);
        screenPos = viewport()->mapToGlobal(pos);
    }
    // The menu's entries may reset the tree; the menu must not outlive this call.
    NuLibraryMenu menu(currentIndex(), this);
    connect(&menu, &NuLibraryMenu::chosen, this, [this](NuLibraryMenu::Entry entry) { carryOut(this, entry); });
    menu.exec(screenPos);
}

void NuProjectTreeWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    emit currentRowChanged(current);
}

void NuProjectTreeWidget::setSelectedProjectColumn(int column, const QString& value)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !model())
        return;
    // A context row would take the value as its new name.
    if (current.siblingAtColumn(ProjectItem::TypeColumn).data().toString() != QLatin1String("P"))
        return;
    model()->setData(current.siblingAtColumn(column), value, Qt::EditRole);
    emit projectStatusChanged(current, current);
}

void NuProjectTreeWidget::setSelectedFolderTypeToggleFlagging()
{
    const bool flagged = currentRowText(ProjectItem::FlaggedColumn) == QLatin1String("1");
    setSelectedProjectColumn(ProjectItem::FlaggedColumn, flagged ? QStringLiteral("0") : QStringLiteral("1"));
}

void NuProjectTreeWidget::setSelectedFolderTypeProject() { setSelectedProjectColumn(ProjectItem::CategoryColumn, QStringLiteral("0")); }
void NuProjectTreeWidget::setSelectedFolderTypeFolder() { setSelectedProjectColumn(ProjectItem::CategoryColumn, QStringLiteral("1")); }
void NuProjectTreeWidget::setSelectedFolderTypeMeeting() { setSelectedProjectColumn(ProjectItem::CategoryColumn, QStringLiteral("2")); }
void NuProjectTreeWidget::setSelectedFolderStatusGreen() { setSelectedProjectColumn(ProjectItem::StatusColumn, QStringLiteral("0")); }
void NuProjectTreeWidget::setSelectedFolderStatusYellow() { setSelectedProjectColumn(ProjectItem::StatusColumn, QStringLiteral("1")); }
void NuProjectTreeWidget::setSelectedFolderStatusRed() { setSelectedProjectColumn(ProjectItem::StatusColumn, QStringLiteral("2")); }
void NuProjectTreeWidget::setSelectedFolderStatusActive() { setSelectedProjectColumn(ProjectItem::RunstatusColumn, QStringLiteral("0")); }
void NuProjectTreeWidget::setSelectedFolderStatusOnHold() { setSelectedProjectColumn(ProjectItem::RunstatusColumn, QStringLiteral("1")); }
void NuProjectTreeWidget::setSelectedFolderStatusCancelled() { setSelectedProjectColumn(ProjectItem::RunstatusColumn, QStringLiteral("2")); }
void NuProjectTreeWidget::setSelectedFolderStatusCompleted() { setSelectedProjectColumn(ProjectItem::RunstatusColumn, QStringLiteral("3")); }

void NuProjectTreeWidget::editSelectedItem() { emit editCurrentItem(); }
void NuProjectTreeWidget::addProjectSelected() { emit addProject(); }
void NuProjectTreeWidget::addContextSelected() { emit addContext(); }
void NuProjectTreeWidget::delSelectedItemFromContextMenu() { emit delSelectedItem(); }
void NuProjectTreeWidget::emptyTrashFromContextMenu() { emit emptyTrash(); }
void NuProjectTreeWidget::moveAllCompletedToTrashFromContextMenu() { emit moveAllCompletedToTrash(); }

// ---------------------------------------------------------------------------
// Mouse, keys, focus and painting

void NuProjectTreeWidget::mousePressEvent(QMouseEvent* event)
{
    _mouseDownPos = event->position().toPoint();
    // The row of the list on show: a press that turns into a drag gives it back.
    m_shownBeforePress = currentIndex().siblingAtColumn(ProjectItem::UidColumn).data().toString();
    inDragOperation = false;
    dragTarget = QPersistentModelIndex();
    QTreeView::mousePressEvent(event);
}

void NuProjectTreeWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->text() == QLatin1String(" ")) {
        emit toggleQuicklook();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        if (QWidget* editor = openEditor())
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        else
            emit escapePressed();
        event->accept();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        emit delSelectedItem();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        edit(currentIndex());
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const QPersistentModelIndex before = currentIndex();
        QTreeView::keyPressEvent(event);
        if (currentIndex() != QModelIndex(before))
            emit clicked(currentIndex());
        event->accept();
        return;
    }
    default:
        QTreeView::keyPressEvent(event);
    }
}

void NuProjectTreeWidget::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    m_delegate->setMasterFocus(true);
    viewport()->update();
}

void NuProjectTreeWidget::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    m_delegate->setMasterFocus(false);
    viewport()->update();
}

void NuProjectTreeWidget::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (!inDragOperation || !dragTarget.isValid())
        return;
    const QRect row = visualRect(dragTarget);
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(QColor(88, 107, 218, 255), 2));
    painter.setBrush(QColor(88, 107, 218, 25));
    painter.drawRoundedRect(QRect(1, row.top(), viewport()->width() - 2, row.height()), 6, 6, Qt::AbsoluteSize);
    painter.restore();
}

// The selection band runs under the row's indentation too: the delegate paints it from the
// view's left edge, after the view has drawn the row's branch arrow there. The arrow of a
// selected row is drawn again, on the band, or a row given its first sub-row while selected
// would show no arrow until another row is.
void NuProjectTreeWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeView::drawRow(painter, option, index);
    if (!selectionModel() || !selectionModel()->isSelected(index) || !model()->hasChildren(index))
        return;
    const int left = columnViewportPosition(treePosition());
    const int cellLeft = visualRect(index).left();
    if (cellLeft > left)
        drawBranches(painter, QRect(left, option.rect.top(), cellLeft - left, option.rect.height()), index);
}

// ---------------------------------------------------------------------------
// Drag start and drop acceptance (NuLibraryDragSource, NuLibraryDropAcceptance).

QPixmap NuProjectTreeWidget::composeDragIconForIndex(QModelIndex index)
{
    return NuLibraryDragSource::composeDragIconForIndex(index, width());
}

void NuProjectTreeWidget::checkEvent(QDropEvent* event)
{
    const QModelIndex row = indexAt(event->position().toPoint());
    switch (NuLibraryDropAcceptance::applyTo(event, row, qobject_cast<ProjectModel*>(model()))) {
    case NuLibraryDropAcceptance::Accept:
        if (inDragOperation)
            update(row);
        break;
    case NuLibraryDropAcceptance::Refuse:
        dragTarget = QPersistentModelIndex();
        break;
    case NuLibraryDropAcceptance::LeaveAlone:
        break;
    }
}

void NuProjectTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (NuLibraryDragSource::mouseMoved(this, event, _mouseDownPos)) {
        // The drag took the button's release: the view must not go on as if
        // the button were still down, or it swallows the next click.
        setState(NoState);
        // The press made the dragged row current without showing its list: the
        // row highlighted is the list on show again (the drop may have reloaded
        // the rows, so it is found by its uid).
        auto* library = qobject_cast<ProjectModel*>(model());
        const QModelIndex shown = library && !m_shownBeforePress.isEmpty()
            ? library->indexForUID(m_shownBeforePress)
            : QModelIndex();
        if (shown.isValid() && shown.siblingAtColumn(0) != currentIndex().siblingAtColumn(0))
            setCurrentIndex(shown.siblingAtColumn(0));
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

// Every drag that enters is taken, so that moves follow: a drag refused here
// would not be heard of again over any row.
void NuProjectTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    inDragOperation = true;
    dragTarget = indexAt(event->position().toPoint());
    event->setDropAction(Qt::MoveAction);
    event->accept();
    viewport()->update();
}

void NuProjectTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    inDragOperation = true;
    dragTarget = indexAt(event->position().toPoint());
    checkEvent(event);
    viewport()->update();
}

void NuProjectTreeWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTreeView::dragLeaveEvent(event);
    inDragOperation = false;
    viewport()->update();
}

void NuProjectTreeWidget::dropEvent(QDropEvent* event)
{
    QTreeView::dropEvent(event);
    inDragOperation = false;
    viewport()->update();
    emit newItemDropped(event);
}
