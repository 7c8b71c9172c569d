#include "models/tasklistthreads.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

namespace {

QMutex poolMutex;
QThreadPool* listPool = nullptr;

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
        listPool->setMaxThreadCount(QThread::idealThreadCount());
        // Made again for a later application (the tests make several).
        if (QCoreApplication::instance())
            qAddPostRoutine(endPool);
    }
    return listPool;
}
