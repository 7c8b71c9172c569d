#include "projectitem.h"

ProjectItem::ProjectItem(const QList<QVariant>& data, ProjectItem* parent)
    : itemData(data), parentItem(parent)
{
}

ProjectItem::~ProjectItem()
{
    qDeleteAll(childItems);
}

void ProjectItem::appendChild(ProjectItem* child)
{
    childItems.append(child);
}

bool ProjectItem::removeChild(ProjectItem* child)
{
    return childItems.removeOne(child);
}

ProjectItem* ProjectItem::child(int row) const
{
    return (row >= 0 && row < childItems.size()) ? childItems.at(row) : nullptr;
}

int ProjectItem::childCount() const
{
    return childItems.size();
}

int ProjectItem::columnCount() const
{
    return itemData.size();
}

QVariant ProjectItem::data(int column) const
{
    return (column >= 0 && column < itemData.size()) ? itemData.at(column) : QVariant();
}

bool ProjectItem::setData(int column, const QVariant& value)
{
    if (column < 0 || column >= itemData.size())
        return false;
    itemData[column] = value;
    return true;
}

int ProjectItem::row() const
{
    if (!parentItem)
        return 0;
    return int(parentItem->childItems.indexOf(const_cast<ProjectItem*>(this)));
}

ProjectItem* ProjectItem::parent() const
{
    return parentItem;
}
