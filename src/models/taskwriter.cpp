/*
 * Changes rows of the task table: new and copied tasks, completion, the Trash, review dates,
 * parents and moves between lists. A change runs through a KySqlRunner, mostly as steps of one
 * transaction in which a step returning false fails the whole change, and remember then keeps or
 * clears the error text. Methods that return a Result gather the uids changed and the undo records
 * on the way, and a failed change hands back neither. Callers pass the state they last saw a task
 * in, which is checked before or with the write. Helpers that take a runner work inside their
 * caller's transaction.
 */
#include "taskwriter.h"

#include "models/taskattachmentstore.h"
#include "models/taskcontextlinks.h"
#include "models/tasklistkind.h"
#include "storage/kyclock.h"
#include "storage/kydescendantwalk.h"
#include "storage/kylistids.h"
#include "storage/kyschema.h"
#include "storage/kysqlrunner.h"
#include "storage/kytaskcolumns.h"
#include "storage/kytrashrule.h"
#include "storage/kyutcdates.h"

#include <QHash>
#include <QSet>
#include <QSqlDriver>

namespace {

const QString kTable = QStringLiteral("nuitems");
const QString kUpdate = QStringLiteral("UPDATE");
// The fixed conditions of the task changes below: open, out of the Trash, in it.
const QString kOpen = QStringLiteral("completed_dt is null");
// Both tests come from KyTrashRule, as do the isTrashed calls on values read further down, so the
// SQL and the C++ side follow one rule.
const QString kLive = KyTrashRule::liveTest(QStringLiteral("deleted_flag"));
const QString kInTrash = KyTrashRule::trashedTest(QStringLiteral("deleted_flag"));
const QString kOpenAndLive = kOpen + QStringLiteral(" and ") + kLive;

KySeenRow seenTask(const QString& uid, KySeenRow::State seen)
{
    return KySeenRow(kTable, uid, seen);
}

// The offset in the pattern is fixed text, so the time has to be turned into UTC first: 14:30 at
// two hours ahead of UTC is stored as 12:30:00 +0000.
QString storedDateText(const QDateTime& dt)
{
    return dt.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

QString nowStoredText()
{
    return storedDateText(KyClock::currentDateTimeUtc());
}

// A null variant that still carries the text type, so that NULL is bound as a text value.
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// Bound as empty text, never as NULL (a null QString binds as NULL).
QString nonNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The task columns a copy takes from its template: all but the progress, which a
// copy starts without.
const QList<int>& copiedColumns()
{
    // Built once, on the first call. The order of this list is also the order of the select, the
    // insert and the bound values in copy.
    static const QList<int> columns = [] {
        QList<int> list;
        for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column) {
            if (column != KyTaskColumns::ColProgressPercent)
                list << column;
        }
        return list;
    }();
    return columns;
}

// Has to follow copiedColumns exactly: copy takes the value at position i of the select for the
// column at position i of that list.
QString copiedColumnNames()
{
    QStringList names;
    for (int column : copiedColumns())
        names << KyTaskColumns::name(column);
    return names.join(QStringLiteral(", "));
}

} // namespace

TaskWriter::TaskWriter(const QSqlDatabase& db, TaskContextLinks& links, TaskAttachmentStore& attachments)
    : m_db(db),
      m_links(links),
      m_attachments(attachments)
{
}

// Success clears the text, so an older failure is not reported after a later change that went
// well. The flag is handed back so that callers can return it directly.
bool TaskWriter::remember(bool ok, const KySqlRunner& runner)
{
    m_lastErrorText = ok ? QString() : runner.lastErrorText();
    return ok;
}

// Closes the values list, so the statement built before it must stop short of the bracket. A
// driver that cannot report the last inserted id gets a returning clause, which makes the
// statement itself answer with the id.
QString TaskWriter::insertEnding() const
{
    if (m_db.driver() && m_db.driver()->hasFeature(QSqlDriver::LastInsertId))
        return QStringLiteral(")");
    return QStringLiteral(") returning id");
}

// A column name cannot be bound and goes into the SQL as text, so it must be one of the three
// fixed names and a column of the schema. Anything unfit reads as 0: a stored 3 gives 3, while 12,
// -1 or an empty value gives 0.
QString TaskWriter::projectDefault(const QString& column, const QString& projectUID) const
{
    static const QStringList allowed = { QStringLiteral("task_priority"), QStringLiteral("task_type"),
                                         QStringLiteral("protectionlevel") };
    if (!allowed.contains(column) || !KySchema::isColumn(QStringLiteral("nuprojects"), column))
        return QStringLiteral("0");
    const QString value = KySqlRunner(m_db)
                              .value(QStringLiteral("select %1 from nuprojects where uid=?").arg(column),
                                     { projectUID })
                              .toString()
                              .trimmed();
    // Only a single digit is taken; it is written into a number column.
    if (value.length() != 1 || value.at(0).unicode() < '0' || value.at(0).unicode() > '9')
        return QStringLiteral("0");
    return value;
}

// Writes the row first, then the attachment for its link, then the project's default contexts,
// since both later steps refer to the new uid. All of them share one transaction. An empty uid
// tells the caller that it failed.
QString TaskWriter::insert(const NewTask& task)
{
    KySqlRunner runner(m_db);
    QString uid;
    const bool ok = runner.transaction([&] {
        uid = runner.newUniqueUid(kTable);
        if (uid.isEmpty())
            return false;
        // Column names, values and question marks grow side by side and must keep the same order;
        // an optional column has to be added to all three.
        QString sql = QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, super_uid, task_type, "
                                     "priority, protectionlevel, created_dt");
        // A task without a parent gets NULL as its super_uid, but a missing name becomes empty
        // text.
        QVariantList values = { uid, task.projectUID, nonNull(task.name),
                                task.parentUID.isEmpty() ? nullText() : QVariant(task.parentUID),
                                task.type.toInt(), task.priority.toInt(), task.level.toInt(), nowStoredText() };
        QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?");
        if (task.withUrl) {
            sql += QStringLiteral(", url");
            values << nonNull(task.link);
            marks += QStringLiteral(", ?");
        }
        // With no review date the column is left out of the statement altogether, so no empty text
        // is stored in it.
        if (!task.reviewDate.isEmpty()) {
            sql += QStringLiteral(", review_dt");
            values << task.reviewDate;
            marks += QStringLiteral(", ?");
        }
        sql += QStringLiteral(") values (") + marks + insertEnding();
        if (!runner.write(sql, values, QStringLiteral("INSERT"), kTable, uid))
            return false;
        // A link that is no fit attachment still leaves the task; a refused row does not.
        if (task.withUrl && !task.link.isEmpty()
            && m_attachments.store(task.link, uid, KySeenRow::Present) == TaskAttachmentStore::Result::Failed)
            return false;
        return m_links.addProjectDefaults(task.projectUID, uid);
    });
    remember(ok, runner);
    // The uid may already be filled when a later step fails, so the outcome decides what is
    // returned.
    return ok ? uid : QString();
}

// Copies the template's row and its context links under a new uid. copiedValues may be null; it is
// filled only on success and is indexed by task column, with the new uid in place and the progress
// entry left invalid.
QString TaskWriter::copy(const QString& templateUID, QVariantList* copiedValues)
{
    if (templateUID.isEmpty())
        return QString();
    KySqlRunner runner(m_db);
    QString uid;
    QVariantList values(KyTaskColumns::TaskColumnCount);
    const bool ok = runner.transaction([&] {
        {
            // The inner block ends the life of the rows object before the insert runs; the values
            // needed later are copied out of it.
            KySqlRows rows = runner.select(
                QStringLiteral("select %1 from nuitems where uid=?").arg(copiedColumnNames()), { templateUID });
            if (!rows.next())
                return false;
            for (int i = 0; i < copiedColumns().size(); ++i)
                values[copiedColumns().at(i)] = rows.value(i);
        }
        uid = runner.newUniqueUid(kTable);
        if (uid.isEmpty())
            return false;
        // Set before the binding loop, since the uid is one of the copied columns and the
        // template's own would otherwise be inserted again.
        values[KyTaskColumns::ColUid] = uid;

        // An empty value is copied as NULL (an empty note becomes NULL).
        QVariantList bound;
        QStringList marks;
        for (int column : copiedColumns()) {
            const QVariant& value = values.at(column);
            // Only the bound value turns into NULL; the list handed to the caller keeps the value
            // as it was read.
            bound << (value.toString().isEmpty() ? nullText() : value);
            marks << QStringLiteral("?");
        }
        // Bound last to match created_dt, which follows the copied names: a copy counts as created
        // now, however old its template is.
        bound << nowStoredText();
        marks << QStringLiteral("?");
        const QString sql = QStringLiteral("insert into nuitems (%1, created_dt) values (%2")
                                .arg(copiedColumnNames(), marks.join(QStringLiteral(", ")))
                          + insertEnding();
        if (!runner.write(sql, bound, QStringLiteral("INSERT"), kTable, uid))
            return false;
        return m_links.copyOnePerContext(templateUID, uid);
    });
    remember(ok, runner);
    if (!ok)
        return QString();
    if (copiedValues)
        *copiedValues = values;
    return uid;
}

// When a later step fails, the lists may already hold entries from earlier steps. They are emptied
// so that no caller takes them for stored changes or offers to undo them.
TaskWriter::Result TaskWriter::remember(Result result, const KySqlRunner& runner)
{
    remember(result.ok, runner);
    if (!result.ok) {
        result.changed.clear();
        result.undo.clear();
    }
    return result;
}

// A null or invalid time gives a null text instead of a malformed date.
QString TaskWriter::storedDate(const QDateTime& when)
{
    return when.isNull() || !when.isValid() ? QString() : storedDateText(when);
}

// Sets the completion time of one task if its row still meets the condition. A row left as it was
// is no failure: the call succeeds and adds nothing to the result. recordedAs is the time for the
// undo record, and an invalid variant means that no record is made.
bool TaskWriter::completeOne(KySqlRunner& runner, const QString& condition, const Target& task, const QString& at,
                             const QVariant& recordedAs, Result* result)
{
    bool changed = false;
    // The condition is one of this file's fixed texts.
    if (!runner.writeIfNeeded(QStringLiteral("update nuitems set completed_dt=? where uid=? and ") + condition,
                              { at, task.uid }, kUpdate, kTable, task.uid, &changed, seenTask(task.uid, task.seen)))
        return false;
    if (changed) {
        result->changed << task.uid;
        if (recordedAs.isValid())
            result->undo << KyUndoRecord::completionChanged(task.uid, QString(), recordedAs);
    }
    return true;
}

TaskWriter::Result TaskWriter::complete(const Target& task)
{
    // The record holds the moment as the user saw it; the row, the same moment in UTC.
    const QDateTime now = KyClock::currentDateTime();
    KySqlRunner runner(m_db);
    Result result;
    // The condition asks only for an open task; the tasks below one, in completeWithSubtasks, must
    // be out of the Trash as well.
    result.ok = completeOne(runner, kOpen, task, storedDate(now), now, &result);
    return remember(result, runner);
}

// The text goes into the row and the undo record as it comes, without conversion, so it must
// already be in stored form.
TaskWriter::Result TaskWriter::completeAt(const Target& task, const QString& completedAt)
{
    KySqlRunner runner(m_db);
    Result result;
    result.ok = completeOne(runner, kOpen, task, completedAt, completedAt, &result);
    return remember(result, runner);
}

// Completes the task, then the rows shown below it, then the remaining stored descendants, all
// with the same moment and in one transaction. If one write fails, the whole change fails.
TaskWriter::Result TaskWriter::completeWithSubtasks(const Target& task, const QList<Target>& shownBelow)
{
    const QDateTime now = KyClock::currentDateTime();
    const QString at = storedDate(now);
    KySqlRunner runner(m_db);
    Result result;
    result.ok = runner.transaction([&] {
        if (!completeOne(runner, kOpen, task, at, now, &result))
            return false;
        QSet<QString> done { task.uid };
        // The shown rows go before the stored descendants, so that they are checked against the
        // state the user saw and get their undo record. In the last loop they would merely have to
        // be there.
        for (const Target& below : shownBelow) {
            if (below.uid == task.uid || done.contains(below.uid))
                continue;
            done.insert(below.uid);
            if (!completeOne(runner, kOpenAndLive, below, at, now, &result))
                return false;
        }
        // Sub-tasks the user does not see as rows: no record, and no check but that they are there.
        for (const QString& uid : descendants(task.uid)) {
            // The invalid variant keeps these tasks out of the undo records, yet completeOne still
            // lists them as changed.
            if (!done.contains(uid) && !completeOne(runner, kOpenAndLive, { uid, KySeenRow::Present }, at,
                                                    QVariant(), &result))
                return false;
        }
        return true;
    });
    return remember(result, runner);
}

TaskWriter::Result TaskWriter::reopen(const Target& task)
{
    KySqlRunner runner(m_db);
    Result result;
    result.ok = runner.transaction([&] {
        // Seen first: on PostgreSQL that holds the row until the end, so the time read is the one replaced.
        if (!runner.requireSeen(seenTask(task.uid, task.seen)))
            return false;
        bool read = false;
        // The read flag is needed beside the value, because NULL is a proper answer here: it is
        // what an open task holds.
        const QVariant before = runner.value(QStringLiteral("select completed_dt from nuitems where uid=?"),
                                             { task.uid }, &read);
        bool changed = false;
        // A task that is open already meets no row here; changed then stays false and the call
        // succeeds without an undo record.
        if (!read || !runner.writeIfNeeded(QStringLiteral("update nuitems set completed_dt = null where uid=? "
                                                          "and completed_dt is not null"),
                                           { task.uid }, kUpdate, kTable, task.uid, &changed))
            return false;
        if (changed) {
            result.changed << task.uid;
            // The old time comes first and the new one second; completeOne passes an empty old
            // time because its task was open.
            result.undo << KyUndoRecord::completionChanged(task.uid, before.toString(), QString());
        }
        return true;
    });
    return remember(result, runner);
}

// The condition takes only rows out of the Trash, so deleting a task a second time does not
// replace its first deletion time. The caller learns through changed whether the row was written.
bool TaskWriter::markDeleted(const QString& uid, KySeenRow::State seen, bool* changed)
{
    KySqlRunner runner(m_db);
    return remember(runner.writeIfNeeded(QStringLiteral("update nuitems set deleted_flag=1, deleted_dt=? where uid=? and ")
                                             + kLive,
                                         { nowStoredText(), uid }, kUpdate, kTable, uid, changed, seenTask(uid, seen)),
                    runner);
}

// With keepDeletionTime the flag becomes 0 and deleted_dt stays as it is; otherwise both become
// NULL.
TaskWriter::Result TaskWriter::restore(const Target& task, bool keepDeletionTime)
{
    KySqlRunner runner(m_db);
    const QString sql = (keepDeletionTime ? QStringLiteral("update nuitems set deleted_flag = 0 where uid=? and ")
                                          : QStringLiteral("update nuitems set deleted_flag = null, deleted_dt=null "
                                                           "where uid=? and "))
        + kInTrash;
    Result result;
    result.ok = runner.transaction([&] {
        bool changed = false;
        // A task another program removed fails.
        if (!runner.writeIfNeeded(sql, { task.uid }, kUpdate, kTable, task.uid, &changed,
                                  seenTask(task.uid, task.seen)))
            return false;
        if (changed)
            result.changed << task.uid;
        // Filing is needed only if the row really left the Trash. It belongs to the same
        // transaction, so a failure there fails the restore too.
        return !changed || fileWhereReachable(runner, task.uid);
    });
    return remember(result, runner);
}

// Gives all the tasks one review date, or clears it when the text is empty. Tasks that have the
// date already are passed over, and a uid listed twice is handled once.
TaskWriter::Result TaskWriter::reschedule(const QList<Target>& tasks, const QString& dateText)
{
    // The database keeps an empty date as NULL.
    const QVariant after = dateText.isEmpty() ? nullText() : QVariant(dateText);
    KySqlRunner runner(m_db);
    QList<KyUndoRecord::DateChange> changes;
    Result result;
    result.ok = runner.transaction([&] {
        QSet<QString> done;
        for (const Target& task : tasks) {
            if (done.contains(task.uid))
                continue;
            done.insert(task.uid);
            if (!runner.requireSeen(seenTask(task.uid, task.seen)))
                return false;
            bool read = false;
            const QVariant before = runner.value(QStringLiteral("select review_dt from nuitems where uid=?"),
                                                 { task.uid }, &read);
            if (!read)
                return false;
            // NULL and empty text look the same as strings, so the null state is compared as well:
            // a stored empty text with an empty new date still counts as different and is
            // rewritten as NULL.
            if (before.isNull() == after.isNull() && before.toString() == after.toString())
                continue;
            if (!runner.write(QStringLiteral("update nuitems set review_dt = ? where uid=?"), { after, task.uid },
                              kUpdate, kTable, task.uid))
                return false;
            // The old value is kept in the form a later write can bind, either text or a typed
            // NULL.
            changes.append({ task.uid, before.isNull() ? nullText() : QVariant(before.toString()), after });
            result.changed << task.uid;
        }
        return true;
    });
    // One record holds the changes of all tasks, so they are taken back together as a single step.
    if (result.ok && !changes.isEmpty())
        result.undo << KyUndoRecord::reviewDatesChanged(changes);
    return remember(result, runner);
}

// A project the library shows: a live row of its own, not a fixed list other than
// the Inbox, with no deleted project above it.
bool TaskWriter::isReachableProject(const KySqlRunner& runner, const QString& projectUID, bool* ok)
{
    *ok = true;
    // A reserved id is answered from its list kind, without a query. For the others, ok turns
    // false only when a read fails; a false return with ok still true means that the project is
    // not shown.
    if (TaskListKind::isReservedId(projectUID))
        return TaskListKind::of(projectUID).filesTasks;
    if (projectUID.isEmpty())
        return false;
    // The visited uids end the climb when stored parents form a ring, as with A below B and B
    // below A. Such a ring counts as reachable if no project in it is deleted.
    QSet<QString> visited;
    QString uid = projectUID;
    while (!uid.isEmpty() && !visited.contains(uid)) {
        visited.insert(uid);
        KySqlRows rows = runner.select(QStringLiteral("select super_uid, deleted_flag from nuprojects where uid=?"),
                                       { uid });
        if (!rows.ok()) {
            *ok = false;
            return false;
        }
        // A parent that is no row: only a library header (stored by older versions) is fine.
        if (!rows.next())
            return uid != projectUID && uid.startsWith(KyListIds::InternalPrefix);
        if (rows.value(1).toInt() == 1)
            return false;
        // NULL and empty text both mean the top level and end the loop.
        uid = rows.value(0).isNull() ? QString() : rows.value(0).toString();
    }
    return true;
}

// Called by restore once the flag is lifted. A task whose project is not shown goes to the Inbox;
// otherwise only its parent link is looked at, and cut if the parent cannot show it. False means a
// failed read or write, while a row that is gone is no failure.
bool TaskWriter::fileWhereReachable(KySqlRunner& runner, const QString& uid)
{
    QString project;
    QString parent;
    bool open = false;
    {
        KySqlRows rows = runner.select(
            QStringLiteral("select nuprojects_uid, super_uid, completed_dt from nuitems where uid=?"), { uid });
        if (!rows.ok())
            return false;
        if (!rows.next())
            return true;
        project = rows.value(0).isNull() ? QString() : rows.value(0).toString();
        parent = rows.value(1).isNull() ? QString() : rows.value(1).toString();
        open = rows.value(2).isNull();
    }
    bool ok = true;
    if (!isReachableProject(runner, project, &ok)) {
        // Without this test a failed read would look like a hidden project and send the task to
        // the Inbox.
        if (!ok)
            return false;
        // The parent link goes in the same statement, since the parent does not come along to the
        // Inbox.
        return runner.write(QStringLiteral("update nuitems set nuprojects_uid=?, super_uid=null where uid=?"),
                            { QString(KyListIds::Inbox), uid }, kUpdate, kTable, uid);
    }
    if (parent.isEmpty())
        return true;
    // An open task below a completed one would be counted in its project and shown in
    // none of its lists, which show it only below its parent: it lets go of the parent.
    const bool keepsParent = runner.exists(QStringLiteral("select uid from nuitems where uid=? and ") + kLive
                                               + (open ? QStringLiteral(" and ") + kOpen : QString()),
                                           { parent });
    if (keepsParent)
        return true;
    return runner.write(QStringLiteral("update nuitems set super_uid=null where uid=?"), { uid }, kUpdate, kTable,
                        uid);
}

// Looks one level down only: an open task below a completed sub-task is not found. A sub-task with
// an empty uid does not count.
bool TaskWriter::hasOpenSubtasks(const QString& uid) const
{
    return KySqlRunner(m_db).exists(
        QStringLiteral("select uid from nuitems where completed_dt is null and ") + kLive
            + QStringLiteral(" and super_uid=? and uid <> ''"),
        { uid });
}

// Also one level deep, but completed sub-tasks count here as well.
bool TaskWriter::hasUndeletedSubtasks(const QString& uid) const
{
    return KySqlRunner(m_db).exists(
        QStringLiteral("select uid from nuitems where ") + kLive + QStringLiteral(" and super_uid=? and uid <> ''"),
        { uid });
}

// The walk gets a runner of its own on the same connection, so a call made within a transaction,
// as in completeWithSubtasks, reads what that transaction has written.
QStringList TaskWriter::descendants(const QString& uid) const
{
    // Depth first, each task followed by its own descendants, siblings in stored
    // order; the shared walk ends at a stored cycle and never lists the task itself.
    return KyDescendantWalk(kTable, KySqlRunner(m_db)).descendantsDepthFirst(uid);
}

// Puts a task below another, or at the top level when parentUID is empty. step may be null; it is
// reset at once, so after a failure, or when the link was already as asked, it holds an empty
// record.
bool TaskWriter::setParent(const QString& parentUID, KySeenRow::State parentSeen, const QString& uid,
                           KySeenRow::State seen, KyUndoRecord* step)
{
    if (step)
        *step = KyUndoRecord();
    if (uid.isEmpty())
        return false;
    KySqlRunner runner(m_db);
    QString before;
    bool changed = false;
    const bool ok = runner.transaction([&] {
        // Seen first: on PostgreSQL that holds the row until the end, so the link read is the one replaced.
        if (!runner.requireSeen(seenTask(uid, seen)))
            return false;
        bool read = false;
        const QVariant stored = runner.value(QStringLiteral("select super_uid from nuitems where uid=?"), { uid }, &read);
        if (!read)
            return false;
        before = stored.isNull() ? QString() : stored.toString();
        if (parentUID.isEmpty()) {
            // NULL or empty text: at the top level already.
            if (before.isEmpty())
                return true;
            changed = true;
            return runner.write(QStringLiteral("update nuitems set super_uid = NULL where uid=?"), { uid }, kUpdate,
                                kTable, uid);
        }
        // A task never goes below itself or one of its own descendants.
        bool walked = false;
        // With B below A and C below B, putting A below C is refused because C is found below A.
        // The walked flag has to be tested after the call that sets it: a walk that did not finish
        // also refuses the link, since its answer proves nothing.
        if (parentUID == uid || !runner.requireSeen(seenTask(parentUID, parentSeen))
            || KyDescendantWalk(kTable, runner).isBelow(parentUID, uid, &walked) || !walked)
            return false;
        // Compared only after the checks, so even an unchanged link fails when the parent is not
        // as the caller saw it.
        if (before == parentUID)
            return true;
        changed = true;
        return runner.write(QStringLiteral("update nuitems set super_uid = ? where uid=?"), { parentUID, uid },
                            kUpdate, kTable, uid);
    });
    remember(ok, runner);
    if (ok && changed && step)
        *step = KyUndoRecord::parentChanged(uid, before, parentUID);
    return ok;
}

// Moves one dragged task, with its stored branch if the filing asks for it. Clearing the parent
// and restoring apply to the dragged task alone; fileTasks adds the branch with both switched off,
// so the links inside it survive.
TaskWriter::Result TaskWriter::moveToList(const Target& task, const Filing& filing)
{
    if (task.uid.isEmpty())
        return Result();
    const Filed dragged { task, filing.clearParent, filing.restore, false, storedDate(KyClock::currentDateTime()) };
    return fileTasks(filing.listUID, { dragged }, filing.withSubtasks);
}

// Repeats a recorded move. The record names each task that was moved, those below included, so the
// branch is not read again and a sub-task added since then is not drawn in.
TaskWriter::Result TaskWriter::moveAgain(const QString& listUID, const QList<KyUndoRecord::MovedTask>& tasks)
{
    const QString now = storedDate(KyClock::currentDateTime());
    QList<Filed> again;
    for (const KyUndoRecord::MovedTask& moved : tasks) {
        // As the step left it when taken back: in the Trash or out of it as before the move.
        KySeenRow::State seen = KySeenRow::Present;
        // Where the record does not know the state, the task only has to be there.
        if (moved.stateKnown)
            seen = KyTrashRule::isTrashed(moved.fromDeleted) ? KySeenRow::InTrash : KySeenRow::Live;
        // fileOne records a completion time only when it wrote one, and repeating the move then
        // writes that same time; other entries carry the present time.
        const QString at = moved.toCompleted.isNull() ? now : moved.toCompleted.toString();
        again << Filed { { moved.taskUid, seen }, moved.clearParent, moved.restore, moved.below, at };
    }
    return fileTasks(listUID, again, false);
}

// Does the work for moveToList and moveAgain. tasks is taken by value because the branch is
// appended to it, and withBranch treats its first entry as the dragged task.
TaskWriter::Result TaskWriter::fileTasks(const QString& listUID, QList<Filed> tasks, bool withBranch)
{
    Result result;
    // This return and the one for lists that take no tasks come before any runner exists, so the
    // last error text stays as it was.
    if (listUID.isEmpty() || tasks.isEmpty())
        return result;
    // These two are views on a task's state, not projects: a move there sets the deleted flag or
    // the completion time and leaves nuprojects_uid alone.
    const bool intoList = listUID == KyListIds::Deleted || listUID == KyListIds::Completed;
    // No other list takes a task but the Inbox.
    if (!intoList && TaskListKind::isReservedId(listUID) && !TaskListKind::of(listUID).filesTasks)
        return result;
    KySqlRunner runner(m_db);
    QList<KyUndoRecord::MovedTask> moved;
    result.ok = runner.transaction([&] {
        // A project the library no longer shows takes nothing.
        if (!intoList && !TaskListKind::isReservedId(listUID)
            && !runner.requireSeen(KySeenRow(QStringLiteral("nuprojects"), listUID, KySeenRow::Live)))
            return false;
        if (withBranch) {
            // Listed inside the move, so the branch moved is the branch as stored when it lands.
            bool walked = false;
            // A copy, not a reference, since appending to tasks in the loop below may move its
            // entries in memory.
            const Filed dragged = tasks.first();
            const QStringList below = KyDescendantWalk(kTable, runner).descendantsDepthFirst(dragged.task.uid, &walked);
            if (!walked)
                return false;
            // The state of these tasks was never shown to the caller, so it goes unchecked. They
            // take the dragged task's completion time, which gives the whole branch one moment.
            for (const QString& uid : below)
                tasks << Filed { { uid, KySeenRow::Unchecked }, false, false, true, dragged.completedAt };
        }
        QSet<QString> done;
        for (const Filed& one : std::as_const(tasks)) {
            if (one.task.uid.isEmpty() || done.contains(one.task.uid))
                continue;
            done.insert(one.task.uid);
            if (!fileOne(runner, listUID, one, &moved, &result))
                return false;
        }
        return true;
    });
    // A move that wrote no row, such as a drop on the list the task is already in, leaves no undo
    // step.
    if (result.ok && !moved.isEmpty())
        result.undo << KyUndoRecord::taskMoved(listUID, moved);
    return remember(result, runner);
}

// Reads the row, collects the assignments the target list calls for and writes them in one update.
// With nothing to assign it succeeds, and neither the row nor the lists are touched.
bool TaskWriter::fileOne(KySqlRunner& runner, const QString& listUID, const Filed& one,
                         QList<KyUndoRecord::MovedTask>* moved, Result* result)
{
    const QString& uid = one.task.uid;
    if (!runner.requireSeen(seenTask(uid, one.task.seen)))
        return false;
    // On PostgreSQL the row is held until the move ends, so what is read is what is replaced.
    QString sql = QStringLiteral("select nuprojects_uid, super_uid, deleted_flag, completed_dt from nuitems where uid=?");
    if (runner.isPostgres())
        sql += QStringLiteral(" for update");
    KyUndoRecord::MovedTask before;
    QVariant project;
    QVariant parent;
    {
        KySqlRows rows = runner.select(sql, { uid });
        if (!rows.ok())
            return false;
        // A task below, gone since the branch was read, is left out.
        if (!rows.next())
            return one.task.seen == KySeenRow::Unchecked;
        project = rows.value(0);
        parent = rows.value(1);
        // Both are kept as read, not as text, so that the record can still tell NULL from 0 or
        // from an empty value.
        before.fromDeleted = rows.value(2);
        before.fromCompleted = rows.value(3);
    }
    before.taskUid = uid;
    before.fromProject = project.toString();
    before.stateKnown = true;
    before.clearParent = one.clearParent;
    before.restore = one.restore;
    before.below = one.below;

    const bool trashed = KyTrashRule::isTrashed(before.fromDeleted);
    const bool open = before.fromCompleted.isNull();
    QStringList assignments;
    QVariantList values;
    if (listUID == KyListIds::Deleted) {
        if (!trashed)
            assignments << QStringLiteral("deleted_flag=1");
    } else if (listUID == KyListIds::Completed) {
        // The one completion rule: the task itself when open, a task below it when
        // open and out of the Trash.
        if (open && !(one.below && trashed)) {
            assignments << QStringLiteral("completed_dt=?");
            values << one.completedAt;
            before.toCompleted = one.completedAt;
        }
    } else {
        if (project.isNull() || before.fromProject != listUID) {
            assignments << QStringLiteral("nuprojects_uid=?");
            values << listUID;
        }
        // Without restore, a deleted or completed task changes its project but stays deleted or
        // completed.
        if (one.restore && trashed)
            assignments << QStringLiteral("deleted_flag=null");
        if (one.restore && !open)
            assignments << QStringLiteral("completed_dt=null");
    }
    // This can be the only change: a sub-task dropped on the project it is already in then becomes
    // a top-level task there.
    if (one.clearParent && !parent.toString().isEmpty())
        assignments << QStringLiteral("super_uid=null");
    if (assignments.isEmpty())
        return true;
    // The uid comes last because the where clause does. At most one assignment has a question
    // mark, the project or the completion time; the others are literal text.
    values << uid;
    // The assignments are this function's own fixed texts.
    if (!runner.write(QStringLiteral("update nuitems set %1 where uid=?").arg(assignments.join(QStringLiteral(", "))),
                      values, kUpdate, kTable, uid))
        return false;
    // Both lists grow only after the write has succeeded, so they name the same tasks.
    result->changed << uid;
    moved->append(before);
    return true;
}

// Writes one column without an undo record. The field name becomes part of the SQL, so it must be
// a known column; a refusal here returns before remember and leaves the last error text as it was.
bool TaskWriter::writeField(const QString& uid, KySeenRow::State seen, const QString& field, const QVariant& value)
{
    if (!KySchema::isColumn(kTable, field))
        return false;
    KySqlRunner runner(m_db);
    return remember(runner.write(QStringLiteral("update nuitems set %1 = ? where uid = ?").arg(field), { value, uid },
                                 kUpdate, kTable, uid, seenTask(uid, seen)),
                    runner);
}

// Sends an edited value to the method that keeps the rules of its column. Completion and review
// date go where undo records are made; for any other column the result names the task as changed
// but holds no undo record.
TaskWriter::Result TaskWriter::writeColumn(const Target& task, int column, const QVariant& stored)
{
    if (column == KyTaskColumns::ColCompletedDt) {
        // A bare date or less reads as open, as the database stores it.
        if (stored.toString().length() <= KyUtcDates::OpenCompletionLength)
            return reopen(task);
        return completeAt(task, stored.toString());
    }
    // An empty text clears the review date, because reschedule binds it as NULL.
    if (column == KyTaskColumns::ColReviewDt)
        return reschedule({ task }, stored.toString());
    Result result;
    result.ok = writeField(task.uid, task.seen, KyTaskColumns::name(column), stored);
    if (result.ok)
        result.changed << task.uid;
    // writeField has already remembered its outcome, and after a failure both lists are still
    // empty, so there is nothing left to clear.
    return result;
}
