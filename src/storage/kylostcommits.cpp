/*
 * Keeps two records by connection name: transaction ids whose end is still unknown, in one table
 * per thread, and connections whose changes are refused, in one set for the whole process under a
 * mutex. An id goes in through remember() and comes out once through take(). A refusal set by
 * refuseChangesUntilShown() stands until shown() or forget() lifts it. outcomeOf() and
 * isInProgress() read a status answer and touch neither record.
 */
#include "kylostcommits.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>

namespace {

QHash<QString, qint64>& pendingCommits()
{
    // An id remembered on one thread is not found by take() or forget() on another.
    thread_local QHash<QString, qint64> pending;
    return pending;
}

// Told from the thread that tells the lists, which need not be the connection's.
QMutex s_refusingMutex;
QSet<QString> s_refusing;

} // namespace

KyLostCommits::Outcome KyLostCommits::outcomeOf(const QVariant& status)
{
    const QString text = status.toString();
    if (text == QLatin1String("committed"))
        return Outcome::Committed;
    if (text == QLatin1String("aborted"))
        return Outcome::Aborted;
    // A null status ends here too, as its text is empty.
    return Outcome::Unknown;
}

bool KyLostCommits::isInProgress(const QVariant& status)
{
    return status.toString() == QLatin1String("in progress");
}

void KyLostCommits::remember(const QSqlDatabase& db, qint64 transactionId)
{
    // 0 is take()'s answer for none, so it is never stored; a second id for the same connection
    // replaces the first.
    if (transactionId > 0)
        pendingCommits().insert(db.connectionName(), transactionId);
}

qint64 KyLostCommits::take(const QSqlDatabase& db)
{
    QHash<QString, qint64>& pending = pendingCommits();
    if (pending.isEmpty())
        return 0;
    return pending.take(db.connectionName());
}

void KyLostCommits::forget(const QString& connectionName)
{
    pendingCommits().remove(connectionName);
    // The refusal goes too, so that a later connection of the same name does not start out
    // refused.
    shown(connectionName);
}

void KyLostCommits::refuseChangesUntilShown(const QSqlDatabase& db)
{
    QMutexLocker lock(&s_refusingMutex);
    s_refusing.insert(db.connectionName());
}

bool KyLostCommits::refusesChanges(const QSqlDatabase& db)
{
    QMutexLocker lock(&s_refusingMutex);
    return !s_refusing.isEmpty() && s_refusing.contains(db.connectionName());
}

void KyLostCommits::shown(const QString& connectionName)
{
    QMutexLocker lock(&s_refusingMutex);
    s_refusing.remove(connectionName);
}

QString KyLostCommits::uncertainText()
{
    return QObject::tr("The connection to the database server was lost while the change was being saved, "
                       "so it may have been saved or not. Merivon reads the lists again once the server "
                       "answers: check them before you make the change again.");
}

QString KyLostCommits::savedMeanwhileText()
{
    return QObject::tr("The change that was being saved when the connection to the database server was lost "
                       "has been saved, and the lists now show it. This change was not made: make it again "
                       "if it is still needed.");
}
