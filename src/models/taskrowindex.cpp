#include "models/taskrowindex.h"

#include "models/actionmodel.h"
#include "models/taskling.h"

#include <QAbstractItemModel>

TaskRowIndex::TaskRowIndex(QAbstractItemModel* model, Taskling* const* root, NodeOf nodeOf)
    : QObject(model),
      m_model(model),
      m_root(root),
      m_nodeOf(std::move(nodeOf))
{
    connect(model, &QAbstractItemModel::rowsInserted, this, &TaskRowIndex::addBelow);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TaskRowIndex::removeBelow);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TaskRowIndex::forget);
}

QList<Taskling*> TaskRowIndex::rowsOf(const QString& uid)
{
    if (!m_made) {
        m_rows.clear();
        if (*m_root) {
            for (int i = 0; i < (*m_root)->childCount(); ++i)
                visit((*m_root)->child(i), true);
        }
        m_made = true;
    }
    return m_rows.values(uid);
}

void TaskRowIndex::forget()
{
    m_made = false;
    m_rows.clear();
}

void TaskRowIndex::addBelow(const QModelIndex& parent, int first, int last)
{
    if (!m_made)
        return;
    for (int row = first; row <= last; ++row)
        visit(m_nodeOf(m_model->index(row, 0, parent)), true);
}

void TaskRowIndex::removeBelow(const QModelIndex& parent, int first, int last)
{
    if (!m_made)
        return;
    for (int row = first; row <= last; ++row)
        visit(m_nodeOf(m_model->index(row, 0, parent)), false);
}

// The node and every row below it, without recursion (sub-tasks may nest deeply).
void TaskRowIndex::visit(Taskling* node, bool add)
{
    QList<Taskling*> stack;
    if (node)
        stack << node;
    while (!stack.isEmpty()) {
        Taskling* current = stack.takeLast();
        const QString uid = current->text(ActionModel::ColUid);
        if (add)
            m_rows.insert(uid, current);
        else
            m_rows.remove(uid, current);
        for (int i = 0; i < current->childCount(); ++i)
            stack << current->child(i);
    }
}
