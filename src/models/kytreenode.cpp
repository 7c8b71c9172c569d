/*
 * Keeps the links of a tree in which each node knows its parent and its row. Every change of a
 * child list goes with an update of the stored rows, so that row() is normally a lookup instead of
 * a search. Deleting a node deletes what its list holds, so a node must sit in one list at a time.
 */
#include "kytreenode.h"

#include <algorithm>

KyTreeNode::KyTreeNode(KyTreeNode* parent)
    : m_parent(parent)
{
}

KyTreeNode::~KyTreeNode()
{
    clearChildren();
}

void KyTreeNode::clearChildren()
{
    // Each node is emptied before it is deleted, so its own destructor finds
    // no children and the teardown never nests.
    QList<KyTreeNode*> pending;
    // Swapping leaves this node without children before the first one is deleted.
    pending.swap(m_children);
    while (!pending.isEmpty()) {
        KyTreeNode* node = pending.takeLast();
        pending.append(node->m_children);
        node->m_children.clear();
        delete node;
    }
}

QList<KyTreeNode*> KyTreeNode::releaseChildren()
{
    QList<KyTreeNode*> children;
    children.swap(m_children);
    return children;
}

void KyTreeNode::appendChild(KyTreeNode* child)
{
    if (!child)
        return;
    child->m_parent = this;
    child->m_row = int(m_children.size());
    m_children.append(child);
}

void KyTreeNode::insertChild(int row, KyTreeNode* child)
{
    if (!child)
        return;
    row = std::clamp(row, 0, childCount());
    // The child must already be unlinked from any earlier parent: that parent's list is not
    // touched here, and both would delete it.
    child->m_parent = this;
    m_children.insert(row, child);
    renumberFrom(row);
}

bool KyTreeNode::removeChild(KyTreeNode* child)
{
    const qsizetype at = m_children.indexOf(child);
    if (at < 0)
        return false;
    takeChild(int(at));
    return true;
}

KyTreeNode* KyTreeNode::takeChild(int row)
{
    if (row < 0 || row >= childCount())
        return nullptr;
    KyTreeNode* child = m_children.takeAt(row);
    // Only the siblings that moved up need new numbers: after taking row 1 of four, the former
    // rows 2 and 3 become 1 and 2.
    renumberFrom(row);
    child->m_parent = nullptr;
    child->m_row = 0;
    return child;
}

KyTreeNode* KyTreeNode::childNode(int row) const
{
    return (row >= 0 && row < childCount()) ? m_children.at(row) : nullptr;
}

int KyTreeNode::row() const
{
    if (!m_parent)
        return 0;
    // The stored row is kept current by every change of the parent's list; a
    // node built with a parent but never appended falls back to a search.
    const QList<KyTreeNode*>& siblings = m_parent->m_children;
    // A node never appended still has m_row 0, where another sibling may sit, hence the pointer
    // comparison. The search then answers -1.
    if (m_row < siblings.size() && siblings.at(m_row) == this)
        return m_row;
    return int(siblings.indexOf(const_cast<KyTreeNode*>(this)));
}

bool KyTreeNode::isAncestorOf(const KyTreeNode* node) const
{
    // Climbs from node towards the top, so the cost is node's depth, not the subtree's size; null
    // answers false.
    for (; node; node = node->m_parent) {
        if (node == this)
            return true;
    }
    return false;
}

int KyTreeNode::depth() const
{
    int levels = 0;
    for (const KyTreeNode* node = m_parent; node; node = node->m_parent)
        ++levels;
    return levels;
}

QVariant KyTreeNode::data(int column) const
{
    Q_UNUSED(column);
    return QVariant();
}

bool KyTreeNode::setData(int column, const QVariant& value)
{
    Q_UNUSED(column);
    Q_UNUSED(value);
    return false;
}

void KyTreeNode::renumberFrom(int row)
{
    // Rows before the given one have not moved and keep their numbers.
    for (qsizetype i = row; i < m_children.size(); ++i)
        m_children.at(i)->m_row = int(i);
}
