// TEST_ZONES: Europe/Berlin
#include "fixedclock.h"
#include "fixturetree.h"
#include "heldcounts.h"
#include "otherconnection.h"
#include "stagedlistfixture.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/listcountsbeside.h"
#include "models/tasklistloader.h"
#include "models/tasklistthreads.h"
#include "storage/kyclock.h"
#include "storage/kydaybounds.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"

#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace {

// Wednesday 16 December 2026, 10:00 in Berlin.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// Today: Call Anna, the daily series and, above level 0, Secret plan; tomorrow: the call
// and the daily series.
const char* const kFixture = R"(
project Home  uid=pH
  task Call Anna  uid=tAnna  review=2026-12-16T09:00
  task Secret plan  uid=tSecret  review=2026-12-16T10:00  level=3
  task Tomorrow call  uid=tTomorrow  review=2026-12-17T09:00
  task Daily  uid=tDaily  start=2026-12-01T08:00  review=2026-12-01T08:00  repeat=d01
  task Done  uid=tDone  review=2026-12-16T09:00  completed
)";

TaskListParams dayList(const QDate& day, int level)
{
    TaskListParams list;
    list.listUID = QString(KyListIds::ReviewNextSteps);
    list.aidFilter = TaskListParams::AllTypes;
    list.windowStart = KyDayBounds::start(day);
    list.windowEnd = KyDayBounds::end(day);
    list.windowEndExclusive = true;
    list.protectionLevel = level;
    return list;
}

// Today and tomorrow at a level.
QList<TaskListParams> days(int level)
{
    return { dayList(kNow.date(), level), dayList(kNow.date().addDays(1), level) };
}

// Connections a counting opened that are still there.
QStringList countingConnections()
{
    QStringList left;
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (name.contains(QLatin1String("list-counts")))
            left << name;
    }
    return left;
}

QList<int> numbersOf(const QSignalSpy& spy, int at)
{
    return spy.at(at).at(0).value<QList<int>>();
}

// A counter beside the window with its reports recorded; hold() lets `held` hold its first counting.
class Counting
{
public:
    void hold() { counts.setCounter(held.counter()); }

    HeldCounts held;
    ListCountsBeside counts;
    QSignalSpy counted { &counts, &ListCountsBeside::counted };
    QSignalSpy one { &counts, &ListCountsBeside::listCounted };
};

} // namespace

class TestListCountsBeside : public QObject
{
    Q_OBJECT

private slots:
    void init() { FixedClock::start(kNow); }
    void cleanup()
    {
        FixedClock::stop();
        TaskListThreads::setThreadCount(0);
    }

    // The lists are counted on the list pool while the window's thread goes on; what is
    // counted there is what the lists show at their level.
    void countsOnTheListPoolWhileTheWindowGoesOn_data() { TestDatabase::addDriverColumn(); }
    void countsOnTheListPoolWhileTheWindowGoesOn()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Counting c;
        c.hold();
        c.counts.count(tdb.db(), days(0) + days(3));
        QVERIFY(c.counts.isCounting());
        QVERIFY(c.held.waitHeld());
        QVERIFY(c.held.thread() != QThread::currentThread());
        QVERIFY(TaskListThreads::pool()->activeThreadCount() > 0);
        // The window's event loop runs while the count is held.
        bool ticked = false;
        QTimer::singleShot(10, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        QCOMPARE(c.counted.count(), 0);
        QVERIFY(c.counts.isCounting());
        c.held.release();
        QTRY_COMPARE(c.counted.count(), 1);
        QCOMPARE(numbersOf(c.counted, 0), QList<int>({ 2, 2, 3, 2 }));
        // Each number came on its own before, in the lists' order.
        QCOMPARE(c.one.count(), 4);
        for (int list = 0; list < 4; ++list)
            QCOMPARE(c.one.at(list), QVariantList({ list, numbersOf(c.counted, 0).at(list) }));
        QVERIFY(!c.counts.isCounting());
        TaskListThreads::pool()->waitForDone();
        QCOMPARE(countingConnections(), QStringList());
    }

    // A counting asked for while another runs replaces it: only the last one asked for is
    // reported, whenever the others end.
    void onlyTheLastCountingIsReported_data() { TestDatabase::addDriverColumn(); }
    void onlyTheLastCountingIsReported()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Counting c;
        c.hold();
        c.counts.count(tdb.db(), days(3));
        QVERIFY(c.held.waitHeld());
        c.counts.count(tdb.db(), days(5));
        c.counts.count(tdb.db(), days(0));
        // The first is still held: nothing is reported meanwhile.
        QTest::qWait(20);
        QCOMPARE(c.counted.count(), 0);
        c.held.release();
        QTRY_VERIFY(!c.counts.isCounting());
        TaskListThreads::pool()->waitForDone();
        QTest::qWait(20);
        QCOMPARE(c.counted.count(), 1);
        QCOMPARE(numbersOf(c.counted, 0), QList<int>({ 2, 2 }));
        QCOMPARE(c.one.count(), 2);
        QCOMPARE(c.one.at(0), QVariantList({ 0, 2 }));
        QCOMPARE(c.one.at(1), QVariantList({ 1, 2 }));
    }

    // Going while a counting is held leaves no connection and nothing reported to the gone object.
    void goingWhileCountingLeavesNothing_data() { TestDatabase::addDriverColumn(); }
    void goingWhileCountingLeavesNothing()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        HeldCounts held;
        {
            ListCountsBeside counts;
            counts.setCounter(held.counter());
            counts.count(tdb.db(), days(0));
            QVERIFY(held.waitHeld());
        }
        held.release();
        TaskListThreads::pool()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(countingConnections(), QStringList());
    }

    // The repeating series kept between countings are read again for the tasks the program
    // changed since: a series that no longer reaches the window leaves its count.
    void keptSeriesFollowTheChanges_data() { TestDatabase::addDriverColumn(); }
    void keptSeriesFollowTheChanges()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Counting c;
        const auto countDays = [&] {
            c.counts.count(tdb.db(), days(0));
            return QTest::qWaitFor([&] { return !c.counts.isCounting(); }, 20000) && c.counted.count() > 0
                ? numbersOf(c.counted, int(c.counted.count()) - 1)
                : QList<int>();
        };
        QCOMPARE(countDays(), QList<int>({ 2, 2 }));
        const auto setEnd = [&](const QVariant& end) {
            return KySqlRunner().write(QStringLiteral("update nuitems set end_dt=? where uid=?"),
                                       { end, QStringLiteral("tDaily") }, QStringLiteral("UPDATE"),
                                       QStringLiteral("nuitems"), QStringLiteral("tDaily"));
        };
        // The series ends before tomorrow.
        QVERIFY(setEnd(QStringLiteral("2026-12-16 12:00:00 +0000")));
        QCOMPARE(countDays(), QList<int>({ 2, 1 }));
        QVERIFY(setEnd(QStringLiteral("2026-11-30 12:00:00 +0000")));
        QCOMPARE(countDays(), QList<int>({ 1, 1 }));
        QVERIFY(setEnd(QVariant(QMetaType::fromType<QString>())));
        QCOMPARE(countDays(), QList<int>({ 2, 2 }));
        // The same as counted afresh.
        for (int day = 0; day < 2; ++day)
            QCOMPARE(TaskListLoader(tdb.db()).count(days(0).at(day)), countDays().at(day));
    }

    // However few threads the list pool has (as many as the machine has cores), a count
    // asked for while a long list is read comes in before the reading ends.
    void countsComeInWhileAListIsRead_data()
    {
        QTest::addColumn<int>("threads");
        for (int threads : { 2, 3, 8 })
            QTest::addRow("%d threads", threads) << threads;
    }
    void countsComeInWhileAListIsRead()
    {
        QFETCH(int, threads);
        TaskListThreads::setThreadCount(threads);
        // A lock held by another client holds the reading of a context's list on the server
        // for as long as the test wants; nothing counted reads that table.
        MERIVON_TEST_DATABASE_ON(tdb, "postgres");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        const OtherConnection other(tdb, QStringLiteral("OTHER"));
        QVERIFY2(other.isOpen(), qPrintable(other.errorText()));
        QSqlDatabase holder = other.db();
        QVERIFY(holder.transaction());
        QVERIFY(TestSql::exec(holder, QStringLiteral("lock table nuitemcontext in access exclusive mode")));
        auto reading = std::make_unique<ActionModel>(
            tdb.db(), StagedListFixture::listParams(QStringLiteral("cPhone"), TaskListParams::Kind::ContextList),
            ActionModel::Loading::InStages);
        QVERIFY(reading->isLoading());
        const auto waitingForTheLock = [&holder] {
            return TestSql::value(holder, QStringLiteral("select count(*) from pg_locks where not granted and "
                                                         "relation = 'nuitemcontext'::regclass"))
                       .toInt()
                > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(waitingForTheLock(), 20000);

        Counting c;
        c.counts.count(tdb.db(), days(0));
        QTRY_COMPARE_WITH_TIMEOUT(c.counted.count(), 1, 20000);
        QCOMPARE(numbersOf(c.counted, 0), QList<int>({ 2, 2 }));
        // The list was still being read.
        QVERIFY(waitingForTheLock());
        QVERIFY(reading->isLoading());
        QVERIFY(holder.rollback());
        QVERIFY(StagedListFixture::waitUntilLoaded(*reading));
        QCOMPARE(reading->loadFailureText(), QString());
    }

    // Inside a transaction of the caller's own another connection would not see its
    // changes: the lists are counted on its connection, at once.
    void countsHereWhereNothingBesideSeesIt_data() { TestDatabase::addDriverColumn(); }
    void countsHereWhereNothingBesideSeesIt()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Counting c;
        const bool rolledBack = !KySqlRunner().transaction([&] {
            if (!KySqlRunner().write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid, review_dt) "
                                                    "values (?, ?, ?, ?)"),
                                     { QStringLiteral("tNew"), QStringLiteral("New"), QStringLiteral("pH"),
                                       QStringLiteral("2026-12-16 11:00:00 +0000") },
                                     QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("tNew")))
                return true;
            c.counts.count(tdb.db(), days(0));
            return false;
        });
        QVERIFY(rolledBack);
        QCOMPARE(c.counted.count(), 1);
        QCOMPARE(numbersOf(c.counted, 0), QList<int>({ 3, 2 }));
        QVERIFY(!c.counts.isCounting());
    }
};

MERIVON_TEST_MAIN(TestListCountsBeside)
#include "tst_listcountsbeside.moc"
