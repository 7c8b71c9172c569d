// TEST_ZONES: Europe/Berlin
// TEST_TIMEOUT: 300
#include "datebarbadges.h"
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "storage/kyreschedulebarsetting.h"
#include "storage/kysqlrunner.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nuprojectdashboardwidget.h"
#include "tasklist/nutaskdatebar.h"
#include "tasklist/reschedulebar.h"
#include "tasklist/reviewsegmentwindows.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kysearchfield.h"
#include "widgets/kytaglabel.h"

#include <QSettings>
#include <QStackedWidget>

namespace {
// Wednesday 16 December 2026, 10:00 in Berlin (09:00 UTC).
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// Times here are UTC, one hour behind Berlin in winter: Late night at 22:59:30 is 23:59:30 local
// on the 16th, while Next morning at 23:00 is already 00:00 on the 17th. The names, badge numbers
// and row lists expected further down are worked out from these tasks and kNow, so a task added or
// moved here changes several tables at once. Empty has no task, and Decided has one without a
// date, for the empty-list notices.
const char* const kFixture = R"(
project Home  uid=pH
  task Call Anna  review=2026-12-16T09:00
  task Late night  review=2026-12-16T22:59:30
  task Next morning  review=2026-12-16T23:00
  task Old task  review=2026-12-01T08:00
  task Far task  review=2027-03-01T08:00
  task Undated
  task Secret plan  review=2026-12-16T10:00 level=3
  task Done already  review=2026-12-16T10:00 completed
project Empty  uid=pEmpty
project Decided  uid=pDecided
  task Only action  type=0
)";

// Walks the model depth first and appends each row's name before those of its children, so nested
// tasks are found as well as top-level ones. Names are appended to what the list already holds.
void collect(const QAbstractItemModel* model, const QModelIndex& parent, QStringList* out)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, KyTaskColumns::ColName, parent);
        *out << index.data().toString();
        // Children are asked for under the column 0 index, not the name's: by Qt's convention only
        // column 0 has child rows, and going down from another column could end the walk at the
        // top level.
        collect(model, model->index(row, 0, parent), out);
    }
}

// Reads the names from the model the tree view itself uses, so the tests compare what the view is
// given. Rows count whether or not their parent is expanded.
QStringList shownNames(NuActionDockWidget& pane)
{
    QStringList names;
    collect(pane.actionTreeWidget()->model(), QModelIndex(), &names);
    // Sorting frees the checks from the order of the rows, so an expected list has to be written
    // in sorted order, and a wrong row order does not fail these tests.
    names.sort();
    return names;
}

// Turns a segment's icon into an image that can be compared pixel by pixel with a freshly drawn
// badge. An icon without sizes gives a null image, which is how a segment without a badge is
// recognised.
QImage iconImage(const QIcon& icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QImage() : icon.pixmap(sizes.first()).toImage();
}
} // namespace

// Tests the task pane as a whole: the bars it shows for each list, the windows behind the date
// bar's segments, the badge numbers, the protection level, the notices of an empty list and the
// search field. Most tests open a list with reloadItemsBySelection(), then compare shownNames()
// and the segment icons with values worked out from kFixture at kNow. Badges are counted in the
// background, so DateBarBadges::waitForCounts() comes before an icon is compared with a freshly
// counted number.
class TestNuActionDockWidget : public QObject
{
    Q_OBJECT

    void setReviewTimeSelection(int value)
    {
        // Stores which date bar a pane gets: 0 for none, 1 for the short one of 8 segments, 2 for
        // the long one of 12. The callers do this before they build the pane, and sync() writes
        // the value out at once.
        QSettings settings;
        settings.setValue(QStringLiteral("reviewTimeSelection"), value);
        settings.sync();
    }

private slots:
    // Runs before each data row. Clearing the settings keeps a reviewTimeSelection stored by one
    // row from reaching the next; tests that store none rely on the long bar, where segment 6 is
    // today.
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(kNow);
    }
    // QtTest calls this after a failed row too, so the fixed time does not stay behind for
    // whatever runs next.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // One row for each kind of list and driver. The test writes no fixture, so the expected bars
    // follow from the list's id and kind, not from any tasks in it.
    void everyListShowsItsBars_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("list");
        QTest::addColumn<TaskListParams::Kind>("kind");
        QTest::addColumn<bool>("dateBar");
        QTest::addColumn<bool>("scopeRow");
        QTest::addColumn<bool>("reschedule");
        QTest::addColumn<bool>("trash");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("dashboard");
        QTest::addColumn<QString>("flags"); // completed, structure, share

        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("inbox, %s", qPrintable(driver)) << driver << "GLOBAL INBOX" << TaskListParams::Kind::ProjectList << false << true << true << false << false << false << "111";
            QTest::addRow("project, %s", qPrintable(driver)) << driver << "pH" << TaskListParams::Kind::ProjectList << false << true << true << false << false << false << "111";
            QTest::addRow("context, %s", qPrintable(driver)) << driver << "cX" << TaskListParams::Kind::ContextList << false << true << true << false << false << false << "101";
            QTest::addRow("next steps, %s", qPrintable(driver)) << driver << "INTERNAL REVIEW NEXT STEPS" << TaskListParams::Kind::ProjectList << true << true << true << false << false
                                        << false << "101";
            // Overdue has the date bar because it opens Review Next Steps at the Overdue segment.
            // Its flags still differ from those of next steps: 111 against 101, so the structure
            // menu is enabled here.
            QTest::addRow("overdue, %s", qPrintable(driver)) << driver << "INTERNAL REVIEW OVERDUE" << TaskListParams::Kind::ProjectList << true << true << true << false << false << false
                                     << "111";
            QTest::addRow("flagged, %s", qPrintable(driver)) << driver << "INTERNAL REVIEW FLAGGED" << TaskListParams::Kind::ProjectList << false << true << true << false << false << false
                                     << "101";
            QTest::addRow("everything, %s", qPrintable(driver)) << driver << "INTERNAL REVIEW EVERYTHING" << TaskListParams::Kind::ProjectList << false << true << true << false << false
                                        << false << "101";
            QTest::addRow("dashboard, %s", qPrintable(driver)) << driver << "INTERNAL PROJECT DASHBOARD" << TaskListParams::Kind::ProjectList << false << false << false << false << false
                                       << true << "000";
            QTest::addRow("completed, %s", qPrintable(driver)) << driver << "GLOBAL COMPLETED" << TaskListParams::Kind::ProjectList << false << true << false << false << true << false
                                       << "001";
            QTest::addRow("trash, %s", qPrintable(driver)) << driver << "GLOBAL DELETED" << TaskListParams::Kind::ProjectList << false << true << false << true << false << false << "001";
        }
    }

    // Switches from one list to another and checks everything that depends on the list: the bars,
    // the stacked page, the three menu flags and the buttons that go with them.
    void everyListShowsItsBars()
    {
        QFETCH(QString, list);
        QFETCH(TaskListParams::Kind, kind);
        QFETCH(bool, dateBar);
        QFETCH(bool, scopeRow);
        QFETCH(bool, reschedule);
        QFETCH(bool, trash);
        QFETCH(bool, completed);
        QFETCH(bool, dashboard);
        QFETCH(QString, flags);
        MERIVON_TEST_DATABASE(tdb);
        NuActionDockWidget pane(tdb.db());
        // Start from another list so that every bar has to move.
        pane.reloadItemsBySelection(dashboard ? "GLOBAL DELETED" : "INTERNAL PROJECT DASHBOARD", true, TaskListParams::Kind::ProjectList, 0, 0);
        // Created after the first reload, so it records only the signals of the switch under test;
        // the last check wants exactly one, not one for each flag that changed.
        QSignalSpy share(&pane, &NuActionDockWidget::filterShareMenuStatusChanged);
        pane.reloadItemsBySelection(list, true, kind, 0, 0);

        // isHidden() is asked rather than isVisible() because the pane is not shown: a child of an
        // unshown window is not visible even when nothing has hidden it.
        QCOMPARE(!pane.dateBar()->isHidden(), dateBar);
        QCOMPARE(!pane.scopeRow()->isHidden(), scopeRow);
        QCOMPARE(!pane.reviewBars()->rescheduleBar()->isHidden(), reschedule);
        QCOMPARE(!pane.reviewBars()->trashBar()->isHidden(), trash);
        QCOMPARE(!pane.reviewBars()->completedBar()->isHidden(), completed);
        QVERIFY(!pane.actionBar()->isHidden());
        // Takes the first stacked widget found below the pane. Another QStackedWidget that is
        // found earlier would make this check look at the wrong page.
        const QWidget* page = pane.findChild<QStackedWidget*>()->currentWidget();
        QCOMPARE(page == static_cast<QWidget*>(pane.projectDashboard()), dashboard);
        // Each bool becomes 0 or 1, in the order of the flags column: completed, structure, share.
        // A context list thus gives 101.
        const QString shown = QString::number(pane.showCompletedMenuEnabled())
            + QString::number(pane.showTaskStructureMenuEnabled()) + QString::number(pane.shareMenuEnabled());
        QCOMPARE(shown, flags);
        // The buttons are checked against the same flags as the menus, so the two cannot drift
        // apart.
        QCOMPARE(pane.actionBar()->completedButton()->isEnabled(), flags.at(0) == '1');
        QCOMPARE(pane.actionBar()->structureButton()->isEnabled(), flags.at(1) == '1');
        QCOMPARE(pane.actionBar()->shareButton()->isEnabled(), flags.at(2) == '1');
        QCOMPARE(share.count(), 1);
    }

    void rescheduleBarFollowsItsSetting_data() { TestDatabase::addDriverColumn(); }
    // The inbox normally has the reschedule bar, so a hidden one here comes from the setting. The
    // list is reloaded after each change, so the test says nothing about the bar between the
    // change and the reload.
    void rescheduleBarFollowsItsSetting()
    {
        MERIVON_TEST_DATABASE(tdb);
        NuActionDockWidget pane(tdb.db());
        pane.setRescheduleDisplayBarType(KyRescheduleBarSetting::NoBar);
        pane.reloadItemsBySelection("GLOBAL INBOX", true, TaskListParams::Kind::ProjectList, 0, 0);
        QVERIFY(pane.reviewBars()->rescheduleBar()->isHidden());
        pane.setRescheduleDisplayBarType(KyRescheduleBarSetting::AtFixedTime);
        pane.reloadItemsBySelection("GLOBAL INBOX", true, TaskListParams::Kind::ProjectList, 0, 0);
        QVERIFY(!pane.reviewBars()->rescheduleBar()->isHidden());
    }

    void reviewNextStepsShowsItsDateBar_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("setting");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QList<int>>("badges"); // -1: no badge
        QTest::addColumn<QStringList>("rows");

        // Week 51; yesterday Tuesday 15th; Today holds the task of the day's last minute.
        for (const QString& driver : TestDatabase::drivers()) {
            // Month counts 4: Old task of 1 December, Call Anna, Late night and Next morning. Week
            // starts on Sunday the 13th and loses Old task, which leaves 3. Today has Call Anna
            // and Late night, and Thursday has Next morning, whose time is local midnight. Secret
            // plan lies above the unlocked level and Done already is completed, so neither is
            // counted. A 0 is a badge that is drawn, unlike -1.
            QTest::addRow("long, %s", qPrintable(driver)) << driver << 2
                                  << QStringList({ "", "12", "51", "", "", "15", "16", "17", "18", "19", "20", "" })
                                  << QStringList({ "Everything", "Month", "Week", "Overdue", "Upcoming", "TUE", "Today",
                                                   "THU", "FRI", "SAT", "SUN", "Someday" })
                                  << 6 << QList<int>({ -1, 4, 3, -1, -1, 0, 2, 1, 0, 0, 0, -1 })
                                  << QStringList({ "Call Anna", "Late night" });
            // The short bar has no segment for yesterday, so today is 5 instead of 6. It opens on
            // Upcoming, segment 4, not on today, so its rows run from today's midnight as far as
            // Far task in March; Old task is too early and Undated has no date.
            QTest::addRow("short, %s", qPrintable(driver)) << driver << 1 << QStringList({ "", "12", "51", "", "", "16", "17", "" })
                                   << QStringList({ "Everything", "Month", "Week", "Overdue", "Upcoming", "Today", "THU",
                                                    "Someday" })
                                   << 4 << QList<int>({ -1, 4, 3, -1, -1, 2, 1, -1 })
                                   << QStringList({ "Call Anna", "Far task", "Late night", "Next morning" });
        }
    }

    void reviewNextStepsShowsItsDateBar()
    {
        QFETCH(int, setting);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, tags);
        QFETCH(int, selected);
        QFETCH(QList<int>, badges);
        QFETCH(QStringList, rows);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        // Has to come before the pane is built, so that the bar has the wanted layout when the
        // list is opened.
        setReviewTimeSelection(setting);
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection("INTERNAL REVIEW NEXT STEPS", true, TaskListParams::Kind::ProjectList, 0, 0);

        KyDateSegmentControl* bar = pane.dateSegmentControl();
        QCOMPARE(bar->count(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(bar->segmentText(i), texts.at(i));
            QCOMPARE(bar->segmentTag(i), tags.at(i));
        }
        QCOMPARE(bar->todaySegment(), setting == 1 ? 5 : 6);
        QCOMPARE(bar->selectedSegment(), selected);
        QVERIFY(bar->isSegmentSelected(selected));
        KyTagLabel label;
        // The expected badge is drawn with the same label class, so the style has to match the one
        // the bar uses; with another style the images differ even when the numbers agree.
        label.setLabelStyle(2);
        // The counts come from another thread. Without the wait the loop could compare icons from
        // before the numbers are in.
        QVERIFY(DateBarBadges::waitForCounts(pane.dateBar()));
        for (int i = 0; i < badges.size(); ++i) {
            const QImage shown = iconImage(bar->segmentIcon(i));
            if (badges.at(i) < 0)
                QVERIFY2(shown.isNull(), qPrintable(QString::number(i)));
            else
                QVERIFY2(shown == label.composeNumberTag(badges.at(i), 0).toImage(),
                         qPrintable(QStringLiteral("badge of segment %1").arg(i)));
        }
        QCOMPARE(shownNames(pane), rows);
        QCOMPARE(pane.currentListUID(), QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
    }

    void segmentsNarrowTheList_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QStringList>("rows");
        for (const QString& driver : TestDatabase::drivers()) {
            // Everything has no window, so tasks without a date are listed too: seven names, with
            // only Secret plan and Done already left out.
            QTest::addRow("everything, %s", qPrintable(driver)) << driver << 0 << QStringList({ "Call Anna", "Far task", "Late night", "Next morning",
                                                              "Old task", "Only action", "Undated" });
            QTest::addRow("overdue, %s", qPrintable(driver)) << driver << 3 << QStringList({ "Old task" });
            QTest::addRow("tomorrow, %s", qPrintable(driver)) << driver << 7 << QStringList({ "Next morning" });
            QTest::addRow("yesterday, %s", qPrintable(driver)) << driver << 5 << QStringList();
            // Far task is here because its date, 1 March 2027, is more than a month after 16
            // December. Only action and Undated are here because they have no date.
            QTest::addRow("someday holds undated tasks, %s", qPrintable(driver)) << driver << 11 << QStringList({ "Far task", "Only action", "Undated" });
            // The month is the whole calendar month, not the days still to come, so Old task of 1
            // December belongs to it.
            QTest::addRow("month, %s", qPrintable(driver)) << driver << 1 << QStringList({ "Call Anna", "Late night", "Next morning", "Old task" });
        }
    }

    // Selects a segment of the long bar as a click would and compares the rows, then opens a
    // project to see that neither the window nor the selection outlives the list.
    void segmentsNarrowTheList()
    {
        QFETCH(int, segment);
        QFETCH(QStringList, rows);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection("INTERNAL REVIEW NEXT STEPS", true, TaskListParams::Kind::ProjectList, 0, 0);
        pane.dateSegmentControl()->setSegmentSelected(segment, true, true);
        QCOMPARE(pane.dateSegmentControl()->selectedSegment(), segment);
        QCOMPARE(shownNames(pane), rows);
        // A list switch forgets the window.
        pane.reloadItemsBySelection("pH", true, TaskListParams::Kind::ProjectList, 0, 0);
        // Both ends have to be invalid, or the project's list would still be cut to the dates of
        // the segment left behind. For Everything this holds before the switch as well, since that
        // segment has no window.
        QVERIFY(!pane.listParams().windowStart.isValid() && !pane.listParams().windowEnd.isValid());
        QVERIFY(!pane.dateSegmentControl()->isSegmentSelected(segment));
    }

    void aliasesOpenReviewNextStepsAtTheirSegment_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QStringList>("rows");
        // The rows of the segment, as a click on it shows them: Someday also holds a review
        // date more than a month away.
        for (const QString& driver : TestDatabase::drivers()) {
            // The same alias leads to a different segment number in each layout, 11 in the long
            // bar and 7 in the short one, with the same rows.
            QTest::addRow("someday long, %s", qPrintable(driver)) << driver << "INTERNAL REVIEW SOMEDAY" << 2 << 11 << QStringList({ "Far task", "Only action", "Undated" });
            QTest::addRow("someday short, %s", qPrintable(driver)) << driver << "INTERNAL REVIEW SOMEDAY" << 1 << 7 << QStringList({ "Far task", "Only action", "Undated" });
            // Opened by its own name the short bar opens on Upcoming, segment 4; the alias has to
            // override that with 5, which drops Far task and Next morning from the rows.
            QTest::addRow("today short, %s", qPrintable(driver)) << driver << "INTERNAL REVIEW TODAY" << 1 << 5
                                         << QStringList({ "Call Anna", "Late night" });
            QTest::addRow("overdue, %s", qPrintable(driver)) << driver << "INTERNAL REVIEW OVERDUE" << 2 << 3 << QStringList({ "Old task" });
        }
    }

    // An alias is not kept as the current list: the pane reports Review Next Steps and remembers
    // the alias only as the selected segment. The second half reloads to see that the model is
    // then asked for that list with the window still in place.
    void aliasesOpenReviewNextStepsAtTheirSegment()
    {
        QFETCH(QString, alias);
        QFETCH(int, setting);
        QFETCH(int, segment);
        QFETCH(QStringList, rows);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        setReviewTimeSelection(setting);
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection(alias, true, TaskListParams::Kind::ProjectList, 0, 0);
        QCOMPARE(pane.dateSegmentControl()->selectedSegment(), segment);
        QCOMPARE(pane.currentListUID(), QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
        QCOMPARE(shownNames(pane), rows);
        // The next reload is Review Next Steps with the segment's window.
        pane.reloadWithFilterApplied(true);
        QCOMPARE(pane.actionModel()->listParams().listUID, QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
        // Holds for each alias in the table, since each of their windows has an end: today's
        // midnight for Overdue, tomorrow's for Today and a date in the year 9999 for Someday.
        QVERIFY(pane.actionModel()->listParams().windowEnd.isValid());
    }

    void withoutDateBarReviewNextStepsHasNoWindow_data() { TestDatabase::addDriverColumn(); }
    // With setting 0 the bar is hidden and has no segments, so nothing narrows the list: the seven
    // rows are those the Everything segment shows.
    void withoutDateBarReviewNextStepsHasNoWindow()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        setReviewTimeSelection(0);
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection("INTERNAL REVIEW NEXT STEPS", true, TaskListParams::Kind::ProjectList, 0, 0);
        QVERIFY(pane.dateBar()->isHidden());
        QCOMPARE(pane.dateSegmentControl()->count(), 0);
        QCOMPARE(shownNames(pane).size(), 7);
    }

    void tasksAboveTheUnlockedLevelAreHidden_data() { TestDatabase::addDriverColumn(); }
    // Moves the unlocked level through 0, 3, 2 and 7. Secret plan has level 3, so it appears at 3
    // and goes again at 2, and today's badge follows the list from 2 to 3 and back.
    void tasksAboveTheUnlockedLevelAreHidden()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection("INTERNAL REVIEW NEXT STEPS", true, TaskListParams::Kind::ProjectList, 0, 0);
        QVERIFY(!shownNames(pane).contains("Secret plan"));
        // The date bar's numbers count what the segments' lists show at the same level.
        KyTagLabel label;
        label.setLabelStyle(2);
        // Waits for the running count before it reads the icon. If the wait fails it returns a
        // null image, which matches no drawn badge, so the comparison after it fails instead of
        // reading an old number.
        const auto todayBadge = [&pane] {
            return DateBarBadges::waitForCounts(pane.dateBar()) ? iconImage(pane.dateSegmentControl()->segmentIcon(6))
                                                                : QImage();
        };
        QCOMPARE(todayBadge(), label.composeNumberTag(2, 0).toImage());
        pane.setAuthenticationLevel(3, true);
        QCOMPARE(shownNames(pane), QStringList({ "Call Anna", "Late night", "Secret plan" }));
        QCOMPARE(todayBadge(), label.composeNumberTag(3, 0).toImage());
        pane.setAuthenticationLevel(2, true);
        QVERIFY(!shownNames(pane).contains("Secret plan"));
        QCOMPARE(todayBadge(), label.composeNumberTag(2, 0).toImage());
        // An unknown level is kept and keeps the lock picture.
        const QImage lock = pane.actionBar()->authorizeButton()->pixmap().toImage();
        // The picture to compare with was taken at level 2, so it has to stay that of level 2,
        // while the parameters take over the 7 unchanged.
        pane.setAuthenticationLevel(7, true);
        QCOMPARE(pane.listParams().protectionLevel, 7);
        QCOMPARE(pane.actionBar()->authorizeButton()->pixmap().toImage(), lock);
    }

    void badgesFollowDataChangesNotPaints_data() { TestDatabase::addDriverColumn(); }
    // Uses the statement counter to show that painting runs no SQL, then tells two kinds of write
    // apart: one made directly, which leaves the badges as they are, and one made through
    // KySqlRunner, which has them counted again.
    void badgesFollowDataChangesNotPaints()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        NuActionDockWidget pane(tdb.db());
        pane.resize(900, 600);
        pane.reloadItemsBySelection("INTERNAL REVIEW NEXT STEPS", true, TaskListParams::Kind::ProjectList, 0, 0);
        KyTagLabel label;
        label.setLabelStyle(2);
        // The count has to be finished before the counter is read, or its own statements would be
        // taken for those of the painting.
        QVERIFY(DateBarBadges::waitForCounts(pane.dateBar()));
        const qint64 before = KySqlRunner::statementCount();
        pane.grab();
        pane.grab();
        QCOMPARE(KySqlRunner::statementCount(), before);

        // Written straight to the database, so no change is announced. The time is 13:00 in Berlin
        // today, so a new count would include the row.
        QVERIFY(TestSql::exec(tdb.db(),
                              "insert into nuitems (uid, nuprojects_uid, name, review_dt, deleted_flag) "
                              "values (?, ?, ?, ?, 0)",
                              { "T9", "pH", "Another today", "2026-12-16 12:00:00 +0000" }));
        // A row written behind the program's back is not counted by painting...
        QCOMPARE(iconImage(pane.dateSegmentControl()->segmentIcon(6)), label.composeNumberTag(2, 0).toImage());
        pane.grab();
        QCOMPARE(iconImage(pane.dateSegmentControl()->segmentIcon(6)), label.composeNumberTag(2, 0).toImage());

        // ...but by the next change written through the program: the badges follow the change feed.
        QVERIFY(KySqlRunner().write(QStringLiteral("update nuitems set review_dt=? where uid=?"),
                                    { QStringLiteral("2026-12-16 13:00:00 +0000"), QStringLiteral("Far task") },
                                    QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("Far task")));
        // The write only starts a new count; the number is there once the count is done.
        QVERIFY(DateBarBadges::waitForCounts(pane.dateBar()));
        // 4 is Call Anna, Late night, the row inserted directly and Far task, which was just moved
        // to today. The inserted row shows up only now because the whole window is counted anew,
        // not raised by one.
        QCOMPARE(iconImage(pane.dateSegmentControl()->segmentIcon(6)), label.composeNumberTag(4, 0).toImage());
    }

    void emptyListNotice_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("aid");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("title");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("empty project, %s", qPrintable(driver)) << driver << "pEmpty" << 0 << "" << "Empty List";
            // Decided has a task, but the filter value 4 leaves none of it, so the notice speaks
            // of filtering and not of an empty list. The last row opens the same project with 0,
            // where the task shows and the title is empty.
            QTest::addRow("filtered project, %s", qPrintable(driver)) << driver << "pDecided" << 4 << "" << "All items filtered";
            // No project has this uid. The pane treats it like an empty list and shows no error.
            QTest::addRow("unknown list, %s", qPrintable(driver)) << driver << "pNowhere" << 0 << "" << "Empty List";
            QTest::addRow("search, %s", qPrintable(driver)) << driver << "pH" << 0 << "zebra" << "No search results";
            QTest::addRow("rows shown, %s", qPrintable(driver)) << driver << "pDecided" << 0 << "" << "";
        }
    }

    // Checks which notice belongs to which reason for having no rows, and that painting it works
    // from what the pane already knows. An empty title means that no notice is due.
    void emptyListNotice()
    {
        QFETCH(QString, list);
        QFETCH(int, aid);
        QFETCH(QString, search);
        QFETCH(QString, title);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        NuActionDockWidget pane(tdb.db());
        pane.resize(900, 600);
        pane.reloadItemsBySelection(list, true, TaskListParams::Kind::ProjectList, aid, 0);
        // The search is entered after the list is open, and its notice has to quote the text in
        // single quotes.
        if (!search.isEmpty())
            pane.searchField()->setText(search);
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        QCOMPARE(tree->emptyListTitle(), title);
        if (!search.isEmpty())
            QVERIFY(tree->emptyListText().contains("'" + search + "'"));
        // Painting the notice asks the database nothing.
        const qint64 before = KySqlRunner::statementCount();
        const QImage painted = pane.grab().toImage();
        QCOMPARE(KySqlRunner::statementCount(), before);
        QVERIFY(!painted.isNull());
    }

    void emptyReviewListSaysNoReviewItems_data() { TestDatabase::addDriverColumn(); }
    // Yesterday's window is empty in kFixture, and a list with a date window has a title of its
    // own instead of Empty List. Going back to today has to clear the title again, as rows are
    // shown there.
    void emptyReviewListSaysNoReviewItems()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection("INTERNAL REVIEW NEXT STEPS", true, TaskListParams::Kind::ProjectList, 0, 0);
        pane.dateSegmentControl()->setSegmentSelected(5, true, true); // yesterday: nothing
        QCOMPARE(pane.actionTreeWidget()->emptyListTitle(), QStringLiteral("No review items"));
        pane.dateSegmentControl()->setSegmentSelected(6, true, true);
        QCOMPARE(pane.actionTreeWidget()->emptyListTitle(), QString());
    }

    void keysQueuedBehindAKeystrokeAreSearchedOnce_data() { TestDatabase::addDriverColumn(); }
    // Measures the statements of one search, then queues five keys and expects the same number for
    // all of them together. Both searches find only Late night, so their costs can be compared.
    void keysQueuedBehindAKeystrokeAreSearchedOnce()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY2(FixtureTree::write(tdb.db(), kFixture, nullptr), "fixture");
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection("INTERNAL REVIEW EVERYTHING", true, TaskListParams::Kind::ProjectList, 0, 0);
        // What one search of a one-row result costs.
        qint64 before = KySqlRunner::statementCount();
        pane.searchField()->setText(QStringLiteral("late"));
        const qint64 oneSearch = KySqlRunner::statementCount() - before;
        // With a cost of 0 the comparison further down would also hold if no search ran at all.
        QVERIFY(oneSearch > 0);
        // Empties the field, so that the keys spell night and are not added to late. The counter
        // is read again afterwards, which keeps the statements of this reset out of the result.
        pane.resetSearch(true);

        // Five keys arrive together: only the text after the last one is searched.
        before = KySqlRunner::statementCount();
        // The keys are posted, not sent: QTest::keyClicks() would deliver each one before the next
        // exists, and nothing would be waiting behind a keystroke. Nothing is handled until the
        // event loop runs in QTRY_COMPARE below.
        for (const QChar key : QStringLiteral("night")) {
            // The event queue takes ownership of a posted event and deletes it, so these must be
            // made with new and not touched again. The key code is 0 because the field takes the
            // character from the event's text.
            QCoreApplication::postEvent(pane.searchField(),
                                        new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(key)));
            QCoreApplication::postEvent(pane.searchField(),
                                        new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(key)));
        }
        QTRY_COMPARE(pane.listParams().searchText, QStringLiteral("night"));
        // An exact match: a search for n or ni on the way to night would raise the number.
        QCOMPARE(KySqlRunner::statementCount() - before, oneSearch);
        QCOMPARE(shownNames(pane), QStringList({ "Late night" }));

        // A key typed alone is searched as soon as it is handled.
        QTest::keyClick(pane.searchField(), Qt::Key_Backspace);
        // Backspace takes the last letter off night. What is left still matches Late night, so the
        // text in the parameters shows that a new search was made, not the rows.
        QTRY_COMPARE(pane.listParams().searchText, QStringLiteral("nigh"));
        QCOMPARE(shownNames(pane), QStringList({ "Late night" }));
    }

    // These rows need no driver column, as the windows are worked out from a layout, a segment and
    // a time alone. An invalid date-time stands for an open end.
    void windowsOfTheSegments_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("endExcluded");
        const auto at = [](int y, int m, int d, int h, int min, int s = 0) {
            return QDateTime(QDate(y, m, d), QTime(h, min, s));
        };
        const QDateTime none;
        // Windows that end with a day end at the next day's 00:00, which is not part of them.
        QTest::newRow("week on a Sunday") << at(2026, 12, 20, 9, 0) << 2 << 2 << at(2026, 12, 13, 0, 0)
                                          << at(2026, 12, 21, 0, 0) << true;
        // Monday the 14th and Sunday the 20th lie in the same week, so both rows expect the same
        // window. It starts at midnight on the Sunday before the week, the 13th, and so covers
        // eight days.
        QTest::newRow("week on a Monday") << at(2026, 12, 14, 9, 0) << 2 << 2 << at(2026, 12, 13, 0, 0)
                                          << at(2026, 12, 21, 0, 0) << true;
        // A month after 31 January would be 31 February, which is cut to the 28th. The window
        // starts at the last minute of that day.
        QTest::newRow("someday on 31 January") << at(2027, 1, 31, 9, 0) << 2 << 11 << at(2027, 2, 28, 23, 59)
                                               << at(9999, 12, 31, 0, 0) << false;
        QTest::newRow("today ends at tomorrow's midnight") << kNow << 2 << 6 << at(2026, 12, 16, 0, 0)
                                                           << at(2026, 12, 17, 0, 0) << true;
        // The same segment number means another day in each layout: 6 is tomorrow in the short bar
        // and today in the long one.
        QTest::newRow("short tomorrow") << kNow << 1 << 6 << at(2026, 12, 17, 0, 0) << at(2026, 12, 18, 0, 0)
                                        << true;
        QTest::newRow("last day of the long bar") << kNow << 2 << 10 << at(2026, 12, 20, 0, 0)
                                                  << at(2026, 12, 21, 0, 0) << true;
        // December's window ends in the next year, so the year has to advance together with the
        // month.
        QTest::newRow("month") << kNow << 2 << 1 << at(2026, 12, 1, 0, 0) << at(2027, 1, 1, 0, 0) << true;
        QTest::newRow("overdue keeps today's midnight") << kNow << 2 << 3 << none << at(2026, 12, 16, 0, 0) << false;
        QTest::newRow("upcoming") << kNow << 2 << 4 << at(2026, 12, 16, 0, 0) << at(4000, 12, 31, 0, 0) << false;
        QTest::newRow("everything") << kNow << 2 << 0 << none << none << false;
        // The short bar ends at segment 7, so 9 is outside it although the long bar has a segment
        // 9. Like the negative number below, it gives no window instead of a neighbour's.
        QTest::newRow("outside short") << kNow << 1 << 9 << none << none << false;
        QTest::newRow("negative") << kNow << 2 << -1 << none << none << false;
    }

    // Asks for the two ends and the kind of end one by one, then through applyWindow(), which has
    // to put the same three values into the parameters a list is loaded with.
    void windowsOfTheSegments()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, layout);
        QFETCH(int, segment);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, endExcluded);
        const auto l = ReviewSegmentWindows::Layout(layout);
        QCOMPARE(ReviewSegmentWindows::windowStart(l, segment, now), start);
        QCOMPARE(ReviewSegmentWindows::windowEnd(l, segment, now), end);
        QCOMPARE(ReviewSegmentWindows::windowEndExclusive(l, segment), endExcluded);
        TaskListParams params;
        ReviewSegmentWindows::applyWindow(&params, l, segment, now);
        QCOMPARE(params.windowStart, start);
        QCOMPARE(params.windowEnd, end);
        QCOMPARE(params.windowEndExclusive, endExcluded);
    }

    // A task reviewed in the day's last minute is in that day's list and badge, not in the next.
    void theDaysLastMinuteBelongsToIt_data() { TestDatabase::addDriverColumn(); }
    void theDaysLastMinuteBelongsToIt()
    {
        MERIVON_TEST_DATABASE(tdb);
        // In Berlin these are 23:59:59 on the 16th, 00:00 on the 17th and 00:00 on the 16th: the
        // last second of today, the first moment after it and its first moment.
        QVERIFY2(FixtureTree::write(tdb.db(), R"(
project Home  uid=pH
  task Last minute  review=2026-12-16T22:59:59
  task Midnight  review=2026-12-16T23:00
  task First minute  review=2026-12-15T23:00
)", nullptr), "fixture");
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection("INTERNAL REVIEW NEXT STEPS", true, TaskListParams::Kind::ProjectList, 0, 0);
        QCOMPARE(pane.dateSegmentControl()->selectedSegment(), 6);
        // The start of the window belongs to it and the end does not, so First minute is in and
        // Midnight is out. With an end at 23:59 instead, Last minute would fall between two days.
        QCOMPARE(shownNames(pane), QStringList({ "First minute", "Last minute" }));
        QVERIFY(pane.actionModel()->listParams().windowEndExclusive);
        KyTagLabel label;
        label.setLabelStyle(2);
        QVERIFY(DateBarBadges::waitForCounts(pane.dateBar()));
        QCOMPARE(iconImage(pane.dateSegmentControl()->segmentIcon(6)), label.composeNumberTag(2, 0).toImage());
        // Midnight is counted here and not in today's badge, so a task on the boundary between two
        // days is counted in one of them.
        QCOMPARE(iconImage(pane.dateSegmentControl()->segmentIcon(7)), label.composeNumberTag(1, 0).toImage());
        pane.dateSegmentControl()->setSegmentSelected(7, true, true);
        QCOMPARE(shownNames(pane), QStringList({ "Midnight" }));
        // Overdue keeps its end: the task of today's 00:00 is overdue as well.
        pane.dateSegmentControl()->setSegmentSelected(3, true, true);
        // First minute was also in today's list: Overdue includes today's 00:00 and Today starts
        // there, so the two segments share this one moment.
        QCOMPARE(shownNames(pane), QStringList({ "First minute" }));
        QVERIFY(!pane.actionModel()->listParams().windowEndExclusive);
        // A list switch forgets the window's form with the window.
        pane.dateSegmentControl()->setSegmentSelected(6, true, true);
        // Today is selected again just before this because its end is excluded; from Overdue the
        // flag would already be false and the check would prove nothing.
        pane.reloadItemsBySelection("pH", true, TaskListParams::Kind::ProjectList, 0, 0);
        QVERIFY(!pane.actionModel()->listParams().windowEndExclusive);
    }

    // The date a segment stands for, as opposed to its window. Where there is one it keeps the
    // time of day of now, here 10:00.
    void segmentDates()
    {
        const QDateTime now = kNow;
        // Without a bar the segment number does not matter and now comes back unchanged.
        // Everything and Someday, in the next two checks, stand for no single day and give an
        // invalid date-time.
        QCOMPARE(ReviewSegmentWindows::segmentDate(KyReviewDateBarSetting::NoBar, 11, now), now);
        QCOMPARE(ReviewSegmentWindows::segmentDate(KyReviewDateBarSetting::Long, 0, now), QDateTime());
        QCOMPARE(ReviewSegmentWindows::segmentDate(KyReviewDateBarSetting::Short, 7, now), QDateTime());
        // Week stands for its Monday, the 14th, not for the Sunday on which its window starts.
        QCOMPARE(ReviewSegmentWindows::segmentDate(KyReviewDateBarSetting::Long, 2, now),
                 QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        // Upcoming stands for the day after the long bar's last one: segment 10 is four days from
        // now, and this is five.
        QCOMPARE(ReviewSegmentWindows::segmentDate(KyReviewDateBarSetting::Long, 4, now), now.addDays(5));
        QCOMPARE(ReviewSegmentWindows::segmentDate(KyReviewDateBarSetting::Long, 10, now), now.addDays(4));
        QCOMPARE(ReviewSegmentWindows::segmentDate(KyReviewDateBarSetting::Short, 6, now), now.addDays(1));
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        NuActionDockWidget pane(tdb.db());
        // This form is given neither a layout nor a time. It answers by the clock fixed in init()
        // and, with no setting stored, as the long bar does: segment 5 is yesterday, where the
        // short bar has today.
        QCOMPARE(NuTaskDateBar::segmentDate(5), now.addDays(-1));
        QCOMPARE(NuTaskDateBar::shortWeekday(QDate(2026, 12, 20)), QStringLiteral("SUN"));
        QCOMPARE(NuTaskDateBar::longWeekday(QDate(2026, 12, 14)), QStringLiteral("Monday"));
        // An invalid date gives an empty string, not the name of some day.
        QCOMPARE(NuTaskDateBar::longWeekday(QDate()), QString());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included after it,
// as the last line does; without that its meta-object would not be linked.
MERIVON_TEST_MAIN(TestNuActionDockWidget)
#include "tst_nuactiondockwidget.moc"
