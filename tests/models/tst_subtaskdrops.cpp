// TEST_TIMEOUT: 300
#include "stagedlistfixture.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/tasklistparams.h"
#include "models/tasklistthreads.h"

#include <algorithm>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using namespace StagedListFixture;

class TestSubtaskDrops : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }
    // Nothing of a load may outlive the test's database.
    void cleanup() { TaskListThreads::pool()->waitForDone(); }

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
        const auto uidAt = [](const QModelIndex& row) { return row.siblingAtColumn(KyTaskColumns::ColUid).data().toString(); };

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

    // Where a dropped task's place cannot be told from the rows held (here a task at the
    // head of a ring of parent links, whose other rows may stand elsewhere once it moves),
    // a long list is read again in stages, as a list switch reads it, and ends as a load
    // done at once.
    void subtaskDropReadsAgainInStages_data() { TestDatabase::addDriverColumn(); }
    void subtaskDropReadsAgainInStages()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(writeLongFixture(db, 12000));
        QVERIFY(TestSql::exec(db, "update nuitems set nuprojects_uid=?", { QStringLiteral("LP0") }));
        TaskListParams params = listParams(QStringLiteral("LP0"));
        params.completedFilter = TaskListParams::OpenTasks;
        // A ring of two open tasks: its lowest uid stands at the top, the other below it.
        QVERIFY(TestSql::exec(db, "update nuitems set completed_dt=null, deleted_flag=null where uid in (?, ?)",
                              { QStringLiteral("L000100"), QStringLiteral("L000101") }));
        QVERIFY(TestSql::exec(db, "update nuitems set super_uid=? where uid=?",
                              { QStringLiteral("L000101"), QStringLiteral("L000100") }));
        QVERIFY(TestSql::exec(db, "update nuitems set super_uid=? where uid=?",
                              { QStringLiteral("L000100"), QStringLiteral("L000101") }));
        ActionModel staged(db, params, ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(waitUntilLoaded(staged));
        const QModelIndex head = staged.indexForUID(QStringLiteral("L000100"));
        QVERIFY(head.isValid());
        QVERIFY(!head.parent().isValid());
        QCOMPARE(staged.indexForUID(QStringLiteral("L000101")).parent().siblingAtColumn(KyTaskColumns::ColUid).data().toString(),
                 QStringLiteral("L000100"));
        const int target = head.row() == 5 ? 6 : 5;
        const QString top = staged.index(target, KyTaskColumns::ColUid).data().toString();

        QVERIFY(staged.setSuperUIDForUID(staged.index(target, 0), QStringLiteral("L000100")));
        QVERIFY(staged.isLoading());
        QVERIFY(waitUntilLoaded(staged));
        QCOMPARE(staged.indexForUID(QStringLiteral("L000100")).parent().siblingAtColumn(KyTaskColumns::ColUid).data().toString(),
                 top);
        ActionModel fresh(db, params);
        QCOMPARE(rowsSeen(staged), rowsSeen(fresh));
        QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
        QCOMPARE(staged.plainContexts(), rowsPlainContexts(fresh));
    }
};

MERIVON_TEST_MAIN(TestSubtaskDrops)
#include "tst_subtaskdrops.moc"
