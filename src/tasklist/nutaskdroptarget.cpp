/*
 * Follows a drag over the task tree and keeps the two things the highlight depends on: whether a
 * drag is under way and which row it aims at. Entering and moving both go through checkEvent,
 * which puts NuTaskDropAcceptance's answer on the event and corrects the target row. The drop is
 * judged once more, and leaving or dropping ends the operation.
 */
#include "tasklist/nutaskdroptarget.h"

#include "tasklist/nutasktreeview.h"
#include "tasklist/nutaskdropacceptance.h"

#include <QDropEvent>

NuTaskDropTarget::NuTaskDropTarget(NuTaskTreeView* tree)
    : m_tree(tree)
{
}

void NuTaskDropTarget::dragEntered(QDropEvent* event)
{
    dragMoved(event);
    // A refused entry leaves no operation under way, even where a refused move would keep it.
    if (!event->isAccepted() && m_inDragOperation) {
        m_inDragOperation = false;
        m_dragTarget = QModelIndex();
        m_tree->viewport()->repaint();
    }
}

void NuTaskDropTarget::dragMoved(QDropEvent* event)
{
    // Set before checkEvent, which may end the operation or change the target; the repaint comes
    // last to show the outcome.
    m_inDragOperation = true;
    m_dragTarget = m_tree->indexAt(event->position().toPoint());
    checkEvent(event);
    m_tree->viewport()->repaint();
}

NuTaskDropAcceptance::Decision NuTaskDropTarget::decide(const QDropEvent* event) const
{
    NuTaskDropAcceptance::Situation situation;
    situation.mime = event->mimeData();
    situation.modifiers = event->modifiers();
    situation.listUID = m_tree->currentProjectUID();
    situation.listKind = m_tree->currentProjectListKind();
    situation.dashboardStyle = !m_tree->acceptDrops();
    return NuTaskDropAcceptance::decide(situation);
}

void NuTaskDropTarget::checkEvent(QDropEvent* event)
{
    const NuTaskDropAcceptance::Decision decision = decide(event);
    const QModelIndex row = m_tree->indexAt(event->position().toPoint());
    switch (decision.outcome) {
    case NuTaskDropAcceptance::LeaveAlone:
        return;
    case NuTaskDropAcceptance::Refuse:
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        m_dragTarget = QModelIndex();
        if (decision.endsDragOperation)
            m_inDragOperation = false;
        return;
    case NuTaskDropAcceptance::Accept:
        break;
    }
    event->setDropAction(decision.action);
    event->accept();
    switch (decision.target) {
    case NuTaskDropAcceptance::NoRow:
        m_dragTarget = QModelIndex();
        return;
    case NuTaskDropAcceptance::SubtaskHitTest:
        // Left of the limit the row is not the parent, so the whole list becomes the target.
        m_dragTarget = NuTaskDropAcceptance::isSubtaskDrop(row, event->position().x()) ? row : QModelIndex();
        break;
    case NuTaskDropAcceptance::RowUnderPointer:
        break;
    }
    repaintRow(row);
}

void NuTaskDropTarget::dragLeft()
{
    m_inDragOperation = false;
    m_tree->viewport()->repaint();
}

void NuTaskDropTarget::dropped(QDropEvent* event)
{
    m_inDragOperation = false;
    // Decided afresh, since the modifiers may have changed since the last move.
    const NuTaskDropAcceptance::Decision decision = decide(event);
    if (decision.outcome == NuTaskDropAcceptance::Accept)
        event->setDropAction(decision.action);
}

void NuTaskDropTarget::repaintRow(const QModelIndex& row)
{
    if (row.isValid())
        m_tree->update(row);
}
