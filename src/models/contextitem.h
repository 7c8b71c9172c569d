#ifndef CONTEXTITEM_H
#define CONTEXTITEM_H

#include "models/kytreenode.h"

#include <QList>
#include <QVariant>

// One row of the context list: subject, type, uid, level and assignment uid
// (ContextItem::Column).
// A node owns its children; the parent pointer is not owned.
class ContextItem : public KyTreeNode
{
public:
    enum Column {
        SubjectColumn = 0,
        TypeColumn = 1,
        UidColumn = 2,
        LevelColumn = 3,
        AssignmentColumn = 4,
        ColumnCount = 5
    };

    ContextItem(const QList<QVariant>& data, ContextItem* parent = nullptr);
    ~ContextItem() override;

    using KyTreeNode::appendChild;
    using KyTreeNode::removeChild;

    ContextItem* child(int row) const { return static_cast<ContextItem*>(childNode(row)); }
    ContextItem* parent() const { return static_cast<ContextItem*>(parentNode()); }
    int columnCount() const override;
    QVariant data(int column) const override;
    // Replaces an existing column; false for a column the row does not hold.
    bool setData(int column, const QVariant& value) override;
    // The column as text (empty for a missing one).
    QString text(int column) const;

private:
    QList<QVariant> itemData;
};

#endif // CONTEXTITEM_H
