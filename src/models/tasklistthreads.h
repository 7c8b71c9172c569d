#ifndef TASKLISTTHREADS_H
#define TASKLISTTHREADS_H

class QThreadPool;

// The threads that read, decorate and free task lists. A pool of their own: Qt hands
// parts of a large fill to its global pool while painting and the window waits for them,
// so list work there, which runs for seconds at a time, would hold the window's repaint.
class TaskListThreads
{
public:
    // As many threads as the global pool has; waited for and ended as the application ends.
    static QThreadPool* pool();
};

#endif // TASKLISTTHREADS_H
