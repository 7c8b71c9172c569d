/*
 * Searches depth first: an item is tested before its children, and the first hit ends the search.
 */
#include "quickitems.h"

#include <QQuickItem>

QQuickItem* QuickItems::find(QQuickItem* from, const QString& objectName)
{
    if (!from)
        return nullptr;
    if (from->objectName() == objectName)
        return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* hit = find(child, objectName))
            return hit;
    return nullptr;
}
