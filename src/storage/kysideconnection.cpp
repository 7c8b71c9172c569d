#include "storage/kysideconnection.h"

#include "storage/kysqlrunner.h"

#include <atomic>

namespace {

// Lookups page after page through the link and attachment tables read straight from the
// file's pages mapped into memory instead of a system call each. SQLite holds the size
// to its own ceiling.
constexpr qint64 kMappedBytes = qint64(1) << 40;

} // namespace

KySideConnection::Settings KySideConnection::Settings::of(const QSqlDatabase& db)
{
    Settings settings;
    settings.driver = db.driverName();
    settings.database = db.databaseName();
    settings.host = db.hostName();
    settings.user = db.userName();
    settings.password = db.password();
    settings.options = db.connectOptions();
    settings.port = db.port();
    settings.name = db.connectionName();
    return settings;
}

KySideConnection::KySideConnection(const Settings& settings, const QString& label, Pages pages)
{
    static std::atomic<quint64> serial { 0 };
    m_name = QStringLiteral("%1-%2-%3").arg(settings.name, label).arg(++serial);
    m_db = QSqlDatabase::addDatabase(settings.driver, m_name);
    m_db.setDatabaseName(settings.database);
    m_db.setHostName(settings.host);
    m_db.setUserName(settings.user);
    m_db.setPassword(settings.password);
    m_db.setPort(settings.port);
    m_db.setConnectOptions(settings.options);
    // A long list's sort goes through temporary files as on any connection: sorted
    // all in memory it takes twice the time.
    if (m_db.open() && settings.driver == QLatin1String("QSQLITE")) {
        const KySqlRunner runner(m_db);
        runner.select(QStringLiteral("pragma query_only = 1"));
        if (pages == Pages::Mapped)
            runner.select(QStringLiteral("pragma mmap_size = %1").arg(kMappedBytes));
    }
}

KySideConnection::~KySideConnection()
{
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}
