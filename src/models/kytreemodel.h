#ifndef KYTREEMODEL_H
#define KYTREEMODEL_H

#include <QAbstractItemModel>

class KyTreeNode;

// An item model over a tree of KyTreeNode: index, parent, rowCount and
// columnCount come from the nodes, and the edits below change the tree with
// the matching begin/end notifications. The model owns its root node; every
// index points at its node.
class KyTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit KyTreeModel(QObject* parent = nullptr);
    ~KyTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The parent node's column count (the root's for an invalid parent).
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // One look at the node: views ask this of every row when they lay a list out.
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;

    // The root for an invalid index.
    KyTreeNode* nodeForIndex(const QModelIndex& index) const;
    // Invalid for the root and for null.
    QModelIndex indexForNode(const KyTreeNode* node, int column = 0) const;
    KyTreeNode* rootNode() const { return m_root; }

protected:
    // Takes ownership; the previous root and its tree are destroyed. Call it
    // in the constructor or between beginResetModel and endResetModel.
    void setRootNode(KyTreeNode* root);

    // Edits that announce themselves. parent must belong to this tree.
    void appendNode(KyTreeNode* parent, KyTreeNode* child);
    void insertNode(KyTreeNode* parent, int row, KyTreeNode* child);
    // Unlinks a node that is not the root and hands it over.
    KyTreeNode* takeNode(KyTreeNode* node);
    // Unlinks and destroys it with its subtree.
    void deleteNode(KyTreeNode* node);

private:
    KyTreeNode* m_root = nullptr;
};

#endif // KYTREEMODEL_H
