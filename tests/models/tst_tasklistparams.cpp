/*
 * Checks what a TaskListParams starts as, how two of them compare, and which rows an ActionModel
 * shows when it is built from one. The database tests share one path: a fixture text fills tdb, a
 * parameter object is set up, a model is constructed from both, and topUids reads the result back.
 * Their _data functions add the driver column that these tests run over. The window test also
 * fixes the shared KyClock, which has to be given back before later tests run.
 */
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/tasklistloader.h"
#include "models/tasklistparams.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"

#include <QAbstractItemModelTester>

namespace {

// Asks for rows without a parent index, so sub-tasks are left out, and keeps row order, so
// comparing the result also checks the sorting.
QStringList topUids(const ActionModel& model)
{
    QStringList uids;
    for (int row = 0; row < model.rowCount(); ++row)
        uids << model.index(row, KyTaskColumns::ColUid).data().toString();
    return uids;
}

// Tasks of the list P (no project row), named after their uid, not deleted.
const char* const kTaskDefaults = "defaults task  project=P deleted_flag=0\n";

} // namespace

class TestTaskListParams : public QObject
{
    Q_OBJECT

private slots:
    // Spelled out field by field because equality() compares two default objects and would pass
    // whatever the defaults were.
    void defaultsAreThoseOfAPlainProjectList()
    {
        const TaskListParams p;
        QVERIFY(p.listUID.isEmpty());
        QCOMPARE(p.kind, TaskListParams::Kind::ProjectList);
        QCOMPARE(p.aidFilter, int(TaskListParams::AllTypes));
        QCOMPARE(p.completedFilter, TaskListParams::OpenTasks);
        QCOMPARE(p.structure, TaskListParams::Tree);
        QCOMPARE(p.sortOrder, TaskListParams::SortFlagged);
        QCOMPARE(p.protectionLevel, 0);
        QVERIFY(!p.windowStart.isValid() && !p.windowEnd.isValid());
        QVERIFY(p.searchText.isEmpty() && p.projectScope.isEmpty() && p.contextScope.isEmpty());
        QVERIFY(p.parentUID.isEmpty());
        QVERIFY(!p.windowEndExclusive);
    }

    void equality()
    {
        TaskListParams a;
        TaskListParams b;
        QVERIFY(a == b);
        b.sortOrder = TaskListParams::SortDueNext;
        QVERIFY(a != b);
        // Back to equal first, so that the next inequality can come from windowEnd alone and not
        // from the sort order changed above.
        b = a;
        b.windowEnd = TaskListParams::openWindowEnd();
        QVERIFY(a != b);
        QVERIFY(b.hasOpenWindowEnd());
        // An open end is a value set on purpose: the default, invalid windowEnd does not count as
        // one.
        QVERIFY(!a.hasOpenWindowEnd());
        b = a;
        b.windowEndExclusive = true;
        QVERIFY(a != b);
    }

    // A model loads the list its parameters name, in their order, and keeps them as given.
    void aModelLoadsTheListItsParametersName_data() { TestDatabase::addDriverColumn(); }
    void aModelLoadsTheListItsParametersName()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kTaskDefaults + QStringLiteral(R"(
            task a  flagged=0 priority=1
            task b  flagged=1 priority=0
            task c  flagged=0 priority=3
            task d  flagged=0 priority=3 completed='2026-01-01 10:00:00 +0000'
        )"));

        TaskListParams p;
        p.listUID = QStringLiteral("P");
        p.sortOrder = TaskListParams::SortPrioritized;
        p.completedFilter = TaskListParams::AllTasks;
        ActionModel byParams(tdb.db(), p);
        QAbstractItemModelTester tester(&byParams, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // By priority c (3), a (1), b (0); the flag on b does not lift it. d also has priority 3
        // but is completed, and comes last.
        QCOMPARE(topUids(byParams), QStringList({"c", "a", "b", "d"}));
        QVERIFY(byParams.listParams() == p);
        QCOMPARE(byParams.listParams().listUID, QStringLiteral("P"));

        // The flagged order and the open-tasks default.
        ActionModel flagged(tdb.db(), [] { TaskListParams q; q.listUID = "P"; return q; }());
        // b leads by its flag, then c (3) before a (1); d is completed and so left out.
        QCOMPARE(topUids(flagged), QStringList({"b", "c", "a"}));
    }

    // A list starts at its top level whatever parent uid the parameters carry.
    void parentUidIsNotAModelParameter_data() { TestDatabase::addDriverColumn(); }
    void parentUidIsNotAModelParameter()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kTaskDefaults + QStringLiteral(R"(
            task a  flagged=0 priority=1
              task s  deleted_flag=null
        )"));
        TaskListParams p;
        p.listUID = QStringLiteral("P");
        p.parentUID = QStringLiteral("a");
        ActionModel model(tdb.db(), p);
        // Had the parent uid been followed, the top level would hold s instead of a.
        QCOMPARE(topUids(model), QStringList({"a"}));
        QCOMPARE(model.rowCount(model.index(0, 0)), 1);
        QVERIFY(model.listParams().parentUID.isEmpty());
    }

    // A day's window may stop just before the next day's 00:00: the day's last second is in
    // it, the next day's first instant is not, also for a repeating task. Included, the end
    // takes that instant as well.
    void aWindowMayStopBeforeItsEnd_data() { TestDatabase::addDriverColumn(); }
    void aWindowMayStopBeforeItsEnd()
    {
        MERIVON_TEST_DATABASE(tdb);
        const QDate day(2026, 12, 16);
        // Fixture times are written in UTC, so the day's limits hold in any local zone: at UTC+1,
        // midnight of the 16th is stored as 2026-12-15 23:00:00 +0000.
        const auto stored = [](const QDateTime& local) {
            return local.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
        };
        MERIVON_FIXTURE(tdb.db(), kTaskDefaults + QStringLiteral(R"(
            task first  review='%1'
            task last  review='%2'
            task next  review='%3'
            task every2  start='%3' repeat=d02
        )").arg(stored(QDateTime(day, QTime(0, 0))), stored(QDateTime(day, QTime(23, 59, 59))),
                stored(QDateTime(day.addDays(1), QTime(0, 0)))));
        // Row order is not under test here, so both sides are compared in alphabetical order.
        const auto sorted = [](QStringList uids) { uids.sort(); return uids; };

        TaskListParams p;
        p.listUID = QString(KyListIds::ReviewNextSteps);
        p.windowStart = QDateTime(day, QTime(0, 0));
        p.windowEnd = QDateTime(day.addDays(1), QTime(0, 0));
        p.windowEndExclusive = true;
        // The end 2026-12-17 00:00 less one millisecond.
        QCOMPARE(p.windowLastInstant(), QDateTime(day, QTime(23, 59, 59, 999)));
        ActionModel dayList(tdb.db(), p);
        QCOMPARE(sorted(topUids(dayList)), QStringList({"first", "last"}));
        // The count is made from the parameters apart from the model's rows, and has to agree with
        // them.
        QCOMPARE(TaskListLoader(dayList.connection()).count(p), 2);
        // A reload has to apply the exclusive end again, not just the first load.
        dayList.reloadItems();
        QCOMPARE(sorted(topUids(dayList)), QStringList({"first", "last"}));

        TaskListParams included = p;
        included.windowEndExclusive = false;
        QVERIFY(included != p);
        ActionModel withEnd(tdb.db(), included);
        // next and every2 both fall on 2026-12-17 00:00, so including the end adds exactly these
        // two.
        QCOMPARE(sorted(topUids(withEnd)), QStringList({"every2", "first", "last", "next"}));
        QCOMPARE(TaskListLoader(withEnd.connection()).count(included), 4);
        // Only an end: up to it.
        TaskListParams upTo = p;
        // An invalid start leaves the window without a lower limit; the exclusive end must still
        // hold back next and every2.
        upTo.windowStart = QDateTime();
        ActionModel before(tdb.db(), upTo);
        QCOMPARE(sorted(topUids(before)), QStringList({"first", "last"}));

        // The Today list ends the same way.
        KyClock::setFixedDateTime(QDateTime(day, QTime(12, 0)));
        TaskListParams today;
        today.listUID = QString(KyListIds::ReviewToday);
        ActionModel todayList(tdb.db(), today);
        // Reset only after the model has loaded at the fixed noon, but before the comparison: a
        // failing QCOMPARE returns at once and would leave the clock fixed for later tests.
        KyClock::setFixedDateTime(QDateTime());
        QCOMPARE(sorted(topUids(todayList)), QStringList({"first", "last"}));
    }

    // Compared with literal texts, so that editing a constant fails here.
    void listIdsKeepTheirStoredTexts()
    {
        // Stored in the database and exchanged with sync partners.
        QCOMPARE(QString(KyListIds::Inbox), QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(QString(KyListIds::Deleted), QStringLiteral("GLOBAL DELETED"));
        QCOMPARE(QString(KyListIds::ReviewNextSteps), QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
        QVERIFY(QString(KyListIds::ReviewThisWeek).startsWith(KyListIds::ReviewPrefix));
        QVERIFY(QString(KyListIds::ProjectDashboard).startsWith(KyListIds::InternalPrefix));
    }
};

MERIVON_TEST_MAIN(TestTaskListParams)
#include "tst_tasklistparams.moc"
