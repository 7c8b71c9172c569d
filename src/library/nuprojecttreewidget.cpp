#include "library/nuprojecttreewidget.h"

#include "widgets/kystyleditemdelegate.h"

#include <QKeyEvent>

namespace {
enum LibraryColumn { ColType = 1, ColCategory = 4, ColFlagged = 5, ColStatus = 6, ColRunStatus = 7 };
}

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
    if (current.siblingAtColumn(ColType).data().toString() != QLatin1String("P"))
        return;
    const QModelIndex target = current.siblingAtColumn(column);
    const QModelIndex before = current.siblingAtColumn(0);
    if (model()->setData(target, value, Qt::EditRole))
        emit projectStatusChanged(before, before);
}

void NuProjectTreeWidget::setSelectedFolderTypeToggleFlagging()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const bool flagged = current.siblingAtColumn(ColFlagged).data().toString() == QLatin1String("1");
    setSelectedProjectColumn(ColFlagged, flagged ? QStringLiteral("0") : QStringLiteral("1"));
}

void NuProjectTreeWidget::setSelectedFolderTypeProject() { setSelectedProjectColumn(ColCategory, QStringLiteral("0")); }
void NuProjectTreeWidget::setSelectedFolderTypeFolder() { setSelectedProjectColumn(ColCategory, QStringLiteral("1")); }
void NuProjectTreeWidget::setSelectedFolderTypeMeeting() { setSelectedProjectColumn(ColCategory, QStringLiteral("2")); }
void NuProjectTreeWidget::setSelectedFolderStatusGreen() { setSelectedProjectColumn(ColStatus, QStringLiteral("0")); }
void NuProjectTreeWidget::setSelectedFolderStatusYellow() { setSelectedProjectColumn(ColStatus, QStringLiteral("1")); }
void NuProjectTreeWidget::setSelectedFolderStatusRed() { setSelectedProjectColumn(ColStatus, QStringLiteral("2")); }
void NuProjectTreeWidget::setSelectedFolderStatusActive() { setSelectedProjectColumn(ColRunStatus, QStringLiteral("0")); }
void NuProjectTreeWidget::setSelectedFolderStatusOnHold() { setSelectedProjectColumn(ColRunStatus, QStringLiteral("1")); }
void NuProjectTreeWidget::setSelectedFolderStatusCancelled() { setSelectedProjectColumn(ColRunStatus, QStringLiteral("2")); }
void NuProjectTreeWidget::setSelectedFolderStatusCompleted() { setSelectedProjectColumn(ColRunStatus, QStringLiteral("3")); }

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
