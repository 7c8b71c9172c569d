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

#include <QHash>
#include <QSet>
#include <QSqlDriver>

namespace {

const QString kTable = QStringLiteral("nuitems");
const QString kUpdate = QStringLiteral("UPDATE");
// A task out of the Trash.
const QString kLive = KyTrashRule::liveTest(QStringLiteral("deleted_flag"));

KySeenRow seenTask(const QString& uid, KySeenRow::State seen)
{
    return KySeenRow(kTable, uid, seen);
}

QString storedDateText(const QDateTime& dt)
{
    return dt.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

QString nowStoredText()
{
    return storedDateText(KyClock::currentDateTimeUtc());
}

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

bool TaskWriter::remember(bool ok, const KySqlRunner& runner)
{
    m_lastErrorText = ok ? QString() : runner.lastErrorText();
    return ok;
}

QString TaskWriter::insertEnding() const
{
    if (m_db.driver() && m_db.driver()->hasFeature(QSqlDriver::LastInsertId))
        return QStringLiteral(")");
    return QStringLiteral(") returning id");
}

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

QString TaskWriter::insert(const NewTask& task)
{
    KySqlRunner runner(m_db);
    QString uid;
    const bool ok = runner.transaction([&] {
        uid = runner.newUniqueUid(kTable);
        if (uid.isEmpty())
            return false;
        QString sql = QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, super_uid, task_type, "
                                     "priority, protectionlevel, created_dt");
        QVariantList values = { uid, task.projectUID, nonNull(task.name),
                                task.parentUID.isEmpty() ? nullText() : QVariant(task.parentUID),
                                task.type.toInt(), task.priority.toInt(), task.level.toInt(), nowStoredText() };
        QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?");
        if (task.withUrl) {
            sql += QStringLiteral(", url");
            values << nonNull(task.link);
            marks += QStringLiteral(", ?");
        }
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
    return ok ? uid : QString();
}

QString TaskWriter::copy(const QString& templateUID, QVariantList* copiedValues)
{
    if (templateUID.isEmpty())
        return QString();
    KySqlRunner runner(m_db);
    QString uid;
    QVariantList values(KyTaskColumns::TaskColumnCount);
    const bool ok = runner.transaction([&] {
        {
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
        values[KyTaskColumns::ColUid] = uid;

        // An empty value is copied as NULL (an empty note becomes NULL).
        QVariantList bound;
        QStringList marks;
        for (int column : copiedColumns()) {
            const QVariant& value = values.at(column);
            bound << (value.toString().isEmpty() ? nullText() : value);
            marks << QStringLiteral("?");
        }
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

bool TaskWriter::complete(const QString& uid, KySeenRow::State seen, bool* changed)
{
    return completeAt(uid, nowStoredText(), seen, changed);
}

bool TaskWriter::completeAt(const QString& uid, const QString& completedAt, KySeenRow::State seen, bool* changed)
{
    KySqlRunner runner(m_db);
    return remember(runner.writeIfNeeded(QStringLiteral("update nuitems set completed_dt=? where uid=? "
                                                        "and completed_dt is null"),
                                         { completedAt, uid }, kUpdate, kTable, uid, changed, seenTask(uid, seen)),
                    runner);
}

bool TaskWriter::reopen(const QString& uid, KySeenRow::State seen)
{
    KySqlRunner runner(m_db);
    return remember(runner.writeIfNeeded(QStringLiteral("update nuitems set completed_dt = null where uid=?"), { uid },
                                         kUpdate, kTable, uid, nullptr, seenTask(uid, seen)),
                    runner);
}

bool TaskWriter::markDeleted(const QString& uid, KySeenRow::State seen, bool* changed)
{
    KySqlRunner runner(m_db);
    return remember(runner.writeIfNeeded(QStringLiteral("update nuitems set deleted_flag=1, deleted_dt=? where uid=? and ")
                                             + kLive,
                                         { nowStoredText(), uid }, kUpdate, kTable, uid, changed, seenTask(uid, seen)),
                    runner);
}

bool TaskWriter::restore(const QString& uid, KySeenRow::State seen, bool keepDeletionTime)
{
    KySqlRunner runner(m_db);
    const QString sql = keepDeletionTime ? QStringLiteral("update nuitems set deleted_flag = 0 where uid=?")
                                         : QStringLiteral("update nuitems set deleted_flag = null, deleted_dt=null "
                                                          "where uid=?");
    return remember(runner.transaction([&] {
                        bool changed = false;
                        // A task another program removed fails.
                        if (!runner.writeIfNeeded(sql, { uid }, kUpdate, kTable, uid, &changed, seenTask(uid, seen)))
                            return false;
                        return !changed || fileWhereReachable(runner, uid);
                    }),
                    runner);
}

// A project the library shows: a live row of its own, not a fixed list other than
// the Inbox, with no deleted project above it.
bool TaskWriter::isReachableProject(const KySqlRunner& runner, const QString& projectUID, bool* ok)
{
    *ok = true;
    if (TaskListKind::isReservedId(projectUID))
        return TaskListKind::of(projectUID).filesTasks;
    if (projectUID.isEmpty())
        return false;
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
        uid = rows.value(0).isNull() ? QString() : rows.value(0).toString();
    }
    return true;
}

bool TaskWriter::fileWhereReachable(KySqlRunner& runner, const QString& uid)
{
    QString project;
    QString parent;
    {
        KySqlRows rows = runner.select(QStringLiteral("select nuprojects_uid, super_uid from nuitems where uid=?"),
                                       { uid });
        if (!rows.ok())
            return false;
        if (!rows.next())
            return true;
        project = rows.value(0).isNull() ? QString() : rows.value(0).toString();
        parent = rows.value(1).isNull() ? QString() : rows.value(1).toString();
    }
    bool ok = true;
    if (!isReachableProject(runner, project, &ok)) {
        if (!ok)
            return false;
        return runner.write(QStringLiteral("update nuitems set nuprojects_uid=?, super_uid=null where uid=?"),
                            { QString(KyListIds::Inbox), uid }, kUpdate, kTable, uid);
    }
    if (parent.isEmpty())
        return true;
    const bool liveParent =
        runner.exists(QStringLiteral("select uid from nuitems where uid=? and ") + kLive, { parent });
    if (liveParent)
        return true;
    return runner.write(QStringLiteral("update nuitems set super_uid=null where uid=?"), { uid }, kUpdate, kTable,
                        uid);
}

bool TaskWriter::hasOpenSubtasks(const QString& uid) const
{
    return KySqlRunner(m_db).exists(
        QStringLiteral("select uid from nuitems where completed_dt is null and ") + kLive
            + QStringLiteral(" and super_uid=? and uid <> ''"),
        { uid });
}

bool TaskWriter::hasUndeletedSubtasks(const QString& uid) const
{
    return KySqlRunner(m_db).exists(
        QStringLiteral("select uid from nuitems where ") + kLive + QStringLiteral(" and super_uid=? and uid <> ''"),
        { uid });
}

QStringList TaskWriter::descendants(const QString& uid) const
{
    // Depth first, each task followed by its own descendants, siblings in stored
    // order; the shared walk ends at a stored cycle and never lists the task itself.
    return KyDescendantWalk(kTable, KySqlRunner(m_db)).descendantsDepthFirst(uid);
}

bool TaskWriter::setParent(const QString& parentUID, KySeenRow::State parentSeen, const QString& uid,
                           KySeenRow::State seen)
{
    if (uid.isEmpty())
        return false;
    KySqlRunner runner(m_db);
    return remember(runner.transaction([&] {
                        if (parentUID.isEmpty())
                            return runner.write(QStringLiteral("update nuitems set super_uid = NULL where uid=?"),
                                                { uid }, kUpdate, kTable, uid, seenTask(uid, seen));
                        // A task never goes below itself or one of its own descendants.
                        bool walked = false;
                        if (parentUID == uid || !runner.requireSeen(seenTask(parentUID, parentSeen))
                            || KyDescendantWalk(kTable, runner).isBelow(parentUID, uid, &walked) || !walked)
                            return false;
                        return runner.write(QStringLiteral("update nuitems set super_uid = ? where uid=?"),
                                            { parentUID, uid }, kUpdate, kTable, uid, seenTask(uid, seen));
                    }),
                    runner);
}

bool TaskWriter::moveToList(const QString& uid, KySeenRow::State seen, const QString& listUID)
{
    QString sql;
    QVariantList values;
    if (listUID == KyListIds::Deleted) {
        sql = QStringLiteral("update nuitems set deleted_flag=1 where uid=?");
    } else if (listUID == KyListIds::Completed) {
        sql = QStringLiteral("update nuitems set completed_dt=? where uid=?");
        values << nowStoredText();
    } else {
        sql = QStringLiteral("update nuitems set nuprojects_uid=?, deleted_flag=null, completed_dt=null where uid=?");
        values << listUID;
    }
    values << uid;
    KySqlRunner runner(m_db);
    return remember(runner.write(sql, values, kUpdate, kTable, uid, seenTask(uid, seen)), runner);
}

bool TaskWriter::setReviewDate(const QDateTime& review, const QString& uid, KySeenRow::State seen)
{
    const QVariant stored = !review.isNull() && review.isValid() ? QVariant(storedDateText(review)) : nullText();
    KySqlRunner runner(m_db);
    return remember(runner.write(QStringLiteral("update nuitems set review_dt = ? where uid=?"), { stored, uid },
                                 kUpdate, kTable, uid, seenTask(uid, seen)),
                    runner);
}

bool TaskWriter::writeField(const QString& uid, KySeenRow::State seen, const QString& field, const QVariant& value)
{
    if (!KySchema::isColumn(kTable, field))
        return false;
    KySqlRunner runner(m_db);
    return remember(runner.write(QStringLiteral("update nuitems set %1 = ? where uid = ?").arg(field), { value, uid },
                                 kUpdate, kTable, uid, seenTask(uid, seen)),
                    runner);
}
