/*
 * Answers questions about a loaded task tree by walking its nodes with a callback that returns
 * true to go on and false to stop. The walks that take one node leave that node out and accept
 * null, while the walks that take a list start with the given nodes themselves. The child helpers
 * look one level down and need a node that is not null. Pointers handed back are the tree's own
 * nodes, not copies.
 */
#include "models/tasktreewalk.h"

#include "storage/kytaskcolumns.h"
#include "models/taskling.h"

Taskling* TaskTreeWalk::firstWithUID(Taskling* node, const QString& uid)
{
    Taskling* found = nullptr;
    if (node) {
        // Answering false at the first match ends the walk, so a later row with the same uid
        // cannot replace it.
        node->forEachDescendant([&](KyTreeNode* below) {
            auto* row = static_cast<Taskling*>(below);
            if (row->textEquals(KyTaskColumns::ColUid, uid))
                found = row;
            return !found;
        });
    }
    return found;
}

QStringList TaskTreeWalk::columnValuesBelow(Taskling* node, int column)
{
    QStringList result;
    if (!node)
        return result;
    node->forEachDescendant([&](KyTreeNode* below) {
        const QString value = static_cast<Taskling*>(below)->data(column).toString();
        if (!value.isEmpty())
            result << value;
        return true;
    });
    return result;
}

void TaskTreeWalk::collectRowUIDs(const QList<Taskling*>& nodes, QStringList* tasks, QStringList* projects)
{
    forEachRow(nodes, [&](Taskling* current) {
        const QString uid = current->text(KyTaskColumns::ColUid);
        if (!uid.isEmpty())
            tasks->append(uid);
        const QString project = current->text(KyTaskColumns::ColProjectUid);
        // Compared with the last entry only: projects A, A, B, A give A, B, A.
        if (!project.isEmpty() && (projects->isEmpty() || projects->constLast() != project))
            projects->append(project);
        return true;
    });
}

QList<Taskling*> TaskTreeWalk::childrenWithRowsBelow(const Taskling* node)
{
    QList<Taskling*> parents;
    for (int i = 0; i < node->childCount(); ++i) {
        if (node->child(i)->childCount() > 0)
            parents << node->child(i);
    }
    return parents;
}

QList<Taskling*> TaskTreeWalk::childrenOf(Taskling* node)
{
    QList<Taskling*> children;
    children.reserve(node->childCount());
    for (int i = 0; i < node->childCount(); ++i)
        children << node->child(i);
    return children;
}

QStringList TaskTreeWalk::rowUIDsIn(const QList<Taskling*>& nodes, const QSet<QString>& uids)
{
    QStringList tasks;
    QStringList projects;
    // The projects are filled only because the shared walk gathers both.
    collectRowUIDs(nodes, &tasks, &projects);
    QStringList found;
    for (const QString& uid : std::as_const(tasks)) {
        if (uids.contains(uid))
            found << uid;
    }
    return found;
}
