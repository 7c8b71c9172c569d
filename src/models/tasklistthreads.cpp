#include "models/tasklistthreads.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

namespace {

QMutex poolMutex;
QThreadPool* listPool = nullptr;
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
    {
        QMutexLocker lock(&poolMutex);
        std::swap(ending, listPool);
    }
    if (ending) {
        ending->waitForDone();
        delete ending;
    }
}

} // namespace

QThreadPool* TaskListThreads::pool()
{
    QMutexLocker lock(&poolMutex);
    if (!listPool) {
        listPool = new QThreadPool;
        listPool->setObjectName(QStringLiteral("task list threads"));
        fitThreadCount();
        // Made again for a later application (the tests make several).
        if (QCoreApplication::instance())
            qAddPostRoutine(endPool);
    }
    return listPool;
}

void TaskListThreads::startHolding(std::function<void()> work)
{
    QThreadPool* threads = pool();
    QMutexLocker lock(&poolMutex);
    // Queued first, at the head, where no thread is free: the thread added next takes it.
    threads->start(
        [work = std::move(work)] {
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
