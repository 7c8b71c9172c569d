/*
 * Keeps one row's column values beside its tree links; reads and writes outside the stored columns
 * give an empty value or false.
 */
#include "projectitem.h"

ProjectItem::ProjectItem(const QList<QVariant>& data, ProjectItem* parent)
    : KyTreeNode(parent), itemData(data)
{
}

ProjectItem::~ProjectItem() = default;

int ProjectItem::columnCount() const
{
    return int(itemData.size());
}

QVariant ProjectItem::data(int column) const
{
    return (column >= 0 && column < itemData.size()) ? itemData.at(column) : QVariant();
}

bool ProjectItem::setData(int column, const QVariant& value)
{
    if (column < 0 || column >= itemData.size())
        return false;
    // Only an existing column is replaced, so the row keeps its width.
    itemData[column] = value;
    return true;
}

QString ProjectItem::text(int column) const
{
    return data(column).toString();
}
