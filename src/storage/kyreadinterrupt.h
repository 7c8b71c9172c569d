#ifndef KYREADINTERRUPT_H
#define KYREADINTERRUPT_H

#include <QSqlDatabase>

#include <atomic>
#include <memory>

struct sqlite3;
struct pg_cancel;

// Ends the statements a connection reads with once they are no longer wanted, also
// inside one step of a statement (the scan and sort before a sorted statement's first
// row), so that a read given up ends within moments, not at its end. Made and dropped
// on the connection's thread, while the connection is open.
class KyReadInterrupt
{
public:
    // While this is held, a statement SQLite runs on db fails as interrupted soon after
    // stop turns true, also one started after that.
    KyReadInterrupt(const QSqlDatabase& db, const std::atomic<bool>& stop);
    ~KyReadInterrupt();
    KyReadInterrupt(const KyReadInterrupt&) = delete;
    KyReadInterrupt& operator=(const KyReadInterrupt&) = delete;

    // From any thread, while this is held: the statement the connection runs now ends
    // as interrupted. SQLite stops it at once; PostgreSQL is asked to cancel it from a
    // thread of its own, as the request takes a connection to the server, so the caller
    // does not wait.
    void interruptNow();

private:
    sqlite3* m_sqlite = nullptr;
    // Shared with the requests under way, which may outlive this.
    std::shared_ptr<pg_cancel> m_cancel;
};

#endif // KYREADINTERRUPT_H
