#include "stagedlistfixture.h"

#include "testsql.h"
#include "testsqlrows.h"

#include "models/actionmodel.h"
#include "models/stagedlistload.h"
#include "models/tasklistthreads.h"
#include "storage/kyclock.h"

#include <QSet>
#include <QSignalSpy>
#include <QThreadPool>

namespace {

// Visits index (but the root) and every row below it, depth first in display order,
// each with its depth below index.
template<typename Visit>
void walkRows(const QAbstractItemModel& model, const QModelIndex& index, Visit visit)
{
    QList<QPair<QModelIndex, int>> pending { { index, 0 } };
    while (!pending.isEmpty()) {
        const auto [row, depth] = pending.takeLast();
        if (row.isValid())
            visit(row, depth);
        for (int child = model.rowCount(row) - 1; child >= 0; --child)
            pending.append({ model.index(child, 0, row), depth + 1 });
    }
}

QString stored(const QDateTime& dt)
{
    return dt.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

// The five contexts of the long table, named beyond ASCII.
bool writeLongContexts(QSqlDatabase db)
{
    const QStringList contexts { QStringLiteral("B\u00fcro"), QStringLiteral("\u65e5\u672c\u8a9e"), QStringLiteral("call"),
                                 QStringLiteral("\u00c4rger"), QStringLiteral("Zuhause") };
    bool ok = true;
    for (int c = 0; ok && c < contexts.size(); ++c)
        ok = TestSql::exec(db, "insert into nucontexts (uid, subject) values (?, ?)",
                           { QStringLiteral("LC%1").arg(c), contexts.at(c) });
    return ok;
}

} // namespace

namespace StagedListFixture {

// Enough tasks that the long lists come in several batches: three projects, one of
// them with sub-tasks three levels deep, contexts in several roles on half of the
// tasks, attachments, completed, deleted and repeating tasks, review dates around now.
bool writeFixture(QSqlDatabase db)
{
    const QDateTime now = KyClock::currentDateTime();
    bool ok = db.transaction();
    for (const char* project : { "P0", "P1", "P2" })
        ok = ok && TestSql::exec(db, "insert into nuprojects (uid, name) values (?, ?)",
                                 { QString::fromLatin1(project), QStringLiteral("Project %1").arg(project) });
    for (int c = 0; c < 4; ++c)
        ok = ok && TestSql::exec(db, "insert into nucontexts (uid, subject) values (?, ?)",
                                 { QStringLiteral("C%1").arg(c), QStringLiteral("Context %1").arg(3 - c) });
    const char* const words[] = { "budget", "call", "draft", "review" };
    TestSqlRows tasks(db,
                    "insert into nuitems (uid, name, nuprojects_uid, super_uid, priority, flagged, review_dt, "
                    "completed_dt, deleted_flag, task_type, protectionlevel, start_dt, repeat, created_dt) values",
                    "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)");
    TestSqlRows links(db, "insert into nuitemcontext (uid, itemuid, contextuid, type) values", "(?, ?, ?, ?)");
    TestSqlRows attachments(db, "insert into nuattachments (uid, itemuid, link) values", "(?, ?, ?)");
    for (int i = 0; ok && i < 1500; ++i) {
        const QString uid = QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
        // Sub-tasks in P0 hang below the task five places before them.
        const bool sub = i % 3 == 0 && i >= 5 && i % 9 != 0;
        const QString project = sub ? QStringLiteral("P0") : QStringLiteral("P%1").arg(i % 3);
        const QVariant parent = sub ? QVariant(QStringLiteral("t%1").arg(i - 5, 4, 10, QLatin1Char('0')))
                                    : TestSql::nullText();
        const QVariant review = i % 10 == 0 ? TestSql::nullText()
                                            : QVariant(stored(now.addSecs(qint64(i % 97 - 48) * 3600 * 12)));
        const QVariant completed = i % 7 == 0 ? QVariant(stored(now.addDays(-1))) : TestSql::nullText();
        const bool repeating = i % 50 == 1;
        ok = tasks.add({ uid, QStringLiteral("Task %1 %2").arg(i).arg(QLatin1String(words[i % 4])), project, parent,
                         i % 4, i % 5 == 0 ? 1 : 0, review, completed, i % 23 == 0 ? 1 : 0, i % 3,
                         repeating ? QVariant(stored(now.addDays(-30))) : TestSql::nullText(),
                         repeating ? QVariant(QStringLiteral("1d")) : TestSql::nullText(), stored(now.addSecs(-i)) });
        if (ok && i % 2 == 0) {
            const char* const roles[] = { "", "R", "A", "I" };
            ok = links.add({ QStringLiteral("L%1").arg(i), uid, QStringLiteral("C%1").arg((i / 2) % 4),
                             QString::fromLatin1(roles[(i / 8) % 4]) });
        }
        if (ok && i % 11 == 0)
            ok = attachments.add({ QStringLiteral("A%1").arg(i), uid, QStringLiteral("https://example.org/%1").arg(i) });
    }
    ok = ok && tasks.flush() && links.flush() && attachments.flush();
    return ok && db.commit();
}

// A task table long enough that its lists come in many chunks, whose decorations
// several threads read at once: 2,500 projects, contexts named beyond ASCII on half of
// the tasks in every role (some tasks in two), attachments, sub-tasks, completed tasks.
bool writeLongFixture(QSqlDatabase db, int tasks)
{
    // The database writes the rows itself: bound row by row, a table of a hundred thousand
    // tasks took half a minute.
    const QDateTime now = KyClock::currentDateTime();
    const QVariant moment = TestSql::momentValue(now);
    const auto uid = [&](const char* number) {
        return QStringLiteral("'L' || ") + TestSql::padded(db, QLatin1String(number), 6);
    };
    const QString role = QStringLiteral("case %1 when 0 then '' when 1 then 'R' when 2 then 'A' when 3 then 'I' "
                                        "when 4 then 'C' end");
    bool ok = db.transaction();
    ok = ok
        && TestSql::exec(db,
                         TestSql::numbersUpTo()
                             + QStringLiteral("insert into nuprojects (uid, name) select 'LP' || i, cast(? as text) || i "
                                              "from n order by i"),
                         { 2499, QStringLiteral("Projekt \u00fcber ") });
    ok = ok && writeLongContexts(db);
    ok = ok
        && TestSql::exec(db,
                         TestSql::numbersUpTo()
                             + QStringLiteral(
                                 "insert into nuitems (uid, name, nuprojects_uid, super_uid, priority, flagged, review_dt, "
                                 "completed_dt, deleted_flag, protectionlevel, created_dt) "
                                 "select %1, cast(? as text) || i || ' ' || case when i % 3 = 0 then cast(? as text) else '' "
                                 "end, 'LP' || (i % 2500), case when i % 17 = 5 then %2 end, i % 4, "
                                 "case when i % 5 = 0 then 1 else 0 end, case when i % 10 <> 0 then %3 end, "
                                 "case when i % 7 = 0 then cast(? as text) end, 0, 0, %4 from n order by i")
                                   .arg(uid("i"), uid("i - 5"),
                                        TestSql::storedTimeAfter(db, QStringLiteral("(i % 1201 - 600) * 3600")),
                                        TestSql::storedTimeAfter(db, QStringLiteral("-i"))),
                         { tasks - 1, QStringLiteral("T\u00e2che "), QStringLiteral("\u65e5"), moment,
                           stored(now.addDays(-1)), moment });
    // Every other task in a context, every sixth in a second one, numbered in that order.
    ok = ok
        && TestSql::exec(db,
                         TestSql::numbersUpTo()
                             + QStringLiteral(
                                 ", l(i, second) as (select i, 0 from n where i % 2 = 0 "
                                 "union all select i, 1 from n where i % 6 = 0) "
                                 "insert into nuitemcontext (uid, itemuid, contextuid, type) "
                                 "select 'LL' || (row_number() over (order by i, second) - 1), %1, "
                                 "case second when 0 then 'LC' || (i / 2 % 5) else 'LC' || ((i / 6 + 2) % 5) end, "
                                 "case second when 0 then %2 else %3 end from l order by i, second")
                                   .arg(uid("i"), role.arg(QStringLiteral("i / 2 % 6")),
                                        role.arg(QStringLiteral("(i / 6 + 1) % 6"))),
                         { tasks - 1 });
    ok = ok
        && TestSql::exec(db,
                         TestSql::numbersUpTo()
                             + QStringLiteral("insert into nuattachments (uid, itemuid, link) "
                                              "select 'LA' || i, %1, 'https://example.org/' || i "
                                              "from n where i % 13 = 0 order by i")
                                   .arg(uid("i")),
                         { tasks - 1 });
    return ok && db.commit();
}

bool raiseTaskIds(QSqlDatabase db)
{
    // No id is taken twice on the way: the table holds fewer tasks than the step.
    return TestSql::value(db, "select count(*) from nuitems").toInt() < StagedListLoad::LongTaskTable
        && TestSql::exec(db, "update nuitems set id = id + ?", { StagedListLoad::LongTaskTable })
        && StagedListLoad::mayHoldLongLists(db);
}

bool writeGeneratedTasks(QSqlDatabase db, int tasks, int first)
{
    const QString created = stored(KyClock::currentDateTime());
    return TestSql::exec(db, "insert into nuprojects (uid, name) values ('G0', 'Generated'), ('GF', 'First')")
        && TestSql::exec(db,
                         "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                         "insert into nuitems (uid, name, nuprojects_uid, priority, flagged, deleted_flag, "
                         "protectionlevel, created_dt) "
                         "select 'G' || i, 'Generated task ' || i || case when i % 1000 = 0 then ' quartz' else '' end, "
                         "case when i > ? then 'GF' else 'G0' end, i % 4, case when i > ? then 1 else 0 end, 0, 0, ? "
                         "from n",
                         { tasks, tasks - first, tasks - first, created });
}

// What a row paints beside its stored values.
QString decorationsSeen(const QModelIndex& index)
{
    QStringList tokens;
    for (const QStringList& token : index.data(ActionModel::ContextTokensRole).value<QList<QStringList>>())
        tokens << token.join(QLatin1Char('/'));
    return QStringList { tokens.join(QLatin1Char(',')), index.data(ActionModel::AttachmentCountRole).toString(),
                         index.data(ActionModel::ProjectNameRole).toString(),
                         index.data(ActionModel::ShownProjectRole).toString() }
        .join(QLatin1Char('|'));
}

// Notes each row below index (and index itself) whose decorations differ from those of
// the same task's row in whole.
void noteUndecorated(const ActionModel& whole, const QModelIndex& index, QStringList* wrong)
{
    walkRows(*index.model(), index, [&](const QModelIndex& row, int) {
        const QString uid = row.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
        const QString seen = decorationsSeen(row);
        const QString expected = decorationsSeen(whole.indexForUID(uid));
        if (seen != expected)
            *wrong << QStringLiteral("%1: %2 instead of %3").arg(uid, seen, expected);
    });
}

// The contexts a row paints in the plain role (no role letter), each once in the order
// of its first row, as uid and name: what the scope bar offers, found by asking each row.
QList<QPair<QString, QString>> rowsPlainContexts(const ActionModel& model)
{
    QList<QPair<QString, QString>> contexts;
    QSet<QString> seen;
    walkRows(model, QModelIndex(), [&](const QModelIndex& index, int) {
        for (const QStringList& token : index.data(ActionModel::ContextTokensRole).value<QList<QStringList>>()) {
            if (token.at(1).isEmpty() && !seen.contains(token.at(0))) {
                seen.insert(token.at(0));
                contexts.append({ token.at(0), token.at(2) });
            }
        }
    });
    return contexts;
}

// The projects the rows are shown under, each once in the order of its first row (a
// parent before its sub-tasks), with its name: what the scope bar offers, found by
// asking each row.
QList<QPair<QString, QString>> rowsShownProjects(const ActionModel& model)
{
    QList<QPair<QString, QString>> projects;
    QSet<QString> seen;
    walkRows(model, QModelIndex(), [&](const QModelIndex& index, int) {
        const QString shown = index.data(ActionModel::ShownProjectRole).toString();
        if (!shown.isEmpty() && !seen.contains(shown)) {
            seen.insert(shown);
            projects.append({ shown, index.data(ActionModel::ProjectNameRole).toString() });
        }
    });
    return projects;
}

// Every row as the user sees it: its place in the tree, its stored values and what it
// paints beside them.
QString rowsSeen(const ActionModel& model)
{
    QStringList lines;
    walkRows(model, QModelIndex(), [&](const QModelIndex& index, int depth) {
        QStringList fields;
        for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column)
            fields << model.index(index.row(), column, index.parent()).data().toString();
        fields << decorationsSeen(index);
        lines << QString((depth - 1) * 2, QLatin1Char(' ')) + fields.join(QLatin1Char('|'));
    });
    return lines.join(QLatin1Char('\n'));
}

TaskListParams listParams(const QString& list, TaskListParams::Kind kind)
{
    TaskListParams p;
    p.listUID = list;
    p.kind = kind;
    p.completedFilter = TaskListParams::AllTasks;
    return p;
}

// Waits for the last batch; false when it did not come.
bool waitUntilLoaded(ActionModel& model)
{
    if (!model.isLoading())
        return true;
    QSignalSpy loaded(&model, &ActionModel::loaded);
    return loaded.wait(60000) || !model.isLoading();
}

// Waits for a staged load's first batch and for its threads: the rest of the rows is
// read by then and waits to be taken (a FirstBatchHold keeps it back). False when the
// batch did not come or the load has ended.
bool firstBatchTaken(ActionModel& staged)
{
    QSignalSpy inserted(&staged, &QAbstractItemModel::rowsInserted);
    if (!inserted.wait(60000))
        return false;
    TaskListThreads::pool()->waitForDone();
    return staged.isLoading();
}

} // namespace StagedListFixture
