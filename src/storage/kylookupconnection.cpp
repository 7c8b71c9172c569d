#include "kylookupconnection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QObject>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>

namespace {

// As many bytes of the file mapped as SQLite allows.
constexpr qint64 kMappedBytes = qint64(1) << 40;

sqlite3* handleOf(const QSqlDriver* driver)
{
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// The connection beside one driver's, for the handle it was opened for.
class Beside : public QObject
{
public:
    Beside(QSqlDriver* driver, sqlite3* handle, const QSqlDatabase& db)
        : QObject(driver), m_handle(handle), m_path(db.databaseName())
    {
        // Only a file another connection reads as this one does: the write-ahead log lets
        // a reader see every commit, and no other mode leaves a reader out of the writer's way.
        const QString& path = m_path;
        if (!QFileInfo(path).isFile())
            return;
        static std::atomic<quint64> serial { 0 };
        m_name = QStringLiteral("%1-lookups-%2").arg(db.connectionName()).arg(++serial);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.setConnectOptions(db.connectOptions());
        if (!m_db.open())
            return;
        // The connection's own settings, not statements of the program's reads.
        QSqlQuery query(m_db);
        query.exec(QStringLiteral("pragma query_only = 1"));
        query.exec(QStringLiteral("pragma mmap_size = %1").arg(kMappedBytes));
        m_usable = query.exec(QStringLiteral("pragma journal_mode")) && query.next()
            && query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        query.finish();
        if (!m_usable)
            m_db.close();
    }

    ~Beside() override
    {
        // The driver may go inside Qt's removal of its own connection, which holds the list
        // of connections: this one's name is let go later, outside it.
        if (m_db.isValid())
            m_db.close();
        m_db = QSqlDatabase();
        if (!m_name.isEmpty() && QCoreApplication::instance()) {
            const QString name = m_name;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [name] { QSqlDatabase::removeDatabase(name); }, Qt::QueuedConnection);
        }
    }

    bool isFor(sqlite3* handle, const QString& path) const { return m_handle == handle && m_path == path; }
    bool isUsable() const { return m_usable && m_db.isOpen(); }
    const QSqlDatabase& db() const { return m_db; }

private:
    sqlite3* m_handle;
    QString m_path;
    QString m_name;
    QSqlDatabase m_db;
    bool m_usable = false;
};

} // namespace

QSqlDatabase KyLookupConnection::of(const QSqlDatabase& db)
{
    QSqlDriver* driver = db.driver();
    if (!driver || db.driverName() != QLatin1String("QSQLITE") || !db.isOpen()
        || driver->thread() != QThread::currentThread())
        return db;
    sqlite3* handle = handleOf(driver);
    // Inside a transaction only this connection sees what it wrote.
    if (!handle || sqlite3_get_autocommit(handle) == 0)
        return db;
    Beside* beside = nullptr;
    for (QObject* child : driver->children()) {
        if ((beside = dynamic_cast<Beside*>(child)))
            break;
    }
    // The connection opened anew (perhaps on another file): a new one beside it.
    if (beside && !beside->isFor(handle, db.databaseName())) {
        delete beside;
        beside = nullptr;
    }
    if (!beside)
        beside = new Beside(driver, handle, db);
    return beside->isUsable() ? beside->db() : db;
}
