#include "storage/kydataversion.h"

#include "storage/kydriverhandle.h"

#include <QObject>

#include <sqlite3.h>

#include <atomic>

namespace {

// Kept with a connection: SQLite numbers the versions a connection sees afresh for each
// connection, so a connection opened anew (on its old driver too) gets another name.
class ConnectionName : public QObject
{
public:
    ConnectionName(QObject* driver, sqlite3* handle)
        : QObject(driver), m_handle(handle), m_number(++s_named)
    {
    }
    bool isFor(sqlite3* handle) const { return m_handle == handle; }
    quint64 number() const { return m_number; }

private:
    sqlite3* m_handle;
    quint64 m_number;
    static inline std::atomic<quint64> s_named { 0 };
};

// SQLite's count of the commits others made that the connection has seen; -1 when it
// could not be read. A setting of the connection, not one of the program's statements.
qint64 dataVersion(sqlite3* handle)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "pragma data_version", -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    const qint64 version = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return version;
}

} // namespace

QString KyDataVersion::othersMark(const QSqlDatabase& db)
{
    QSqlDriver* driver = KyDriverHandle::ownSQLiteDriver(db);
    sqlite3* handle = driver ? KyDriverHandle::sqlite(driver) : nullptr;
    if (!handle || sqlite3_get_autocommit(handle) == 0)
        return QString();
    const qint64 version = dataVersion(handle);
    if (version < 0)
        return QString();
    auto* name = KyDriverHandle::child<ConnectionName>(driver);
    if (name && !name->isFor(handle)) {
        delete name;
        name = nullptr;
    }
    if (!name)
        name = new ConnectionName(driver, handle);
    return QString::number(name->number()) + QLatin1Char(':') + QString::number(version);
}
