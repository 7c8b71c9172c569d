/*
 * Answers a view's questions about a node tree by storing each node's pointer in its index.
 * nodeForIndex and indexForNode translate between the two, with the root standing for the invalid
 * index, and the other methods build on them. Edits go through insertNode and takeNode, so that
 * the list changes between the begin and end signals.
 */
#include "kytreemodel.h"

#include "models/kytreenode.h"

KyTreeModel::KyTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_root(new KyTreeNode)
{
}

KyTreeModel::~KyTreeModel()
{
    delete m_root;
}

void KyTreeModel::setRootNode(KyTreeNode* root)
{
    if (root == m_root)
        return;
    // Existing indexes point into the tree deleted here, so views must drop them through a reset.
    delete m_root;
    m_root = root ? root : new KyTreeNode;
}

KyTreeNode* KyTreeModel::nodeForIndex(const QModelIndex& index) const
{
    if (index.isValid() && index.model() == this)
        return static_cast<KyTreeNode*>(index.internalPointer());
    return m_root;
}

QModelIndex KyTreeModel::indexForNode(const KyTreeNode* node, int column) const
{
    if (!node || node == m_root)
        return QModelIndex();
    return createIndex(node->row(), column, const_cast<KyTreeNode*>(node));
}

QModelIndex KyTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    KyTreeNode* child = nodeForIndex(parent)->childNode(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex KyTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    // For a top-level node the parent is the root, which indexForNode turns into the invalid
    // index.
    return indexForNode(nodeForIndex(index)->parentNode());
}

int KyTreeModel::rowCount(const QModelIndex& parent) const
{
    // Children hang below column 0 only, as is usual for Qt's tree models.
    if (parent.column() > 0)
        return 0;
    return nodeForIndex(parent)->childCount();
}

bool KyTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return false;
    const KyTreeNode* node = nodeForIndex(parent);
    // Without columns no valid index to a child could be made, so such a node counts as childless.
    return node->childCount() > 0 && node->columnCount() > 0;
}

int KyTreeModel::columnCount(const QModelIndex& parent) const
{
    return nodeForIndex(parent)->columnCount();
}

void KyTreeModel::appendNode(KyTreeNode* parent, KyTreeNode* child)
{
    insertNode(parent, parent->childCount(), child);
}

void KyTreeModel::insertNode(KyTreeNode* parent, int row, KyTreeNode* child)
{
    if (!parent || !child)
        return;
    // Clamped before the announcement, so the row announced is the row used: 9 among three
    // children becomes 3.
    row = qBound(0, row, parent->childCount());
    beginInsertRows(indexForNode(parent), row, row);
    parent->insertChild(row, child);
    endInsertRows();
}

KyTreeNode* KyTreeModel::takeNode(KyTreeNode* node)
{
    if (!node || node == m_root || !node->parentNode())
        return nullptr;
    // Parent and row are read first because takeChild resets both.
    KyTreeNode* parent = node->parentNode();
    const int row = node->row();
    beginRemoveRows(indexForNode(parent), row, row);
    parent->takeChild(row);
    endRemoveRows();
    return node;
}

void KyTreeModel::deleteNode(KyTreeNode* node)
{
    // For the root or an unlinked node takeNode answers null, and nothing is deleted.
    delete takeNode(node);
}
