#include "kylockwait.h"

#include "kydriverhandle.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <limits>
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
// The event loop level the changes that waited were started from (the lowest, should a
// change start inside another's question); none while nothing is left to do.
constexpr int NoChange = std::numeric_limits<int>::max();
int s_changeLevel = NoChange;
// Turns once the change that waited may have gone back to its event loop.
QPointer<QTimer> s_runTimer;

void askToRun(int ms);

void runPutOff()
{
    // Another wait began meanwhile: its end asks again.
    if (waitingOnThisThread())
        return;
    // The change still runs a loop of its own (a question it asks after its wait):
    // looked at again in a moment rather than at every turn of that loop.
    if (QThread::currentThread()->loopLevel() > s_changeLevel) {
        askToRun(KyLockWait::StepMs);
        return;
    }
    s_changeLevel = NoChange;
    // Input kept for the change goes where it was given before anything put off
    // replaces what it was given to.
    if (KyLockWait::Waiter* waiter = KyLockWait::waiter())
        waiter->changeIsOver();
    // Should that input have left a wait running, its end asks again.
    if (waitingOnThisThread())
        return;
    const QList<PutOffWork> work = std::exchange(s_putOff, {});
    for (const PutOffWork& one : work) {
        if (one.owner)
            one.work();
    }
}

// A timer, not the event loop's deferred deletion, which a change made outside any loop
// (at start-up, from a test) would never see: the loop level tells whether the change
// has returned.
void askToRun(int ms)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (!s_runTimer) {
        s_runTimer = new QTimer(app);
        s_runTimer->setSingleShot(true);
        QObject::connect(s_runTimer, &QTimer::timeout, app, &runPutOff);
    }
    s_runTimer->start(ms);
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
        if (onMainThread())
            s_changeLevel = qMin(s_changeLevel, QThread::currentThread()->loopLevel());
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
        askToRun(0);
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
