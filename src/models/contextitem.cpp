/*
 * Keeps a row's values in a list whose length the constructor fixes; reads and writes check the
 * column against that length, so a missing column yields an invalid QVariant or false.
 */
#include "contextitem.h"

ContextItem::ContextItem(const QList<QVariant>& data, ContextItem* parent)
    : KyTreeNode(parent), itemData(data)
{
}

ContextItem::~ContextItem() = default;

int ContextItem::columnCount() const
{
    return int(itemData.size());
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

QString ContextItem::text(int column) const
{
    return data(column).toString();
}
