#ifndef KYCHANGEFEED_H
#define KYCHANGEFEED_H

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// Answers whether a list or a count selects by any of these task columns.
using KyColumnsTest = bool (*)(const QStringList& columns);

// One row a committed write changed. For a task (a row of nuitems, or a link
// of a task to a context) the task's project and contexts as they were before
// the transaction and as they are after it; a task that did not exist on one
// side has an empty project and no contexts there.
struct KyChange
{
    QString changeType; // INSERT, UPDATE or DELETE
    QString table;
    QString uid;
    QString taskUid; // empty when the row belongs to no task
    QString projectBefore;
    QString projectAfter;
    QStringList contextsBefore;
    QStringList contextsAfter;
    // An update of a task's own row that left its contexts as they were: what it
    // changed is in changedColumns alone (a new name, say, or nothing at all).
    bool columnsOnly = false;
    // For such an update, the task's columns whose values it changed (KyTaskColumns
    // names, in column order).
    QStringList changedColumns;

    bool isTaskChange() const { return !taskUid.isEmpty(); }
    // Whether the change may have moved a count, asking listsSelectBy about the
    // columns it changed; storage does not know what the lists select by.
    bool movesCounts(KyColumnsTest listsSelectBy) const;
};

// All rows one committed transaction changed, each once, in the order first touched.
class KyChangeBatch
{
public:
    QList<KyChange> changes;
    // Every table was emptied at once (a reset of the local data): any row may have
    // changed, and changes names none. Whoever keeps what it read reads it again.
    bool wholeDatabase = false;

    // A batch of wholeDatabase.
    static KyChangeBatch ofWholeDatabase();

    bool isEmpty() const { return changes.isEmpty() && !wholeDatabase; }
    bool touchesTasks() const;
    // Whether a task change may have moved a count (KyChange::movesCounts).
    bool touchesCounts(KyColumnsTest listsSelectBy) const;
    // The changes that may have moved a count.
    KyChangeBatch countedChanges(KyColumnsTest listsSelectBy) const;
    // Tasks changed, each once.
    QStringList tasks() const;
    // Projects and contexts a changed task was filed under or linked to, before or after.
    QSet<QString> projects() const;
    QSet<QString> contexts() const;
};

Q_DECLARE_METATYPE(KyChangeBatch)

// Where every committed write announces itself once, whoever made it (a command,
// an undo, an import, a sync partner, another window): the statement path
// collects the rows of a transaction and publishes them after its commit;
// a rolled-back transaction publishes nothing.
//
// Models follow changed(); what reads the models (the badge, the date bar's
// numbers) follows settled(), which comes right after, so it sees fresh counts.
class KyChangeFeed : public QObject
{
    Q_OBJECT
public:
    static KyChangeFeed* instance();

    // Called by the statement path after a commit; ignores an empty batch.
    void publish(const KyChangeBatch& batch);

signals:
    void changed(const KyChangeBatch& batch);
    void settled(const KyChangeBatch& batch);

private:
    explicit KyChangeFeed(QObject* parent = nullptr);
};

#endif // KYCHANGEFEED_H
