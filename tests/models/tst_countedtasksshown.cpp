// TEST_TIMEOUT: 300
// Every open task a list counts is a row of it: also a sub-task whose parent the list
// does not show (completed, in the Trash, in another project, gone, protected above the
// level or of a type filtered out), as rows from a sync or another program have them.
// Such a row stands at the top of a project's tree, with the rows below it, in a list
// read at once as in one read in stages.

#include "fixturetree.h"
#include "modeltreetext.h"
#include "stagedlistfixture.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "models/actionmodel.h"
#include "models/projectcounts.h"
#include "models/tasklistloader.h"
#include "models/tasklistparams.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"

#include <QAbstractItemModelTester>

Q_DECLARE_METATYPE(TaskListParams)

namespace {

// Wednesday 25 March 2026, 10:00 (the test runs in UTC).
const QDateTime kNow(QDate(2026, 3, 25), QTime(10, 0));

// Home: a task with a sub-task as usual, and open sub-tasks below a completed task, a
// deleted one, a task of another project, a task nobody has, a task protected at level 3
// and an Information task. Side holds only a sub-task of a completed task; the Inbox one.
const char* const kFixture = R"(
    defaults task  flagged=0 priority=1
    project Home  uid=pH
      task a  review=2026-03-25T09:00 flagged
        task a1
      task b  completed
        task b1  review=2026-03-25T11:00 flagged priority=3
          task b11
          link cDesk
      task c  deleted
        task c1  review=2026-03-20
          link cDesk
      task d  parent=x1
        link cDesk
      task e  parent=nobody
      task f  level=3
        task f1
      task g  task_type=1
        task g1
    project Away  uid=pA
      task x1
    project Side  uid=pS
      task s  completed
        task s1
    task i  project='GLOBAL INBOX' completed
      task i1
    context Desk  uid=cDesk
)";

enum CountedBy { LibraryProject, LibraryContext, ListCount };

TaskListParams listOf(const QString& listUID, TaskListParams::Kind kind = TaskListParams::Kind::ProjectList)
{
    TaskListParams p;
    p.listUID = listUID;
    p.kind = kind;
    p.sortOrder = TaskListParams::SortAlphabetically;
    return p;
}

// Every row at any level, parents first.
QStringList rowUids(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList uids;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        uids << index.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
        uids << rowUids(model, index);
    }
    return uids;
}

int openRows(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    int open = 0;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString().isEmpty())
            ++open;
        open += openRows(model, index);
    }
    return open;
}

QStringList topUids(const QAbstractItemModel& model)
{
    QStringList uids;
    for (int row = 0; row < model.rowCount(); ++row)
        uids << model.index(row, KyTaskColumns::ColUid).data().toString();
    return uids;
}

} // namespace

class TestCountedTasksShown : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(kNow);
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // Each list's open rows, at every level, are its count: the library's for a project
    // or a context, the list's own (the date bar's, the badge's) for the others.
    void listsShowTheTasksTheyCount_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<TaskListParams>("params");
        QTest::addColumn<int>("countedBy");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("atTop");
        for (const QString& driver : TestDatabase::drivers()) {
            const auto row = [&](const char* name, const TaskListParams& params, CountedBy by, int count,
                                 const QStringList& atTop) {
                QTest::addRow("%s: %s", qPrintable(driver), name) << driver << params << int(by) << count << atTop;
            };
            row("project", listOf(QStringLiteral("pH")), LibraryProject, 10,
                { "a", "b1", "c1", "d", "e", "f1", "g" });
            TaskListParams unlocked = listOf(QStringLiteral("pH"));
            unlocked.protectionLevel = 5;
            row("project, its protected task unlocked", unlocked, LibraryProject, 11,
                { "a", "b1", "c1", "d", "e", "f", "g" });
            TaskListParams actions = listOf(QStringLiteral("pH"));
            actions.aidFilter = TaskListParams::Actions;
            row("project, actions only", actions, ListCount, 9, { "a", "b1", "c1", "d", "e", "f1", "g1" });
            TaskListParams withCompleted = listOf(QStringLiteral("pH"));
            withCompleted.completedFilter = TaskListParams::OpenAndCompletedTasks;
            row("project with its completed tasks", withCompleted, LibraryProject, 10,
                { "a", "b", "c1", "d", "e", "f1", "g" });
            row("project with nothing but a sub-task of a completed task", listOf(QStringLiteral("pS")),
                LibraryProject, 1, { "s1" });
            row("Inbox", listOf(KyListIds::Inbox), LibraryProject, 1, { "i1" });
            row("context", listOf(QStringLiteral("cDesk"), TaskListParams::Kind::ContextList), LibraryContext, 3,
                { "b1", "c1", "d" });
            row("Review Everything", listOf(KyListIds::ReviewEverything), ListCount, 13,
                { "a", "a1", "b1", "b11", "c1", "d", "e", "f1", "g", "g1", "i1", "s1", "x1" });
            row("Review Flagged", listOf(KyListIds::ReviewFlagged), ListCount, 2, { "a", "b1" });
            TaskListParams today = listOf(KyListIds::ReviewNextSteps);
            today.windowStart = QDateTime(QDate(2026, 3, 25), QTime(0, 0));
            today.windowEnd = QDateTime(QDate(2026, 3, 26), QTime(0, 0));
            today.windowEndExclusive = true;
            row("Review Next Steps, today", today, ListCount, 2, { "a", "b1" });
            row("Overdue", listOf(KyListIds::ReviewOverdue), ListCount, 1, { "c1" });
            TaskListParams searched = listOf(KyListIds::ReviewEverything);
            searched.searchText = QStringLiteral("b1");
            row("search", searched, ListCount, 2, { "b1", "b11" });
        }
    }
    void listsShowTheTasksTheyCount()
    {
        QFETCH(TaskListParams, params);
        QFETCH(int, countedBy);
        QFETCH(int, count);
        QFETCH(QStringList, atTop);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        ActionModel model(tdb.db(), params);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.loadFailureText(), QString());

        int counted = -1;
        const ProjectCounts library { KySqlRunner(tdb.db()) };
        switch (countedBy) {
        case LibraryProject:
            counted = library.projectCount(params.listUID, params.protectionLevel).toInt();
            break;
        case LibraryContext:
            counted = library.contextCount(params.listUID, params.protectionLevel).toInt();
            break;
        default:
            counted = TaskListLoader(tdb.db()).count(params);
            break;
        }
        QCOMPARE(counted, count);
        QCOMPARE(openRows(model), count);
        // The list's own count agrees too, whatever the list shows its rows as.
        QCOMPARE(TaskListLoader(tdb.db()).count(params), count);
        // Each task once.
        const QStringList uids = rowUids(model);
        QCOMPARE(QSet<QString>(uids.cbegin(), uids.cend()).size(), uids.size());
        QStringList tops = topUids(model);
        tops.sort();
        QCOMPARE(tops, atTop);
    }

    // A project's tile offers a sub-task of a completed task among the first rows of the
    // project, as the project's list shows it at its top.
    void dashboardTilesOfferWhatTheProjectShowsAtItsTop_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QStringList>("offered");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s: a project of nothing else", qPrintable(driver))
                << driver << QStringLiteral("pS") << QStringList({ "s1" });
            // b1 is flagged and of the highest priority: it comes first.
            QTest::addRow("%s: the first of a longer project", qPrintable(driver))
                << driver << QStringLiteral("pH") << QStringList({ "b1" });
        }
    }
    void dashboardTilesOfferWhatTheProjectShowsAtItsTop()
    {
        QFETCH(QString, project);
        QFETCH(QStringList, offered);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        TaskListParams tile = listOf(project, TaskListParams::Kind::DashboardTile);
        tile.sortOrder = TaskListParams::SortFlagged;
        ActionModel model(tdb.db(), tile);
        QCOMPARE(model.loadFailureText(), QString());
        const QStringList rows = topUids(model);
        QVERIFY2(rows.size() <= 5, qPrintable(rows.join(QLatin1Char(' '))));
        QCOMPARE(rows.mid(0, offered.size()), offered);
        // Only rows the project's own list shows at its top.
        ActionModel list(tdb.db(), listOf(project));
        const QStringList tops = topUids(list);
        for (const QString& uid : rows)
            QVERIFY2(tops.contains(uid), qPrintable(uid));
    }

    // On a long task table the project's list is read in stages: the same rows in the
    // same order as read at once, and as many open ones as the library counts.
    void longListsReadInStagesShowTheSame_data() { TestDatabase::addDriverColumn(); }
    void longListsReadInStagesShowTheSame()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(StagedListFixture::writeGeneratedTasks(tdb.db(), 10000));
        MERIVON_FIXTURE(tdb.db(), kFixture);
        for (const QString& project : { QStringLiteral("pH"), QStringLiteral("pS") }) {
            ActionModel staged(tdb.db(), listOf(project), ActionModel::Loading::InStages);
            QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QVERIFY(StagedListFixture::waitUntilLoaded(staged));
            QCOMPARE(staged.loadFailureText(), QString());
            ActionModel atOnce(tdb.db(), listOf(project));
            QCOMPARE(StagedListFixture::rowsSeen(staged), StagedListFixture::rowsSeen(atOnce));
            const ProjectCounts library { KySqlRunner(tdb.db()) };
            QCOMPARE(openRows(staged), library.projectCount(project, 0).toInt());
            QVERIFY(openRows(staged) > 0);
        }
    }
};

MERIVON_TEST_MAIN(TestCountedTasksShown)
#include "tst_countedtasksshown.moc"
