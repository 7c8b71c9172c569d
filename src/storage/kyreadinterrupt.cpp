#include "storage/kyreadinterrupt.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <initializer_list>
#include <thread>

namespace {

// Virtual machine steps between two looks at the flag: a few microseconds of work.
constexpr int kStepsBetweenLooks = 1000;

int stopRequested(void* flag)
{
    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

// The driver's own handle, when it is of one of the type names (Qt's driver names
// libpq's handle by its struct).
template<typename Handle>
Handle handleOf(const QSqlDatabase& db, std::initializer_list<const char*> typeNames)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid())
        return nullptr;
    for (const char* typeName : typeNames) {
        if (qstrcmp(handle.typeName(), typeName) == 0)
            return *static_cast<const Handle*>(handle.constData());
    }
    return nullptr;
}

} // namespace

KyReadInterrupt::KyReadInterrupt(const QSqlDatabase& db, const std::atomic<bool>& stop)
{
    m_sqlite = handleOf<sqlite3*>(db, { "sqlite3*" });
    if (m_sqlite) {
        sqlite3_progress_handler(m_sqlite, kStepsBetweenLooks, stopRequested, const_cast<std::atomic<bool>*>(&stop));
        return;
    }
    // The cancel request goes to the server over a connection of its own: it may be sent
    // from any thread while this connection waits for its statement.
    if (PGconn* connection = handleOf<PGconn*>(db, { "PGconn*", "pg_conn*" })) {
        if (PGcancel* cancel = PQgetCancel(connection))
            m_cancel = std::shared_ptr<PGcancel>(cancel, PQfreeCancel);
    }
}

KyReadInterrupt::~KyReadInterrupt()
{
    if (m_sqlite)
        sqlite3_progress_handler(m_sqlite, 0, nullptr, nullptr);
}

void KyReadInterrupt::interruptNow()
{
    if (m_sqlite)
        sqlite3_interrupt(m_sqlite);
    if (m_cancel) {
        // Sent late, after the statement or the connection ended, the request changes
        // nothing: the server matches it to this connection's own key.
        std::thread([cancel = m_cancel] {
            char error[256];
            PQcancel(cancel.get(), error, int(sizeof error));
        }).detach();
    }
}
