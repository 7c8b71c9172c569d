#ifndef QUICKITEMS_H
#define QUICKITEMS_H

#include <QString>

class QQuickItem;

// Items of a QML panel by their object names. Items made by repeaters and views
// have no object parent, so the visual tree is searched.
class QuickItems
{
public:
    // The first item named so at or below from; nullptr when there is none.
    static QQuickItem* find(QQuickItem* from, const QString& objectName);
};

#endif // QUICKITEMS_H
