#include "taskrowmoves.h"

#include "models/tasktreemodel.h"
#include "models/tasklistcomposer.h"
#include "models/tasklistloader.h"
#include "models/taskrowdecorationtracker.h"
#include "models/taskrowindex.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"
#include "storage/kytrashrule.h"

bool TaskRowMoves::placedThroughCycle(const QString& uid) const
{
    const QList<Taskling*> rows = m_model.m_rowIndex->rowsOf(uid);
    return rows.size() == 1 && inCycleTree(rows.first());
}

void TaskRowMoves::followNewParent(const QString& super_uid, const QString& uid, bool throughCycle)
{
    if (!TaskListLoader::nestsSubtasks(m_model.m_params)) {
        // A flat list whose statement does not select by the parent link keeps its rows
        // where they are; the change feed has read the task's row again.
        if (TaskListComposer::selectsByParentLink(m_model.m_params))
            m_model.readAgain();
        return;
    }
    if (throughCycle || !moveBelowNewParent(uid, super_uid))
        m_model.readAgain();
}

bool TaskRowMoves::inCycleTree(const Taskling* node) const
{
    // The root holds the column labels, not a task.
    if (!node || !node->parent())
        return false;
    while (node->parent()->parent())
        node = node->parent();
    const QString link = node->text(KyTaskColumns::ColSuperUid);
    return !link.isEmpty() && !m_model.m_rowIndex->rowsOf(link).isEmpty();
}

bool TaskRowMoves::moveChildrenToTop(Taskling* node)
{
    Taskling* root = m_model.m_rootItem;
    while (node->childCount() > 0) {
        Taskling* child = node->child(0);
        const int place = placeAmongChildren(child, root);
        if (place < 0 || !m_model.beginMoveRows(m_model.indexForNode(node), 0, 0, QModelIndex(), place))
            return false;
        node->removeChild(child);
        root->insertChild(place, child);
        m_model.endMoveRows();
    }
    m_model.noteNestedRows();
    return true;
}

bool TaskRowMoves::moveBelowNewParent(const QString& uid, const QString& parentUID)
{
    // Rows still to come were read before the change.
    if (m_model.m_staged)
        return false;
    const QList<Taskling*> rows = m_model.m_rowIndex->rowsOf(uid);
    if (rows.size() != 1)
        return false;
    Taskling* node = rows.first();
    Taskling* parent = m_model.m_rootItem;
    if (!parentUID.isEmpty()) {
        const QList<Taskling*> parents = m_model.m_rowIndex->rowsOf(parentUID);
        if (parents.size() != 1)
            return false;
        parent = parents.first();
    }
    // The database refused a parent below the task; rows placed through a cycle of links
    // may stand elsewhere once one link of it changes.
    if (node->isAncestorOf(parent) || inCycleTree(parent))
        return false;
    const int place = placeAmongChildren(node, parent);
    if (place < 0)
        return false;
    // The change feed has read the row again unless the write waits for a batch's commit.
    if (parent == m_model.m_rootItem)
        node->setText(KyTaskColumns::ColSuperUid, QString());
    else
        node->setText(KyTaskColumns::ColSuperUid, parent->text(KyTaskColumns::ColUid));

    Taskling* from = node->parent();
    const int row = node->row();
    if (from == parent && row == place)
        return true;
    // Qt counts the destination among the rows before the move.
    const int destination = from == parent && place > row ? place + 1 : place;
    if (!m_model.beginMoveRows(m_model.indexForNode(from), row, row, m_model.indexForNode(parent), destination))
        return false;
    from->removeChild(node);
    parent->insertChild(place, node);
    m_model.endMoveRows();
    if (parent != m_model.m_rootItem)
        m_model.m_nestedRows = true;
    else if (from->childCount() == 0)
        m_model.noteNestedRows();
    return true;
}

int TaskRowMoves::placeAmongChildren(const Taskling* node, const Taskling* parent) const
{
    // A project list is sorted by the task table's own order, the id last, so no two rows
    // compare equal; the siblings stand in that order already.
    const QString order = TaskListComposer::orderClause(m_model.m_params.sortOrder);
    TaskListParams flat = m_model.m_params;
    flat.structure = TaskListParams::Flat;
    if (!TaskListComposer::listStatement(flat).sql.endsWith(order))
        return -1;
    const QString uid = node->text(KyTaskColumns::ColUid);
    const KySqlRunner runner(m_model.m_db);
    int low = 0;
    int high = parent->childCount();
    const int own = node->parent() == parent ? node->row() : -1;
    if (own >= 0)
        --high;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const Taskling* sibling = parent->child(own >= 0 && middle >= own ? middle + 1 : middle);
        const TaskListStatement st =
            TaskListComposer::orderOfTwo(m_model.m_params.sortOrder, uid, sibling->text(KyTaskColumns::ColUid));
        bool read = false;
        const QVariantList first = runner.column(st.sql, st.values, &read);
        if (!read || first.size() != 2)
            return -1;
        if (first.first().toString() == uid)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

void TaskRowMoves::followMovedAway(const QString& uid)
{
    const QList<Taskling*> rows = m_model.m_rowIndex->rowsOf(uid);
    if (rows.isEmpty())
        return;
    // Read as stored: the change feed may not have read the row again yet.
    const QList<QVariant> stored = TaskListLoader(m_model.m_db).readTask(uid);
    // The Inbox also shows tasks filed under other ids; an open list leaves out completed tasks.
    const TaskListParams& params = m_model.m_params;
    const bool gone = stored.size() == KyTaskColumns::TaskColumnCount && params.listUID != KyListIds::Inbox
        && (stored.at(KyTaskColumns::ColProjectUid).toString() != params.listUID
            || KyTrashRule::isTrashed(stored.at(KyTaskColumns::ColDeletedFlag))
            || (params.completedFilter == TaskListParams::OpenTasks
                && !stored.at(KyTaskColumns::ColCompletedDt).toString().isEmpty()));
    if (!gone || m_model.m_staged || rows.size() != 1 || inCycleTree(rows.first())
        || !TaskListLoader::nestsSubtasks(params)) {
        m_model.readAgain();
        return;
    }
    // Rows below it leave with it when their tasks went along; when the task moved alone
    // they stay, at the top of the list, which no longer holds their parent.
    Taskling* node = rows.first();
    QStringList below;
    node->forEachDescendant([&below](KyTreeNode* descendant) {
        below << static_cast<Taskling*>(descendant)->text(KyTaskColumns::ColUid);
        return true;
    });
    bool read = true;
    const int held = below.isEmpty() ? 0 : TaskListLoader(m_model.m_db).countHeld(params, below, &read);
    if (!read || (held > 0 && (held != below.size() || !moveChildrenToTop(node)))) {
        m_model.readAgain();
        return;
    }
    const QModelIndex row = m_model.indexForNode(node);
    m_model.takeRows(row.row(), 1, row.parent());
}
