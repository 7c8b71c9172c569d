#ifndef KYLOSTCOMMITS_H
#define KYLOSTCOMMITS_H

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// PostgreSQL transactions whose commit went to the server but whose answer never came
// back (the session ended as it committed): the server may have saved them or not. Each
// is known by its transaction id, which the server's txid_status tells the end of once
// it can be asked. One that could not be asked yet is kept here, per thread by
// connection name, until a statement finds the server again.
class KyLostCommits
{
public:
    enum class Outcome { Committed, Aborted, Unknown };
    // What a txid_status answer says; "in progress" (the old session still ends) and
    // an answer the server no longer has are Unknown.
    static Outcome outcomeOf(const QVariant& status);
    static bool isInProgress(const QVariant& status);

    // The transaction of db whose end is not known yet; 0 for none. take() forgets it.
    static void remember(const QSqlDatabase& db, qint64 transactionId);
    static qint64 take(const QSqlDatabase& db);
    static void forget(const QString& connectionName);

    // One turned out saved: changes on db are refused until the lists have been told to
    // read it (shown() is called then), so that the same change is not made twice.
    static void refuseChangesUntilShown(const QSqlDatabase& db);
    static bool refusesChanges(const QSqlDatabase& db);
    static void shown(const QString& connectionName);

    // The change's end could not be learned: it may have been saved.
    static QString uncertainText();
    // A change refused because the one whose answer was lost turned out saved: the
    // lists are read again first, so that it is not made twice.
    static QString savedMeanwhileText();
};

#endif // KYLOSTCOMMITS_H
