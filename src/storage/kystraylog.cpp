/*
 * Decides whether a database file is whole when read without the write-ahead log beside it: spoils
 * opens it read-only under a connection of its own and runs the schema and integrity checks, and
 * refusalText words the outcome.
 */
#include "kystraylog.h"

#include "kyintegritycheck.h"
#include "kyschemacheck.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QUrl>

#include <atomic>

namespace {

QString logOf(const QString& path)
{
    return path + QStringLiteral("-wal");
}

} // namespace

bool KyStrayLog::spoils(const QString& path)
{
    // QFileInfo gives 0 for a missing file too, so no log and an empty log both end here.
    if (QFileInfo(logOf(path)).size() <= 0)
        return false;
    // Counted up atomically, so calls at the same time get connections of different names.
    static std::atomic<int> serial { 0 };
    const QString name = QStringLiteral("stray-log-check-%1").arg(++serial);
    bool whole = false;
    {
        // The block ends before removeDatabase, which needs every handle to the connection gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Immutable: SQLite reads the file alone, looks at no log, takes no lock and
        // writes nothing beside it.
        QUrl uri = QUrl::fromLocalFile(path);
        uri.setQuery(QStringLiteral("immutable=1"));
        db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (db.open()) {
            KySchemaCheck schema;
            whole = schema.check(db) == KySchemaCheck::Complete && KyIntegrityCheck::damage(db).isEmpty();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return whole;
}

QString KyStrayLog::refusalText(const QString& path)
{
    return tr("The database file \"%1\" is whole, but the write-ahead log beside it, \"%2\", does not "
              "belong to it (another database's, or one left from another copy of the file) and stops "
              "Merivon from opening it. Merivon leaves both as they are. Move \"%2\" away or remove it, "
              "and the file opens again as it is.")
        .arg(path, logOf(path));
}
