#include "models/tasklistthreads.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <array>

namespace {

// A thread that runs one work at a time for a part of the lists' reading, given by a
// thread of the pool, which waits for it: the pool's count of work under way, and its
// wait for the end of all work, hold as for any other.
class KeptThread : public QThread
{
public:
    // Runs work here and waits for its end; false, having run nothing, while the thread
    // works for another (a list let go that has not stopped yet) or ends.
    bool runAndWait(const std::function<void()>& work)
    {
        QMutexLocker lock(&m_mutex);
        if (m_work || m_ending)
            return false;
        m_work = &work;
        m_wake.wakeOne();
        while (m_work)
            m_done.wait(&m_mutex);
        return true;
    }

    void end()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_ending = true;
            m_wake.wakeOne();
        }
        wait();
    }

protected:
    void run() override
    {
        QMutexLocker lock(&m_mutex);
        for (;;) {
            while (!m_work && !m_ending)
                m_wake.wait(&m_mutex);
            if (!m_work)
                return;
            lock.unlock();
            (*m_work)();
            lock.relock();
            m_work = nullptr;
            m_done.wakeAll();
        }
    }

private:
    QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_done;
    const std::function<void()>* m_work = nullptr;
    bool m_ending = false;
};

constexpr int kKeptParts = int(TaskListThreads::Part::Any);

QMutex poolMutex;
QThreadPool* listPool = nullptr;
// Under poolMutex for their making and ending: the threads kept for the parts of a reading.
std::array<KeptThread*, kKeptParts> keptThreads {};
// Under poolMutex: the pool's own threads (0: as many as the global pool has), and the
// threads added for work that holds them.
int ownThreads = 0;
int holding = 0;

// Before the work that waits: what holds a thread is a list's reading, and a thread is
// added for it anyway.
constexpr int kHoldingPriority = 1;

// With poolMutex held.
void fitThreadCount()
{
    if (listPool)
        listPool->setMaxThreadCount((ownThreads > 0 ? ownThreads : QThread::idealThreadCount()) + holding);
}

// Called as the application ends, before Qt waits for its global pool: what a list's
// threads still do (a list being freed, a reading dropped) ends while Qt is whole.
void endPool()
{
    QThreadPool* ending = nullptr;
    std::array<KeptThread*, kKeptParts> kept {};
    {
        QMutexLocker lock(&poolMutex);
        std::swap(ending, listPool);
        std::swap(kept, keptThreads);
    }
    if (ending) {
        ending->waitForDone();
        delete ending;
    }
    // Nothing gives them work now: the pool's threads that did have ended.
    for (KeptThread* thread : kept) {
        if (thread) {
            thread->end();
            delete thread;
        }
    }
}

} // namespace

QThreadPool* TaskListThreads::pool()
{
    QMutexLocker lock(&poolMutex);
    if (!listPool) {
        listPool = new QThreadPool;
        listPool->setObjectName(QStringLiteral("task list threads"));
        for (KeptThread*& thread : keptThreads) {
            thread = new KeptThread;
            thread->setObjectName(QStringLiteral("task list part"));
            thread->start();
        }
        fitThreadCount();
        // Made again for a later application (the tests make several).
        if (QCoreApplication::instance())
            qAddPostRoutine(endPool);
    }
    return listPool;
}

void TaskListThreads::startHolding(std::function<void()> work, Part part)
{
    QThreadPool* threads = pool();
    QMutexLocker lock(&poolMutex);
    KeptThread* kept = part == Part::Any ? nullptr : keptThreads.at(size_t(part));
    // Queued first, at the head, where no thread is free: the thread added next takes it.
    threads->start(
        [work = std::move(work), kept] {
            if (!kept || !kept->runAndWait(work))
                work();
            QMutexLocker ended(&poolMutex);
            --holding;
            fitThreadCount();
        },
        kHoldingPriority);
    ++holding;
    fitThreadCount();
}

void TaskListThreads::setThreadCount(int threads)
{
    QMutexLocker lock(&poolMutex);
    ownThreads = qMax(0, threads);
    fitThreadCount();
}
