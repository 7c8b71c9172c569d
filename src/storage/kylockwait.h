#ifndef KYLOCKWAIT_H
#define KYLOCKWAIT_H

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QObject;

// A write that meets another program's lock. On PostgreSQL it is tried again every
// RetryStepMs for RetryMs, holding the thread. On SQLite, SQLite is asked not to
// wait at all: the wait is taken here, between attempts, outside any SQLite call and
// before anything of the write was done, so that the thread that waits may go on
// handling its window's events meanwhile. A wait ends when the lock is taken or after
// LongestWaitMs; the write is then refused with refusalText(). A write
// started while another waits on the same thread (from an event handled during the
// wait) does not wait: it is refused at once. Nor may an event handled during the wait
// take away what the waiting write's callers still hold: work that would is put off
// until the wait is over (putOff).
class KyLockWait
{
    Q_DECLARE_TR_FUNCTIONS(KyLockWait)
public:
    // What the window does while a write of its thread waits. Installed by the window;
    // storage shows nothing itself.
    class Waiter
    {
    public:
        virtual ~Waiter() = default;
        // A write begins to wait. True when the window is kept alive meanwhile (pass()
        // follows); false when it cannot be now, and the wait holds the thread.
        virtual bool begin() = 0;
        // Handles the window's events for about ms milliseconds. While holdsInput(), the
        // user's input is kept for after the wait rather than refused.
        virtual void pass(int ms) = 0;
        // The wait is over: the lock taken, or not (the write is refused then, and input
        // kept for it is refused too).
        virtual void end(bool lockTaken) = 0;
    };
    // Only the application's main thread calls a waiter; null removes it.
    static void setWaiter(Waiter* waiter);
    static Waiter* waiter();

    // Whether a write of this thread is waiting for a lock.
    static bool isWaiting();

    // Work that would take away what a waiting write's callers still hold (a list's model
    // and its writer, the library's model, the connection) is not done from the events
    // handled during the wait. While a write of this thread waits, the work is put off
    // (true is answered, and the caller does nothing now) until the wait is over and the
    // change that waited has gone back to the event loop it was started from; it is done
    // then, once, as last asked for under this owner and name. Work of an owner gone
    // meanwhile is dropped. False when no write waits: the caller does the work now.
    static bool putOff(QObject* owner, const char* name, std::function<void()> work);

    // Held while a change is made that the user types on after (a new task, whose name
    // follows the key that made it; a name saved by Return, followed by the next task): a
    // wait meanwhile keeps the user's input for when it is over, rather than refusing it,
    // so that it goes where it would have gone had the change not waited. A wait that
    // ends without the lock refuses it.
    class HoldInput
    {
    public:
        HoldInput();
        ~HoldInput();
        HoldInput(const HoldInput&) = delete;
        HoldInput& operator=(const HoldInput&) = delete;

    private:
        bool m_before;
    };
    static bool holdsInput();

    // Before the first attempt of a write that may wait. keepsWindow false: the wait
    // holds the thread (a commit, whose transaction is still open in SQLite).
    KyLockWait(const QSqlDatabase& db, bool keepsWindow);
    ~KyLockWait();
    KyLockWait(const KyLockWait&) = delete;
    KyLockWait& operator=(const KyLockWait&) = delete;

    // After an attempt met the lock: waits a moment and answers whether to try again.
    // False once the wait is over, or at once for a write that may not wait.
    bool waitOnce();
    // Why the write was refused, for the user; empty on PostgreSQL, whose error is told.
    QString refusalText() const;

    // The longest moment between two attempts.
    static constexpr int StepMs = 40;
    // How long a write waits for another program's lock before it is refused; also
    // what SQLite itself waits where the wait is left to it.
    static constexpr int LongestWaitMs = 10000;
    // PostgreSQL's tries.
    static constexpr int RetryMs = 15000;
    static constexpr int RetryStepMs = 50;

private:
    void stopWaiting();
    void setBusyTimeout(int ms);

    QSqlDatabase m_db;
    bool m_sqlite;
    bool m_keepsWindow;
    bool m_started = false;
    bool m_waiting = false;
    bool m_refusedAtOnce = false;
    bool m_gaveUp = false;
    Waiter* m_waiter = nullptr;
    QDeadlineTimer m_deadline;
};

#endif // KYLOCKWAIT_H
