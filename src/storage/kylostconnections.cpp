#include "kylostconnections.h"

#include "kydebug.h"
#include "kysqlerrors.h"

#include <QObject>
#include <QSet>
#include <QStringList>

namespace {

QSet<QString>& lostConnections()
{
    thread_local QSet<QString> lost;
    return lost;
}

// Connections whose loss one of the feed's own reads found first.
QSet<QString>& lostSessions()
{
    thread_local QSet<QString> lost;
    return lost;
}

bool isPostgres(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

} // namespace

bool KyLostConnections::reopenIfLost(QSqlDatabase& db, bool inTransaction, QString* failure)
{
    const QString connection = db.connectionName();
    const bool lost = db.isValid() && isPostgres(db)
        && (lostConnections().contains(connection) || (!db.isOpen() && KySqlErrors::hasLiveHandle(db)));
    if (lost && inTransaction) {
        // The session took the transaction with it: a new one would run the rest of
        // it, and its commit, as work of its own, and what came before would be gone.
        lostConnections().insert(connection);
        lostSessions().remove(connection);
        *failure = KySqlErrors::lostText();
        return false;
    }
    if (lost) {
        // Once per statement; while the server stays away each statement says why.
        if (!reopen(db, failure)) {
            lostConnections().insert(connection);
            return false;
        }
        lostSessions().remove(connection);
    }
    if (db.isValid() && !db.isOpen() && lostSessions().contains(connection)) {
        lostConnections().insert(connection);
        lostSessions().remove(connection);
        *failure = KySqlErrors::lostText();
        return false;
    }
    return true;
}

void KyLostConnections::markLost(const QSqlDatabase& db)
{
    lostConnections().insert(db.connectionName());
}

bool KyLostConnections::reopen(QSqlDatabase& db, QString* failure)
{
    db.close();
    if (!db.open()) {
        // libpq's lines (what failed, and what to check) as sentences after ours.
        QStringList words { QObject::tr("The connection to the database server was lost and could not be "
                                        "opened again.") };
        const QString reason = KySqlErrors::sentences(KySqlErrors::userText(db.lastError()));
        if (!reason.isEmpty())
            words << reason;
        words << QObject::tr("Merivon tries again at the next change.");
        *failure = words.join(QLatin1Char(' '));
        return false;
    }
    lostConnections().remove(db.connectionName());
    kyDebug() << "KySqlRunner: connection opened again";
    return true;
}

void KyLostConnections::noteLossFoundAside(const QSqlDatabase& db, const QSqlError& error)
{
    // The statement that follows names the loss, not a closed database.
    if (isPostgres(db) && KySqlErrors::isConnectionLoss(error)) {
        kyDebug() << "KySqlRunner: session ended:" << KySqlErrors::userText(error);
        lostSessions().insert(db.connectionName());
    }
}

void KyLostConnections::forget(const QString& connectionName)
{
    lostConnections().remove(connectionName);
    lostSessions().remove(connectionName);
}
