/*
 * Opens a separate named connection and starts an immediate transaction, which takes SQLite's
 * write lock at once instead of at the first write.
 */
#include "lockholder.h"

#include "testsql.h"

#include <QSqlDatabase>

namespace {
QString connectionName()
{
    return QStringLiteral("OTHER PROGRAM");
}
} // namespace

LockHolder::LockHolder(const QString& path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
    db.setDatabaseName(path);
    m_holding = db.open() && TestSql::exec(db, QStringLiteral("begin immediate"));
}

LockHolder::~LockHolder()
{
    release();
    {
        // The handle must go out of scope before removeDatabase, which warns about a connection
        // still in use.
        QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName());
}

void LockHolder::release()
{
    if (m_holding)
        m_holding = !TestSql::exec(QSqlDatabase::database(connectionName()), QStringLiteral("rollback"));
}
