#include "kyundohistory.h"

#include "models/taskattachmentstore.h"
#include "models/taskcontextlinks.h"
#include "models/tasklistcomposer.h"
#include "models/tasklistkind.h"
#include "models/taskwriter.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"
#include "storage/kytrashrule.h"

namespace {

const QString kTasks = QStringLiteral("nuitems");
const QString kUpdate = QStringLiteral("UPDATE");

// How a check for a row came out; a failed check is never taken for a missing row.
enum class Presence { Present, Gone, Unknown };

Presence presence(const KySqlRunner& runner, const QString& sql, const QString& uid)
{
    bool ok = false;
    const QVariant count = runner.value(sql, { uid }, &ok);
    if (!ok)
        return Presence::Unknown;
    return count.toInt() > 0 ? Presence::Present : Presence::Gone;
}

Presence taskPresence(const KySqlRunner& runner, const QString& uid)
{
    return presence(runner, QStringLiteral("select count(*) from nuitems where uid=?"), uid);
}

// Completed and the Trash mark a task instead of filing it.
bool isList(const QString& target)
{
    return TaskListKind::of(target).archive != TaskListKind::NotArchived;
}

// A task can be filed into the Inbox and into a project that is there and not deleted.
Presence destinationPresence(const KySqlRunner& runner, const QString& destination)
{
    if (isList(destination))
        return Presence::Present;
    if (TaskListKind::isReservedId(destination))
        return TaskListKind::of(destination).filesTasks ? Presence::Present : Presence::Gone;
    return presence(runner,
                    QStringLiteral("select count(*) from nuprojects where uid=? "
                                   "and (deleted_flag=0 or deleted_flag is null)"),
                    destination);
}

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

KySeenRow::State trashState(const QVariant& deletedFlag)
{
    return KyTrashRule::isTrashed(deletedFlag) ? KySeenRow::InTrash : KySeenRow::Live;
}

// Where a move left a task, as the undo expects to find it.
KySeenRow::State seenAfterMove(const KyUndoRecord::MovedTask& task, const QString& target)
{
    if (target == KyListIds::Deleted)
        return KySeenRow::InTrash;
    if (task.restore)
        return KySeenRow::Live;
    return task.stateKnown ? trashState(task.fromDeleted) : KySeenRow::Present;
}

} // namespace

KyUndoHistory::KyUndoHistory(const QString& connectionName)
    : m_connectionName(connectionName)
{
}

QSqlDatabase KyUndoHistory::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool KyUndoHistory::push(const KyUndoRecord& record)
{
    if (!record.isValid())
        return false;
    m_undo.append(record);
    m_redo.clear();
    return true;
}

void KyUndoHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
}

KyUndoHistory::Step KyUndoHistory::undo()
{
    return step(false);
}

KyUndoHistory::Step KyUndoHistory::redo()
{
    return step(true);
}

KyUndoHistory::Step KyUndoHistory::step(bool redo)
{
    QList<KyUndoRecord>& from = redo ? m_redo : m_undo;
    QList<KyUndoRecord>& to = redo ? m_undo : m_redo;
    Step result;
    while (!from.isEmpty()) {
        KyUndoRecord record = from.last();
        QStringList touched;
        const Replay replayed = replay(record, redo, &touched);
        if (replayed == Replay::Stale) {
            // Another program changed the task meanwhile: the refusal was shown, and
            // the record can never be replayed as it was made.
            from.removeLast();
            result.record = record;
            result.outcome = Outcome::Failed;
            return result;
        }
        if (replayed == Replay::Gone) {
            from.removeLast();
            ++result.dropped;
            continue;
        }
        if (replayed == Replay::AlreadySo) {
            // Nothing to take back or make again, and so nothing to tell: the
            // step is dropped, and the one below waits for the next command.
            from.removeLast();
            ++result.dropped;
            result.record = record;
            return result;
        }
        result.record = record;
        if (replayed == Replay::Failed) {
            result.outcome = Outcome::Failed;
            return result;
        }
        from.removeLast();
        to.append(record);
        result.outcome = Outcome::Replayed;
        result.touchedProjects = touched;
        return result;
    }
    return result;
}

KyUndoHistory::Replay KyUndoHistory::replay(KyUndoRecord& record, bool redo, QStringList* touched)
{
    if (record.type() == KyUndoRecord::Type::Other)
        return Replay::Done;
    if (record.type() == KyUndoRecord::Type::TaskMoved)
        return replayMove(record, redo, touched);
    if (record.type() == KyUndoRecord::Type::ReviewDateChanged)
        return replayReviewDates(record, redo);
    if (record.type() == KyUndoRecord::Type::ParentChanged)
        return replayParent(record, redo);

    const QSqlDatabase db = database();
    const QString uid = record.itemUID();
    switch (taskPresence(KySqlRunner(db), uid)) {
    case Presence::Gone:
        return Replay::Gone;
    case Presence::Unknown:
        return Replay::Failed;
    case Presence::Present:
        break;
    }
    TaskContextLinks links(db);
    TaskAttachmentStore attachments(db);
    TaskWriter writer(db, links, attachments);
    // The writer's own operations: a task found as the step would leave it (the
    // user took it out of the Trash, say) is left alone.
    const TaskWriter::Target task { uid, KySeenRow::Present };
    TaskWriter::Result done;
    if (record.type() == KyUndoRecord::Type::TaskDeleted && m_deletionStep) {
        QString errorText;
        done = m_deletionStep(uid, redo, &errorText);
        if (!done.ok)
            return failure(errorText);
        return done.changed.isEmpty() ? Replay::AlreadySo : Replay::Done;
    }
    if (record.type() == KyUndoRecord::Type::TaskDeleted) {
        done = writeDeletionStep(writer, task, redo);
    } else {
        // A completion made again gets back the time it had, not the time of the replay.
        const QVariant value = redo ? record.newValue() : record.oldValue();
        const QString completedAt = value.metaType().id() == QMetaType::QDateTime
            ? TaskListComposer::storedDateText(value.toDateTime())
            : value.toString();
        done = completedAt.isEmpty() ? writer.reopen(task) : writer.completeAt(task, completedAt);
    }
    if (!done.ok)
        return failure(writer.lastErrorText());
    return done.changed.isEmpty() ? Replay::AlreadySo : Replay::Done;
}

KyUndoHistory::Replay KyUndoHistory::replayMove(KyUndoRecord& record, bool redo, QStringList* touched)
{
    KySqlRunner runner(database());
    const QString target = record.newValue().toString();

    // Sub-tasks that are gone are left out; without the dragged task the record is gone.
    QList<KyUndoRecord::MovedTask> tasks;
    const QList<KyUndoRecord::MovedTask> recorded = record.movedTasks();
    for (int i = 0; i < recorded.size(); ++i) {
        const Presence present = taskPresence(runner, recorded.at(i).taskUid);
        if (present == Presence::Unknown)
            return Replay::Failed;
        if (present == Presence::Gone) {
            if (i == 0)
                return Replay::Gone;
            continue;
        }
        tasks << recorded.at(i);
    }

    // Every project a task would be filed into must still be there.
    QStringList destinations;
    if (redo)
        destinations << target;
    else if (!isList(target))
        for (const KyUndoRecord::MovedTask& task : std::as_const(tasks))
            destinations << task.fromProject;
    destinations.removeDuplicates();
    for (const QString& destination : std::as_const(destinations)) {
        const Presence present = destinationPresence(runner, destination);
        if (present == Presence::Unknown)
            return Replay::Failed;
        if (present == Presence::Gone)
            return Replay::Gone;
    }

    const auto touch = [&](const QList<KyUndoRecord::MovedTask>& moved) {
        if (!touched)
            return;
        for (const KyUndoRecord::MovedTask& task : moved)
            *touched << task.fromProject;
        *touched << target;
        touched->removeDuplicates();
    };
    if (redo) {
        // Made again by the writer's own move: a task found as the move would leave it
        // (completed meanwhile, say) keeps what it has, and the step then holds only
        // what this made again.
        const QSqlDatabase db = database();
        TaskContextLinks links(db);
        TaskAttachmentStore attachments(db);
        TaskWriter writer(db, links, attachments);
        const TaskWriter::Result done = writer.moveAgain(target, tasks);
        if (!done.ok)
            return failure(writer.lastErrorText());
        if (done.undo.isEmpty())
            return Replay::AlreadySo;
        record.setMovedTasks(done.undo.constFirst().movedTasks());
        touch(tasks);
        return Replay::Done;
    }

    // Taking back a drop on the Trash finds a task out of it already when the
    // user restored it: that task is left alone.
    const bool untrash = target == KyListIds::Deleted;
    bool anyChanged = false;
    const bool ok = runner.transaction([&] {
        for (auto it = tasks.crbegin(); it != tasks.crend(); ++it) {
            const KyUndoRecord::MovedTask& task = *it;
            // A task the move did not mark (found in the Trash, or completed, already)
            // keeps the mark it had.
            if (task.stateKnown
                && ((target == KyListIds::Deleted && KyTrashRule::isTrashed(task.fromDeleted))
                    || (target == KyListIds::Completed && task.toCompleted.isNull())))
                continue;
            // The move to the Trash or to Completed only set a mark; taking it back
            // clears the mark (or puts back the one read before the move).
            QStringList assignments;
            QVariantList values;
            if (target == KyListIds::Deleted) {
                assignments << QStringLiteral("deleted_flag=?");
                values << (task.stateKnown ? task.fromDeleted : QVariant(QMetaType::fromType<int>()));
            } else if (target == KyListIds::Completed) {
                assignments << QStringLiteral("completed_dt=?");
                values << (task.stateKnown ? task.fromCompleted : nullText());
            } else {
                assignments << QStringLiteral("nuprojects_uid=?");
                values << task.fromProject;
                if (task.restore && task.stateKnown) {
                    assignments << QStringLiteral("deleted_flag=?") << QStringLiteral("completed_dt=?");
                    values << task.fromDeleted << task.fromCompleted;
                }
            }
            if (task.clearParent)
                assignments << QStringLiteral("super_uid=null");
            values << task.taskUid;
            const QString sql = QStringLiteral("update nuitems set %1 where uid=?")
                                    .arg(assignments.join(QStringLiteral(", ")));
            bool changed = true;
            if (untrash ? !runner.writeIfNeeded(sql + QStringLiteral(" and ")
                                                    + KyTrashRule::trashedTest(QStringLiteral("deleted_flag")),
                                                values, kUpdate, kTasks, task.taskUid, &changed)
                        : !runner.write(sql, values, kUpdate, kTasks, task.taskUid,
                                        KySeenRow(kTasks, task.taskUid, seenAfterMove(task, target))))
                return false;
            anyChanged = anyChanged || changed;
        }
        return true;
    });
    if (!ok)
        return failure(runner.lastErrorText());
    if (!anyChanged)
        return Replay::AlreadySo;

    record.setMovedTasks(tasks);
    touch(tasks);
    return Replay::Done;
}

KyUndoHistory::Replay KyUndoHistory::replayParent(const KyUndoRecord& record, bool redo)
{
    const QSqlDatabase db = database();
    KySqlRunner runner(db);
    const QString uid = record.itemUID();
    const QString parent = (redo ? record.newValue() : record.oldValue()).toString();
    // The task, or the parent it would go below, is gone: the step is gone too.
    for (const QString& each : { uid, parent }) {
        if (each.isEmpty())
            continue;
        switch (taskPresence(runner, each)) {
        case Presence::Gone:
            return Replay::Gone;
        case Presence::Unknown:
            return Replay::Failed;
        case Presence::Present:
            break;
        }
    }
    TaskContextLinks links(db);
    TaskAttachmentStore attachments(db);
    TaskWriter writer(db, links, attachments);
    KyUndoRecord made;
    if (!writer.setParent(parent, KySeenRow::Present, uid, KySeenRow::Present, &made)) {
        // Refused without a word: the parent now lies below the task, and can never take it.
        if (writer.lastErrorText().isEmpty())
            return Replay::Gone;
        return failure(writer.lastErrorText());
    }
    return made.isValid() ? Replay::Done : Replay::AlreadySo;
}

KyUndoHistory::Replay KyUndoHistory::replayReviewDates(KyUndoRecord& record, bool redo)
{
    KySqlRunner runner(database());
    // Tasks that are gone are left out; when none is left the record is gone.
    QList<KyUndoRecord::DateChange> changes;
    for (const KyUndoRecord::DateChange& change : record.dateChanges()) {
        const Presence present = taskPresence(runner, change.taskUid);
        if (present == Presence::Unknown)
            return Replay::Failed;
        if (present == Presence::Present)
            changes << change;
    }
    if (changes.isEmpty())
        return Replay::Gone;

    // The stored texts go back as they were, every task or none.
    const bool ok = runner.transaction([&] {
        for (const KyUndoRecord::DateChange& change : std::as_const(changes)) {
            const QVariant value = redo ? change.after : change.before;
            if (!runner.write(QStringLiteral("update nuitems set review_dt=? where uid=?"),
                              { value.isNull() ? nullText() : QVariant(value.toString()), change.taskUid }, kUpdate,
                              kTasks, change.taskUid, KySeenRow(kTasks, change.taskUid, KySeenRow::Present)))
                return false;
        }
        return true;
    });
    if (!ok)
        return failure(runner.lastErrorText());
    record.setDateChanges(changes);
    return Replay::Done;
}

TaskWriter::Result KyUndoHistory::writeDeletionStep(TaskWriter& writer, const TaskWriter::Target& task, bool redo)
{
    if (!redo)
        return writer.restore(task);
    TaskWriter::Result done;
    bool changed = false;
    done.ok = writer.markDeleted(task.uid, task.seen, &changed);
    if (changed)
        done.changed << task.uid;
    return done;
}

KyUndoHistory::Replay KyUndoHistory::failure(const QString& errorText)
{
    return KySeenRow::isRefusal(errorText) ? Replay::Stale : Replay::Failed;
}
