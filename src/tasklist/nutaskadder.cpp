#include "tasklist/nutaskadder.h"

#include "models/actionmodel.h"
#include "models/tasklistkind.h"
#include "storage/kylistids.h"
#include "storage/kylockwait.h"
#include "storage/kywritebatch.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskdatebar.h"
#include "tasklist/showntasklist.h"
#include "widgets/kydatesegmentcontrol.h"

NuTaskAdder::NuTaskAdder(const ShownTaskList& shown, QObject* parent)
    : QObject(parent),
      m_shown(shown)
{
}

QString NuTaskAdder::projectForList(const QString& listUID, TaskListParams::Kind listKind)
{
    // A review list, the dashboard, Completed, Trash and a context name no project:
    // a task filed under such an id would be lost to every project and the Inbox.
    const bool project =
        listKind == TaskListParams::Kind::ProjectList && !listUID.isEmpty() && TaskListKind::of(listUID).filesTasks;
    return project ? listUID : QString(KyListIds::Inbox);
}

namespace {
bool hasDatedSegment(const ShownTaskList& shown)
{
    const KyDateSegmentControl* dates = shown.dates;
    if (!TaskListKind::of(shown.params.listUID).byReviewDate || !dates)
        return false;
    const int segment = dates->selectedSegment();
    return segment >= 1 && segment <= 11;
}
} // namespace

bool NuTaskAdder::datedSegmentSelected() const
{
    return hasDatedSegment(m_shown);
}

QString NuTaskAdder::reviewDateForList(const ShownTaskList& shown)
{
    if (!hasDatedSegment(shown))
        return QString();
    const QDateTime review = NuTaskDateBar::segmentDate(shown.dates->selectedSegment());
    if (!review.isValid())
        return QString();
    return review.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

// A refused write takes the whole add back, the row included.
bool NuTaskAdder::finishNewRow(KyWriteBatch& batch, ActionModel* tasks, const QString& uid, bool ok)
{
    if (ok)
        ok = batch.commit();
    else
        batch.rollback();
    if (!ok && !uid.isEmpty()) {
        const QModelIndex row = tasks->indexForUID(uid);
        if (row.isValid())
            tasks->removeRowFromView(row.row(), row.parent());
    }
    return ok;
}

QModelIndex NuTaskAdder::addItem(TaskType taskType)
{
    ActionModel* tasks = m_shown.model;
    NuActionTreeWidget* tree = m_shown.tree;
    const QString list = m_shown.params.listUID;
    if (!tasks || list.isEmpty() || !TaskListKind::of(list).takesNewTasks)
        return QModelIndex();
    // The name is typed right after the key that adds the task: while the task waits for
    // another program's lock, the keys wait too, and go into its editor once it is open.
    const KyLockWait::HoldInput typing;
    tree->setFocus(Qt::OtherFocusReason);
    tree->prepareModelChange();

    const bool dated = datedSegmentSelected();
    const TaskListParams::Kind kind = m_shown.params.kind;
    // The dated case is filed under the list first and moved to the Inbox by its own
    // update, so the new task takes no project's defaults.
    const QString project = dated ? QString() : projectForList(list, kind);
    const int before = tasks->rowCount(QModelIndex());

    KyWriteBatch batch(tasks->connection());
    bool ok = batch.isOpen();
    const QString uid = ok ? tasks->appendRowAsSibling(1, QModelIndex(), taskType, QStringLiteral("untitled"),
                                                       QString(), QString(), project, true)
                           : QString();
    ok = ok && !uid.isEmpty() && tasks->rowCount(QModelIndex()) > before;
    const QModelIndex row = ok ? tasks->index(tasks->rowCount(QModelIndex()) - 1, 0) : QModelIndex();
    if (ok && dated) {
        const QDateTime review = NuTaskDateBar::segmentDate(m_shown.dates->selectedSegment());
        ok = tasks->setData(row.siblingAtColumn(KyTaskColumns::ColReviewDt),
                            review.isValid() ? QVariant(review) : QVariant(QMetaType::fromType<QString>()),
                            Qt::EditRole)
            && tasks->setData(row.siblingAtColumn(KyTaskColumns::ColProjectUid), QString(KyListIds::Inbox),
                              Qt::EditRole);
    } else if (ok && TaskListKind::of(list).flagsNewTasks) {
        ok = tasks->setData(row.siblingAtColumn(KyTaskColumns::ColFlagged), 1, Qt::EditRole);
    } else if (ok && kind == TaskListParams::Kind::ContextList) {
        ok = tasks->addContextToUID(list, uid, QString());
    }
    if (!finishNewRow(batch, tasks, uid, ok))
        return QModelIndex();
    if (kind == TaskListParams::Kind::ContextList)
        tasks->refreshRowDecorations(uid);

    tree->scrollTo(row);
    tree->edit(row);
    return row;
}

QModelIndex NuTaskAdder::addSubitem()
{
    ActionModel* tasks = m_shown.model;
    NuActionTreeWidget* tree = m_shown.tree;
    const QString list = m_shown.params.listUID;
    if (!tasks || list.isEmpty() || !TaskListKind::of(list).takesNewTasks)
        return QModelIndex();
    tree->prepareModelChange();
    const QModelIndex current = tree->currentIndex();
    const QModelIndex parent = current.isValid() && current.model() == tasks ? current.siblingAtColumn(0)
                                                                             : QModelIndex();
    // A sub-task belongs to its parent's project.
    const QString project = parent.isValid()
        ? parent.siblingAtColumn(KyTaskColumns::ColProjectUid).data(Qt::EditRole).toString()
        : projectForList(list, m_shown.params.kind);
    const int before = tasks->rowCount(parent);
    if (!tasks->appendRowAsChild(1, parent, project) || tasks->rowCount(parent) <= before)
        return QModelIndex();
    if (parent.isValid())
        tree->expand(parent);
    return tasks->index(tasks->rowCount(parent) - 1, 0, parent);
}
