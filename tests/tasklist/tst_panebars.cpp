// TEST_ZONES: Europe/Berlin
// The completed and trash bars under their lists, and the pane's day break.
#include "datebarbadges.h"
#include "fixturetree.h"
#include "librarybeside.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/kydashboardtilesettings.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nuprojectdashboardwidget.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kysegmentcontrol.h"
#include "widgets/kytaglabel.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>

namespace {
// Wednesday 16 December 2026, a second before midnight in Berlin.
const QDateTime kLastSecond(QDate(2026, 12, 16), QTime(23, 59, 59));
// Thursday, two seconds after kLastSecond: setting the clock from one to the other crosses
// midnight.
const QDateTime kNewDay(QDate(2026, 12, 17), QTime(0, 0, 1));

// The review dates put a task on each side of midnight: Call Anna falls on the 16th, Water plants
// on the 17th, and Old task lies before both. Two tasks are deleted, one of them without a
// deletion time, and one is completed. The tasks are given no uid here; the queries below find
// Gone under its name.
const char* const kFixture = R"(
project Home  uid=pH
  task Call Anna  review=2026-12-16T09:00
  task Old task  review=2026-12-01T08:00
  task Water plants  review=2026-12-17T08:00
  task Gone  deleted deleted_dt=2026-12-10T08:00
  task Also gone  deleted
  task Done  completed
)";

// Reads the top-level rows and sorts the names, so expected lists are written alphabetically,
// whatever order the view shows.
QStringList shownNames(NuActionDockWidget& pane)
{
    QStringList names;
    const QAbstractItemModel* model = pane.actionTreeWidget()->model();
    for (int row = 0; row < model->rowCount(QModelIndex()); ++row)
        names << model->index(row, KyTaskColumns::ColName).data().toString();
    names.sort();
    return names;
}

// Matches on the name column but returns the index in column 0. A name that is not listed gives an
// invalid index, not a test failure.
QModelIndex rowNamed(NuActionDockWidget& pane, const QString& name)
{
    const QAbstractItemModel* model = pane.actionTreeWidget()->model();
    for (int row = 0; row < model->rowCount(QModelIndex()); ++row) {
        if (model->index(row, KyTaskColumns::ColName).data().toString() == name)
            return model->index(row, 0);
    }
    return QModelIndex();
}

// Takes the first segment control found anywhere below the bar, or null if there is none;
// barsShowTheirSegments checks that both bars have one.
KySegmentControl* segmentsOf(QWidget* bar)
{
    return bar->findChild<KySegmentControl*>();
}

// A click on the segment, as the user gives it.
void press(KySegmentControl* control, int segment)
{
    // The event goes through the control's own mouse handling, so a press on a disabled segment is
    // a real test that nothing happens.
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->segmentRect(segment).center());
}

// Turns an icon into an image that QCOMPARE can compare pixel by pixel. An icon without pixmaps
// gives a null image, because first() must not be called on an empty list.
QImage iconImage(const QIcon& icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QImage() : icon.pixmap(sizes.first()).toImage();
}
} // namespace

// Drives a real NuActionDockWidget over a test database: a test writes the fixture if it needs
// tasks, loads a list, then clicks a segment or moves the clock, and looks at the pane, the
// database and the signals. The _data slots supply the database driver, so a test body must hold
// for each driver.
class TestPaneBars : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each data row. The clock has to be fixed before a pane is built and
    // loaded, since the expected captions and lists depend on the 16th; clearing the settings
    // keeps tiles saved by one test out of the next.
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(kLastSecond);
    }
    // Runs even when a comparison has made the test return early, so the fixed time is taken back
    // after a failure too.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // The dashboard takes the list's place, with its tiles laid out anew from the stored
    // list at every switch to it, and gives it back at the next list switch.
    void dashboardTakesTheListsPlace_data() { TestDatabase::addDriverColumn(); }
    void dashboardTakesTheListsPlace()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        // Stored before the dashboard is first shown, because the tiles are laid out from this
        // list at the switch.
        KyDashboardTileSettings::save({ QStringLiteral("pH") });
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection(QString(KyListIds::ProjectDashboard), false, TaskListParams::Kind::ProjectList, 0, 0);
        NuProjectDashboardWidget* dashboard = pane.projectDashboard();
        QCOMPARE(pane.findChild<QStackedWidget*>()->currentWidget(), static_cast<QWidget*>(dashboard));
        QCOMPARE(dashboard->tileUIDs(), QStringList({ "pH" }));
        QCOMPARE(dashboard->tiles().size(), 1);
        // The pane is never shown, so isVisible() would be false for every child; isHidden() tells
        // whether a widget was hidden explicitly.
        QVERIFY(pane.scopeRow()->isHidden() && pane.dateBar()->isHidden());

        pane.reloadItemsBySelection(QStringLiteral("pH"), true, TaskListParams::Kind::ProjectList, 0, 0);
        QCOMPARE(pane.findChild<QStackedWidget*>()->currentWidget(), static_cast<QWidget*>(pane.actionTreeWidget()));
        // The stored list grows from one tile to two while the task list is in front. The two
        // tiles found after the next switch show that the dashboard read it again.
        KyDashboardTileSettings::save({ QStringLiteral("pH"), QString(KyListIds::Inbox) });
        pane.reloadItemsBySelection(QString(KyListIds::ProjectDashboard), true, TaskListParams::Kind::ProjectList, 0, 0);
        QCOMPARE(dashboard->tiles().size(), 2);
        QCOMPARE(pane.findChild<QStackedWidget*>()->currentWidget(), static_cast<QWidget*>(dashboard));
    }

    void barsShowTheirSegments_data() { TestDatabase::addDriverColumn(); }
    void barsShowTheirSegments()
    {
        MERIVON_TEST_DATABASE(tdb);
        // No fixture and no list: the bars must have their segments as soon as the pane is
        // constructed.
        NuActionDockWidget pane(tdb.db());
        KySegmentControl* trash = segmentsOf(pane.reviewBars()->trashBar());
        KySegmentControl* completed = segmentsOf(pane.reviewBars()->completedBar());
        QVERIFY(trash && completed);
        QCOMPARE(trash->count(), 2);
        QCOMPARE(trash->segmentText(0), QStringLiteral("Restore Item"));
        QCOMPARE(trash->segmentText(1), QStringLiteral("Empty Trash"));
        QCOMPARE(completed->count(), 2);
        QCOMPARE(completed->segmentText(0), QStringLiteral("Archive completed"));
        QCOMPARE(completed->segmentText(1), QStringLiteral("Trash all completed items"));
        QCOMPARE(trash->selectionBehavior(), KySegmentControlBase::SelectOne);
        QCOMPARE(trash->iconSize(), QSize(30, 10));
    }

    // A segment is offered only when it has work to do: "Archive completed" never has,
    // "Restore Item" only while the Trash list has a current task.
    void segmentsAreOfferedOnlyWithWorkToDo_data() { TestDatabase::addDriverColumn(); }
    void segmentsAreOfferedOnlyWithWorkToDo()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        NuActionDockWidget pane(tdb.db());
        KySegmentControl* completed = segmentsOf(pane.reviewBars()->completedBar());
        KySegmentControl* trash = segmentsOf(pane.reviewBars()->trashBar());
        pane.reloadItemsBySelection(QString(KyListIds::Completed), true, TaskListParams::Kind::ProjectList, 0, 0);
        // Disabled although the list holds a completed task, Done; segment 1 is enabled for the
        // same list.
        QVERIFY(!completed->segmentEnabled(0));
        QVERIFY(completed->segmentEnabled(1));

        pane.reloadItemsBySelection(QString(KyListIds::Deleted), true, TaskListParams::Kind::ProjectList, 0, 0);
        QVERIFY(trash->segmentEnabled(1));
        // Loading the Trash list makes no task current, so there is nothing to restore until a row
        // is chosen.
        QVERIFY(!trash->segmentEnabled(0));
        pane.actionTreeWidget()->setCurrentIndex(rowNamed(pane, "Gone"));
        QVERIFY(trash->segmentEnabled(0));
        // The restored row leaves the list, and with it the current task.
        press(trash, 0);
        QCOMPARE(shownNames(pane), QStringList({ "Also gone" }));
        // Also gone is still listed, but it has not become current in place of the restored row,
        // so a second click cannot restore it unasked.
        QVERIFY(!trash->segmentEnabled(0));
        QVERIFY(trash->segmentEnabled(1));
    }

    void restoreItemTakesTheTaskOffTheTrash_data() { TestDatabase::addDriverColumn(); }
    void restoreItemTakesTheTaskOffTheTrash()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection(QString(KyListIds::Deleted), true, TaskListParams::Kind::ProjectList, 0, 0);
        QCOMPARE(shownNames(pane), QStringList({ "Also gone", "Gone" }));
        // Read back from the database instead of written as a literal, so the later comparison
        // does not depend on how a driver returns the date.
        const QString deletedAt = TestSql::value(tdb.db(), "select deleted_dt from nuitems where uid=?", { "Gone" })
                                      .toString();
        // Cleared after the fixture and the list are in place, so that the log checked below holds
        // just what the click wrote.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        LibraryBeside library(tdb.db());
        QCOMPARE(library.count("pH"), 3);

        // Both trash commands sit in one control; the spy shows that a click on segment 0 is not
        // taken for Empty Trash.
        QSignalSpy emptied(&pane, &NuActionDockWidget::emptyTrash);
        pane.actionTreeWidget()->setCurrentIndex(rowNamed(pane, "Gone"));
        KySegmentControl* trash = segmentsOf(pane.reviewBars()->trashBar());
        press(trash, 0);

        // Only the flag changed, with its change-log row; the list lost the row at once.
        QCOMPARE(TestSql::value(tdb.db(), "select deleted_flag from nuitems where uid=?", { "Gone" }).toInt(), 0);
        // The deletion time outlives the restore, so a filled deleted_dt does not mean that a task
        // is in the trash; deleted_flag decides.
        QCOMPARE(TestSql::value(tdb.db(), "select deleted_dt from nuitems where uid=?", { "Gone" }).toString(),
                 deletedAt);
        // The task kept its project while deleted, which is why it can return to Home without
        // being told where.
        QCOMPARE(TestSql::value(tdb.db(), "select nuprojects_uid from nuitems where uid=?", { "Gone" }).toString(),
                 QStringLiteral("pH"));
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ TestSql::logEntry("UPDATE", "nuitems", "Gone") }));
        // The count for Home rises from 3 to 4, as Gone joins Call Anna, Old task and Water
        // plants.
        QCOMPARE(library.count("pH"), 4);
        QCOMPARE(emptied.count(), 0);
        QCOMPARE(shownNames(pane), QStringList({ "Also gone" }));
        // The segment acts as a push button: it must not stay selected after the click, even
        // though the control's behaviour is SelectOne.
        QVERIFY(!trash->isSegmentSelected(0));

        pane.reloadItemsBySelection(QStringLiteral("pH"), true, TaskListParams::Kind::ProjectList, 0, 0);
        QVERIFY(shownNames(pane).contains("Gone"));
    }

    void restoreWithoutACurrentTaskChangesNothing_data() { TestDatabase::addDriverColumn(); }
    void restoreWithoutACurrentTaskChangesNothing()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection(QString(KyListIds::Deleted), true, TaskListParams::Kind::ProjectList, 0, 0);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        LibraryBeside library(tdb.db());
        const QMap<QString, int> counts = library.counts();
        // The pointer is kept to compare identity: the same model afterwards means that the click
        // did not replace the list.
        ActionModel* model = pane.actionModel();
        KySegmentControl* trash = segmentsOf(pane.reviewBars()->trashBar());
        // No row was made current, so this click lands on a disabled segment.
        press(trash, 0);
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList());
        QCOMPARE(library.counts(), counts);
        QCOMPARE(pane.actionModel(), model);
        QVERIFY(!trash->isSegmentSelected(0));
        QCOMPARE(shownNames(pane), QStringList({ "Also gone", "Gone" }));
    }

    // Emptying the trash and trashing the completed tasks are asked of the library dock.
    void barsHandOnTheirCommands_data()
    {
        // The driver column is declared by hand because these rows carry more columns. The last
        // two hold the expected number of signals: "empty trash" presses segment 1 and expects 1
        // emptyTrash and 0 moveAllCompletedToTrash.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("segment");
        QTest::addColumn<int>("emptyTrash");
        QTest::addColumn<int>("moveAllCompleted");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("empty trash, %s", qPrintable(driver)) << driver << QString(KyListIds::Deleted) << 1 << 1 << 0;
            QTest::addRow("trash all completed, %s", qPrintable(driver)) << driver << QString(KyListIds::Completed) << 1 << 0 << 1;
            QTest::addRow("archive completed does nothing, %s", qPrintable(driver)) << driver << QString(KyListIds::Completed) << 0 << 0 << 0;
        }
    }
    void barsHandOnTheirCommands()
    {
        QFETCH(QString, list);
        QFETCH(int, segment);
        QFETCH(int, emptyTrash);
        QFETCH(int, moveAllCompleted);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection(list, true, TaskListParams::Kind::ProjectList, 0, 0);
        // Makes the first row current, so the commands are tried with a task chosen; both lists
        // have at least one row in the fixture.
        pane.actionTreeWidget()->setCurrentIndex(pane.actionModel()->index(0, 0));
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        QSignalSpy emptied(&pane, &NuActionDockWidget::emptyTrash);
        QSignalSpy trashed(&pane, &NuActionDockWidget::moveAllCompletedToTrash);
        LibraryBeside library(tdb.db());
        const QMap<QString, int> counts = library.counts();
        NuTaskReviewBars* bars = pane.reviewBars();
        KySegmentControl* control = segmentsOf(list == KyListIds::Deleted ? bars->trashBar() : bars->completedBar());
        press(control, segment);
        QCOMPARE(emptied.count(), emptyTrash);
        QCOMPARE(trashed.count(), moveAllCompleted);
        // The library dock does the work; the bar itself moves no count.
        QCOMPARE(library.counts(), counts);
        // Nothing is connected to the signals here except the spies, so a log entry could only
        // come from the pane itself.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList());
        QVERIFY(!control->isSegmentSelected(segment));
    }

    // At midnight a shown day moves to the new day: captions, badges and rows.
    void dayBreakMovesTheShownDay_data() { TestDatabase::addDriverColumn(); }
    void dayBreakMovesTheShownDay()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection(QString(KyListIds::ReviewNextSteps), true, TaskListParams::Kind::ProjectList, 0, 0);
        KyDateSegmentControl* dates = pane.dateSegmentControl();
        // Segment 6 is today; 5 and 7 are the days beside it, as the captions after midnight show.
        QCOMPARE(dates->selectedSegment(), 6);
        QCOMPARE(shownNames(pane), QStringList({ "Call Anna" }));
        QCOMPARE(dates->segmentText(6), QStringLiteral("16"));

        // The clock must move first, as dayBreakUpdate is given no date and has to find the new
        // day itself.
        KyClock::setFixedDateTime(kNewDay);
        pane.dayBreakUpdate(true);
        QCOMPARE(dates->segmentText(5), QStringLiteral("16"));
        QCOMPARE(dates->segmentTag(5), QStringLiteral("WED"));
        QCOMPARE(dates->segmentText(6), QStringLiteral("17"));
        QCOMPARE(dates->segmentTag(7), QStringLiteral("FRI"));
        QCOMPARE(dates->todaySegment(), 6);
        QCOMPARE(dates->selectedSegment(), 6);
        QCOMPARE(shownNames(pane), QStringList({ "Water plants" }));
        // The window starts at local midnight of the 17th, not at the clock's 0:00:01.
        QCOMPARE(pane.listParams().windowStart, QDateTime(QDate(2026, 12, 17), QTime(0, 0)));
        KyTagLabel label;
        label.setLabelStyle(2);
        // The badges are filled in after the counts arrive, so the icons may be read only after
        // this wait.
        QVERIFY(DateBarBadges::waitForCounts(pane.dateBar()));
        // One task on each day: Call Anna on the 16th, now yesterday, and Water plants on the
        // 17th. The expected badge is drawn with the same label class and compared as an image.
        QCOMPARE(iconImage(dates->segmentIcon(5)), label.composeNumberTag(1, 0).toImage());
        QCOMPARE(iconImage(dates->segmentIcon(6)), label.composeNumberTag(1, 0).toImage());
    }

    // Overdue keeps the window it was chosen with; the captions move on.
    void dayBreakKeepsAWiderWindow_data() { TestDatabase::addDriverColumn(); }
    void dayBreakKeepsAWiderWindow()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection(QString(KyListIds::ReviewOverdue), true, TaskListParams::Kind::ProjectList, 0, 0);
        // Call Anna was due at 09:00 and the clock says 23:59:59, yet it is missing: overdue ends
        // before the current day, not at the current moment.
        QCOMPARE(shownNames(pane), QStringList({ "Old task" }));
        const QDateTime end = pane.listParams().windowEnd;
        ActionModel* model = pane.actionModel();

        KyClock::setFixedDateTime(kNewDay);
        pane.dayBreakUpdate(true);
        QCOMPARE(pane.dateSegmentControl()->segmentText(6), QStringLiteral("17"));
        QCOMPARE(pane.listParams().windowEnd, end);
        QCOMPARE(pane.actionModel(), model);
        QCOMPARE(shownNames(pane), QStringList({ "Old task" }));
        // Chosen again, it belongs to the new day.
        pane.dateSegmentControl()->setSegmentSelected(3, true, true);
        // The window is now worked out from the 17th, so Call Anna of the 16th has become overdue,
        // while Water plants, due on the 17th itself, has not.
        QCOMPARE(shownNames(pane), QStringList({ "Call Anna", "Old task" }));
    }

    // Without its argument the day break renews what the bars show but never reloads.
    void dayBreakWithoutReloadKeepsTheList_data() { TestDatabase::addDriverColumn(); }
    void dayBreakWithoutReloadKeepsTheList()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection(QString(KyListIds::ReviewNextSteps), true, TaskListParams::Kind::ProjectList, 0, 0);
        ActionModel* model = pane.actionModel();
        // Created after the first load, so that load is not counted; the signal serves as a count
        // of how often the pane is laid out.
        QSignalSpy layout(&pane, &NuActionDockWidget::filterShareMenuStatusChanged);
        KyClock::setFixedDateTime(kNewDay);
        pane.dayBreakUpdate();
        QCOMPARE(pane.dateSegmentControl()->segmentText(6), QStringLiteral("17"));
        QCOMPARE(pane.actionModel(), model);
        // The caption already says 17 while the rows are still those of the 16th; the caller
        // decides when to reload.
        QCOMPARE(shownNames(pane), QStringList({ "Call Anna" }));
        QCOMPARE(layout.count(), 1);

        // Another list is laid out again, without its date bar, and not reloaded.
        pane.reloadItemsBySelection(QStringLiteral("pH"), true, TaskListParams::Kind::ProjectList, 0, 0);
        // Fetched again because the list switch may have put another model in place; the
        // comparison below concerns the day break alone.
        model = pane.actionModel();
        pane.dayBreakUpdate(true);
        QCOMPARE(pane.actionModel(), model);
        QVERIFY(pane.dateBar()->isHidden());
        // One from the first day break, and two more from the list switch and the second day break
        // together.
        QCOMPARE(layout.count(), 3);
    }
};

MERIVON_TEST_MAIN(TestPaneBars)
#include "tst_panebars.moc"
