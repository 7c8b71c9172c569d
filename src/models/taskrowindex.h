#ifndef TASKROWINDEX_H
#define TASKROWINDEX_H

#include <QMultiHash>
#include <QObject>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QModelIndex;
class Taskling;

// The rows of each task of a loaded list, so that a change to one task finds its
// rows without a walk over the whole list. Made when first asked; follows the
// model's rows as they are inserted and removed; dropped when the model is reset.
class TaskRowIndex : public QObject
{
public:
    using NodeOf = std::function<Taskling*(const QModelIndex&)>;
    TaskRowIndex(QAbstractItemModel* model, Taskling* const* root, NodeOf nodeOf);

    QList<Taskling*> rowsOf(const QString& uid);
    // A row's uid changed: the index is made again when next asked.
    void forget();

private:
    void addBelow(const QModelIndex& parent, int first, int last);
    void removeBelow(const QModelIndex& parent, int first, int last);
    void visit(Taskling* node, bool add);

    QAbstractItemModel* m_model;
    Taskling* const* m_root;
    NodeOf m_nodeOf;
    bool m_made = false;
    QMultiHash<QString, Taskling*> m_rows;
};

#endif // TASKROWINDEX_H
