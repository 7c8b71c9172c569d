// TEST_ZONES: Europe/Berlin
// Rescheduling from the task pane's bar in the running window: one undo takes
// back every task the click moved, redo makes it again; a click the database
// refused leaves nothing to undo.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/kyundohistory.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kysegmentcontrol.h"
#include "windowfocus.h"

#include <QAction>
#include <QMenu>

namespace {

// Reads the table itself, so the tests check what was saved and not what the list shows. A null
// date reads as "<null>", while a uid with no row gives an empty string.
QString review(QSqlDatabase db, const QString& uid)
{
    return TestSql::column(db, QStringLiteral("select review_dt from nuitems where uid=?"), { uid }).value(0);
}

QString logUpdate(const QString& uid)
{
    return TestSql::logEntry(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid);
}

} // namespace

// chooseTwo makes the selection and clickSegment acts on it, so they are called in that order.
// Settings and the fixed clock are shared between tests, which is why init sets both.
class TestRescheduleUndo : public QObject
{
    Q_OBJECT

    static void clickSegment(NuActionDockWidget* pane, int segment)
    {
        // Clicks the middle of the segment. A segment may have a menu; it is closed again so that
        // no open popup takes the input that follows.
        KySegmentControl* control = pane->reviewBars()->rescheduleControl();
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->segmentRect(segment).center());
        if (QMenu* menu = control->segmentMenu(segment))
            menu->close();
    }

    // The current row T1 and T3 besides, as the user picks them.
    static void chooseTwo(NuActionDockWidget* pane)
    {
        NuActionTreeWidget* tree = pane->actionTreeWidget();
        // setCurrentIndex comes first because it normally replaces the selection; the Select flag
        // below then adds T3's row to T1's. The other way round, T3 would be dropped.
        tree->setCurrentIndex(pane->actionModel()->indexForUID(QStringLiteral("T1")));
        tree->selectionModel()->select(pane->actionModel()->indexForUID(QStringLiteral("T3")),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

private slots:
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
        // Wednesday 16 December 2026, 10:37:12 in Berlin.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 12, 16), QTime(10, 37, 12)));
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void oneUndoTakesBackTheWholeClick_data() { TestDatabase::addDriverColumn(); }
    void oneUndoTakesBackTheWholeClick()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // Fixture times are stored as UTC: 09:00 becomes 09:00:00 +0000, though the zone is
        // Berlin. T3 starts with no date, and T2 stays unselected as the task that must come
        // through unchanged.
        MERIVON_FIXTURE(db, QStringLiteral(R"(
            task Call Anna  uid=T1 project='GLOBAL INBOX' review=2026-12-16T09:00 priority=3
            task Water plants  uid=T2 project='GLOBAL INBOX' review=2026-12-16T08:00 priority=2
            task Pay rent  uid=T3 project='GLOBAL INBOX' priority=1
        )"));
        MainWindow window;
        NuActionDockWidget* pane = window.actionDock();
        NuActionTreeWidget* tree = pane->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        QCOMPARE(pane->currentListUID(), QStringLiteral("GLOBAL INBOX"));
        QVERIFY(window.editCommands()->undoHistory()->undoStack().isEmpty());

        chooseTwo(pane);
        clickSegment(pane, 1);
        // One day on at the clock's time of day: 10:37:12 in Berlin is 09:37:12 UTC in winter.
        // T1's own 09:00 plays no part.
        const QString tomorrow = QStringLiteral("2026-12-17 09:37:12 +0000");
        QCOMPARE(review(db, "T1"), tomorrow);
        QCOMPARE(review(db, "T3"), tomorrow);
        QCOMPARE(window.editCommands()->undoHistory()->undoStack().size(), 1);
        // The single record carries both date changes, T1's and T3's, which lets one undo take
        // back the pair.
        QCOMPARE(window.editCommands()->undoHistory()->undoStack().first().dateChanges().size(), 2);
        QVERIFY(window.action("undo")->isEnabled());

        // Emptied here so that the log read below holds only what the undo wrote.
        QVERIFY(TestSql::clearChangeLog(db));
        tree->setFocus(Qt::OtherFocusReason);
        window.action("undo")->trigger();
        QCOMPARE(review(db, "T1"), QStringLiteral("2026-12-16 09:00:00 +0000"));
        QCOMPARE(review(db, "T3"), QStringLiteral("<null>"));
        QCOMPARE(review(db, "T2"), QStringLiteral("2026-12-16 08:00:00 +0000"));
        QStringList log = TestSql::changeLog(db);
        // Sorted because the order of the two updates doesn't matter. The exact list also shows
        // that T2 was not written.
        log.sort();
        QCOMPARE(log, QStringList({ logUpdate("T1"), logUpdate("T3") }));
        QVERIFY(window.editCommands()->undoHistory()->undoStack().isEmpty());
        QVERIFY(window.action("redo")->isEnabled());
        // The list shows what is stored.
        const QModelIndex t3 = pane->actionModel()->indexForUID(QStringLiteral("T3"));
        // An invalid index would also give null data, so without this check the next one would
        // pass for a task missing from the list.
        QVERIFY(t3.isValid());
        QVERIFY(t3.siblingAtColumn(KyTaskColumns::ColReviewDt).data().isNull());

        window.action("redo")->trigger();
        QCOMPARE(review(db, "T1"), tomorrow);
        QCOMPARE(review(db, "T3"), tomorrow);
        QCOMPARE(window.editCommands()->undoHistory()->undoStack().size(), 1);
        window.close();
    }

    void aRefusedClickLeavesNothingToUndo()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, QStringLiteral(R"(
            task Call Anna  uid=T1 project='GLOBAL INBOX' review=2026-12-16T09:00 priority=3
            task Pay rent  uid=T3 project='GLOBAL INBOX' priority=1
        )"));
        MainWindow window;
        NuActionDockWidget* pane = window.actionDock();
        QVERIFY(giveFocus(&window, pane->actionTreeWidget()));
        chooseTwo(pane);
        // Writes are refused only after the fixture is stored and the window is built, so the
        // setup itself can still write.
        QVERIFY(TestSql::refuseWrites(db, QStringLiteral("nuitems")));
        clickSegment(pane, 7);
        QCOMPARE(review(db, "T1"), QStringLiteral("2026-12-16 09:00:00 +0000"));
        // A step recorded despite the refused write would offer to undo a change that never
        // reached the table.
        QVERIFY(window.editCommands()->undoHistory()->undoStack().isEmpty());
        QVERIFY(!window.action("undo")->isEnabled());
        window.close();
    }
};

MERIVON_TEST_MAIN(TestRescheduleUndo)
#include "tst_rescheduleundo.moc"
