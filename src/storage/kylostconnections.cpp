#include "kylostconnections.h"

#include "kydebug.h"
#include "kysqlerrors.h"

#include <QHash>
#include <QObject>
#include <QSet>

namespace {

QSet<QString>& lostConnections()
{
    thread_local QSet<QString> lost;
    return lost;
}

// Why a connection was lost, when one of the feed's own reads found out first.
QHash<QString, QString>& lostReasons()
{
    thread_local QHash<QString, QString> reasons;
    return reasons;
}

bool isPostgres(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

} // namespace

bool KyLostConnections::reopenIfLost(QSqlDatabase& db, bool inTransaction, QString* failure)
{
    const QString connection = db.connectionName();
    if (db.isValid() && isPostgres(db) && !inTransaction
        && (lostConnections().contains(connection) || (!db.isOpen() && KySqlErrors::hasLiveHandle(db)))) {
        // Once per statement; while the server stays away each statement says why.
        if (!reopen(db, failure)) {
            lostConnections().insert(connection);
            return false;
        }
        lostReasons().remove(connection);
    }
    if (db.isValid() && !db.isOpen() && lostReasons().contains(connection)) {
        lostConnections().insert(connection);
        *failure = KySqlErrors::lostText(lostReasons().take(connection));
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
        *failure = QObject::tr("The connection to the database server was lost and could not be "
                               "opened again: %1").arg(KySqlErrors::userText(db.lastError()));
        return false;
    }
    lostConnections().remove(db.connectionName());
    kyDebug() << "KySqlRunner: connection opened again";
    return true;
}

void KyLostConnections::noteLossFoundAside(const QSqlDatabase& db, const QSqlError& error)
{
    // The statement that follows names the loss, not a closed database.
    if (isPostgres(db) && KySqlErrors::isConnectionLoss(error))
        lostReasons().insert(db.connectionName(), KySqlErrors::userText(error));
}

void KyLostConnections::forget(const QString& connectionName)
{
    lostConnections().remove(connectionName);
    lostReasons().remove(connectionName);
}
