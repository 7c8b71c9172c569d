#include "kylockwait.h"

#include "kydriverhandle.h"

#include <QByteArray>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <sqlite3.h>

#include <utility>

namespace {

KyLockWait::Waiter* s_waiter = nullptr;

bool& waitingOnThisThread()
{
    thread_local bool waiting = false;
    return waiting;
}

bool& holdingInputOnThisThread()
{
    thread_local bool holding = false;
    return holding;
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Work put off while a write of the main thread waited, in the order first asked for.
struct PutOffWork
{
    QPointer<QObject> owner;
    QByteArray name;
    std::function<void()> work;
};
QList<PutOffWork> s_putOff;
// A run is asked for, once the change that waited has gone back to its event loop.
bool s_runAsked = false;

void runPutOff()
{
    s_runAsked = false;
    // Another wait began meanwhile: its end asks again.
    if (waitingOnThisThread())
        return;
    const QList<PutOffWork> work = std::exchange(s_putOff, {});
    for (const PutOffWork& one : work) {
        if (one.owner)
            one.work();
    }
}

// Carries the work put off to the event loop the change that waited was started from:
// Qt carries out a deleteLater() made as the wait ends once control is back there, and
// never in a loop the change runs itself (a question it asks after its wait).
class PutOffRun : public QObject
{
public:
    using QObject::QObject;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::DeferredDelete)
            runPutOff();
        return QObject::event(event);
    }
};

void askToRun()
{
    if (s_runAsked || s_putOff.isEmpty() || !QCoreApplication::instance())
        return;
    s_runAsked = true;
    // Goes with the application at the latest, should no loop come again.
    (new PutOffRun(QCoreApplication::instance()))->deleteLater();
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

bool KyLockWait::putOff(QObject* owner, const char* name, std::function<void()> work)
{
    // Only the main thread handles events while it waits.
    if (!waitingOnThisThread() || !onMainThread())
        return false;
    for (PutOffWork& asked : s_putOff) {
        if (asked.owner == owner && asked.name == name) {
            asked.work = std::move(work);
            return true;
        }
    }
    s_putOff.append({ owner, QByteArray(name), std::move(work) });
    return true;
}

KyLockWait::HoldInput::HoldInput()
    : m_before(holdingInputOnThisThread())
{
    holdingInputOnThisThread() = true;
}

KyLockWait::HoldInput::~HoldInput()
{
    holdingInputOnThisThread() = m_before;
}

bool KyLockWait::holdsInput()
{
    return holdingInputOnThisThread();
}

KyLockWait::KyLockWait(const QSqlDatabase& db, bool keepsWindow)
    : m_db(db),
      m_sqlite(db.driverName() != QLatin1String("QPSQL")),
      m_keepsWindow(keepsWindow)
{
    // A lock is met at once; the waiting is done here.
    if (m_sqlite)
        setBusyTimeout(0);
}

KyLockWait::~KyLockWait()
{
    stopWaiting();
    if (m_sqlite)
        setBusyTimeout(LongestWaitMs);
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
    if (!m_sqlite) {
        if (!m_started) {
            m_started = true;
            m_deadline = QDeadlineTimer(RetryMs);
        }
        if (m_deadline.hasExpired())
            return false;
        QThread::msleep(RetryStepMs);
        return true;
    }
    if (!m_started) {
        m_started = true;
        // Its own events might start writes of their own: they do not wait in turn.
        if (waitingOnThisThread()) {
            m_refusedAtOnce = true;
            return false;
        }
        waitingOnThisThread() = true;
        m_waiting = true;
        m_deadline = QDeadlineTimer(LongestWaitMs);
        if (m_keepsWindow && onMainThread() && s_waiter && s_waiter->begin())
            m_waiter = s_waiter;
    }
    if (!m_waiting || m_deadline.hasExpired()) {
        m_gaveUp = true;
        return false;
    }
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
    // What the window handles as its wait ends is still handled during the wait.
    if (m_waiter && m_waiter == s_waiter)
        m_waiter->end(!m_gaveUp);
    m_waiter = nullptr;
    waitingOnThisThread() = false;
    if (onMainThread())
        askToRun();
}

QString KyLockWait::refusalText() const
{
    if (!m_sqlite)
        return QString();
    if (m_refusedAtOnce) {
        return tr("Another program holds the database's write lock, and Merivon is already waiting for it "
                  "with another change, so this change was not saved. Make it again once the lock is free.");
    }
    return tr("Another program held the database's write lock for %1 seconds, so the change was not saved. "
              "Let that program finish, or close it, and make the change again.")
        .arg(LongestWaitMs / 1000);
}
