/*
 * Judges a drag over the task tree from its payload, the modifiers and the shown list, without
 * touching the event or the tree. The same question can therefore be asked on pointer moves and
 * again at the drop. Payload kinds are tested in a fixed order, and the first match settles the
 * answer.
 */
#include "tasklist/nutaskdropacceptance.h"

#include "models/tasklistkind.h"
#include "widgets/kydragpayload.h"
#include "widgets/kydroppedlinks.h"

#include <QMimeData>

namespace {

NuTaskDropAcceptance::Decision accept(Qt::DropAction action, NuTaskDropAcceptance::Target target)
{
    NuTaskDropAcceptance::Decision decision;
    decision.outcome = NuTaskDropAcceptance::Accept;
    decision.action = action;
    decision.target = target;
    return decision;
}

NuTaskDropAcceptance::Decision refuse(bool endsDragOperation)
{
    NuTaskDropAcceptance::Decision decision;
    decision.endsDragOperation = endsDragOperation;
    return decision;
}

} // namespace

NuTaskDropAcceptance::Decision NuTaskDropAcceptance::decide(const Situation& situation)
{
    if (situation.dashboardStyle) {
        Decision leave;
        leave.outcome = LeaveAlone;
        return leave;
    }
    const QMimeData* mime = situation.mime;
    if (!mime)
        return refuse(false);
    if (KyDragPayload::hasTask(mime)) {
        // Equality, not a bit test: Alt with Shift is no copy and falls through to the nesting
        // rule.
        if (situation.modifiers == Qt::AltModifier)
            return accept(Qt::CopyAction, NoRow);
        const bool nests = situation.listKind == TaskListParams::Kind::ProjectList
            && TaskListKind::of(situation.listUID).nestsDroppedTasks;
        if (!nests)
            return refuse(true);
        return accept(Qt::MoveAction, SubtaskHitTest);
    }
    if (KyDragPayload::hasProject(mime))
        return refuse(false);
    if (KyDragPayload::hasContext(mime))
        return accept(Qt::LinkAction, RowUnderPointer);
    // URLs that yield no links fall through to the plain text test.
    if (mime->hasUrls() && !KyDroppedLinks(mime).isEmpty())
        return accept(Qt::CopyAction, RowUnderPointer);
    if (KyDragPayload::hasPlainText(mime))
        return accept(Qt::CopyAction, RowUnderPointer);
    return refuse(false);
}

int NuTaskDropAcceptance::depthOf(const QModelIndex& row)
{
    int depth = 0;
    for (QModelIndex parent = row.parent(); parent.isValid(); parent = parent.parent())
        ++depth;
    return depth;
}

bool NuTaskDropAcceptance::isSubtaskDrop(const QModelIndex& row, qreal x)
{
    // At depth 2 the limit is 2 * 14 + 5 = 33: x = 33 misses and x = 34 hits.
    return row.isValid() && x > depthOf(row) * Indentation + 5;
}
