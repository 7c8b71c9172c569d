#include "kydriverhandle.h"

#include <QSqlResult>
#include <QThread>
#include <QVariant>

namespace {

// The handle a driver or result hands out, where Qt names its type typeName.
void* handleOf(const QVariant& handle, const char* typeName)
{
    if (!handle.isValid() || qstrcmp(handle.typeName(), typeName) != 0 || !handle.constData())
        return nullptr;
    return *static_cast<void* const*>(handle.constData());
}

} // namespace

sqlite3* KyDriverHandle::sqlite(const QSqlDriver* driver)
{
    return driver ? static_cast<sqlite3*>(handleOf(driver->handle(), "sqlite3*")) : nullptr;
}

pg_conn* KyDriverHandle::postgres(const QSqlDriver* driver)
{
    // Qt names the type by the struct behind libpq's PGconn.
    return driver ? static_cast<pg_conn*>(handleOf(driver->handle(), "pg_conn*")) : nullptr;
}

sqlite3_stmt* KyDriverHandle::statement(const QSqlResult* result)
{
    return result ? static_cast<sqlite3_stmt*>(handleOf(result->handle(), "sqlite3_stmt*")) : nullptr;
}

QSqlDriver* KyDriverHandle::ownSQLiteDriver(const QSqlDatabase& db)
{
    QSqlDriver* driver = db.driver();
    if (!driver || db.driverName() != QLatin1String("QSQLITE") || !db.isOpen()
        || driver->thread() != QThread::currentThread())
        return nullptr;
    return driver;
}
