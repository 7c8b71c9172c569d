#include "storage/kyreadinterrupt.h"

#include "storage/kydriverhandle.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <thread>

namespace {

// Virtual machine steps between two looks at the flag: a few microseconds of work.
constexpr int kStepsBetweenLooks = 1000;

int stopRequested(void* flag)
{
    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

KyReadInterrupt::KyReadInterrupt(const QSqlDatabase& db, const std::atomic<bool>& stop)
{
    m_sqlite = db.isOpen() ? KyDriverHandle::sqlite(db) : nullptr;
    if (m_sqlite) {
        sqlite3_progress_handler(m_sqlite, kStepsBetweenLooks, stopRequested, const_cast<std::atomic<bool>*>(&stop));
        return;
    }
    // The cancel request goes to the server over a connection of its own: it may be sent
    // from any thread while this connection waits for its statement.
    if (PGconn* connection = db.isOpen() ? KyDriverHandle::postgres(db.driver()) : nullptr) {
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
