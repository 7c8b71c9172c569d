/*
 * Writes what a drop asks for through the shown ActionModel and answers the drag source through
 * the event. dropOnTree sorts a drop on the tree by payload; date segments, the project drop and
 * addLink have entries of their own. Links dropped on empty space, dropped text and addLink meet
 * in addTaskToShownList, which makes the task in one write batch. The model, tree and list
 * parameters are read from m_shown at each drop, so the ShownTaskList must outlive this object.
 * Signals tell listeners about selection, new dates and undo steps.
 */
#include "tasklist/nutaskdrophandler.h"

#include "models/actionmodel.h"
#include "models/payloadlookup.h"
#include "models/tasklistkind.h"
#include "widgets/kyalert.h"
#include "storage/kyclock.h"
#include "storage/kywritebatch.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskadder.h"
#include "tasklist/nutaskdatebar.h"
#include "tasklist/nutaskdropacceptance.h"
#include "tasklist/reviewsegmentwindows.h"
#include "tasklist/showntasklist.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kydragpayload.h"
#include "widgets/kydroppedlinks.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

namespace {

// The text is in UTC with a literal offset: 14:30 at UTC+2 gives a time of 12:30:00 +0000. An
// invalid date gives an empty string.
QString storedDateText(const QDateTime& when)
{
    if (!when.isValid())
        return QString();
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

void report(QDropEvent* event, Qt::DropAction action)
{
    event->setDropAction(action);
    event->accept();
}

void refuse(QDropEvent* event, Qt::DropAction action = Qt::IgnoreAction)
{
    event->setDropAction(action);
    event->ignore();
}

} // namespace

NuTaskDropHandler::NuTaskDropHandler(const ShownTaskList& shown, QWidget* pane)
    : QObject(pane)
    , m_shown(shown)
    , m_pane(pane)
{
}

// Segments 1 to 11 are accepted; 0 or 12 gives a null date. Without a date bar each valid segment
// means now. Otherwise the segment is first translated to its long index, so one switch serves
// every layout: index 3 gives yesterday at the same time, index 4 seven days ahead.
QDateTime NuTaskDropHandler::linkReviewDate(KyReviewDateBarSetting::Layout layout, int segment, const QDateTime& now)
{
    if (segment < 1 || segment > 11)
        return QDateTime();
    if (layout == KyReviewDateBarSetting::NoBar)
        return now;
    const int longIndex = ReviewSegmentWindows::longIndex(layout, segment);
    switch (longIndex) {
    case 1: // Month
    case 2: // Week
        return now;
    case 3: // Overdue
        return now.addDays(-1);
    case 4: // Upcoming
        return now.addDays(7);
    default:
        if (longIndex >= 5 && longIndex <= 10)
            return now.addDays(ReviewSegmentWindows::dayOffset(longIndex));
        return QDateTime(); // Someday, or no such segment
    }
}

void NuTaskDropHandler::dropOnTree(QDropEvent* event)
{
    const QMimeData* mime = event ? event->mimeData() : nullptr;
    // The handlers below use the model without a check of their own, so a missing model stops
    // here.
    if (!mime || !m_shown.model)
        return;
    // Order matters: a dragged link often carries plain text as well, and tested after text it
    // would become a text task instead of an attachment.
    if (KyDragPayload::hasContext(mime)) {
        dropContext(event);
    } else if (KyDragPayload::hasTask(mime)) {
        dropTask(event);
    } else if (!KyDroppedLinks(mime).isEmpty()) {
        const QModelIndex row = m_shown.tree->indexAt(event->position().toPoint());
        if (row.isValid())
            dropLinksOnRow(event, row);
        else
            dropLinksOnList(event);
    } else if (KyDragPayload::hasPlainText(mime)) {
        dropText(event);
    }
}

void NuTaskDropHandler::dropContext(QDropEvent* event)
{
    NuActionTreeWidget* tree = m_shown.tree;
    const QString contextUID = KyDragPayload::contextUID(event->mimeData());
    const QModelIndex row = tree->indexAt(event->position().toPoint());
    if (!row.isValid())
        return;
    if (!PayloadLookup().isLiveContext(contextUID)) {
        refuse(event);
        return;
    }
    const QString taskUID = row.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
    // Exactly Shift gives the role; Shift with Ctrl assigns the context without one.
    const QString role = event->modifiers() == Qt::ShiftModifier ? QStringLiteral("R") : QString();
    if (!m_shown.model->addContextToUID(contextUID, taskUID, role))
        return;
    tree->update(row);
    report(event, Qt::CopyAction);
}

void NuTaskDropHandler::dropTask(QDropEvent* event)
{
    NuActionTreeWidget* tree = m_shown.tree;
    ActionModel* tasks = m_shown.model;
    const QString taskUID = KyDragPayload::taskUID(event->mimeData());
    if (!PayloadLookup().isTask(taskUID)) {
        refuse(event);
        return;
    }
    // The action must already be the decided one; NuTaskDropTarget::dropped puts it on the event.
    // A copy does not depend on the list, so it is handled before the test of the list.
    if (event->dropAction() == Qt::CopyAction) {
        if (!tasks->appendRowAsSiblingUsingTemplate(1, QModelIndex(), taskUID)) {
            refuse(event);
            return;
        }
        tree->viewport()->update();
        tree->setCurrentIndex(QModelIndex());
        report(event, Qt::CopyAction);
        return;
    }
    const QString list = m_shown.params.listUID;
    // The same test as in NuTaskDropAcceptance::decide; if the two drift apart, the highlight
    // promises a drop that is refused here.
    const bool fileable =
        m_shown.params.kind == TaskListParams::Kind::ProjectList && TaskListKind::of(list).nestsDroppedTasks;
    if (event->dropAction() != Qt::MoveAction || !fileable) {
        refuse(event);
        return;
    }
    // On a row at depth 1 the limit is 14 + 5 = 19: at x = 20 the task goes below that row, at x =
    // 19 it is filed without a parent. Empty space also means no parent.
    const QModelIndex row = tree->indexAt(event->position().toPoint());
    // The model refuses a parent that is the task itself or lies below it, at any depth.
    const bool moved = NuTaskDropAcceptance::isSubtaskDrop(row, event->position().x())
        ? tasks->setSuperUIDForUID(row.siblingAtColumn(0), taskUID)
        : tasks->setSuperUIDForUID(QString(), taskUID);
    // Link, not Move: the task stays in this list, so the dragging tree keeps its row.
    if (!moved) {
        refuse(event, Qt::LinkAction);
        return;
    }
    report(event, Qt::LinkAction);
    tree->expandParentRows();
}

void NuTaskDropHandler::dropLinksOnRow(QDropEvent* event, const QModelIndex& row)
{
    NuActionTreeWidget* tree = m_shown.tree;
    ActionModel* tasks = m_shown.model;
    // Persistent, because added attachments and the slots of itemSelectionChanged come between its
    // uses and may shift the rows.
    const QPersistentModelIndex target(row.siblingAtColumn(0));
    const QString taskUID = row.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
    QStringList refused;
    bool attached = false;
    const KyDroppedLinks dropped(event->mimeData());
    for (const KyDroppedLinks::Link& link : dropped.links()) {
        // One link can hold several pieces, and each is tried on its own, so a refused one does
        // not stop the rest. A failure without an error text is not told to the user.
        for (const QString& piece : link.pieces) {
            if (tasks->addAttachmentToUID(piece, taskUID))
                attached = true;
            else if (!tasks->attachmentErrorText().isEmpty())
                refused << tasks->attachmentErrorText();
        }
        tree->update(target);
        emit itemSelectionChanged(target);
    }
    // The drag source learns whether anything was taken: a refused file stays where it is.
    if (attached)
        report(event, Qt::CopyAction);
    else
        refuse(event);
    emit deactivateFirstRun();
    tellRefusedLinks(refused);
}

QString NuTaskDropHandler::addTaskToShownList(const QModelIndex& sibling, int taskType, const QString& name,
                                              const QString& link, const QString& reviewDate)
{
    ActionModel* tasks = m_shown.model;
    const QString list = m_shown.params.listUID;
    const TaskListParams::Kind kind = m_shown.params.kind;
    const QString project = NuTaskAdder::projectForList(list, kind);
    // Beside the current row only within the project it belongs to.
    const QModelIndex besides = project == list ? sibling : QModelIndex();
    const bool shown = TaskListKind::of(list).archive == TaskListKind::NotArchived;
    // Opened on the model's own connection so that the new task, its flag and its context are kept
    // or dropped together.
    KyWriteBatch batch(tasks->connection());
    // If the batch did not open, uid stays empty and no write is tried.
    bool ok = batch.isOpen();
    const QString uid = ok ? tasks->appendRowAsSibling(1, besides, taskType, name, link, reviewDate, project, shown)
                           : QString();
    ok = ok && !uid.isEmpty();
    // The flag is set through the model's row, so a new task that has no row in the model fails
    // the whole batch.
    if (ok && kind == TaskListParams::Kind::ProjectList && TaskListKind::of(list).flagsNewTasks) {
        const QModelIndex made = tasks->indexForUID(uid);
        ok = made.isValid()
            && tasks->setData(made.siblingAtColumn(ActionModel::getColumnFromFieldName(QStringLiteral("flagged"))), 1,
                              Qt::EditRole);
    } else if (ok && kind == TaskListParams::Kind::ContextList) {
        // In a context list the list's uid is the context's uid; without this link the task would
        // not belong to the list showing it.
        ok = tasks->addContextToUID(list, uid, QString());
    }
    if (ok)
        ok = batch.commit();
    else
        batch.rollback();
    if (!ok) {
        // After a rollback the model may still hold the row; it goes too, so that the list shows
        // no task without a record.
        if (!uid.isEmpty()) {
            const QModelIndex made = tasks->indexForUID(uid);
            if (made.isValid())
                tasks->removeRowFromView(made.row(), made.parent());
        }
        return QString();
    }
    return uid;
}

void NuTaskDropHandler::dropLinksOnList(QDropEvent* event)
{
    NuActionTreeWidget* tree = m_shown.tree;
    const QString list = m_shown.params.listUID;
    QString reviewDate;
    // Only a list by review date takes its date from the selected segment; in any other the text
    // stays empty.
    if (TaskListKind::of(list).byReviewDate && m_shown.params.kind == TaskListParams::Kind::ProjectList) {
        const int segment = m_shown.dates->selectedSegment();
        const QDateTime date = linkReviewDate(KyReviewDateBarSetting::stored(), segment, KyClock::currentDateTime());
        reviewDate = storedDateText(date);
    }
    const KyDroppedLinks dropped(event->mimeData());
    for (const KyDroppedLinks::Link& link : dropped.links()) {
        for (const QString& piece : link.pieces) {
            const QString uid = addTaskToShownList(QModelIndex(), -1, link.title, piece, reviewDate);
            if (uid.isEmpty())
                continue;
            report(event, Qt::CopyAction);
            const QModelIndex made = m_shown.model->indexForUID(uid);
            if (!made.isValid())
                continue;
            tree->update(made);
            tree->setCurrentIndex(made);
            m_pane->update();
            emit itemSelectionChanged(made);
        }
    }
    emit deactivateFirstRun();
}

void NuTaskDropHandler::dropText(QDropEvent* event)
{
    NuActionTreeWidget* tree = m_shown.tree;
    // Unlike a link on empty space, text is offered the current row as its neighbour;
    // addTaskToShownList uses it only when the list is the project itself.
    const QString uid = addTaskToShownList(tree->currentIndex(), 1, KyDragPayload::plainText(event->mimeData()),
                                           QString(), NuTaskAdder::reviewDateForList(m_shown));
    if (uid.isEmpty()) {
        refuse(event);
        return;
    }
    report(event, Qt::CopyAction);
    emit deactivateFirstRun();
}

void NuTaskDropHandler::dropOnDateSegment(QDropEvent* event, int segment)
{
    if (!event)
        return;
    const QString taskUID = KyDragPayload::taskUID(event->mimeData());
    ActionModel* tasks = m_shown.model;
    if (segment < 0 || !KyDragPayload::hasTask(event->mimeData()) || !tasks || !PayloadLookup().isTask(taskUID)) {
        event->ignore();
        return;
    }
    NuActionTreeWidget* tree = m_shown.tree;
    const QDateTime date = NuTaskDateBar::segmentDate(segment);
    tree->deselectCurrentIndex();
    // Only a stored date is reported as a move: the source then lets go of the row.
    const TaskWriter::Result done = tasks->writer().reschedule({ tasks->target(taskUID) }, TaskWriter::storedDate(date));
    if (!done.ok) {
        event->ignore();
        return;
    }
    report(event, Qt::MoveAction);
    emit reviewDateChanged();
    // Each record lives for one pass of the loop, so a slot has to finish with the pointer before
    // it returns.
    for (const KyUndoRecord& step : done.undo) {
        UndoRedoObject record(step);
        emit undoableActionTriggered(&record);
    }
}

void NuTaskDropHandler::dropLinksOnProject(QDropEvent* event, const QString& projectUID, const QString& nextReview,
                                           const QString& contextUID)
{
    if (!event)
        return;
    const KyDroppedLinks links(event->mimeData());
    if (links.isEmpty()) {
        refuse(event, Qt::CopyAction);
        return;
    }
    ActionModel* tasks = m_shown.model;
    NuActionTreeWidget* tree = m_shown.tree;
    // The shown list gets its tasks as rows; another project gets them through
    // appendRowToCollection, where the context can be linked by the returned uid.
    const bool shownList = projectUID == m_shown.params.listUID;
    const QModelIndex current = tree->currentIndex();
    for (const KyDroppedLinks::Link& link : links.links()) {
        for (const QString& piece : link.pieces) {
            if (!tasks)
                continue;
            if (shownList) {
                tasks->appendRowAsSibling(1, QModelIndex(), -1, link.title, piece, nextReview, projectUID, true);
                tree->setCurrentIndex(current);
                emit itemSelectionChanged(current);
                m_pane->update();
                continue;
            }
            const QString uid = tasks->appendRowToCollection(projectUID, link.title, piece, nextReview);
            if (!uid.isEmpty() && !contextUID.isEmpty())
                tasks->addContextToUID(contextUID, uid, QString());
        }
    }
    report(event, Qt::CopyAction);
    emit deactivateFirstRun();
}

void NuTaskDropHandler::addLink(const QUrl& url, const QString& title)
{
    ActionModel* tasks = m_shown.model;
    if (!tasks)
        return;
    const QString link = url.toString();
    const QString uid = addTaskToShownList(m_shown.tree->currentIndex(), -1,
                                           title.isEmpty() ? link : title, link, NuTaskAdder::reviewDateForList(m_shown));
    if (!uid.isEmpty())
        emit itemSelectionChanged(tasks->indexForUID(uid));
}

void NuTaskDropHandler::tellRefusedLinks(const QStringList& reasons)
{
    if (reasons.isEmpty())
        return;
    // Not inside the drop: the drag source waits for its end.
    const QPointer<QWidget> pane(m_pane);
    // The sheet reads a text that starts with a tag as rich text and any other as plain:
    // converted, each reason keeps its line and a name with "&" or "<" shows as it is.
    const QString text = Qt::convertFromPlainText(reasons.join(QLatin1Char('\n')), Qt::WhiteSpaceNormal);
    // The text is captured by value because the reasons are gone when the timer fires. With the
    // pane as context, the call is dropped if the pane is destroyed first.
    QTimer::singleShot(0, m_pane, [pane, text]() {
        if (pane)
            KyAlert::show(pane, tr("Attachment not added"), text, tr("OK"));
    });
}
