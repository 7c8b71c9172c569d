#ifndef TASKROWMOVES_H
#define TASKROWMOVES_H

#include <QString>

class TaskTreeModel;
class Taskling;

// Follows a task's new parent link in the model's tree without reading the list again:
// the task's row, with the rows below it, goes where a load of the list would place it.
// A list that cannot place it so is read again in stages, as on a list switch.
class TaskRowMoves
{
public:
    explicit TaskRowMoves(TaskTreeModel& model) : m_model(model) {}

    // Whether the task's row was placed by a cycle of parent links: asked before its
    // link is written, as the change feed reads the row again as it is written.
    bool placedThroughCycle(const QString& uid) const;
    // The task's parent link was written (empty parent: top level): its row moves.
    void followNewParent(const QString& parentUID, const QString& uid, bool throughCycle);
    // The task was moved to another list behind the model: its row leaves, with the rows
    // below it, when the task is no longer in this project's list.
    void followMovedAway(const QString& uid);

private:
    // The row of a task whose parent link changed to parentUID, moved where a load puts it;
    // false where that cannot be told here.
    bool moveBelowNewParent(const QString& uid, const QString& parentUID);
    // Where node goes among parent's children (those in the list's order, node not
    // counted), found by the database's own order; -1 when a comparison failed.
    int placeAmongChildren(const Taskling* node, const Taskling* parent) const;
    // Whether the rows of node's tree were placed by a cycle of parent links: a tree whose
    // top row has a parent link to a row of the list (a top row whose parent the list
    // does not hold stands there by its own link).
    bool inCycleTree(const Taskling* node) const;
    // The rows right below node go to the top level, each with the rows below it, where a
    // load places them; false where that cannot be told here.
    bool moveChildrenToTop(Taskling* node);

    TaskTreeModel& m_model;
};

#endif // TASKROWMOVES_H
