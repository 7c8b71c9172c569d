#ifndef KYTREENODE_H
#define KYTREENODE_H

#include <QList>
#include <QVariant>

// One node of an item-model tree: its parent (not owned), its children (owned)
// and its row among its siblings. What a row shows is the subclass's business:
// columnCount/data/setData are virtual, so a subclass keeps its values in
// whatever compact form it likes.
//
// Nothing here recurses over the tree: destroying a node tears its subtree
// down with a work list, and the walks use an explicit stack, so a chain of
// any depth is safe.
class KyTreeNode
{
public:
    // Does not link itself into parent: the caller appends it.
    explicit KyTreeNode(KyTreeNode* parent = nullptr);
    virtual ~KyTreeNode();

    KyTreeNode(const KyTreeNode&) = delete;
    KyTreeNode& operator=(const KyTreeNode&) = delete;

    // Linking a child also makes this node its parent.
    void appendChild(KyTreeNode* child);
    // row is clamped into 0..childCount().
    void insertChild(int row, KyTreeNode* child);
    // Unlinks the first occurrence without destroying it (it keeps no parent).
    bool removeChild(KyTreeNode* child);
    // Unlinks the child at row and hands it over without a parent; null when
    // out of range.
    KyTreeNode* takeChild(int row);
    // Destroys every child and its subtree.
    void clearChildren();
    // Hands every child over at once, with its subtree, to be destroyed: nothing is
    // written to them, so that a list of a million rows lets go in no time. They still
    // name this node as their parent, and are good for nothing but deletion.
    QList<KyTreeNode*> releaseChildren();

    KyTreeNode* childNode(int row) const;
    int childCount() const { return int(m_children.size()); }
    const QList<KyTreeNode*>& childNodes() const { return m_children; }
    // Position in the parent's child list; 0 without a parent.
    int row() const;
    KyTreeNode* parentNode() const { return m_parent; }
    // True when node is this node or lies below it.
    bool isAncestorOf(const KyTreeNode* node) const;
    // Levels above this node (0 for a node without a parent).
    int depth() const;

    virtual int columnCount() const { return 0; }
    virtual QVariant data(int column) const;
    // False for a column the node does not hold.
    virtual bool setData(int column, const QVariant& value);

    // Visits every node below this one in display order (a parent before its
    // children, siblings in row order). visit answers false to stop the walk;
    // the function then answers false as well.
    template<typename Visit>
    bool forEachDescendant(Visit visit) const
    {
        QList<KyTreeNode*> stack;
        for (qsizetype i = m_children.size() - 1; i >= 0; --i)
            stack.append(m_children.at(i));
        while (!stack.isEmpty()) {
            KyTreeNode* node = stack.takeLast();
            if (!visit(node))
                return false;
            for (qsizetype i = node->m_children.size() - 1; i >= 0; --i)
                stack.append(node->m_children.at(i));
        }
        return true;
    }

private:
    void renumberFrom(int row);

    KyTreeNode* m_parent;
    QList<KyTreeNode*> m_children;
    int m_row = 0;
};

#endif // KYTREENODE_H
