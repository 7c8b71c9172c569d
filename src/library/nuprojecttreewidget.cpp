#include "library/nuprojecttreewidget.h"

#include "library/nulibrarydragsource.h"
#include "library/nulibrarydroptarget.h"

#include "models/projectitem.h"
#include "widgets/kystyleditemdelegate.h"

#include <QDropEvent>
#include <QKeyEvent>


NuProjectTreeWidget::NuProjectTreeWidget(QWidget* parent)
    : QTreeView(parent)
{
    setHeaderHidden(true);
    setIconSize(QSize(22, 22));
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    m_delegate = new KyStyledItemDelegate(this);
    setItemDelegate(m_delegate);
    setAcceptDrops(true);
    m_dragSource = new NuLibraryDragSource(this);
    m_dropTarget = new NuLibraryDropTarget(this);
}

void NuProjectTreeWidget::showContextMenu(const QPoint& pos, bool wheel)
{
    Q_UNUSED(pos);
    Q_UNUSED(wheel);
}

void NuProjectTreeWidget::setSelectedProjectColumn(int column, const QString& value)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !model())
        return;
    if (current.siblingAtColumn(ProjectItem::TypeColumn).data().toString() != QLatin1String("P"))
        return;
    const QModelIndex target = current.siblingAtColumn(column);
    const QModelIndex before = current.siblingAtColumn(ProjectItem::NameColumn);
    if (model()->setData(target, value, Qt::EditRole))
        emit projectStatusChanged(before, before);
}

void NuProjectTreeWidget::setSelectedFolderTypeToggleFlagging()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const bool flagged = current.siblingAtColumn(ProjectItem::FlaggedColumn).data().toString() == QLatin1String("1");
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

void NuProjectTreeWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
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

QPixmap NuProjectTreeWidget::composeDragIconForIndex(QModelIndex index)
{
    return NuLibraryDragSource::composeDragIconForIndex(index, width());
}

void NuProjectTreeWidget::checkEvent(QDropEvent* event)
{
    m_dropTarget->checkEvent(event);
}

bool NuProjectTreeWidget::inDragOperation() const
{
    return m_dropTarget->inDragOperation();
}

QModelIndex NuProjectTreeWidget::dragTarget() const
{
    return m_dropTarget->dragTarget();
}

void NuProjectTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_dragSource->mouseMoved(event);
    QTreeView::mouseMoveEvent(event);
}

void NuProjectTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    m_dropTarget->dragEntered(event);
}

void NuProjectTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    m_dropTarget->dragMoved(event);
}

void NuProjectTreeWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTreeView::dragLeaveEvent(event);
    m_dropTarget->dragLeft();
}

void NuProjectTreeWidget::dropEvent(QDropEvent* event)
{
    QTreeView::dropEvent(event);
    m_dropTarget->dropped();
    emit newItemDropped(event);
}
