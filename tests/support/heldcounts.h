#ifndef HELDCOUNTS_H
#define HELDCOUNTS_H

#include "models/listcountsbeside.h"

#include <QSemaphore>

#include <atomic>

class QThread;

// A way of counting for ListCountsBeside that holds the first counting at its first
// list, on the thread it runs on, until let through, and tells where that was; every
// other list is counted at once, as the program counts it.
class HeldCounts
{
public:
    ListCountsBeside::Counter counter();
    // Waits until the first counting is held; false after some seconds without.
    bool waitHeld();
    // Lets the held counting go on.
    void release();
    QThread* thread() const { return m_thread; }

private:
    std::atomic<int> m_calls { 0 };
    QSemaphore m_held;
    QSemaphore m_released;
    std::atomic<QThread*> m_thread { nullptr };
};

#endif // HELDCOUNTS_H
