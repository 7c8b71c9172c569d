#ifndef KYSTATEMENTCACHE_H
#define KYSTATEMENTCACHE_H

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <vector>

class QSqlQuery;

// Reads a SQLite connection has prepared, kept by their text for the next read
// of the same text: a short list's load runs a handful of statements whose
// preparation costs about as much as their rows. Each connection has its own
// (a child of its driver, so it goes with the connection); Qt finalizes the
// statements when the connection closes, and a statement found finalized or
// made on another handle is dropped. SQLite prepares a statement again by
// itself after a schema change. A statement in use is not in the cache: a
// second read of the same text meanwhile prepares its own.
class KyStatementCache : public QObject
{
public:
    // Statements kept per connection; the least recently used goes first.
    static constexpr int Capacity = 32;

    // The cache of an open SQLite connection used on its own thread; null otherwise.
    static KyStatementCache* of(const QSqlDatabase& db);

    // A kept query prepared from sql, taken out of the cache; null when none is.
    std::unique_ptr<QSqlQuery> take(const QString& sql);
    // Puts a query that ran sql back, reset, with its bound values let go.
    void give(const QString& sql, std::unique_ptr<QSqlQuery> query);

    ~KyStatementCache() override;

private:
    explicit KyStatementCache(QObject* driver);

    struct Entry {
        QString sql;
        std::unique_ptr<QSqlQuery> query;
    };
    std::vector<Entry> m_entries;   // most recently used last
};

#endif // KYSTATEMENTCACHE_H
