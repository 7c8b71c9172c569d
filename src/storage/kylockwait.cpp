#include "kylockwait.h"

#include "kydriverhandle.h"
#include "kysqlitetuning.h"

#include <QThread>

#include <sqlite3.h>

namespace {

KyLockWait::Waiter* s_waiter = nullptr;

bool& waitingOnThisThread()
{
    thread_local bool waiting = false;
    return waiting;
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void KyLockWait::setWaiter(Waiter* waiter)
{
    s_waiter = waiter;
}

KyLockWait::Waiter* KyLockWait::waiter()
{
    return s_waiter;
}

bool KyLockWait::isWaiting()
{
    return waitingOnThisThread();
}

KyLockWait::KyLockWait(const QSqlDatabase& db, bool keepsWindow)
    : m_db(db),
      m_keepsWindow(keepsWindow)
{
    // A lock is met at once; the waiting is done here.
    setBusyTimeout(0);
}

KyLockWait::~KyLockWait()
{
    stopWaiting();
    setBusyTimeout(KySQLiteTuning::BusyTimeoutMs);
}

void KyLockWait::setBusyTimeout(int ms)
{
    // Looked up each time: the connection may have closed while events were handled.
    if (KyDriverHandle::ownSQLiteDriver(m_db)) {
        if (sqlite3* handle = KyDriverHandle::sqlite(m_db))
            sqlite3_busy_timeout(handle, ms);
    }
}

bool KyLockWait::waitOnce()
{
    if (!m_started) {
        m_started = true;
        // Its own events might start writes of their own: they do not wait in turn.
        if (waitingOnThisThread()) {
            m_refusedAtOnce = true;
            return false;
        }
        waitingOnThisThread() = true;
        m_waiting = true;
        m_deadline = QDeadlineTimer(KySQLiteTuning::BusyTimeoutMs);
        if (m_keepsWindow && onMainThread() && s_waiter && s_waiter->begin())
            m_waiter = s_waiter;
    }
    if (!m_waiting || m_deadline.hasExpired())
        return false;
    const int step = int(qBound(qint64(1), m_deadline.remainingTime(), qint64(StepMs)));
    // The window may go while its events are handled: its waiter with it.
    if (m_waiter && m_waiter != s_waiter)
        m_waiter = nullptr;
    if (m_waiter) {
        m_waiter->pass(step);
        // A write started meanwhile set the connection's own wait back as it ended.
        setBusyTimeout(0);
    } else {
        QThread::msleep(step);
    }
    return true;
}

void KyLockWait::stopWaiting()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    waitingOnThisThread() = false;
    if (m_waiter && m_waiter == s_waiter)
        m_waiter->end();
    m_waiter = nullptr;
}

QString KyLockWait::refusalText() const
{
    if (m_refusedAtOnce) {
        return tr("Another program holds the database's write lock, and Merivon is already waiting for it "
                  "with another change, so this change was not saved. Make it again once the lock is free.");
    }
    return tr("Another program held the database's write lock for %1 seconds, so the change was not saved. "
              "Let that program finish, or close it, and make the change again.")
        .arg(KySQLiteTuning::BusyTimeoutMs / 1000);
}
