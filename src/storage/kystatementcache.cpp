#include "kystatementcache.h"

#include "kydriverhandle.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

namespace {

// A "*" outside "count(*)", looked for without a copy of the statement's text.
bool hasOtherStar(const QString& sql)
{
    const QLatin1String count("count(*)");
    for (qsizetype at = sql.indexOf(QLatin1Char('*')); at >= 0; at = sql.indexOf(QLatin1Char('*'), at + 1)) {
        if (at < 6 || QStringView(sql).mid(at - 6, count.size()).compare(count, Qt::CaseInsensitive) != 0)
            return true;
    }
    return false;
}

} // namespace

KyStatementCache::KyStatementCache(QObject* driver)
    : QObject(driver)
{
}

KyStatementCache::~KyStatementCache() = default;

KyStatementCache* KyStatementCache::of(const QSqlDatabase& db)
{
    QSqlDriver* driver = KyDriverHandle::ownSQLiteDriver(db);
    if (!driver)
        return nullptr;
    if (auto* cache = KyDriverHandle::child<KyStatementCache>(driver))
        return cache;
    return new KyStatementCache(driver);
}

std::unique_ptr<QSqlQuery> KyStatementCache::take(const QString& sql)
{
    for (auto it = m_entries.end(); it != m_entries.begin();) {
        --it;
        if (it->sql != sql)
            continue;
        std::unique_ptr<QSqlQuery> query = std::move(it->query);
        m_entries.erase(it);
        // Closing the connection finalized it; a connection opened again has another handle.
        sqlite3_stmt* statement = KyDriverHandle::statement(query->result());
        const bool current = statement
            && sqlite3_db_handle(statement) == KyDriverHandle::sqlite(static_cast<QSqlDriver*>(parent()));
        return current ? std::move(query) : nullptr;
    }
    return nullptr;
}

void KyStatementCache::give(const QString& sql, std::unique_ptr<QSqlQuery> query)
{
    if (!query || QThread::currentThread() != thread())
        return;
    // Two reads of one text at once: one statement is enough to keep.
    for (const Entry& entry : m_entries) {
        if (entry.sql == sql)
            return;
    }
    // SQLite prepares a kept statement again after a schema change, and a "*" may then
    // stand for more columns than Qt's result, sized at the first step, holds room for.
    if (hasOtherStar(sql))
        return;
    sqlite3_stmt* statement = KyDriverHandle::statement(query->result());
    if (!statement)
        return;
    // A statement left unreset would hold its read of the file open.
    query->finish();
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    const QVariantList bound = query->boundValues();
    for (int i = 0; i < bound.size(); ++i)
        query->bindValue(i, QVariant());
    m_entries.push_back(Entry { sql, std::move(query) });
    if (m_entries.size() > size_t(Capacity))
        m_entries.erase(m_entries.begin());
}
