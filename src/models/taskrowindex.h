#ifndef TASKROWINDEX_H
#define TASKROWINDEX_H

#include "models/listedtasks.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAbstractItemModel;
class QModelIndex;
class Taskling;

// The rows of each task of a loaded list, so that a change to one task finds its
// rows without a walk over the whole list. Made as the model is reset (loaded), so
// that the first command after a load costs no more than the next; follows the
// model's rows as they are inserted and removed.
//
// A list holds up to a million rows: the index is one flat table of the rows
// themselves, placed by the hash of their uid (open addressing), with no entry,
// key copy or allocation per row.
class TaskRowIndex : public QObject, public ListedTasks
{
public:
    using NodeOf = std::function<Taskling*(const QModelIndex&)>;
    TaskRowIndex(QAbstractItemModel* model, Taskling* const* root, NodeOf nodeOf);

    QList<Taskling*> rowsOf(const QString& uid);
    // The uid text of the task's first row as the row holds it (shared), or a null
    // text when the list does not hold the task.
    QString listedUID(QStringView uid) override;
    // A row's uid changed: the index is made again when next asked.
    void forget();
    // Made now from the rows the model holds; it then follows their insertions.
    void make();

private:
    void addBelow(const QModelIndex& parent, int first, int last);
    void removeBelow(const QModelIndex& parent, int first, int last);
    void visit(Taskling* node, bool add);
    void insert(Taskling* node);
    void place(Taskling* node, size_t hash);
    void remove(Taskling* node);
    void reserve(size_t rows);
    template<typename Found> void find(QStringView uid, size_t hash, Found found);
    size_t placeOf(size_t hash) const;
    quintptr slotValue(Taskling* node, size_t hash) const;
    Taskling* nodeIn(quintptr slot) const;
    size_t keptHash(quintptr slot) const;
    void untag();
    void untagLow();

    QAbstractItemModel* m_model;
    Taskling* const* m_root;
    NodeOf m_nodeOf;
    bool m_made = false;
    // 0: empty; 1: a row taken out; else the row, with the top bits of its uid's hash
    // in the pointer's unused top bits (while m_tagged), so a search passes rows of
    // other tasks without reading them: a miss in a million rows costs a walk of
    // several slots, each row elsewhere in memory.
    // The next bits of the hash lie in the row address's low bits (while m_lowTagged), so that
    // the table grows without reading the rows' uids. A row's place is the top bits of its hash.
    std::vector<quintptr> m_slots;
    bool m_tagged = sizeof(quintptr) == 8;
    bool m_lowTagged = true;
    int m_placeShift = int(sizeof(size_t)) * 8;
    size_t m_filled = 0;              // rows and rows taken out
    size_t m_rows = 0;
};

#endif // TASKROWINDEX_H
