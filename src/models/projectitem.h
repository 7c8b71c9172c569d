#ifndef PROJECTITEM_H
#define PROJECTITEM_H

#include "models/kytreenode.h"

#include <QList>
#include <QVariant>

// One row of the library tree: ten text columns (ProjectItem::Column), its
// children and its parent.
// A node owns its children; the parent pointer is not owned.
class ProjectItem : public KyTreeNode
{
public:
    enum Column {
        NameColumn = 0,
        TypeColumn = 1,
        UidColumn = 2,
        CountColumn = 3,
        CategoryColumn = 4,
        FlaggedColumn = 5,
        StatusColumn = 6,
        RunstatusColumn = 7,
        TaskPriorityColumn = 8,
        TaskTypeColumn = 9,
        ColumnCount = 10
    };

    ProjectItem(const QList<QVariant>& data, ProjectItem* parent = nullptr);
    ~ProjectItem() override;

    using KyTreeNode::appendChild;
    using KyTreeNode::removeChild;

    ProjectItem* child(int row) const { return static_cast<ProjectItem*>(childNode(row)); }
    ProjectItem* parent() const { return static_cast<ProjectItem*>(parentNode()); }
    int columnCount() const override;
    QVariant data(int column) const override;
    // Replaces an existing column; false for a column the row does not hold.
    bool setData(int column, const QVariant& value) override;
    // The column as text (empty for a missing one).
    QString text(int column) const;

private:
    QList<QVariant> itemData;
};

#endif // PROJECTITEM_H
