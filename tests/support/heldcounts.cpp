/*
 * Two semaphores form a handshake: one reports that the first count has arrived, the other blocks
 * that count until release().
 */
#include "heldcounts.h"

#include "models/tasklistloader.h"

#include <QThread>

ListCountsBeside::Counter HeldCounts::counter()
{
    return [this](const QSqlDatabase& db, const TaskListParams& list, RepeatSeriesWindows* series) {
        if (m_calls.fetch_add(1) == 0) {
            // Stored before the semaphore is released, so thread() is set once waitHeld()
            // succeeds.
            m_thread = QThread::currentThread();
            m_held.release();
            m_released.acquire();
        }
        return TaskListLoader(db).count(list, series);
    };
}

bool HeldCounts::waitHeld()
{
    return m_held.tryAcquire(1, 20000);
}

void HeldCounts::release()
{
    m_released.release();
}
