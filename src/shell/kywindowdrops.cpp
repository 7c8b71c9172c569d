/*
 * Turns a drop on the frame into a change to the tasks. A dragged task is tried first: a review
 * area reschedules it through the task model's writer, another target moves it through the
 * library's model, and the steps either one returns go out as undo signals. Links come second and
 * are added by the pane to the Inbox, with a review date when the target is a review area. Past
 * the null check, each path accepts or ignores the event, which tells the drag's source what
 * became of it.
 */
#include "shell/kywindowdrops.h"

#include "library/nuprojectdockwidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "shell/nudesktopinfoviewer.h"
#include "storage/kyclock.h"
#include "storage/kydropframesetting.h"
#include "storage/kylistids.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiondockwidget.h"
#include "widgets/kydragpayload.h"

#include <QDropEvent>
#include <QMimeData>

KyWindowDrops::KyWindowDrops(NuActionDockWidget* pane, NuProjectDockWidget* library)
    : m_pane(pane)
    , m_library(library)
{
}

void KyWindowDrops::addNewDropItem(QDropEvent* event, const QString& targetUID)
{
    if (!event)
        return;
    NuActionDockWidget* pane = m_pane;
    const QString target = targetUID.isEmpty() ? QString(KyListIds::Inbox) : targetUID;
    const bool today = target == KyListIds::ReviewToday;
    const bool tomorrow = target == KyListIds::ReviewTomorrow;
    // The review time the two review areas give: now plus the chosen hours, a day later for tomorrow.
    const auto reviewTime = [&]() {
        // At 10:00 with an offset of 4 hours, today gives 14:00 today and tomorrow gives 14:00
        // tomorrow. At 22:00 the same offset gives 02:00 of the next day even for today, since the
        // hours count from now and not from midnight.
        QDateTime when = KyClock::currentDateTime();
        if (today)
            when = when.addSecs(3600LL * KyDropFrameSetting::todayOffsetHours());
        else if (tomorrow)
            when = when.addSecs(3600LL * KyDropFrameSetting::tomorrowOffsetHours()).addDays(1);
        return when;
    };
    const QMimeData* mime = event->mimeData();
    if (KyDragPayload::hasTask(mime)) {
        const QString taskUID = KyDragPayload::taskUID(mime);
        bool moved = false;
        // The review areas name lists, not projects: the task keeps its project and
        // gets the area's review time. A uid that names no task changes nothing.
        if (today || tomorrow) {
            ActionModel* model = pane->actionModel();
            const TaskWriter::Result done = model && !taskUID.isEmpty()
                ? model->writer().reschedule({ model->target(taskUID) }, TaskWriter::storedDate(reviewTime()))
                : TaskWriter::Result();
            moved = done.ok;
            if (moved)
                pane->dayBreakUpdate(true);
            for (const KyUndoRecord& step : done.undo) {
                // The record lives on the stack, so the pointer sent is good only while the emit
                // runs: a queued slot would find it gone.
                UndoRedoObject record(step);
                emit undoableActionTriggered(&record);
            }
        } else if (ProjectModel* library = m_library->projectModel()) {
            ActionModel* model = pane->actionModel();
            const KySeenRow::State seen = model ? model->seenState(taskUID) : KySeenRow::Present;
            // The task alone, as the frame has always moved it; Undo takes it back.
            const TaskWriter::Result done = library->moveTask({ taskUID, seen }, { target, true, false, false });
            moved = done.ok;
            for (const KyUndoRecord& step : done.undo) {
                UndoRedoObject record(step);
                emit undoableActionTriggered(&record);
            }
        }
        if (moved) {
            // accept() keeps the action set here, where acceptProposedAction() would put the
            // proposed one back.
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    if (!mime || !mime->hasUrls()) {
        event->ignore();
        return;
    }
    QString reviewDate;
    QString place = tr("Inbox");
    if (today || tomorrow) {
        // The text ends in +0000, so the time must be in UTC before it is written: 14:00 in a zone
        // two hours ahead becomes 12:00:00 +0000.
        reviewDate = reviewTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
        place = today ? tr("Inbox for review today") : tr("Inbox for review tomorrow");
    }
    // For links the target only chooses the review date; the list passed is the Inbox whatever uid
    // came with the drop.
    pane->addURLsDroppedOnProject(event, QString(KyListIds::Inbox), reviewDate, QString());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    auto* notice = new NuDesktopInfoViewer(nullptr, tr("Info Panel"));
    notice->showToFade(tr("URL added to ") + place);
    if (today || tomorrow)
        pane->dayBreakUpdate(true);
    emit deactivateFirstRun();
}
