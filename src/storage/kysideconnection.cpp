#include "storage/kysideconnection.h"

#include "storage/kydriverhandle.h"
#include "storage/kyfilelength.h"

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

QString cutText(const QSqlDatabase& db)
{
    return KySideConnection::tr(
               "The database file \"%1\" is shorter than the pages it counts: it was cut short (another "
               "program wrote over it or shortened it), and part of it is missing. Merivon writes nothing "
               "more into it. Quit Merivon, put a whole copy of the file (a backup) in its place and start "
               "Merivon again.")
        .arg(db.databaseName());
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

QString KySideConnection::cutShortText(const QSqlDatabase& db)
{
    sqlite3* handle = db.isOpen() && isSQLite(db.driverName()) ? KyDriverHandle::sqlite(db) : nullptr;
    if (!handle || KyFileLength::of(handle, modelName(db)) != KyFileLength::State::Cut)
        return QString();
    return cutText(db);
}

QString KySideConnection::firstReadText(const QSqlDatabase& db)
{
    sqlite3* handle = db.isOpen() && isSQLite(db.driverName()) ? KyDriverHandle::sqlite(db) : nullptr;
    if (!handle || KyFileLength::hasOpenedLog(handle))
        return QString();
    return cutShortText(db);
}

QString KySideConnection::modelName(const QSqlDatabase& db)
{
    const QString model = db.driver() ? db.driver()->property(kModelProperty).toString() : QString();
    return model.isEmpty() ? db.connectionName() : model;
}

KySideConnection::KySideConnection(const Settings& settings, const QString& label)
{
    static std::atomic<quint64> serial { 0 };
    m_name = QStringLiteral("%1-%2-%3").arg(settings.name, label).arg(++serial);
    m_db = QSqlDatabase::addDatabase(settings.driver, m_name);
    if (!open(settings) && m_db.isOpen())
        m_db.close();
}

bool KySideConnection::open(const Settings& settings)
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
    // Looked at before anything is read: SQLite takes an empty file beside a write-ahead
    // log for a new database and removes the log, which the model's connection still
    // writes into. The pages are read, never mapped: a file cut short under a mapping
    // ends the program at the first page beyond its end.
    sqlite3* handle = KyDriverHandle::sqlite(m_db);
    quint64 device = 0;
    quint64 inode = 0;
    if (hasMoved(handle) || !fileAt(settings.database, &device, &inode) || device != settings.device
        || inode != settings.inode || KyFileLength::of(handle, settings.name) == KyFileLength::State::Cut)
        return false;
    // Its log opened at once, now that the file is known to have pages: from here on its
    // reads never take the file for a new one, and a file short under it is told apart from
    // one another program lengthens, as on the model's connection.
    settingAnswer(m_db, QStringLiteral("pragma schema_version"));
    return KyFileLength::of(handle, settings.name) != KyFileLength::State::Cut;
}

void KySideConnection::keepPages(int kibibytes)
{
    if (isOpen() && isSQLite(m_db.driverName()))
        settingAnswer(m_db, QStringLiteral("pragma cache_size = -%1").arg(kibibytes));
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
