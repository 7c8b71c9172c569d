// TEST_ZONES: Europe/Berlin
// TEST_TIMEOUT: 300
#include "datebarbadges.h"
#include "fixedclock.h"
#include "fixturetree.h"
#include "heldcounts.h"
#include "otherconnection.h"
#include "testdatabase.h"
#include "testsql.h"
#include "testenvironment.h"

#include "models/actionmodel.h"
#include "models/tasklistthreads.h"
#include "storage/dbhandler.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"
#include "storage/kywritebatch.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskdatebar.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kydragpayload.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

#include <memory>

namespace {

// Wednesday 16 December 2026, 10:00 in Berlin.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// Today: Call Anna, the daily series and the vault's task (Secret plan above level 0);
// tomorrow: the call and the daily series; Friday: its task and the daily series.
const char* const kFixture = R"(
project Home  uid=pH
  task Call Anna  uid=tAnna  review=2026-12-16T09:00
  task Tomorrow call  uid=tTomorrow  review=2026-12-17T09:00
  task Secret plan  uid=tSecret  review=2026-12-16T10:00  level=3
  task Daily  uid=tDaily  start=2026-12-01T08:00  review=2026-12-01T08:00  repeat=d01
  task Friday task  uid=tFriday  review=2026-12-18T09:00
  task Done today  uid=tDone  review=2026-12-16T08:00  completed
project Vault  uid=pVault
  task Vault task  uid=tVault  review=2026-12-16T11:00
)";

// The segments of the long layout that carry a number: Month, Week and the six days.
const QList<int> kBadgeSegments = { 1, 2, 5, 6, 7, 8, 9, 10 };
const int kToday = 6;
const int kTomorrow = 7;

int openRows(const ActionModel& model, const QModelIndex& parent = QModelIndex())
{
    int rows = 0;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString().isEmpty())
            ++rows;
        rows += openRows(model, index);
    }
    return rows;
}

// What each numbered segment's list shows, chosen in turn: the open tasks of its window.
QList<int> listed(NuActionDockWidget& pane)
{
    KyDateSegmentControl* bar = pane.dateSegmentControl();
    const int selected = bar->selectedSegment();
    QList<int> rows;
    for (int segment : kBadgeSegments) {
        bar->setSegmentSelected(segment, true, true);
        pane.actionModel()->finishLoading();
        rows << openRows(*pane.actionModel());
    }
    bar->setSegmentSelected(selected, true, true);
    return rows;
}

// The numbers the badges show once counted.
QList<int> badges(NuActionDockWidget& pane)
{
    QList<int> numbers;
    for (int segment : kBadgeSegments)
        numbers << DateBarBadges::number(pane.dateSegmentControl(), segment);
    return numbers;
}

bool dropOnSegment(NuActionDockWidget& pane, const QString& uid, int segment)
{
    KyDateSegmentControl* bar = pane.dateSegmentControl();
    const std::unique_ptr<QMimeData> mime(KyDragPayload::forTask(uid, QStringLiteral("pH"), uid));
    const QPoint at = bar->segmentRect(segment).center();
    QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &enter);
    QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &drop);
    return drop.isAccepted();
}

enum Change { Completion, NewTask, DropOnSegment, LevelUnlocked, ProjectProtected, NextDay };

// Changes the pane's own writes do not tell of.
enum Unseen { ResetAllTables, OtherConnectionsWrite, CountInRolledBackTransaction };

} // namespace

class TestDateBarCounts : public QObject
{
    Q_OBJECT

    // The pane on Review Next Steps (today's segment), its badges counted.
    std::unique_ptr<NuActionDockWidget> reviewPane(QSqlDatabase db)
    {
        auto pane = std::make_unique<NuActionDockWidget>(db);
        pane->resize(1200, 700);
        pane->show();
        pane->reloadItemsBySelection(QString(KyListIds::ReviewNextSteps), true, TaskListParams::Kind::ProjectList, 0, 0);
        pane->actionModel()->finishLoading();
        return pane;
    }

private slots:
    void init() { FixedClock::start(kNow); }
    void cleanup() { FixedClock::stop(); }

    // Right after a change each badge shows what its segment's list shows.
    void badgesRightAfterAChange_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("segment");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray name = driver.toUtf8();
            const char* d = name.constData();
            QTest::addRow("completion, %s", d) << driver << int(Completion) << kToday << 3 << 2;
            QTest::addRow("new task, %s", d) << driver << int(NewTask) << kToday << 3 << 4;
            QTest::addRow("drop on tomorrow, %s", d) << driver << int(DropOnSegment) << kTomorrow << 2 << 3;
            QTest::addRow("level unlocked, %s", d) << driver << int(LevelUnlocked) << kToday << 3 << 4;
            QTest::addRow("project protected, %s", d) << driver << int(ProjectProtected) << kToday << 3 << 2;
            QTest::addRow("next day, %s", d) << driver << int(NextDay) << kToday << 3 << 2;
        }
    }
    void badgesRightAfterAChange()
    {
        QFETCH(int, change);
        QFETCH(int, segment);
        QFETCH(int, before);
        QFETCH(int, after);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        std::unique_ptr<NuActionDockWidget> pane = reviewPane(tdb.db());
        QCOMPARE(DateBarBadges::number(pane->dateSegmentControl(), segment), before);
        switch (Change(change)) {
        case Completion:
            pane->actionTreeWidget()->toggleCompletedForIndex(pane->actionModel()->indexForUID("tAnna"));
            break;
        case NewTask:
            QVERIFY(pane->actionModel()->rowCount() > 0);
            pane->addNewItemAsAction();
            break;
        case DropOnSegment:
            QVERIFY(dropOnSegment(*pane, QStringLiteral("tAnna"), segment));
            break;
        case LevelUnlocked:
            pane->setAuthenticationLevel(3, true);
            break;
        case ProjectProtected:
            QVERIFY(KySqlRunner().write(QStringLiteral("update nuprojects set protectionlevel=? where uid=?"),
                                        { 2, QStringLiteral("pVault") }, QStringLiteral("UPDATE"),
                                        QStringLiteral("nuprojects"), QStringLiteral("pVault")));
            break;
        case NextDay:
            KyClock::setFixedDateTime(QDateTime(kNow.date().addDays(1), QTime(0, 0, 30)));
            pane->dayBreakUpdate(true);
            break;
        }
        QCOMPARE(DateBarBadges::number(pane->dateSegmentControl(), segment), after);
        const QList<int> shown = badges(*pane);
        QCOMPARE(shown, listed(*pane));
    }

    // Once the list is opened again after a change the pane did not make itself, or after
    // a count made inside a transaction that was then rolled back, every badge shows what
    // its segment's list shows: nothing of the repeating series read before is kept past it.
    void badgesFollowTheListsWhenOpened_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("unseen");
        QTest::addColumn<int>("today");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray name = driver.toUtf8();
            const char* d = name.constData();
            QTest::addRow("reset all tables, %s", d) << driver << int(ResetAllTables) << 0;
            QTest::addRow("another connection's write, %s", d) << driver << int(OtherConnectionsWrite) << 2;
            QTest::addRow("a count inside a rolled-back transaction, %s", d)
                << driver << int(CountInRolledBackTransaction) << 4;
        }
    }
    void badgesFollowTheListsWhenOpened()
    {
        QFETCH(int, unseen);
        QFETCH(int, today);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        std::unique_ptr<NuActionDockWidget> pane = reviewPane(tdb.db());
        KyDateSegmentControl* bar = pane->dateSegmentControl();
        // The daily series is counted on every day's segment.
        QCOMPARE(DateBarBadges::number(bar, kToday), 3);
        QCOMPARE(DateBarBadges::number(bar, kTomorrow), 2);
        switch (Unseen(unseen)) {
        case ResetAllTables: {
            DBHandler handler;
            QVERIFY2(handler.resetAllTables(tdb.db()), qPrintable(handler.lastErrorText()));
            break;
        }
        case OtherConnectionsWrite: {
            // Another program ends the daily series yesterday.
            const OtherConnection other(tdb, QStringLiteral("OTHER"));
            QVERIFY2(other.isOpen(), qPrintable(other.errorText()));
            QVERIFY(TestSql::exec(other.db(), QStringLiteral("update nuitems set end_dt=? where uid=?"),
                                  { QStringLiteral("2026-12-15 09:00:00 +0000"), QStringLiteral("tDaily") }));
            break;
        }
        case CountInRolledBackTransaction: {
            KyWriteBatch batch(tdb.db());
            QVERIFY(batch.isOpen());
            // A second daily series, written and then taken back.
            const QString start = QStringLiteral("2026-12-01 08:00:00 +0000");
            QVERIFY(TestSql::insertRow(tdb.db(), QStringLiteral("nuitems"),
                                       { { "uid", "tTwice" }, { "name", "Twice" }, { "nuprojects_uid", "pH" },
                                         { "start_dt", start }, { "review_dt", start }, { "repeat", "d01" },
                                         { "task_type", 0 }, { "protectionlevel", 0 }, { "deleted_flag", 0 } }));
            // Counted while the transaction is open the new series is there, with the
            // windows counted before and with a level's not counted before (Secret plan shows).
            pane->setAuthenticationLevel(0, true);
            QCOMPARE(DateBarBadges::number(bar, kToday), 4);
            pane->setAuthenticationLevel(3, true);
            QCOMPARE(DateBarBadges::number(bar, kToday), 5);
            batch.rollback();
            break;
        }
        }
        // The list opened again.
        pane->reloadItemsBySelection(QString(KyListIds::Inbox), true, TaskListParams::Kind::ProjectList, 0, 0);
        pane->actionModel()->finishLoading();
        pane->reloadItemsBySelection(QString(KyListIds::ReviewNextSteps), true, TaskListParams::Kind::ProjectList, 0, 0);
        pane->actionModel()->finishLoading();
        QCOMPARE(DateBarBadges::number(bar, kToday), today);
        const QList<int> shown = badges(*pane);
        QCOMPARE(shown, listed(*pane));
    }

    // While the badges are counted the window goes on, and each badge shows its last
    // number until the new one is in.
    void badgesKeepTheirNumberWhileCounted_data() { TestDatabase::addDriverColumn(); }
    void badgesKeepTheirNumberWhileCounted()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        std::unique_ptr<NuActionDockWidget> pane = reviewPane(tdb.db());
        KyDateSegmentControl* bar = pane->dateSegmentControl();
        QCOMPARE(DateBarBadges::number(bar, kToday), 3);
        HeldCounts held;
        pane->dateBar()->counts()->setCounter(held.counter());
        pane->actionTreeWidget()->toggleCompletedForIndex(pane->actionModel()->indexForUID("tAnna"));
        QVERIFY(held.waitHeld());
        QVERIFY(held.thread() != QThread::currentThread());
        bool ticked = false;
        QTimer::singleShot(10, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        QVERIFY(pane->dateBar()->isCounting());
        for (int segment : kBadgeSegments)
            QVERIFY(DateBarBadges::shownNumber(bar, segment) >= 0);
        QCOMPARE(DateBarBadges::shownNumber(bar, kToday), 3);
        held.release();
        QCOMPARE(DateBarBadges::number(bar, kToday), 2);
    }

    // A count asked for before a later change never shows, whenever it ends.
    void aSupersededCountNeverShows_data() { TestDatabase::addDriverColumn(); }
    void aSupersededCountNeverShows()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        std::unique_ptr<NuActionDockWidget> pane = reviewPane(tdb.db());
        KyDateSegmentControl* bar = pane->dateSegmentControl();
        QCOMPARE(DateBarBadges::number(bar, kToday), 3);
        QList<int> todays;
        connect(pane->dateBar(), &NuTaskDateBar::badgesShown, this,
                [&] { todays << DateBarBadges::shownNumber(bar, kToday); });
        HeldCounts held;
        pane->dateBar()->counts()->setCounter(held.counter());
        pane->setAuthenticationLevel(3, true);
        QVERIFY(held.waitHeld());
        pane->setAuthenticationLevel(0, true);
        held.release();
        QCOMPARE(DateBarBadges::number(bar, kToday), 3);
        TaskListThreads::pool()->waitForDone();
        QTest::qWait(20);
        QVERIFY(!todays.isEmpty());
        QVERIFY2(!todays.contains(4), qPrintable(QString::number(todays.size())));
    }
};

MERIVON_TEST_MAIN(TestDateBarCounts)
#include "tst_datebarcounts.moc"
