#ifndef TASKTREEWALK_H
#define TASKTREEWALK_H

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "models/taskling.h"

// Walks over a loaded task tree. None of them recurses, so a chain of sub-tasks
// of any depth is safe; none of them reads the database.
class TaskTreeWalk
{
public:
    // The first node below node (depth first, in display order) whose uid is uid.
    static Taskling* firstWithUID(Taskling* node, const QString& uid);
    // The non-empty values of one column below node, depth first (a task, then its sub-tasks).
    static QStringList columnValuesBelow(Taskling* node, int column);
    // The task uids of the nodes and all below them, and their project uids (a run of
    // equal ones once), in one walk; the texts are the nodes' own, shared.
    static void collectRowUIDs(const QList<Taskling*>& nodes, QStringList* tasks, QStringList* projects);
    // Calls visit for the nodes and every node below them, depth first in display order,
    // while it answers true; false when it stopped the walk.
    template<typename Visit>
    static bool forEachRow(const QList<Taskling*>& nodes, Visit visit)
    {
        const auto below = [&visit](KyTreeNode* node) { return visit(static_cast<Taskling*>(node)); };
        for (Taskling* node : nodes) {
            if (!visit(node) || !node->forEachDescendant(below))
                return false;
        }
        return true;
    }
    // The task uids of the nodes and all below them that uids holds, in walk order.
    static QStringList rowUIDsIn(const QList<Taskling*>& nodes, const QSet<QString>& uids);
    static QList<Taskling*> childrenOf(Taskling* node);
    // The children of node that have rows below them.
    static QList<Taskling*> childrenWithRowsBelow(const Taskling* node);
};

#endif // TASKTREEWALK_H
