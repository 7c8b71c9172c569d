#include "kylookupconnection.h"

#include "kydriverhandle.h"
#include "kysideconnection.h"

#include <QObject>
#include <QSqlDriver>

#include <sqlite3.h>

#include <memory>

namespace {

// The pages one list's look-ups touch, kept for its next load: a review window's occurring
// tasks lie one to a page all over the table, and a window of 100,000 tasks reads some
// 1,200 pages beside its list, more than SQLite's 2 MB hold. Each load read them all again
// through system calls.
constexpr int kCacheKiB = 16 * 1024;

// The connection beside one driver's, for the handle it was opened for.
class Beside : public QObject
{
public:
    Beside(QSqlDriver* driver, sqlite3* handle, const QSqlDatabase& db)
        : QObject(driver),
          m_handle(handle),
          m_path(db.databaseName()),
          m_side(std::make_unique<KySideConnection>(KySideConnection::Settings::of(db), QStringLiteral("lookups")))
    {
        // The driver may go inside Qt's removal of its own connection, which holds the
        // list of connections: this one's name is let go later, outside it.
        m_side->removeNameLater();
        m_side->keepPages(kCacheKiB);
    }

    bool isFor(sqlite3* handle, const QString& path) const { return m_handle == handle && m_path == path; }
    bool isUsable() const { return m_side->isOpen(); }
    // Going outside Qt's removal of a connection: the name may go with it.
    void removeNameWithIt() { m_side->removeNameLater(false); }
    const QSqlDatabase& db() const { return m_side->db(); }

private:
    sqlite3* m_handle;
    QString m_path;
    std::unique_ptr<KySideConnection> m_side;
};

} // namespace

QSqlDatabase KyLookupConnection::of(const QSqlDatabase& db)
{
    QSqlDriver* driver = KyDriverHandle::ownSQLiteDriver(db);
    if (!driver || !KySideConnection::seesSameAs(db))
        return db;
    sqlite3* handle = KyDriverHandle::sqlite(driver);
    Beside* beside = KyDriverHandle::child<Beside>(driver);
    // The connection opened anew (perhaps on another file): a new one beside it.
    if (beside && !beside->isFor(handle, db.databaseName())) {
        delete beside;
        beside = nullptr;
    }
    if (!beside)
        beside = new Beside(driver, handle, db);
    return beside->isUsable() ? beside->db() : db;
}

void KyLookupConnection::closeBeside(const QSqlDatabase& db)
{
    QSqlDriver* driver = KyDriverHandle::ownSQLiteDriver(db);
    if (!driver)
        return;
    if (Beside* beside = KyDriverHandle::child<Beside>(driver)) {
        beside->removeNameWithIt();
        delete beside;
    }
}
