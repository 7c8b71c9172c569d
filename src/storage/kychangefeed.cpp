/*
 * Answers what a batch of committed changes touches and hands batches to the listeners. The
 * questions about counts all rest on KyChange::movesCounts, with the caller's test deciding which
 * columns matter. Publishing always ends in the feed's own thread, where changed goes out before
 * settled.
 */
#include "kychangefeed.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

KyChangeBatch KyChangeBatch::ofWholeDatabase()
{
    KyChangeBatch batch;
    batch.wholeDatabase = true;
    return batch;
}

bool KyChangeBatch::touchesTasks() const
{
    if (wholeDatabase)
        return true;
    for (const KyChange& change : changes) {
        if (change.isTaskChange())
            return true;
    }
    return false;
}

bool KyChange::movesCounts(KyColumnsTest listsSelectBy) const
{
    // Inserts, deletes and link changes count without asking; only an update confined to columns
    // is put to the test, with an empty list when no value changed.
    return !columnsOnly || listsSelectBy(changedColumns);
}

bool KyChangeBatch::touchesCounts(KyColumnsTest listsSelectBy) const
{
    return countedChanges(listsSelectBy).touchesTasks();
}

KyChangeBatch KyChangeBatch::countedChanges(KyColumnsTest listsSelectBy) const
{
    KyChangeBatch counted;
    counted.wholeDatabase = wholeDatabase;
    for (const KyChange& change : changes) {
        if (change.movesCounts(listsSelectBy))
            counted.changes << change;
    }
    return counted;
}

QStringList KyChangeBatch::tasks() const
{
    QStringList uids;
    // The set only answers whether a uid was seen; the list keeps the order of first touch.
    QSet<QString> seen;
    for (const KyChange& change : changes) {
        if (change.isTaskChange() && !seen.contains(change.taskUid)) {
            seen.insert(change.taskUid);
            uids << change.taskUid;
        }
    }
    return uids;
}

QSet<QString> KyChangeBatch::projects() const
{
    QSet<QString> uids;
    for (const KyChange& change : changes) {
        // Both sides are taken, so a task moved from project P to Q names both, and the one it
        // left is refreshed too.
        if (!change.projectBefore.isEmpty())
            uids.insert(change.projectBefore);
        if (!change.projectAfter.isEmpty())
            uids.insert(change.projectAfter);
    }
    return uids;
}

QSet<QString> KyChangeBatch::contexts() const
{
    QSet<QString> uids;
    for (const KyChange& change : changes) {
        for (const QString& uid : change.contextsBefore)
            uids.insert(uid);
        for (const QString& uid : change.contextsAfter)
            uids.insert(uid);
    }
    return uids;
}

KyChangeFeed::KyChangeFeed(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<KyChangeBatch>();
    // The views it feeds live in the application's thread, whichever thread asked first.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
}

KyChangeFeed* KyChangeFeed::instance()
{
    static KyChangeFeed feed;
    return &feed;
}

void KyChangeFeed::publish(const KyChangeBatch& batch)
{
    if (batch.isEmpty())
        return;
    // The views live in the feed's thread; a write made on another thread
    // reaches them through their event loop, both signals in order.
    if (QThread::currentThread() != thread()) {
        // The lambda holds its own copy of the batch, since the caller's may be gone when it runs;
        // the second call then passes the thread check.
        QMetaObject::invokeMethod(this, [this, batch] { publish(batch); }, Qt::QueuedConnection);
        return;
    }
    emit changed(batch);
    emit settled(batch);
}
