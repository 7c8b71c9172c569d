#ifndef KYDRAGEXEC_H
#define KYDRAGEXEC_H

#include <Qt>

#include <functional>

class QDrag;

// Runs a drag that a view started. Normally QDrag::exec, which blocks until the
// user drops; a test puts a runner of its own in its place that delivers the
// drag's events to a target and answers the drop action it ended with.
class KyDragExec
{
public:
    using Runner = std::function<Qt::DropAction(QDrag* drag, Qt::DropActions supported, Qt::DropAction proposed)>;

    // The drag is released afterwards, as QDrag::exec releases it.
    static Qt::DropAction exec(QDrag* drag, Qt::DropActions supported, Qt::DropAction proposed);
    // An empty runner brings QDrag::exec back.
    static void setRunner(Runner runner);

private:
    static Runner& runner();
};

#endif // KYDRAGEXEC_H
