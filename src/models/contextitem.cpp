#include "contextitem.h"

ContextItem::ContextItem(const QList<QVariant>& data, ContextItem* parent)
    : itemData(data), parentItem(parent)
{
}

ContextItem::~ContextItem()
{
    qDeleteAll(childItems);
}

void ContextItem::appendChild(ContextItem* child)
{
    childItems.append(child);
}

bool ContextItem::removeChild(ContextItem* child)
{
    return childItems.removeOne(child);
}

ContextItem* ContextItem::child(int row) const
{
    return (row >= 0 && row < childItems.size()) ? childItems.at(row) : nullptr;
}

int ContextItem::childCount() const
{
    return childItems.size();
}

int ContextItem::columnCount() const
{
    return itemData.size();
}

QVariant ContextItem::data(int column) const
{
    return (column >= 0 && column < itemData.size()) ? itemData.at(column) : QVariant();
}

bool ContextItem::setData(int column, const QVariant& value)
{
    if (column < 0 || column >= itemData.size())
        return false;
    itemData[column] = value;
    return true;
}

int ContextItem::row() const
{
    if (!parentItem)
        return 0;
    return int(parentItem->childItems.indexOf(const_cast<ContextItem*>(this)));
}

ContextItem* ContextItem::parent() const
{
    return parentItem;
}
