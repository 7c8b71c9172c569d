#include "models/tasktreewalk.h"

#include "models/actionmodel.h"
#include "models/taskling.h"

Taskling* TaskTreeWalk::firstWithUID(Taskling* node, const QString& uid)
{
    if (!node)
        return nullptr;
    QList<Taskling*> stack;
    for (int i = node->childCount() - 1; i >= 0; --i)
        stack.append(node->child(i));
    while (!stack.isEmpty()) {
        Taskling* current = stack.takeLast();
        if (current->textEquals(ActionModel::ColUid, uid))
            return current;
        for (int i = current->childCount() - 1; i >= 0; --i)
            stack.append(current->child(i));
    }
    return nullptr;
}

QStringList TaskTreeWalk::columnValuesBelow(Taskling* node, int column)
{
    QStringList result;
    if (!node)
        return result;
    QList<Taskling*> stack;
    for (int i = node->childCount() - 1; i >= 0; --i)
        stack << node->child(i);
    while (!stack.isEmpty()) {
        Taskling* current = stack.takeLast();
        const QString value = current->data(column).toString();
        if (!value.isEmpty())
            result << value;
        for (int i = current->childCount() - 1; i >= 0; --i)
            stack << current->child(i);
    }
    return result;
}

void TaskTreeWalk::collectRowUIDs(const QList<Taskling*>& nodes, QStringList* tasks, QStringList* projects)
{
    QList<Taskling*> stack;
    stack.reserve(64);
    for (qsizetype i = nodes.size() - 1; i >= 0; --i)
        stack << nodes.at(i);
    while (!stack.isEmpty()) {
        Taskling* current = stack.takeLast();
        const QString uid = current->text(ActionModel::ColUid);
        if (!uid.isEmpty())
            tasks->append(uid);
        const QString project = current->text(ActionModel::ColProjectUid);
        if (!project.isEmpty() && (projects->isEmpty() || projects->constLast() != project))
            projects->append(project);
        for (int i = current->childCount() - 1; i >= 0; --i)
            stack << current->child(i);
    }
}

void TaskTreeWalk::forEachRow(const QList<Taskling*>& nodes, const std::function<void(Taskling*)>& visit)
{
    QList<Taskling*> stack;
    for (qsizetype i = nodes.size() - 1; i >= 0; --i)
        stack << nodes.at(i);
    while (!stack.isEmpty()) {
        Taskling* current = stack.takeLast();
        visit(current);
        for (int i = current->childCount() - 1; i >= 0; --i)
            stack << current->child(i);
    }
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
    collectRowUIDs(nodes, &tasks, &projects);
    QStringList found;
    for (const QString& uid : std::as_const(tasks)) {
        if (uids.contains(uid))
            found << uid;
    }
    return found;
}
