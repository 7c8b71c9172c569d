/*
 * Registers a named Qt connection that reaches the same database as the given TestDatabase, by
 * server settings or by file path. The object keeps just the name and looks the connection up each
 * time.
 */
#include "otherconnection.h"

#include "testdatabase.h"

#include <QSqlError>

OtherConnection::OtherConnection(const TestDatabase& tdb, const QString& connectionName)
    : m_name(connectionName)
{
    const bool postgres = tdb.driver() == QLatin1String("postgres");
    QSqlDatabase other =
        QSqlDatabase::addDatabase(postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_name);
    if (postgres) {
        other.setHostName(qEnvironmentVariable("PGHOST"));
        const QString user = qEnvironmentVariable("PGUSER");
        other.setUserName(user.isEmpty() ? QStringLiteral("postgres") : user);
        other.setDatabaseName(tdb.postgresDatabaseName());
    } else {
        other.setDatabaseName(tdb.sqliteFilePath());
        // Waits out the tested program's write lock, as another instance does.
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    // A failed open leaves the object usable for asking: isOpen() is false and errorText() holds
    // the driver's reason.
    if (!other.open())
        m_error = QStringLiteral("A second connection to the test database cannot be opened: %1")
                      .arg(other.lastError().text());
}

OtherConnection::~OtherConnection()
{
    {
        // The inner scope drops this handle before the connection is removed; callers must have
        // dropped their copies from db() too.
        QSqlDatabase other = QSqlDatabase::database(m_name, false);
        other.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase OtherConnection::db() const
{
    // False keeps the lookup from opening a closed connection, so isOpen() reports the state as it
    // is.
    return QSqlDatabase::database(m_name, false);
}

bool OtherConnection::isOpen() const
{
    return db().isOpen();
}
