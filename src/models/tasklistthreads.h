#ifndef TASKLISTTHREADS_H
#define TASKLISTTHREADS_H

#include <functional>

class QThreadPool;

// The threads that read, decorate, count and free task lists. A pool of their own: Qt
// hands parts of a large fill to its global pool while painting and the window waits for
// them, so list work there, which runs for seconds at a time, would hold the window's
// repaint.
//
// A list's reading holds its threads for as long as it reads (seconds at a million
// tasks): it gets threads added to the pool for it (holding()), which go when it ends.
// The pool's own threads stay for the work that must not wait behind a reading however
// few cores the machine has: the counts beside the window, the freeing of a list's rows
// and the heap's hand-back.
//
// The allocator gives each thread a heap of its own. A list's rows come from the heap of
// the thread that read them, and go back to it when they are freed: a reading that ran on
// another thread than the one before would find none of that room and grow the process by
// a whole list while the list before is still let go. So each part of a list's reading
// runs on a thread kept for that part, which reads every list's part into the same heap.
class TaskListThreads
{
public:
    // The parts of a list's reading that keep their thread, and so their heap: the rows,
    // and the decorations read beside them by two threads.
    enum class Part { Rows, Decorations, MoreDecorations, Any };

    // Waited for and ended as the application ends.
    static QThreadPool* pool();
    // Runs work at once on a thread of its own, added to the pool while it runs: the
    // thread kept for its part, unless that one still works for a list let go (then on the
    // thread added, with a heap of its own).
    static void startHolding(std::function<void()> work, Part part = Part::Any);
    // The pool's own threads: as many as the global pool has unless set (the tests try
    // machines of other sizes); 0 sets that again.
    static void setThreadCount(int threads);
};

#endif // TASKLISTTHREADS_H
