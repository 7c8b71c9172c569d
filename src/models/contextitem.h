#ifndef CONTEXTITEM_H
#define CONTEXTITEM_H

#include <QList>
#include <QVariant>

// One row of the context list: subject, type, uid, level and assignment uid.
// A node owns its children; the parent pointer is not owned.
class ContextItem
{
public:
    ContextItem(const QList<QVariant>& data, ContextItem* parent = nullptr);
    ~ContextItem();

    void appendChild(ContextItem* child);
    // Unlinks the first occurrence without destroying it.
    bool removeChild(ContextItem* child);

    ContextItem* child(int row) const;
    int childCount() const;
    int columnCount() const;
    QVariant data(int column) const;
    // Replaces an existing column; false for a column the row does not hold.
    bool setData(int column, const QVariant& value);
    int row() const;
    ContextItem* parent() const;

private:
    QList<ContextItem*> childItems;
    QList<QVariant> itemData;
    ContextItem* parentItem;
};

#endif // CONTEXTITEM_H
