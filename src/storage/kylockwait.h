#ifndef KYLOCKWAIT_H
#define KYLOCKWAIT_H

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>

// A write on SQLite that meets another program's write lock. SQLite is asked not to
// wait at all: the wait is taken here, between attempts, outside any SQLite call and
// before anything of the write was done, so that the thread that waits may go on
// handling its window's events meanwhile. A wait ends when the lock is taken or after
// KySQLiteTuning::BusyTimeoutMs; the write is then refused with refusalText(). A write
// started while another waits on the same thread (from an event handled during the
// wait) does not wait: it is refused at once.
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
        // Handles the window's events for about ms milliseconds.
        virtual void pass(int ms) = 0;
        // The wait is over, the lock taken or not.
        virtual void end() = 0;
    };
    // Only the application's main thread calls a waiter; null removes it.
    static void setWaiter(Waiter* waiter);
    static Waiter* waiter();

    // Whether a write of this thread is waiting for a lock.
    static bool isWaiting();

    // Before the first attempt of a write that may wait. keepsWindow false: the wait
    // holds the thread (a commit, whose transaction is still open in SQLite).
    KyLockWait(const QSqlDatabase& db, bool keepsWindow);
    ~KyLockWait();
    KyLockWait(const KyLockWait&) = delete;
    KyLockWait& operator=(const KyLockWait&) = delete;

    // After an attempt met the lock: waits a moment and answers whether to try again.
    // False once the wait is over, or at once for a write that may not wait.
    bool waitOnce();
    // Why the write was refused, for the user.
    QString refusalText() const;

    // The longest moment between two attempts.
    static constexpr int StepMs = 40;

private:
    void stopWaiting();
    void setBusyTimeout(int ms);

    QSqlDatabase m_db;
    bool m_keepsWindow;
    bool m_started = false;
    bool m_waiting = false;
    bool m_refusedAtOnce = false;
    Waiter* m_waiter = nullptr;
    QDeadlineTimer m_deadline;
};

#endif // KYLOCKWAIT_H
