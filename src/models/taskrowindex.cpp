#include "models/taskrowindex.h"

#include "models/actionmodel.h"
#include "models/taskling.h"
#include "models/tasktreewalk.h"

#include <QAbstractItemModel>
#include <QHashFunctions>

namespace {

// Marks the slot of a row taken out, so that a search goes on past it.
char s_removedMark;
Taskling* removedSlot()
{
    return reinterpret_cast<Taskling*>(&s_removedMark);
}

// The nodes and every row below them, without recursion (sub-tasks may nest deeply).
template<typename Visit>
void walk(QList<Taskling*> stack, Visit visit)
{
    while (!stack.isEmpty()) {
        Taskling* current = stack.takeLast();
        visit(current);
        for (int i = 0; i < current->childCount(); ++i)
            stack << current->child(i);
    }
}

} // namespace

TaskRowIndex::TaskRowIndex(QAbstractItemModel* model, Taskling* const* root, NodeOf nodeOf)
    : QObject(model),
      m_model(model),
      m_root(root),
      m_nodeOf(std::move(nodeOf))
{
    connect(model, &QAbstractItemModel::rowsInserted, this, &TaskRowIndex::addBelow);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TaskRowIndex::removeBelow);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TaskRowIndex::forget);
    connect(model, &QAbstractItemModel::modelReset, this, &TaskRowIndex::make);
}

void TaskRowIndex::forget()
{
    m_made = false;
    m_slots = std::vector<Taskling*>();
    m_filled = 0;
    m_rows = 0;
}

void TaskRowIndex::make()
{
    forget();
    m_made = true;
    if (!*m_root)
        return;
    QList<Taskling*> nodes;
    walk(TaskTreeWalk::childrenOf(*m_root), [&nodes](Taskling* node) { nodes << node; });
    reserve(size_t(nodes.size()));
    for (Taskling* node : std::as_const(nodes))
        insert(node);
}

QList<Taskling*> TaskRowIndex::rowsOf(const QString& uid)
{
    QList<Taskling*> rows;
    find(uid, [&rows](Taskling* node) {
        rows << node;
        return true;
    });
    return rows;
}

QString TaskRowIndex::listedUID(const QString& uid)
{
    QString listed;
    find(uid, [&listed](Taskling* node) {
        listed = node->text(ActionModel::ColUid);
        return false;
    });
    return listed;
}

// Calls found(row) for each row of the task, until it answers false.
template<typename Found>
void TaskRowIndex::find(const QString& uid, Found found)
{
    if (!m_made)
        make();
    if (m_slots.empty())
        return;
    const size_t mask = m_slots.size() - 1;
    for (size_t at = slotOf(uid);; at = (at + 1) & mask) {
        Taskling* node = m_slots[at];
        if (!node)
            return;
        if (node != removedSlot() && node->textEquals(ActionModel::ColUid, uid) && !found(node))
            return;
    }
}

size_t TaskRowIndex::slotOf(const QString& uid) const
{
    return qHash(uid, 0) & (m_slots.size() - 1);
}

// Room for this many rows with a table at most three quarters full; the rows held
// are placed anew, without the marks of rows taken out.
void TaskRowIndex::reserve(size_t rows)
{
    size_t size = 16;
    while (size * 3 < rows * 4)
        size *= 2;
    std::vector<Taskling*> old;
    old.swap(m_slots);
    m_slots.assign(size, nullptr);
    m_filled = 0;
    m_rows = 0;
    for (Taskling* node : old) {
        if (node && node != removedSlot())
            insert(node);
    }
}

void TaskRowIndex::insert(Taskling* node)
{
    if ((m_filled + 1) * 4 > m_slots.size() * 3)
        reserve(qMax<size_t>(m_rows + 1, 16) * 2);
    const size_t mask = m_slots.size() - 1;
    size_t at = slotOf(node->text(ActionModel::ColUid));
    while (m_slots[at] && m_slots[at] != removedSlot())
        at = (at + 1) & mask;
    if (!m_slots[at])
        ++m_filled;
    m_slots[at] = node;
    ++m_rows;
}

void TaskRowIndex::remove(Taskling* node)
{
    if (m_slots.empty())
        return;
    const size_t mask = m_slots.size() - 1;
    for (size_t at = slotOf(node->text(ActionModel::ColUid)); m_slots[at]; at = (at + 1) & mask) {
        if (m_slots[at] == node) {
            m_slots[at] = removedSlot();
            --m_rows;
            return;
        }
    }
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

void TaskRowIndex::visit(Taskling* node, bool add)
{
    if (!node)
        return;
    walk({ node }, [this, add](Taskling* current) {
        if (add)
            insert(current);
        else
            remove(current);
    });
}
