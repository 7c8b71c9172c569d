#include "storage/kysideconnection.h"

#include "storage/kydriverhandle.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>

namespace {

// Look-ups page after page through the link and attachment tables read straight from
// the file's pages mapped into memory instead of a system call each. SQLite holds the
// size to its own ceiling.
constexpr qint64 kMappedBytes = qint64(1) << 40;

// Names, on a connection's driver, the model's connection it was opened beside.
const char* const kModelProperty = "merivonModelConnection";

bool isSQLite(const QString& driver)
{
    return driver == QLatin1String("QSQLITE");
}

// The device and inode of the file at path now.
bool fileAt(const QString& path, quint64* device, quint64* inode)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *device = quint64(info.st_dev);
    *inode = quint64(info.st_ino);
    return true;
}

// SQLite's own look: the file it has open is no longer the one at its path (removed, or
// another renamed over it). A database in memory has no path to move from.
bool hasMoved(sqlite3* handle)
{
    int moved = 0;
    return sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

// A connection's own setting, read or set: not one of the program's statements, which
// KySqlRunner runs and counts.
QString settingAnswer(const QSqlDatabase& db, const QString& pragma)
{
    QSqlQuery query(db);
    return query.exec(pragma) && query.next() ? query.value(0).toString() : QString();
}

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
    if (isSQLite(settings.driver)) {
        // Looked at after the path: while the file is not moved then, the path's file
        // was the model's.
        sqlite3* handle = db.isOpen() ? KyDriverHandle::sqlite(db) : nullptr;
        settings.fileKnown = handle && fileAt(settings.database, &settings.device, &settings.inode)
            && !hasMoved(handle);
    }
    return settings;
}

bool KySideConnection::seesSameAs(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    if (!driver || !db.isOpen() || driver->thread() != QThread::currentThread())
        return false;
    // Inside a transaction only this connection sees what it wrote.
    if (db.driverName() == QLatin1String("QPSQL")) {
        pg_conn* connection = KyDriverHandle::postgres(driver);
        return connection && PQtransactionStatus(connection) == PQTRANS_IDLE;
    }
    sqlite3* handle = isSQLite(db.driverName()) ? KyDriverHandle::sqlite(driver) : nullptr;
    if (!handle || sqlite3_get_autocommit(handle) == 0)
        return false;
    // A file of its own (not in memory), still the one at its path.
    const char* file = sqlite3_db_filename(handle, "main");
    if (!file || !*file || hasMoved(handle))
        return false;
    // In the rollback journal a long read beside would hold up every write meanwhile.
    return settingAnswer(db, QStringLiteral("pragma journal_mode")).compare(QLatin1String("wal"), Qt::CaseInsensitive)
        == 0;
}

QString KySideConnection::movedText(const QSqlDatabase& db)
{
    sqlite3* handle = db.isOpen() && isSQLite(db.driverName()) ? KyDriverHandle::sqlite(db) : nullptr;
    if (!handle || !hasMoved(handle))
        return QString();
    return tr("The database file \"%1\" was moved, removed or replaced by another file while Merivon had it open. "
              "Nothing more is written to it; quit Merivon and start it again to use the file now at that place.")
        .arg(db.databaseName());
}

void KySideConnection::emptyLogOfMovedFile(const QSqlDatabase& db)
{
    sqlite3* handle = db.isOpen() && isSQLite(db.driverName()) ? KyDriverHandle::sqlite(db) : nullptr;
    if (!handle || !hasMoved(handle) || sqlite3_get_autocommit(handle) == 0)
        return;
    const int waits = settingAnswer(db, QStringLiteral("pragma busy_timeout")).toInt();
    sqlite3_busy_timeout(handle, 0);
    sqlite3_wal_checkpoint_v2(handle, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(handle, waits);
}

QString KySideConnection::modelName(const QSqlDatabase& db)
{
    const QString model = db.driver() ? db.driver()->property(kModelProperty).toString() : QString();
    return model.isEmpty() ? db.connectionName() : model;
}

KySideConnection::KySideConnection(const Settings& settings, const QString& label, Pages pages)
{
    static std::atomic<quint64> serial { 0 };
    m_name = QStringLiteral("%1-%2-%3").arg(settings.name, label).arg(++serial);
    m_db = QSqlDatabase::addDatabase(settings.driver, m_name);
    if (!open(settings, pages) && m_db.isOpen())
        m_db.close();
}

bool KySideConnection::open(const Settings& settings, Pages pages)
{
    const bool sqlite = isSQLite(settings.driver);
    if (sqlite && !settings.fileKnown)
        return false;
    m_db.setDatabaseName(settings.database);
    m_db.setHostName(settings.host);
    m_db.setUserName(settings.user);
    m_db.setPassword(settings.password);
    m_db.setPort(settings.port);
    QString options = settings.options;
    if (sqlite)
        options += QLatin1String(options.isEmpty() ? "" : ";") + QStringLiteral("QSQLITE_OPEN_READONLY");
    m_db.setConnectOptions(options);
    if (!m_db.open())
        return false;
    m_db.driver()->setProperty(kModelProperty, settings.name);
    if (!sqlite)
        return QSqlQuery(m_db).exec(QStringLiteral("set session characteristics as transaction read only"));
    // Opened by its path: perhaps another file was renamed over the model's meanwhile.
    quint64 device = 0;
    quint64 inode = 0;
    if (hasMoved(KyDriverHandle::sqlite(m_db)) || !fileAt(settings.database, &device, &inode)
        || device != settings.device || inode != settings.inode)
        return false;
    // A long list's sort goes through temporary files as on any connection: sorted
    // all in memory it takes twice the time.
    if (pages == Pages::Mapped)
        settingAnswer(m_db, QStringLiteral("pragma mmap_size = %1").arg(kMappedBytes));
    return true;
}

KySideConnection::~KySideConnection()
{
    if (m_db.isOpen())
        m_db.close();
    m_db = QSqlDatabase();
    if (!m_removeLater) {
        QSqlDatabase::removeDatabase(m_name);
    } else if (QCoreApplication* app = QCoreApplication::instance()) {
        const QString name = m_name;
        QMetaObject::invokeMethod(app, [name] { QSqlDatabase::removeDatabase(name); }, Qt::QueuedConnection);
    }
}
