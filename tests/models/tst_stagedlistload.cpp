// TEST_TIMEOUT: 300
#include "firstbatchhold.h"
#include "modeltreetext.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/tasklistloader.h"
#include "models/tasklistparams.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "storage/kywritebatch.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThreadPool>

Q_DECLARE_METATYPE(TaskListParams)

namespace {

QString stored(const QDateTime& dt)
{
    return dt.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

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
        ok = TestSql::exec(db,
                           "insert into nuitems (uid, name, nuprojects_uid, super_uid, priority, flagged, review_dt, "
                           "completed_dt, deleted_flag, task_type, protectionlevel, start_dt, repeat, created_dt) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)",
                           { uid, QStringLiteral("Task %1 %2").arg(i).arg(QLatin1String(words[i % 4])), project,
                             parent, i % 4, i % 5 == 0 ? 1 : 0, review, completed, i % 23 == 0 ? 1 : 0, i % 3,
                             repeating ? QVariant(stored(now.addDays(-30))) : TestSql::nullText(),
                             repeating ? QVariant(QStringLiteral("1d")) : TestSql::nullText(),
                             stored(now.addSecs(-i)) });
        if (ok && i % 2 == 0) {
            const char* const roles[] = { "", "R", "A", "I" };
            ok = TestSql::exec(db, "insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)",
                               { QStringLiteral("L%1").arg(i), uid, QStringLiteral("C%1").arg((i / 2) % 4),
                                 QString::fromLatin1(roles[(i / 8) % 4]) });
        }
        if (ok && i % 11 == 0)
            ok = TestSql::exec(db, "insert into nuattachments (uid, itemuid, link) values (?, ?, ?)",
                               { QStringLiteral("A%1").arg(i), uid, QStringLiteral("https://example.org/%1").arg(i) });
    }
    return ok && db.commit();
}

// A task table long enough that its lists come in many chunks, whose decorations
// several threads read at once: 2,500 projects, contexts named beyond ASCII on half of
// the tasks in every role (some tasks in two), attachments, sub-tasks, completed tasks.
bool writeLongFixture(QSqlDatabase db, int tasks)
{
    const QDateTime now = KyClock::currentDateTime();
    bool ok = db.transaction();
    QSqlQuery project(db);
    ok = ok && project.prepare(QStringLiteral("insert into nuprojects (uid, name) values (?, ?)"));
    for (int p = 0; ok && p < 2500; ++p) {
        project.addBindValue(QStringLiteral("LP%1").arg(p));
        project.addBindValue(QStringLiteral("Projekt \u00fcber %1").arg(p));
        ok = project.exec();
    }
    const QStringList contexts { QStringLiteral("B\u00fcro"), QStringLiteral("\u65e5\u672c\u8a9e"), QStringLiteral("call"),
                                 QStringLiteral("\u00c4rger"), QStringLiteral("Zuhause") };
    for (int c = 0; ok && c < contexts.size(); ++c)
        ok = TestSql::exec(db, "insert into nucontexts (uid, subject) values (?, ?)",
                           { QStringLiteral("LC%1").arg(c), contexts.at(c) });
    QSqlQuery task(db);
    ok = ok && task.prepare(QStringLiteral(
             "insert into nuitems (uid, name, nuprojects_uid, super_uid, priority, flagged, review_dt, completed_dt, "
             "deleted_flag, protectionlevel, created_dt) values (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?)"));
    QSqlQuery link(db);
    ok = ok && link.prepare(QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)"));
    QSqlQuery attachment(db);
    ok = ok && attachment.prepare(QStringLiteral("insert into nuattachments (uid, itemuid, link) values (?, ?, ?)"));
    const QVariant roles[] = { QStringLiteral(""), QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("I"),
                               QStringLiteral("C"), TestSql::nullText() };
    int links = 0;
    const auto addLink = [&](const QString& uid, int context, const QVariant& role) {
        link.addBindValue(QStringLiteral("LL%1").arg(links++));
        link.addBindValue(uid);
        link.addBindValue(QStringLiteral("LC%1").arg(context));
        link.addBindValue(role);
        return link.exec();
    };
    for (int i = 0; ok && i < tasks; ++i) {
        const QString uid = QStringLiteral("L%1").arg(i, 6, 10, QLatin1Char('0'));
        task.addBindValue(uid);
        task.addBindValue(QStringLiteral("T\u00e2che %1 %2").arg(i).arg(i % 3 == 0 ? QStringLiteral("\u65e5") : QString()));
        task.addBindValue(QStringLiteral("LP%1").arg(i % 2500));
        task.addBindValue(i % 17 == 5 ? QVariant(QStringLiteral("L%1").arg(i - 5, 6, 10, QLatin1Char('0')))
                                      : TestSql::nullText());
        task.addBindValue(i % 4);
        task.addBindValue(i % 5 == 0 ? 1 : 0);
        task.addBindValue(i % 10 == 0 ? TestSql::nullText()
                                      : QVariant(stored(now.addSecs(qint64(i % 1201 - 600) * 3600))));
        task.addBindValue(i % 7 == 0 ? QVariant(stored(now.addDays(-1))) : TestSql::nullText());
        task.addBindValue(stored(now.addSecs(-i)));
        ok = task.exec();
        if (ok && i % 2 == 0)
            ok = addLink(uid, (i / 2) % contexts.size(), roles[(i / 2) % 6]);
        if (ok && i % 6 == 0)
            ok = addLink(uid, (i / 6 + 2) % contexts.size(), roles[(i / 6 + 1) % 6]);
        if (ok && i % 13 == 0) {
            attachment.addBindValue(QStringLiteral("LA%1").arg(i));
            attachment.addBindValue(uid);
            attachment.addBindValue(QStringLiteral("https://example.org/%1").arg(i));
            ok = attachment.exec();
        }
    }
    return ok && db.commit();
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
    QList<QModelIndex> pending { index };
    while (!pending.isEmpty()) {
        const QModelIndex row = pending.takeLast();
        const QString uid = row.siblingAtColumn(ActionModel::ColUid).data().toString();
        const QString seen = decorationsSeen(row);
        const QString expected = decorationsSeen(whole.indexForUID(uid));
        if (seen != expected)
            *wrong << QStringLiteral("%1: %2 instead of %3").arg(uid, seen, expected);
        for (int child = 0; child < row.model()->rowCount(row); ++child)
            pending << row.model()->index(child, 0, row);
    }
}

// The contexts a row paints in the plain role (no role letter), each once in the order
// of its first row, as uid and name: what the scope bar offers, found by asking each row.
QList<QPair<QString, QString>> rowsPlainContexts(const ActionModel& model)
{
    QList<QPair<QString, QString>> contexts;
    QSet<QString> seen;
    QList<QModelIndex> pending { QModelIndex() };
    while (!pending.isEmpty()) {
        const QModelIndex index = pending.takeLast();
        if (index.isValid()) {
            for (const QStringList& token : index.data(ActionModel::ContextTokensRole).value<QList<QStringList>>()) {
                if (token.at(1).isEmpty() && !seen.contains(token.at(0))) {
                    seen.insert(token.at(0));
                    contexts.append({ token.at(0), token.at(2) });
                }
            }
        }
        for (int row = model.rowCount(index) - 1; row >= 0; --row)
            pending.append(model.index(row, 0, index));
    }
    return contexts;
}

// The projects the rows are shown under, each once in the order of its first row (a
// parent before its sub-tasks), with its name: what the scope bar offers, found by
// asking each row.
QList<QPair<QString, QString>> rowsShownProjects(const ActionModel& model)
{
    QList<QPair<QString, QString>> projects;
    QSet<QString> seen;
    QList<QModelIndex> pending { QModelIndex() };
    while (!pending.isEmpty()) {
        const QModelIndex index = pending.takeLast();
        const QString shown = index.data(ActionModel::ShownProjectRole).toString();
        if (index.isValid() && !shown.isEmpty() && !seen.contains(shown)) {
            seen.insert(shown);
            projects.append({ shown, index.data(ActionModel::ProjectNameRole).toString() });
        }
        for (int row = model.rowCount(index) - 1; row >= 0; --row)
            pending.append(model.index(row, 0, index));
    }
    return projects;
}

// Every row as the user sees it: its place in the tree, its stored values and what it
// paints beside them.
QString rowsSeen(const ActionModel& model)
{
    QStringList lines;
    QList<QPair<QModelIndex, int>> pending { { QModelIndex(), -1 } };
    while (!pending.isEmpty()) {
        const auto [index, depth] = pending.takeLast();
        if (index.isValid()) {
            QStringList fields;
            for (int column = 0; column < ActionModel::TaskColumnCount; ++column)
                fields << model.index(index.row(), column, index.parent()).data().toString();
            fields << decorationsSeen(index);
            lines << QString(depth * 2, QLatin1Char(' ')) + fields.join(QLatin1Char('|'));
        }
        for (int row = model.rowCount(index) - 1; row >= 0; --row)
            pending.append({ model.index(row, 0, index), depth + 1 });
    }
    return lines.join(QLatin1Char('\n'));
}

TaskListParams listParams(const QString& list, int kind = TaskListParams::ProjectList)
{
    TaskListParams p;
    p.listUID = list;
    p.kind = static_cast<TaskListParams::Kind>(kind);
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
    QThreadPool::globalInstance()->waitForDone();
    return staged.isLoading();
}

} // namespace

class TestStagedListLoad : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }
    // Nothing of a load may outlive the test's database.
    void cleanup() { QThreadPool::globalInstance()->waitForDone(); }

    // A list read in stages ends with exactly the rows, order, nesting, values and
    // decorations of the same list read at once, every list kind on both databases;
    // a long list comes in several batches, the first one a screenful.
    void stagedLoadEqualsWholeLoad_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<TaskListParams>("params");
        QTest::addColumn<int>("leastRows");
        const QDateTime now = KyClock::currentDateTime();
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toUtf8();
            TaskListParams everything = listParams(QString(KyListIds::ReviewEverything));
            QTest::newRow(d + ": Review Everything") << driver << everything << 500;
            TaskListParams open = listParams(QString(KyListIds::ReviewEverything));
            open.completedFilter = TaskListParams::OpenTasks;
            open.sortOrder = TaskListParams::SortAlphabetically;
            QTest::newRow(d + ": open tasks by name") << driver << open << 500;
            QTest::newRow(d + ": a project as a tree") << driver << listParams(QStringLiteral("P0")) << 150;
            TaskListParams flat = listParams(QStringLiteral("P0"));
            flat.structure = TaskListParams::Flat;
            QTest::newRow(d + ": a project flat") << driver << flat << 250;
            TaskListParams window = listParams(QString(KyListIds::ReviewNextSteps));
            window.windowStart = now.addDays(-8);
            window.windowEnd = now.addDays(8);
            QTest::newRow(d + ": Review Next Steps with repeating tasks") << driver << window << 150;
            TaskListParams search = listParams(QString(KyListIds::ReviewEverything));
            search.searchText = QStringLiteral("BUDGET");
            QTest::newRow(d + ": a search") << driver << search << 200;
            QTest::newRow(d + ": a context") << driver << listParams(QStringLiteral("C1"), TaskListParams::ContextList)
                                             << 100;
        }
    }
    void stagedLoadEqualsWholeLoad()
    {
        QFETCH(TaskListParams, params);
        QFETCH(int, leastRows);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeFixture(tdb.db()));

        ActionModel whole(tdb.db(), params);
        QVERIFY(!whole.isLoading());
        QVERIFY2(whole.rowCount() >= leastRows, qPrintable(QString::number(whole.rowCount())));

        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(staged.isLoading());
        QCOMPARE(staged.rowCount(), 0);
        QList<int> batches;
        // Each batch comes in with the decorations of its rows, not with a later one.
        QStringList undecorated;
        connect(&staged, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex& parent, int first, int last) {
                    if (parent.isValid())
                        return;
                    batches << last - first + 1;
                    for (int row = first; row <= last; ++row)
                        noteUndecorated(whole, staged.index(row, 0), &undecorated);
                });
        QVERIFY(waitUntilLoaded(staged));

        QVERIFY2(undecorated.isEmpty(), qPrintable(undecorated.mid(0, 5).join(QLatin1Char('\n'))));
        QCOMPARE(rowsSeen(staged), rowsSeen(whole));
        QCOMPARE(staged.rowCount(), whole.rowCount());
        QVERIFY(staged.loadFailureText().isEmpty());
        QVERIFY2(batches.size() >= 2, qPrintable(QString::number(batches.size())));
        // A search drops rows of its first screenful that only the program tells apart.
        if (params.searchText.isEmpty())
            QCOMPARE(batches.first(), TaskListLoader::FirstBatchRows);
        else
            QVERIFY(batches.first() <= TaskListLoader::FirstBatchRows);
        // The counts read for the list are the same whichever way it was read.
        QCOMPARE(staged.getCountForModel(params), whole.getCountForModel(params));
        // The scope bar's projects, taken from the batches, are those a walk over the rows finds.
        QCOMPARE(staged.shownProjects(), whole.shownProjects());
        // So are its contexts, and those of the list read at once.
        QCOMPARE(staged.plainContexts(), rowsPlainContexts(whole));
        QCOMPARE(whole.plainContexts(), rowsPlainContexts(whole));
    }

    // The contexts the scope bar offers follow what the list holds after its load: a
    // plain link added or taken off, a link in a role, a new task, a row taken out.
    void plainContextsFollowChanges_data() { TestDatabase::addDriverColumn(); }
    void plainContextsFollowChanges()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeFixture(tdb.db()));
        QVERIFY(TestSql::exec(tdb.db(), "insert into nucontexts (uid, subject) values (?, ?)",
                              { QStringLiteral("C9"), QStringLiteral("Errands") }));
        ActionModel staged(tdb.db(), listParams(QString(KyListIds::ReviewEverything)), ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(waitUntilLoaded(staged));
        QCOMPARE(staged.plainContexts().size(), 4);
        QCOMPARE(staged.plainContexts(), rowsPlainContexts(staged));

        const QPair<QString, QString> errands { QStringLiteral("C9"), QStringLiteral("Errands") };
        // Two tasks not in the Trash, whose links may change.
        QStringList live;
        for (int row = 0; row < staged.rowCount() && live.size() < 2; ++row) {
            if (staged.index(row, ActionModel::ColDeletedFlag).data().toInt() != 1)
                live << staged.index(row, ActionModel::ColUid).data().toString();
        }
        QCOMPARE(live.size(), 2);
        const QString task = live.at(0);
        const QString other = live.at(1);
        const auto offersErrands = [&] {
            const auto offered = staged.plainContexts();
            if (offered != rowsPlainContexts(staged))
                return -1;
            return int(offered.contains(errands));
        };
        QVERIFY(staged.addContextToUID(QStringLiteral("C9"), other, QStringLiteral("R")));
        QCOMPARE(offersErrands(), 0);
        QVERIFY(staged.addContextToUID(QStringLiteral("C9"), task, QString()));
        QCOMPARE(offersErrands(), 1);
        QVERIFY(staged.removeContextFromUID(QStringLiteral("C9"), task, QString()));
        QCOMPARE(offersErrands(), 0);

        QVERIFY(staged.appendRowAsChild(0, QModelIndex(), QStringLiteral("P1")));
        const int added = staged.rowCount() - 1;
        const QString addedUid = staged.index(added, ActionModel::ColUid).data().toString();
        QVERIFY(staged.addContextToUID(QStringLiteral("C9"), addedUid, QString()));
        QCOMPARE(offersErrands(), 1);
        QVERIFY(staged.removeRowFromView(added, QModelIndex()));
        QCOMPARE(offersErrands(), 0);
    }

    // Contexts whose first rows lie far down a long list (beyond the rows looked at
    // first), on a sub-task row, two on one row: the offer keeps the order of their first
    // rows as rows go and links change.
    void contextsFarDownFollowChanges_data() { TestDatabase::addDriverColumn(); }
    void contextsFarDownFollowChanges()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongFixture(tdb.db(), 20000));
        // One long project, its sub-tasks below their parents.
        QVERIFY(TestSql::exec(tdb.db(), "update nuitems set nuprojects_uid=?", { QStringLiteral("LP0") }));
        const TaskListParams params = listParams(QStringLiteral("LP0"));
        // The tasks at these rows of the list as loaded: the top, far down, the last, and
        // a sub-task far down.
        QString top, far, farther, last, nested;
        {
            ActionModel whole(tdb.db(), params);
            const auto uidAt = [&whole](int row) { return whole.index(row, ActionModel::ColUid).data().toString(); };
            top = uidAt(0);
            far = uidAt(12000);
            farther = uidAt(15000);
            last = uidAt(whole.rowCount() - 1);
            for (int row = 10000; row < whole.rowCount() && nested.isEmpty(); ++row) {
                if (whole.rowCount(whole.index(row, 0)) > 0)
                    nested = whole.index(0, ActionModel::ColUid, whole.index(row, 0)).data().toString();
            }
        }
        QVERIFY(!nested.isEmpty());
        const QList<QStringList> links { { "FAR1", "Sp\u00e4t", top, "" },     { "FAR1", "Sp\u00e4t", farther, "" },
                                         { "FAR2", "Ende", last, "" },          { "FAR3", "Aaa", far, "" },
                                         { "FAR4", "Zzz", far, "" },            { "FAR5", "Unten", nested, "" },
                                         { "FAR6", "Rolle", far, "R" } };
        QSet<QString> made;
        for (const QStringList& link : links) {
            if (!made.contains(link.at(0))) {
                made.insert(link.at(0));
                QVERIFY(TestSql::exec(tdb.db(), "insert into nucontexts (uid, subject) values (?, ?)",
                                      { link.at(0), link.at(1) }));
            }
            QVERIFY(TestSql::exec(tdb.db(), "insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)",
                                  { link.at(0) + link.at(2), link.at(2), link.at(0), link.at(3) }));
        }

        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(waitUntilLoaded(staged));
        const auto uids = [](const QList<QPair<QString, QString>>& contexts) {
            QStringList list;
            for (const auto& context : contexts)
                list << context.first;
            return list;
        };
        const auto offersAsRowsShow = [&] { return staged.plainContexts() == rowsPlainContexts(staged); };
        QVERIFY(offersAsRowsShow());
        const QStringList offered = uids(staged.plainContexts());
        for (const char* uid : { "FAR1", "FAR2", "FAR3", "FAR4", "FAR5" })
            QVERIFY2(offered.contains(QLatin1String(uid)), uid);
        QVERIFY(!offered.contains(QStringLiteral("FAR6")));
        // Two new on one row come in the order the row shows them.
        QVERIFY(offered.indexOf(QStringLiteral("FAR3")) + 1 == offered.indexOf(QStringLiteral("FAR4")));

        // The first row of FAR1 goes: its next one, far down, places it.
        QCOMPARE(staged.index(0, ActionModel::ColUid).data().toString(), top);
        QVERIFY(staged.removeRowFromView(0, QModelIndex()));
        QVERIFY(offersAsRowsShow());
        QVERIFY(uids(staged.plainContexts()).indexOf(QStringLiteral("FAR1"))
                > uids(staged.plainContexts()).indexOf(QStringLiteral("FAR4")));
        // A link on a row near the top brings FAR2 up; taken off, it goes back down.
        const QString near = staged.index(3, ActionModel::ColUid).data().toString();
        QVERIFY(staged.addContextToUID(QStringLiteral("FAR2"), near, QString()));
        QVERIFY(offersAsRowsShow());
        QVERIFY(uids(staged.plainContexts()).indexOf(QStringLiteral("FAR2"))
                < uids(staged.plainContexts()).indexOf(QStringLiteral("FAR3")));
        QVERIFY(staged.removeContextFromUID(QStringLiteral("FAR2"), near, QString()));
        QVERIFY(offersAsRowsShow());
        // The only rows of FAR3, FAR4 and FAR2 go, and FAR6 is linked plainly.
        QVERIFY(staged.addContextToUID(QStringLiteral("FAR6"), farther, QString()));
        QVERIFY(offersAsRowsShow());
        QVERIFY(staged.removeRowFromView(staged.indexForUID(far).row(), staged.indexForUID(far).parent()));
        QVERIFY(offersAsRowsShow());
        QVERIFY(staged.removeRowFromView(staged.rowCount() - 1, QModelIndex()));
        QVERIFY(offersAsRowsShow());
        const QStringList left = uids(staged.plainContexts());
        for (const char* uid : { "FAR2", "FAR3", "FAR4" })
            QVERIFY2(!left.contains(QLatin1String(uid)), uid);
        for (const char* uid : { "FAR1", "FAR5", "FAR6" })
            QVERIFY2(left.contains(QLatin1String(uid)), uid);
    }

    // The projects the scope bar offers after a long list's load follow its rows, in the
    // order of their first rows, as a walk over every row finds them: a project's first
    // row edited or taken out (its next row near the top, or far down), its only row
    // taken out, a row far down moved to another project, a new row, a task moved below
    // another, and rows nested under parents in a tree. Then the top row goes as well.
    void projectsFollowChanges_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("notOffered");
        const QList<QStringList> changes {
            { "first row out, next far down", "FARP", "" },
            { "first row out, next near", "NEARP", "" },
            { "only row out", "LP1", "ONEP" },
            { "far row to a new project", "NEWP", "" },
            { "first row to another project", "FARP", "" },
            { "far row's cell to a new project", "NEWP", "" },
            { "new row of a new project", "NEWP", "" },
            { "task moved below another", "FARP", "" },
            { "nested row to another project", "LP3", "" },
            { "parent with nested rows out", "LP0", "LP3" },
        };
        for (const QString& driver : TestDatabase::drivers()) {
            for (const QStringList& change : changes)
                QTest::newRow(qPrintable(driver + QStringLiteral(": ") + change.at(0)))
                    << driver << change.at(0) << change.at(1) << change.at(2);
        }
    }
    void projectsFollowChanges()
    {
        QFETCH(QString, change);
        QFETCH(QString, offered);
        QFETCH(QString, notOffered);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongFixture(tdb.db(), 12000));
        const bool tree = change.startsWith(QLatin1String("nested")) || change.startsWith(QLatin1String("parent"));
        // A tree: one long project whose sub-tasks hang below their parents.
        if (tree)
            QVERIFY(TestSql::exec(tdb.db(), "update nuitems set nuprojects_uid=?", { QStringLiteral("LP0") }));
        const TaskListParams params = listParams(tree ? QStringLiteral("LP0") : QString(KyListIds::ReviewEverything));
        for (const QStringList& project : QList<QStringList> { { "FARP", "Weit" }, { "NEARP", "Nah" },
                                                                { "ONEP", "Einzeln" }, { "NEWP", "Neu" } })
            QVERIFY(TestSql::exec(tdb.db(), "insert into nuprojects (uid, name) values (?, ?)", { project.at(0), project.at(1) }));
        // Projects of their own for the tasks at these rows of the list as loaded: one with
        // a row at the top and one far down (beyond the first rows looked at), one with
        // two rows near the top, one with a single row.
        QStringList atRow;
        QString nested;
        {
            ActionModel whole(tdb.db(), params);
            QVERIFY(whole.rowCount() > 10000);
            for (int row : { 0, 10500, 2, 40, 9000, 10000, 9500, 3 })
                atRow << whole.index(row, ActionModel::ColUid).data().toString();
            for (int row = 9000; row < whole.rowCount() && nested.isEmpty(); ++row) {
                if (whole.rowCount(whole.index(row, 0)) > 0)
                    nested = whole.index(0, ActionModel::ColUid, whole.index(row, 0)).data().toString();
            }
        }
        QVERIFY(!tree || !nested.isEmpty());
        const QStringList ownProjects { "FARP", "FARP", "NEARP", "NEARP", "ONEP" };
        for (int i = 0; !tree && i < ownProjects.size(); ++i)
            QVERIFY(TestSql::exec(tdb.db(), "update nuitems set nuprojects_uid=? where uid=?", { ownProjects.at(i), atRow.at(i) }));

        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(waitUntilLoaded(staged));
        QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
        if (!tree) {
            QCOMPARE(staged.indexForUID(atRow.at(0)).row(), 0);
            QVERIFY(staged.indexForUID(atRow.at(1)).row() > 8192);
            QVERIFY(staged.indexForUID(atRow.at(3)).row() < 100);
        }
        const auto removeRowOf = [&staged](const QString& uid) {
            const QModelIndex index = staged.indexForUID(uid);
            return index.isValid() && staged.removeRowFromView(index.row(), index.parent());
        };
        if (change == QLatin1String("first row out, next far down")) {
            QVERIFY(removeRowOf(atRow.at(0)));
        } else if (change == QLatin1String("first row out, next near")) {
            QVERIFY(removeRowOf(atRow.at(2)));
        } else if (change == QLatin1String("only row out")) {
            QVERIFY(removeRowOf(atRow.at(4)));
        } else if (change == QLatin1String("far row to a new project")) {
            QVERIFY(staged.moveNuItemToNuProject(atRow.at(5), QStringLiteral("NEWP")));
        } else if (change == QLatin1String("first row to another project")) {
            QVERIFY(staged.moveNuItemToNuProject(atRow.at(0), QStringLiteral("LP5")));
        } else if (change == QLatin1String("far row's cell to a new project")) {
            const QModelIndex cell = staged.indexForUID(atRow.at(6)).siblingAtColumn(ActionModel::ColProjectUid);
            QVERIFY(staged.setData(cell, QStringLiteral("NEWP")));
        } else if (change == QLatin1String("new row of a new project")) {
            QVERIFY(staged.appendRowAsChild(0, QModelIndex(), QStringLiteral("NEWP")));
        } else if (change == QLatin1String("task moved below another")) {
            QVERIFY(staged.setSuperUIDForUID(atRow.at(7), atRow.at(1)));
        } else if (change == QLatin1String("nested row to another project")) {
            QVERIFY(staged.moveNuItemToNuProject(nested, QStringLiteral("LP3")));
            QVERIFY(staged.indexForUID(nested).parent().isValid());
        } else if (change == QLatin1String("parent with nested rows out")) {
            QVERIFY(staged.moveNuItemToNuProject(nested, QStringLiteral("LP3")));
            QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
            const QModelIndex parent = staged.indexForUID(nested).parent();
            QVERIFY(staged.removeRowFromView(parent.row(), parent.parent()));
        } else {
            QFAIL(qPrintable(change));
        }
        const auto uids = [](const QList<QPair<QString, QString>>& projects) {
            QStringList list;
            for (const auto& project : projects)
                list << project.first;
            return list;
        };
        QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
        QVERIFY2(uids(staged.shownProjects()).contains(offered), qPrintable(offered));
        QVERIFY(notOffered.isEmpty() || !uids(staged.shownProjects()).contains(notOffered));
        QVERIFY(staged.removeRowFromView(0, QModelIndex()));
        QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
    }

    // A task dropped below another row of a project shown as a tree, or back to the top
    // level, in each of several sort orders: its row moves, with the rows below it, to
    // the place a load of the list gives it (among siblings in the list's order, rows
    // equal in every sort key by when they were made), without the list read again. A
    // task dropped below its own sub-task is refused and nothing moves; a task moved to
    // another project (a drop on the library) leaves with the rows below it.
    void subtaskDropMovesRow_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("sortOrder");
        QTest::addColumn<QString>("change");
        const QStringList changes { "below a top row", "below a nested row", "back to the top level",
                                    "with its sub-tasks", "first among siblings", "last among siblings",
                                    "equal keys among siblings", "below its own sub-task",
                                    "moved to another project" };
        const QList<QPair<const char*, int>> orders { { "flagged", TaskListParams::SortFlagged },
                                                      { "alphabetically", TaskListParams::SortAlphabetically },
                                                      { "most recent", TaskListParams::SortMostRecent },
                                                      { "due next", TaskListParams::SortDueNext } };
        for (const QString& driver : TestDatabase::drivers()) {
            for (const auto& order : orders) {
                for (const QString& change : changes) {
                    // Every change in the default order; the placing ones in the others.
                    if (order.second != TaskListParams::SortFlagged && change.contains(QLatin1String("own")))
                        continue;
                    QTest::newRow(qPrintable(QStringLiteral("%1: %2, %3").arg(driver, QLatin1String(order.first), change)))
                        << driver << order.second << change;
                }
            }
        }
    }
    void subtaskDropMovesRow()
    {
        QFETCH(int, sortOrder);
        QFETCH(QString, change);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(writeFixture(db));
        TaskListParams params = listParams(QStringLiteral("P0"));
        params.sortOrder = static_cast<TaskListParams::SortOrder>(sortOrder);
        const auto uidAt = [](const QModelIndex& row) { return row.siblingAtColumn(ActionModel::ColUid).data().toString(); };

        // The project's tasks, all at the top level, nested here: a top row with six
        // sub-tasks, one with a sub-task that has one of its own, one with one.
        QStringList tops;
        {
            ActionModel whole(db, params);
            for (int row = 0; row < whole.rowCount(); ++row)
                tops << uidAt(whole.index(row, 0));
        }
        QVERIFY(tops.size() > 100);
        const QString target = tops.at(1);
        const QString nested = tops.at(27);
        QList<QPair<int, QString>> links { { 26, tops.at(2) }, { 27, tops.at(2) }, { 28, nested }, { 29, tops.at(5) } };
        for (int i = 20; i < 26; ++i)
            links.append({ i, target });
        for (const auto& link : links)
            QVERIFY(TestSql::exec(db, "update nuitems set super_uid=? where uid=?", { link.second, tops.at(link.first) }));
        QStringList children;
        {
            ActionModel whole(db, params);
            const QModelIndex at = whole.indexForUID(target);
            for (int row = 0; row < whole.rowCount(at); ++row)
                children << uidAt(whole.index(row, 0, at));
            QCOMPARE(whole.rowCount(whole.indexForUID(nested)), 1);
            QVERIFY(whole.indexForUID(nested).parent().isValid());
        }
        QCOMPARE(children.size(), 6);
        // Top rows made before and after every sub-task (uids follow the order tasks were made in).
        QStringList free = tops.mid(30);
        free.removeAll(tops.at(40));
        free.removeAll(tops.at(41));
        std::sort(free.begin(), free.end());
        const auto copyKeys = [&db](const QString& from, const QString& to) {
            return TestSql::exec(db,
                                 "update nuitems set (completed_dt, flagged, priority, review_dt, created_dt, end_dt, name) = "
                                 "(select completed_dt, flagged, priority, review_dt, created_dt, end_dt, name "
                                 "from nuitems where uid=?) where uid=?",
                                 { from, to });
        };

        QString moved;
        QString parent;
        bool accepted = true;
        if (change == QLatin1String("below a top row")) {
            moved = tops.at(40);
            parent = tops.at(3);
        } else if (change == QLatin1String("below a nested row")) {
            moved = tops.at(41);
            parent = nested;
        } else if (change == QLatin1String("back to the top level")) {
            moved = nested;
        } else if (change == QLatin1String("with its sub-tasks")) {
            moved = tops.at(2);
            parent = tops.at(4);
        } else if (change == QLatin1String("first among siblings")) {
            moved = free.first();
            parent = target;
            QVERIFY(moved < *std::min_element(children.begin(), children.end()));
            QVERIFY(copyKeys(children.first(), moved));
        } else if (change == QLatin1String("last among siblings")) {
            moved = free.last();
            parent = target;
            QVERIFY(moved > *std::max_element(children.begin(), children.end()));
            QVERIFY(copyKeys(children.last(), moved));
        } else if (change == QLatin1String("equal keys among siblings")) {
            moved = free.at(free.size() / 2);
            parent = target;
            QVERIFY(copyKeys(children.at(3), moved));
        } else if (change == QLatin1String("below its own sub-task")) {
            moved = tops.at(2);
            accepted = false;
        } else if (change == QLatin1String("moved to another project")) {
            moved = tops.at(2);
        } else {
            QFAIL(qPrintable(change));
        }

        ActionModel staged(db, params, ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(waitUntilLoaded(staged));
        QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
        const QString before = rowsSeen(staged);
        QSignalSpy reset(&staged, &QAbstractItemModel::modelReset);
        QSignalSpy movedRows(&staged, &QAbstractItemModel::rowsMoved);
        if (change == QLatin1String("moved to another project")) {
            QVERIFY(staged.rowCount(staged.indexForUID(moved)) > 0);
            QVERIFY(staged.moveNuItemToNuProject(moved, QStringLiteral("P1")));
            staged.followTaskMovedAway(moved);
            QVERIFY(!staged.indexForUID(moved).isValid());
        } else if (!accepted) {
            const QModelIndex below = staged.index(0, 0, staged.indexForUID(moved));
            QVERIFY(!staged.setSuperUIDForUID(below, moved));
            QCOMPARE(rowsSeen(staged), before);
        } else {
            QVERIFY(staged.setSuperUIDForUID(parent.isEmpty() ? QModelIndex() : staged.indexForUID(parent), moved));
            QCOMPARE(uidAt(staged.indexForUID(moved).parent()), parent);
            QCOMPARE(movedRows.count(), 1);
        }
        // Not read again: no reset, nothing still to come.
        QCOMPARE(reset.count(), 0);
        QVERIFY(!staged.isLoading());
        ActionModel fresh(db, params);
        QCOMPARE(rowsSeen(staged), rowsSeen(fresh));
        QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
        QCOMPARE(staged.shownProjects(), fresh.shownProjects());
        QCOMPARE(staged.plainContexts(), rowsPlainContexts(fresh));
        QCOMPARE(staged.flags(staged.index(0, 0)), fresh.flags(fresh.index(0, 0)));
    }

    // Where a dropped task's place cannot be told from the rows held (here a task whose
    // parent the list leaves out, so that the list shows none of its rows), a long list is
    // read again in stages, as a list switch reads it, and ends as a load done at once.
    void subtaskDropReadsAgainInStages_data() { TestDatabase::addDriverColumn(); }
    void subtaskDropReadsAgainInStages()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(writeLongFixture(db, 12000));
        QVERIFY(TestSql::exec(db, "update nuitems set nuprojects_uid=?", { QStringLiteral("LP0") }));
        TaskListParams params = listParams(QStringLiteral("LP0"));
        params.completedFilter = TaskListParams::OpenTasks;
        // Below a completed task: not shown in the open tasks.
        QVERIFY(TestSql::exec(db, "update nuitems set super_uid=? where uid=?",
                              { QStringLiteral("L000007"), QStringLiteral("L000100") }));
        ActionModel staged(db, params, ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(waitUntilLoaded(staged));
        QVERIFY(!staged.indexForUID(QStringLiteral("L000100")).isValid());
        const QString top = staged.index(5, ActionModel::ColUid).data().toString();

        QVERIFY(staged.setSuperUIDForUID(staged.index(5, 0), QStringLiteral("L000100")));
        QVERIFY(staged.isLoading());
        QVERIFY(waitUntilLoaded(staged));
        QCOMPARE(staged.indexForUID(QStringLiteral("L000100")).parent().siblingAtColumn(ActionModel::ColUid).data().toString(),
                 top);
        ActionModel fresh(db, params);
        QCOMPARE(rowsSeen(staged), rowsSeen(fresh));
        QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
        QCOMPARE(staged.plainContexts(), rowsPlainContexts(fresh));
    }

    // A context and a project renamed while a long list still comes: the rows shown and
    // those still to come (read under the old names) end as a load after the rename
    // shows them, tokens in the order the new name gives, and nothing waited for the rest.
    void renameWhileLoading_data() { TestDatabase::addDriverColumn(); }
    void renameWhileLoading()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongFixture(tdb.db(), 20000));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        FirstBatchHold hold(&staged);
        // Every row is read by now under the old names.
        QVERIFY(firstBatchTaken(staged));

        // "Zuhause" comes first among its role now; a project of the first rows is renamed.
        QVERIFY(TestSql::exec(tdb.db(), "update nucontexts set subject=? where uid=?",
                              { QStringLiteral("Aaa Heim"), QStringLiteral("LC4") }));
        const QString project = staged.index(0, ActionModel::ColProjectUid).data().toString();
        QVERIFY(TestSql::exec(tdb.db(), "update nuprojects set name=? where uid=?",
                              { QStringLiteral("Umbenannt"), project }));
        QVERIFY(staged.renameInRowDecorations(QStringLiteral("LC4")));
        QVERIFY(staged.renameInRowDecorations(project));
        QVERIFY(!staged.renameInRowDecorations(QStringLiteral("no such uid")));
        QVERIFY(staged.isLoading());
        QCOMPARE(staged.index(0, 0).data(ActionModel::ProjectNameRole).toString(), QStringLiteral("Umbenannt"));

        hold.release();
        QVERIFY(waitUntilLoaded(staged));
        ActionModel whole(tdb.db(), params);
        QCOMPARE(rowsSeen(staged), rowsSeen(whole));
        QCOMPARE(staged.plainContexts(), rowsPlainContexts(whole));
        QCOMPARE(staged.shownProjects(), whole.shownProjects());
        QVERIFY(rowsSeen(staged).contains(QStringLiteral("LC4//Aaa Heim")));
    }

    // A task changed after its row was read, but before the row reached the model,
    // shows its change when the row comes in; a task added meanwhile stays at the end;
    // finishLoading takes in the rest at once.
    void changesWhileLoading_data() { TestDatabase::addDriverColumn(); }
    void changesWhileLoading()
    {
        MERIVON_TEST_DATABASE(tdb);
        // Long enough that the list comes in several batches; the later ones wait to be
        // taken, held back however the threads run.
        QVERIFY(writeLongFixture(tdb.db(), 20000));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        ActionModel whole(tdb.db(), params);
        const QString lastUid = whole.index(whole.rowCount() - 1, ActionModel::ColUid).data().toString();

        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        FirstBatchHold hold(&staged);
        QVERIFY(firstBatchTaken(staged));
        QVERIFY(!staged.indexForUID(lastUid).isValid());

        // A write through another model of the list, as a command makes it.
        QVERIFY(whole.setData(whole.indexForUID(lastUid).siblingAtColumn(ActionModel::ColName),
                              QStringLiteral("renamed while loading")));
        // Of a project whose rows in the batches still to come lie before it.
        QVERIFY(staged.appendRowAsChild(0, QModelIndex(), QStringLiteral("LP2499")));
        const int added = staged.rowCount() - 1;
        const QString addedUid = staged.index(added, ActionModel::ColUid).data().toString();

        staged.finishLoading();
        QVERIFY(!staged.isLoading());
        QCOMPARE(staged.rowCount(), whole.rowCount() + 1);
        QCOMPARE(staged.index(staged.rowCount() - 1, ActionModel::ColUid).data().toString(), addedUid);
        QCOMPARE(staged.indexForUID(lastUid).siblingAtColumn(ActionModel::ColName).data().toString(),
                 QStringLiteral("renamed while loading"));
        QCOMPARE(staged.indexForUID(lastUid).row(), whole.rowCount() - 1);
        // The scope bar's projects put that project where its first row from the batches is.
        QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
        QVERIFY(staged.removeRowFromView(0, QModelIndex()));
        QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
    }

    // While rows still come, a write carries the state of the row shown: a shown task
    // that another program put in the Trash meanwhile is refused, a task whose row has
    // not come yet need only be there, and its row then comes in as written.
    void writesWhileLoadingActOnRowsShown_data() { TestDatabase::addDriverColumn(); }
    void writesWhileLoadingActOnRowsShown()
    {
        MERIVON_TEST_DATABASE(tdb);
        // Long enough that the list comes in several batches; the later ones wait to be
        // taken, held back however the threads run.
        QVERIFY(writeLongFixture(tdb.db(), 20000));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        ActionModel whole(tdb.db(), params);
        auto openUidAt = [&whole](int from, int step) {
            for (int row = from; row >= 0 && row < whole.rowCount(); row += step) {
                const QModelIndex index = whole.index(row, 0);
                if (index.siblingAtColumn(ActionModel::ColCompletedDt).data().toString().isEmpty())
                    return index.siblingAtColumn(ActionModel::ColUid).data().toString();
            }
            return QString();
        };
        const QString shownUid = openUidAt(0, 1);
        const QString comingUid = openUidAt(whole.rowCount() - 1, -1);
        QVERIFY(!shownUid.isEmpty() && !comingUid.isEmpty());
        auto completedText = [&tdb](const QString& uid) {
            return TestSql::value(tdb.db(), "select completed_dt from nuitems where uid=?", { uid }).toString();
        };

        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        FirstBatchHold hold(&staged);
        QVERIFY(firstBatchTaken(staged));
        QVERIFY(staged.indexForUID(shownUid).isValid());
        QVERIFY(!staged.indexForUID(comingUid).isValid());

        QVERIFY(TestSql::exec(tdb.db(), "update nuitems set deleted_flag=1 where uid=?", { shownUid }));
        QVERIFY(!staged.checkAndMarkAsCompleted(shownUid));
        QVERIFY(completedText(shownUid).isEmpty());

        bool changed = false;
        QVERIFY(staged.checkAndMarkAsCompleted(comingUid, &changed));
        QVERIFY(changed);
        QVERIFY(!completedText(comingUid).isEmpty());
        staged.finishLoading();
        QCOMPARE(staged.indexForUID(comingUid).siblingAtColumn(ActionModel::ColCompletedDt).data().toString(),
                 completedText(comingUid));
    }

    // A list of tens of thousands of rows, whose decorations several threads read at
    // once while the rows are still being read, comes in the order of the whole load,
    // each batch with the decorations of its rows (names beyond ASCII, NULL roles, a
    // task in two contexts), in batches that grow from a screenful.
    void longListInOrderWithDecorations_data() { TestDatabase::addDriverColumn(); }
    void longListInOrderWithDecorations()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongFixture(tdb.db(), 40000));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        ActionModel whole(tdb.db(), params);
        QCOMPARE(whole.rowCount(), 40000);

        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QList<int> batches;
        QStringList undecorated;
        connect(&staged, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex& parent, int first, int last) {
                    batches << last - first + 1;
                    for (int row = first; row <= last; ++row)
                        noteUndecorated(whole, staged.index(row, 0, parent), &undecorated);
                });
        QVERIFY(waitUntilLoaded(staged));

        QVERIFY2(undecorated.isEmpty(), qPrintable(undecorated.mid(0, 5).join(QLatin1Char('\n'))));
        QCOMPARE(rowsSeen(staged), rowsSeen(whole));
        QVERIFY(staged.loadFailureText().isEmpty());
        QCOMPARE(batches.first(), TaskListLoader::FirstBatchRows);
        QVERIFY2(batches.size() >= 3, qPrintable(QString::number(batches.size())));
    }

    // A list long enough that its decorations are kept in several tables: every row
    // still paints what a load at once shows. The projects the rows are shown under
    // come from the batches, and from the rows again once a row has gone.
    void veryLongListKeepsDecorationsAndProjects()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(writeLongFixture(tdb.db(), 150000));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        ActionModel whole(tdb.db(), params);
        QCOMPARE(whole.rowCount(), 150000);
        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QVERIFY(waitUntilLoaded(staged));

        QStringList undecorated;
        for (int row = 0; row < staged.rowCount(); ++row)
            noteUndecorated(whole, staged.index(row, 0), &undecorated);
        QVERIFY2(undecorated.isEmpty(), qPrintable(undecorated.mid(0, 5).join(QLatin1Char('\n'))));
        QCOMPARE(staged.shownProjects(), whole.shownProjects());
        QCOMPARE(staged.plainContexts(), rowsPlainContexts(whole));

        // The only row of the first project on show goes: its project is no longer offered.
        const auto rowsProjects = [](const ActionModel& model) {
            QList<QPair<QString, QString>> projects;
            QSet<QString> seen;
            for (int row = 0; row < model.rowCount(); ++row) {
                const QModelIndex index = model.index(row, 0);
                const QString shown = index.data(ActionModel::ShownProjectRole).toString();
                if (!shown.isEmpty() && !seen.contains(shown)) {
                    seen.insert(shown);
                    projects.append({ shown, index.data(ActionModel::ProjectNameRole).toString() });
                }
            }
            return projects;
        };
        const QString firstProject = staged.index(0, 0).data(ActionModel::ShownProjectRole).toString();
        for (int row = staged.rowCount() - 1; row > 0; --row) {
            if (staged.index(row, 0).data(ActionModel::ShownProjectRole).toString() == firstProject)
                QVERIFY(staged.removeRowFromView(row, QModelIndex()));
        }
        QVERIFY(staged.removeRowFromView(0, QModelIndex()));
        const auto offered = staged.shownProjects();
        QCOMPARE(offered, rowsProjects(staged));
        QCOMPARE(offered.size(), whole.shownProjects().size() - 1);
    }

    // A list statement that fails ends the load with the database's reason and no
    // rows, not as an empty list.
    void failedReadIsReported_data() { TestDatabase::addDriverColumn(); }
    void failedReadIsReported()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeFixture(tdb.db()));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter table nuitems rename to nuitems_away")));
        ActionModel staged(tdb.db(), listParams(QString(KyListIds::ReviewEverything)), ActionModel::Loading::InStages);
        QVERIFY(staged.isLoading());
        QVERIFY(waitUntilLoaded(staged));
        QCOMPARE(staged.rowCount(), 0);
        QVERIFY2(staged.loadFailureText().contains(QStringLiteral("nuitems")), qPrintable(staged.loadFailureText()));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter table nuitems_away rename to nuitems")));
    }

    // A model made while its connection holds an open transaction reads at once:
    // another connection would not see what the transaction wrote.
    void readsAtOnceInsideATransaction_data() { TestDatabase::addDriverColumn(); }
    void readsAtOnceInsideATransaction()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeFixture(tdb.db()));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        ActionModel writer(tdb.db(), listParams(QStringLiteral("P1")));
        const int before = ActionModel(tdb.db(), params).rowCount();
        KyWriteBatch batch(tdb.db());
        QVERIFY(batch.isOpen());
        QVERIFY(writer.appendRowAsChild(0, QModelIndex()));
        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QVERIFY(!staged.isLoading());
        QCOMPARE(staged.rowCount(), before + 1);
        QVERIFY(batch.commit());
    }
};

MERIVON_TEST_MAIN(TestStagedListLoad)
#include "tst_stagedlistload.moc"
