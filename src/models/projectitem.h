#ifndef PROJECTITEM_H
#define PROJECTITEM_H

#include <QList>
#include <QVariant>

// One row of the library tree: ten text columns, its children and its parent.
// A node owns its children; the parent pointer is not owned.
class ProjectItem
{
public:
    ProjectItem(const QList<QVariant>& data, ProjectItem* parent = nullptr);
    ~ProjectItem();

    void appendChild(ProjectItem* child);
    // Unlinks the first occurrence without destroying it.
    bool removeChild(ProjectItem* child);

    ProjectItem* child(int row) const;
    int childCount() const;
    int columnCount() const;
    QVariant data(int column) const;
    // Replaces an existing column; false for a column the row does not hold.
    bool setData(int column, const QVariant& value);
    int row() const;
    ProjectItem* parent() const;

private:
    QList<ProjectItem*> childItems;
    QList<QVariant> itemData;
    ProjectItem* parentItem;
};

#endif // PROJECTITEM_H
