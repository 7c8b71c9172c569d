/*
 * Hands a drag to QDrag::exec unless a runner is set in the static behind runner().
 */
#include "widgets/kydragexec.h"

#include <QDrag>

KyDragExec::Runner& KyDragExec::runner()
{
    static Runner current;
    return current;
}

Qt::DropAction KyDragExec::exec(QDrag* drag, Qt::DropActions supported, Qt::DropAction proposed)
{
    if (!drag)
        return Qt::IgnoreAction;
    if (!runner())
        return drag->exec(supported, proposed);
    const Qt::DropAction result = runner()(drag, supported, proposed);
    // Deferred, so the caller can still use the drag on return.
    drag->deleteLater();
    return result;
}

void KyDragExec::setRunner(Runner next)
{
    runner() = std::move(next);
}
