/*
 * Follows one drag over the tree through two shared fields: a flag that a drag is under way and
 * the row to highlight. Entering takes any drag as a move, and each later move records the row and
 * then lets checkEvent answer for it. Leaving and dropping clear only the flag; a mouse press
 * clears both.
 */
#include "library/nulibrarydroptarget.h"

#include "library/nulibrarydropacceptance.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"

#include <QDropEvent>
#include <QTreeView>

NuLibraryDropTarget::NuLibraryDropTarget(QTreeView* tree)
    : QObject(tree)
    , m_tree(tree)
{
    // An item view gets its mouse events through the viewport, so a filter on the tree itself
    // would miss the presses.
    tree->viewport()->installEventFilter(this);
}

bool NuLibraryDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        m_inDragOperation = false;
        m_dragTarget = QModelIndex();
    }
    return QObject::eventFilter(watched, event);
}

ProjectModel* NuLibraryDropTarget::model() const
{
    return qobject_cast<ProjectModel*>(m_tree->model());
}

void NuLibraryDropTarget::dragEntered(QDropEvent* event)
{
    m_inDragOperation = true;
    m_dragTarget = m_tree->indexAt(event->position().toPoint());
    event->setDropAction(Qt::MoveAction);
    event->accept();
    m_tree->viewport()->update();
}

void NuLibraryDropTarget::dragMoved(QDropEvent* event)
{
    m_dragTarget = m_tree->indexAt(event->position().toPoint());
    m_inDragOperation = true;
    // Must follow the recording above: a refusal clears m_dragTarget, and recording afterwards
    // would highlight a refused row.
    checkEvent(event);
    m_tree->viewport()->update();
}

void NuLibraryDropTarget::checkEvent(QDropEvent* event)
{
    const QModelIndex row = m_tree->indexAt(event->position().toPoint());
    // Over empty ground the event keeps whatever answer it already carries.
    if (!row.isValid())
        return;
    const QString type = row.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
    const QString uid = row.siblingAtColumn(ProjectItem::UidColumn).data().toString();
    const NuLibraryDropAcceptance::Decision decision =
        NuLibraryDropAcceptance::decide(event->mimeData(), type, uid, model());
    switch (decision.outcome) {
    case NuLibraryDropAcceptance::LeaveAlone:
        return;
    case NuLibraryDropAcceptance::Accept:
        event->setDropAction(decision.action);
        event->accept();
        if (m_inDragOperation)
            m_tree->update(row);
        return;
    case NuLibraryDropAcceptance::Refuse:
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        m_dragTarget = QModelIndex();
        return;
    }
}

void NuLibraryDropTarget::dragLeft()
{
    m_inDragOperation = false;
    m_tree->viewport()->update();
}

void NuLibraryDropTarget::dropped()
{
    m_inDragOperation = false;
}
