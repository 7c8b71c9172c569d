#ifndef TASKLING_H
#define TASKLING_H

#include <QList>
#include <QVariant>

// One node of the task tree: its column values, its children (owned) and its parent.
class Taskling
{
public:
    Taskling(const QList<QVariant>& values, Taskling* parent = nullptr);
    ~Taskling();

    Taskling(const Taskling&) = delete;
    Taskling& operator=(const Taskling&) = delete;

    void appendChild(Taskling* child);
    bool removeChild(Taskling* child);
    // Deletes every child and its subtree.
    void clearChildren();

    Taskling* child(int row) const;
    int childCount() const;
    int columnCount() const;
    QVariant data(int column) const;
    void setData(int column, const QVariant& value);
    int row() const;
    Taskling* parent() const;

private:
    QList<Taskling*> m_children;
    QList<QVariant> m_values;
    Taskling* m_parent;
};

#endif // TASKLING_H
