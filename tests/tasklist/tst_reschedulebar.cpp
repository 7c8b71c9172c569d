// TEST_ZONES: Europe/Berlin
#include "datebarbadges.h"
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "storage/kyclock.h"
#include "storage/kydberrornotifier.h"
#include "storage/kyreschedulebarsetting.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskreviewbars.h"
#include "tasklist/reschedulebar.h"
#include "tasklist/rescheduledates.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kysegmentcontrol.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>

namespace {
// Wednesday 16 December 2026, 10:37:12 in Berlin (09:37:12 UTC).
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 37, 12));

// Dates are in UTC, one hour behind Berlin in December. T1 is due at 09:00, which is ten o'clock
// in Berlin and so already the date that "today at ten" gives. T1a, its sub-task, has the same
// date, to show whether a change spreads downwards. T2 is due on the same day, T3 four days later.
const char* const kFixture = R"(
project Home  uid=pH
  task Call Anna  uid=T1 review=2026-12-16T09:00 priority=3
    task Find number  uid=T1a review=2026-12-16T09:00
  task Water plants  uid=T2 review=2026-12-16T08:00 priority=2
  task Pay rent  uid=T3 review=2026-12-20T08:00 priority=1
)";

// Gives the date as text straight from the table, "<null>" for a task without a date, and an empty
// string when there is no such row.
QString reviewOf(QSqlDatabase db, const QString& uid)
{
    return TestSql::column(db, "select review_dt from nuitems where uid=?", { uid }).value(0);
}

// Asks the pane for its model on each call. A write reloads the list into a new model, so an index
// taken before a click must not be used after it.
QModelIndex rowOf(NuActionDockWidget& pane, const QString& uid)
{
    return pane.actionModel()->indexForUID(uid);
}

// sync() writes the value out at once instead of leaving that to a later moment.
void setSetting(const char* key, const QVariant& value)
{
    QSettings settings;
    settings.setValue(QLatin1String(key), value);
    settings.sync();
}

// Walks the tree depth first. The name is read from its own column, but the children are asked for
// under column 0, where tree models hang them.
void collectNames(const QAbstractItemModel* model, const QModelIndex& parent, QStringList* names)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        *names << model->index(row, KyTaskColumns::ColName, parent).data().toString();
        collectNames(model, model->index(row, 0, parent), names);
    }
}

// Every task the list shows, sub-tasks included, by name.
QStringList rowNames(const QAbstractItemModel* model)
{
    QStringList names;
    collectNames(model, QModelIndex(), &names);
    // Sorted so that the comparisons check which tasks are listed and do not depend on the order
    // of the list.
    names.sort();
    return names;
}
} // namespace

// The reschedule bar under the task list: which date each segment and menu entry
// gives, what is written (rows and change-log rows, one transaction for many
// tasks) and what follows a write.
class TestRescheduleBar : public QObject
{
    Q_OBJECT

    // Clicks a segment of the bar as the user does.
    static void clickSegment(NuActionDockWidget& pane, int segment)
    {
        // The click is sent to the middle of the segment's rectangle and takes the same way as a
        // user's. It also works on a pane that was never shown, as several tests use it.
        KySegmentControl* control = pane.reviewBars()->rescheduleControl();
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->segmentRect(segment).center());
        // A segment with a menu opened it on the press.
        if (QMenu* menu = control->segmentMenu(segment))
            menu->close();
    }

    // Chooses entry `entry` of a segment's menu with the keys, as the user does.
    static bool chooseFromMenu(NuActionDockWidget& pane, int segment, int entry)
    {
        // Returns false when the segment has no menu, when the menu does not open, or when it is
        // still open after Return, so the caller can tell a failed choice from a wrong date.
        KySegmentControl* control = pane.reviewBars()->rescheduleControl();
        QMenu* menu = control->segmentMenu(segment);
        if (!menu)
            return false;
        // The press opens the menu, which then takes the mouse and the keys.
        QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, control->segmentRect(segment).center());
        // Runs the event loop until the menu is up; keys sent before that would not reach it.
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return false;
        // An open menu has no entry marked, so the first Down lands on entry 0 and entry + 1
        // presses are needed: three for entry 2.
        for (int i = 0; i <= entry; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        return !menu->isVisible();
    }

private slots:
    void init()
    {
        // With cleared settings "rescheduleReview" is not set, and the bar then works in the hour
        // mode. Tests that do not set it rely on this, as their expected 09:37:12 shows.
        TestEnvironment::clearSettings();
        // The weekday names on the segments and the dates in the menus follow the default locale,
        // so it is fixed to match the expected texts.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        KyClock::setFixedDateTime(kNow);
    }
    // A null date-time replaces kNow, so the fixed moment does not outlast the test.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // Each row gives a moment, a mode and a choice in words. Besides "click" and "menu" the choice
    // can be "keys N", which presses Right N times and then Space, "hour N E" for the pane's own
    // hour menu of segment N, or "date N E" for its days menu, where N plays no part.
    void eachChoiceGivesItsDate_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("mode");       // "rescheduleReview"
        QTest::addColumn<QString>("choice"); // "click N", "menu N E"
        QTest::addColumn<QString>("stored"); // review_dt of T1 afterwards, "<null>" for none

        // Has no counterpart in February, so adding a month must fall back to the last day, the
        // 28th.
        const QDateTime jan31(QDate(2027, 1, 31), QTime(10, 37, 12));
        // Berlin moves to summer time in the night to 28 March 2027.
        const QDateTime beforeSpring(QDate(2027, 3, 27), QTime(10, 37, 12));
        for (const QString& driver : TestDatabase::drivers()) {
            // Adds a data row with the driver name already filled in and returns it, so the lines
            // below stream only the remaining four cells. The name is part of the row title
            // because titles must differ between drivers.
            const auto row = [&driver](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(driver + QLatin1String(": ") + QLatin1String(name))) << driver;
            };
            // Mode 1 sets the time to the fixed time of day, ten o'clock by default. That is 09:00
            // UTC in winter.
            row("fixed time: tomorrow at ten") << kNow << 1 << "click 1" << "2026-12-17 09:00:00 +0000";
            row("fixed time: today at ten, earlier than now") << kNow << 1 << "click 0" << "2026-12-16 09:00:00 +0000";
            row("fixed time: someday") << kNow << 1 << "click 7" << "<null>";
            // Mode 2 keeps the current time of day down to the second: 10:37:12 in Berlin is
            // stored as 09:37:12.
            row("hour mode: today keeps the time") << kNow << 2 << "click 0" << "2026-12-16 09:37:12 +0000";
            // Segments 2 and 3 are the weekdays two and three days ahead, here Friday the 18th and
            // Saturday the 19th.
            row("hour mode: the weekday in two days") << kNow << 2 << "click 2" << "2026-12-18 09:37:12 +0000";
            row("hour mode: someday") << kNow << 2 << "click 7" << "<null>";
            // A plain click on a segment with a date menu has its own step: seven days for By
            // Days, two weeks for By Weeks and one month for By Months, each at the current time.
            row("by days reached by a click") << kNow << 2 << "click 4" << "2026-12-23 09:37:12 +0000";
            row("by weeks reached by a click") << kNow << 2 << "click 5" << "2026-12-30 09:37:12 +0000";
            row("by months reached by a click") << kNow << 2 << "click 6" << "2027-01-16 09:37:12 +0000";
            // The entry number is the hour: entry 15 is 15:00 in Berlin, stored as 14:00 UTC.
            row("hour menu: 03 PM today") << kNow << 2 << "menu 0 15" << "2026-12-16 14:00:00 +0000";
            // Midnight on Saturday the 19th in Berlin is still 23:00 on the 18th in UTC, so the
            // stored day is one less than the chosen one.
            row("hour menu: 12 AM in three days") << kNow << 2 << "menu 3 0" << "2026-12-18 23:00:00 +0000";
            row("hour menu ignores the fixed time") << kNow << 1 << "hour 1 18" << "2026-12-17 17:00:00 +0000";
            // Entry 2 is three days on, since the menu starts at one. Unlike a click, the date
            // menus drop minutes and seconds: 10:37:12 becomes 10:00:00.
            row("days menu: three days at this hour") << kNow << 2 << "menu 4 2" << "2026-12-19 09:00:00 +0000";
            row("weeks menu: two weeks") << kNow << 2 << "menu 5 1" << "2026-12-30 09:00:00 +0000";
            row("months menu: a month from 31 January") << jan31 << 2 << "menu 6 0" << "2027-02-28 09:00:00 +0000";
            row("date menus ignore the fixed time") << kNow << 1 << "date 4 0" << "2026-12-17 09:00:00 +0000";
            row("the keys: one to the right, then Space") << kNow << 1 << "keys 1" << "2026-12-17 09:00:00 +0000";
            // The local time is kept, not the distance of 24 hours. On 28 March 10:37:12 is two
            // hours ahead of UTC and is stored as 08:37:12; adding 24 hours would give 09:37:12.
            row("tomorrow across the clock change") << beforeSpring << 2 << "click 1" << "2027-03-28 08:37:12 +0000";
        }
    }

    void eachChoiceGivesItsDate()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, mode);
        QFETCH(QString, choice);
        QFETCH(QString, stored);
        // The clock and the mode are set before the pane is built, because the bar creates its
        // menus at construction and the mode decides whether there are hour menus.
        KyClock::setFixedDateTime(now);
        setSetting("rescheduleReview", mode);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QString error;
        QVERIFY2(FixtureTree::write(db, kFixture, &error), qPrintable(error));
        NuActionDockWidget pane(db);
        pane.resize(1000, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.reloadItemsBySelection("pH", true, TaskListParams::Kind::ProjectList, 0, 0);
        // A reload leaves no current task, and without one the bar is disabled, so T1 has to be
        // made current first.
        pane.actionTreeWidget()->setCurrentIndex(rowOf(pane, "T1"));
        // Writing the fixture may leave entries of its own. After this the log holds only what the
        // choice writes.
        QVERIFY(TestSql::clearChangeLog(db));

        const QStringList words = choice.split(QLatin1Char(' '));
        const int segment = words.at(1).toInt();
        if (words.at(0) == QLatin1String("click")) {
            clickSegment(pane, segment);
        } else if (words.at(0) == QLatin1String("keys")) {
            // The keyboard starts on the first segment; Space presses the one reached.
            KySegmentControl* control = pane.reviewBars()->rescheduleControl();
            // The control needs the focus before it is sent keys, as it would after tabbing to it.
            control->setFocus();
            for (int i = 0; i < segment; ++i)
                QTest::keyClick(control, Qt::Key_Right);
            QTest::keyClick(control, Qt::Key_Space);
        } else if (words.at(0) == QLatin1String("menu")) {
            QVERIFY2(chooseFromMenu(pane, segment, words.at(2).toInt()), "menu entry not chosen");
        } else {
            // The fixed-time mode has no hour menus: the pane's own menus serve.
            QMenu* menu = words.at(0) == QLatin1String("hour") ? pane.reviewBars()->hoursMenu(segment)
                                                               : pane.reviewBars()->daysMenu();
            // The entry is triggered directly, without opening the menu, and the test then deletes
            // the menu itself.
            menu->actions().at(words.at(2).toInt())->trigger();
            delete menu;
        }

        QCOMPARE(reviewOf(db, "T1"), stored);
        // A choice that gives the task the date it has already changes nothing and logs nothing.
        const bool moved = stored != QLatin1String("2026-12-16 09:00:00 +0000");
        // One entry for T1 also shows that the sub-task and the other tasks were not written, not
        // even with their old dates.
        QCOMPARE(TestSql::changeLog(db),
                 moved ? QStringList({ TestSql::logEntry("UPDATE", "nuitems", "T1") }) : QStringList());
        // Only the chosen task moves; its sub-task keeps its date.
        QCOMPARE(reviewOf(db, "T1a"), QStringLiteral("2026-12-16 09:00:00 +0000"));
        QCOMPARE(reviewOf(db, "T2"), QStringLiteral("2026-12-16 08:00:00 +0000"));
        // The list shows the task with the date it got.
        const QString shown = rowOf(pane, "T1").siblingAtColumn(KyTaskColumns::ColReviewDt).data().toString();
        // The model gives an empty string for a missing date where the database helper gives
        // "<null>", so the two are brought into line before they are compared.
        QCOMPARE(shown.isEmpty() ? QStringLiteral("<null>") : shown, stored);
        // The bar is a row of push buttons: nothing stays selected.
        for (int i = 0; i < pane.reviewBars()->rescheduleControl()->count(); ++i)
            QVERIFY2(!pane.reviewBars()->rescheduleControl()->isSegmentSelected(i), qPrintable(QString::number(i)));
    }

    // The fixed time of day comes from the settings at each click.
    void fixedTimeOfDay_data()
    {
        // An invalid QVariant in this or the next column means that the setting is not written at
        // all, which is how the defaults are tested.
        QTest::addColumn<QVariant>("hour");
        QTest::addColumn<QVariant>("minute"); // in steps of five
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime tomorrow = kNow.addDays(1);
        const QDate day = tomorrow.date();
        QTest::newRow("defaults") << QVariant() << QVariant() << tomorrow << QDateTime(day, QTime(10, 0));
        // The minute setting counts steps of five, so 3 means 3 * 5 = 15 and the time is 15:15.
        QTest::newRow("quarter past three") << QVariant(15) << QVariant(3) << tomorrow << QDateTime(day, QTime(15, 15));
        QTest::newRow("midnight") << QVariant(0) << QVariant(0) << tomorrow << QDateTime(day, QTime(0, 0));
        QTest::newRow("five to midnight") << QVariant(23) << QVariant(11) << tomorrow << QDateTime(day, QTime(23, 55));
        // A time the preferences cannot set keeps the date rather than losing it.
        QTest::newRow("hour out of range") << QVariant(25) << QVariant(0) << tomorrow << tomorrow;
        // 12 * 5 = 60 is no minute of an hour; the last valid step is 11, which gives 55.
        QTest::newRow("minute out of range") << QVariant(9) << QVariant(12) << tomorrow << tomorrow;
        // A null date means someday. Setting a time of day on it must not turn it into a real
        // date.
        QTest::newRow("someday stays without date") << QVariant(15) << QVariant(3) << QDateTime() << QDateTime();
    }

    // Calls the date calculation alone, without a pane or a database: the settings and the given
    // date are all it depends on.
    void fixedTimeOfDay()
    {
        QFETCH(QVariant, hour);
        QFETCH(QVariant, minute);
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, expected);
        setSetting("rescheduleReview", 1);
        if (hour.isValid())
            setSetting("rescheduleToHour", hour);
        if (minute.isValid())
            setSetting("rescheduleToMinute", minute);
        QCOMPARE(RescheduleDates::withTimeOfDaySetting(date), expected);
        // In the hour mode the time of day stays.
        setSetting("rescheduleReview", 2);
        // In mode 2 the stored hour and minute are still present but must be ignored, so the date
        // comes back as it went in.
        QCOMPARE(RescheduleDates::withTimeOfDaySetting(date), date);
    }

    void manyTasksMoveTogetherOrNotAtAll_data() { TestDatabase::addDriverColumn(); }

    // Covers both ends of a change to several tasks. It first succeeds for T1 and T3, then meets a
    // missing row and must leave the other task as it was.
    void manyTasksMoveTogetherOrNotAtAll()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QString error;
        QVERIFY2(FixtureTree::write(db, kFixture, &error), qPrintable(error));
        NuActionDockWidget pane(db);
        pane.reloadItemsBySelection("pH", true, TaskListParams::Kind::ProjectList, 0, 0);
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        tree->setCurrentIndex(rowOf(pane, "T1"));
        // Adds T3 to the selection while T1 stays the current task. T2 lies outside the selection
        // and serves as the check that only selected tasks move.
        tree->selectionModel()->select(rowOf(pane, "T3"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(TestSql::clearChangeLog(db));

        clickSegment(pane, 1);
        const QString tomorrow = QStringLiteral("2026-12-17 09:37:12 +0000");
        QCOMPARE(reviewOf(db, "T1"), tomorrow);
        QCOMPARE(reviewOf(db, "T3"), tomorrow);
        QCOMPARE(reviewOf(db, "T2"), QStringLiteral("2026-12-16 08:00:00 +0000"));
        QStringList log = TestSql::changeLog(db);
        // The order in which the two tasks are written is not laid down, so the log is sorted
        // before the comparison.
        log.sort();
        QCOMPARE(log, QStringList({ TestSql::logEntry("UPDATE", "nuitems", "T1"),
                                    TestSql::logEntry("UPDATE", "nuitems", "T3") }));

        // One of the tasks is gone behind the list's back: neither moves, and the
        // refusal is announced.
        // The reload gave the tree a new model and selection.
        tree->setCurrentIndex(rowOf(pane, "T2"));
        tree->selectionModel()->select(rowOf(pane, "T3"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The row is deleted in the database only. The list still shows T3, so the click sends a
        // uid that no longer matches anything.
        QVERIFY(TestSql::exec(db, "delete from nuitems where uid=?", { "T3" }));
        // Cleared after the delete, so that anything found below comes from the click.
        QVERIFY(TestSql::clearChangeLog(db));
        QSignalSpy refused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        clickSegment(pane, 7);
        // T2 exists and could have been written on its own. That it keeps its date shows that the
        // whole change was taken back because of T3.
        QCOMPARE(reviewOf(db, "T2"), QStringLiteral("2026-12-16 08:00:00 +0000"));
        QCOMPARE(TestSql::changeLog(db), QStringList());
        // One announcement for the whole change, not one per task.
        QCOMPARE(refused.count(), 1);
    }

    // A pane narrower than the bar shares its width out among the segments, whose
    // labels are shortened and shown whole as tool tips; every choice stays in reach.
    // A pane of the usual width shows them whole.
    void narrowPaneKeepsEverySegmentInReach_data()
    {
        // The second column says whether every label is expected to fit at that width.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        QTest::newRow("usual") << 1000 << true;
        QTest::newRow("narrow") << 450 << false;
    }
    void narrowPaneKeepsEverySegmentInReach()
    {
        QFETCH(int, width);
        QFETCH(bool, whole);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        QString error;
        QVERIFY2(FixtureTree::write(db, kFixture, &error), qPrintable(error));
        NuActionDockWidget pane(db);
        pane.resize(width, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.reloadItemsBySelection("pH", true, TaskListParams::Kind::ProjectList, 0, 0);
        KySegmentControl* control = pane.reviewBars()->rescheduleControl();
        // The layout settles while events are processed, so the check is repeated until it holds.
        // mapTo() turns the control's right edge into the pane's coordinates.
        QTRY_VERIFY(control->mapTo(&pane, QPoint(control->width(), 0)).x() <= pane.width());
        int elided = 0;
        for (int i = 0; i < control->count(); ++i) {
            const QRect rect = control->segmentRect(i);
            QVERIFY2(rect.width() > 0 && rect.right() < control->width(), qPrintable(QString::number(i)));
            // QRect::right() is left + width - 1, so segments that touch differ by one: a segment
            // from 0 with width 50 ends at 49 and the next begins at 50. A gap or an overlap would
            // fail here.
            if (i > 0)
                QCOMPARE(rect.left(), control->segmentRect(i - 1).right() + 1);
            if (!control->isSegmentTextElided(i))
                continue;
            ++elided;
            // Removes the tip of the segment before, so its text is not taken for this one's.
            QToolTip::hideText();
            // The help event is built by hand, with the position both in the control and on the
            // screen, so no hovering or waiting is needed.
            QHelpEvent help(QEvent::ToolTip, rect.center(), control->mapToGlobal(rect.center()));
            QApplication::sendEvent(control, &help);
            QTRY_COMPARE(QToolTip::text(), control->segmentText(i));
        }
        QToolTip::hideText();
        // Works in both directions: no label may be shortened at 1000 pixels, and at least one
        // must be at 450, or the tool tip check above would have tested nothing.
        QCOMPARE(elided == 0, whole);

        // The last choice, Someday, is still a click away.
        pane.actionTreeWidget()->setCurrentIndex(rowOf(pane, "T1"));
        clickSegment(pane, 7);
        QVERIFY(TestSql::value(db, "select review_dt from nuitems where uid=?", { "T1" }).isNull());
    }

    // The bar works on the current task: without one it is not offered.
    void offeredOnlyWithACurrentTask()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        QString error;
        QVERIFY2(FixtureTree::write(db, kFixture, &error), qPrintable(error));
        NuActionDockWidget pane(db);
        KySegmentControl* control = pane.reviewBars()->rescheduleControl();
        // Reads the state of each segment anew on every call, so it can be compared before and
        // after a reload.
        auto offered = [control] {
            QList<bool> enabled;
            for (int i = 0; i < control->count(); ++i)
                enabled << control->segmentEnabled(i);
            return enabled;
        };
        // Built from the control's own count, so the lists match in length whatever number of
        // segments the bar has.
        const QList<bool> all(control->count(), true);
        const QList<bool> none(control->count(), false);
        pane.reloadItemsBySelection("pH", true, TaskListParams::Kind::ProjectList, 0, 0);
        QCOMPARE(offered(), none);
        pane.actionTreeWidget()->setCurrentIndex(rowOf(pane, "T1"));
        QCOMPARE(offered(), all);
        // The write reloads the list, which has no current task then.
        clickSegment(pane, 7);
        QVERIFY(TestSql::value(db, "select review_dt from nuitems where uid=?", { "T1" }).isNull());
        QCOMPARE(offered(), none);
        // Here nothing is written: the reload alone drops the current task, and the bar has to
        // follow.
        pane.actionTreeWidget()->setCurrentIndex(rowOf(pane, "T2"));
        pane.reloadItemsBySelection("pH", true, TaskListParams::Kind::ProjectList, 0, 0);
        QCOMPARE(offered(), none);
    }

    void withoutACurrentTaskNothingHappens()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        QString error;
        QVERIFY2(FixtureTree::write(db, kFixture, &error), qPrintable(error));
        NuActionDockWidget pane(db);
        pane.reloadItemsBySelection("pH", true, TaskListParams::Kind::ProjectList, 0, 0);
        QVERIFY(TestSql::clearChangeLog(db));
        // A reload would give the pane another model, so the address kept here shows at the end
        // whether one took place.
        const ActionModel* shown = pane.actionModel();
        // Takes two segments with an hour menu and one without, since a press is handled
        // differently when there is a menu to open.
        for (int segment : { 0, 1, 7 })
            clickSegment(pane, segment);
        QMenu* hours = pane.reviewBars()->rescheduleControl()->segmentMenu(0);
        // The slot is called directly, past the disabled control, so it has to notice by itself
        // that there is no current task.
        pane.reviewBars()->rescheduleBar()->hourChosen(hours->actions().at(3));
        QVERIFY(!pane.reviewBars()->rescheduleControl()->isSegmentSelected(0));
        QCOMPARE(TestSql::changeLog(db), QStringList());
        // Compares the list with the table, so a date changed in only one of the two would show up
        // even with an empty change log.
        for (const char* uid : { "T1", "T2", "T3" })
            QCOMPARE(rowOf(pane, uid).siblingAtColumn(KyTaskColumns::ColReviewDt).data().toString(), reviewOf(db, uid));
        // Not even reloaded.
        QCOMPARE(pane.actionModel(), shown);
        for (int i = 0; i < pane.reviewBars()->rescheduleControl()->count(); ++i)
            QVERIFY(!pane.reviewBars()->rescheduleControl()->isSegmentSelected(i));
    }

    // Shows the list of one day and moves tasks out of it. The rows, the counts on the date bar
    // and the drawn badges have to follow each write, while the chosen day stays selected.
    void aTaskLeavesTheDayItNoLongerBelongsTo()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        QString error;
        QVERIFY2(FixtureTree::write(db, kFixture, &error), qPrintable(error));
        NuActionDockWidget pane(db);
        pane.resize(1000, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.reloadItemsBySelection("INTERNAL REVIEW TODAY", true, TaskListParams::Kind::ProjectList, 0, 0);
        // T3, due on the 20th, is missing, and the sub-task "Find number" is counted as a row of
        // its own.
        QCOMPARE(rowNames(pane.actionModel()), QStringList({ "Call Anna", "Find number", "Water plants" }));
        KyDateSegmentControl* days = pane.dateSegmentControl();
        const int today = DateBarBadges::number(days, 6);
        const int tomorrow = DateBarBadges::number(days, 7);
        // The pictures are kept besides the numbers, so the test also notices a count that changed
        // without its badge being drawn again.
        const QImage todayBadge = days->segmentIcon(6).pixmap(QSize(30, 10)).toImage();
        const QImage tomorrowBadge = days->segmentIcon(7).pixmap(QSize(30, 10)).toImage();

        pane.actionTreeWidget()->setCurrentIndex(rowOf(pane, "T2"));
        clickSegment(pane, 1);
        QCOMPARE(rowNames(pane.actionModel()), QStringList({ "Call Anna", "Find number" }));
        // The day counts moved with the task.
        QCOMPARE(DateBarBadges::number(days, 6), today - 1);
        QCOMPARE(DateBarBadges::number(days, 7), tomorrow + 1);
        QVERIFY(days->segmentIcon(6).pixmap(QSize(30, 10)).toImage() != todayBadge);
        QVERIFY(days->segmentIcon(7).pixmap(QSize(30, 10)).toImage() != tomorrowBadge);
        // The reload after the write must not jump to the day the task went to: segment 6, Today,
        // stays selected.
        QCOMPARE(days->selectedSegment(), 6);

        // Someday: no date, listed under Someday.
        pane.actionTreeWidget()->setCurrentIndex(rowOf(pane, "T1"));
        clickSegment(pane, 7);
        QCOMPARE(reviewOf(db, "T1"), QStringLiteral("<null>"));
        // Opens the Someday list, where T1 must turn up now that its date is null.
        days->setSegmentSelected(11, true, true);
        QVERIFY(rowNames(pane.actionModel()).contains("Call Anna"));
    }

    // No fixture is written, because the menus depend on the clock, the locale and the mode and
    // not on any task. The mode is not set, so the hour menus are there.
    void menusCarryTheirChoices()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        NuActionDockWidget pane(tdb.db());
        KySegmentControl* control = pane.reviewBars()->rescheduleControl();
        QCOMPARE(control->count(), 8);
        const QStringList texts = { "Today", "Tomorrow", "Friday", "Saturday", "By Days", "By Weeks", "By Months",
                                    "Someday" };
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(control->segmentText(i), texts.at(i));
        const auto caption = pane.reviewBars()->rescheduleBar()->findChild<QLabel*>();
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("Schedule Next Review"));

        // Turns a menu into lines of the form "text = data", so one comparison covers the label
        // and the value behind it. An entry without its menu as parent is reported instead, since
        // it would not be deleted along with the menu.
        const auto entries = [](QMenu* menu) {
            QStringList result;
            for (QAction* action : menu->actions()) {
                if (action->parent() != menu)
                    return QStringList({ "entry not owned by its menu" });
                const QVariant data = action->data();
                // Hour entries carry a string, date entries a QDateTime. The latter is written in
                // a fixed format, so the expected value does not depend on the locale.
                result << action->text() + QLatin1String(" = ")
                        + (data.metaType().id() == QMetaType::QDateTime
                               ? data.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                               : data.toString());
            }
            return result;
        };
        const QStringList hours = entries(control->segmentMenu(1));
        QCOMPARE(hours.size(), 24);
        // The data reads "segment:hour", so the handler can tell from the entry alone which day it
        // belongs to: "1:0" is segment 1, tomorrow, at hour 0.
        QCOMPARE(hours.at(0), QStringLiteral("12 AM = 1:0"));
        QCOMPARE(hours.at(6), QStringLiteral("06 AM = 1:6"));
        QCOMPARE(hours.at(11), QStringLiteral("11 AM = 1:11"));
        // Midnight and noon are the two hours where a 12-hour label is easily wrong: hour 0 is 12
        // AM and hour 12 is 12 PM.
        QCOMPARE(hours.at(12), QStringLiteral("12 PM = 1:12"));
        QCOMPARE(hours.at(13), QStringLiteral("01 PM = 1:13"));
        QCOMPARE(hours.at(23), QStringLiteral("11 PM = 1:23"));

        const QStringList days = entries(control->segmentMenu(4));
        QCOMPARE(days.size(), 14);
        // The entries carry the current time down to the second; the cut to the full hour is made
        // when an entry is chosen. The singular "Day" is used for one only.
        QCOMPARE(days.at(0), QStringLiteral("+01 Day - Thu 12/17/26 = 2026-12-17 10:37:12"));
        QCOMPARE(days.at(1), QStringLiteral("+02 Days - Fri 12/18/26 = 2026-12-18 10:37:12"));
        QCOMPARE(days.at(13), QStringLiteral("+14 Days - Wed 12/30/26 = 2026-12-30 10:37:12"));
        const QStringList weeks = entries(control->segmentMenu(5));
        QCOMPARE(weeks.size(), 14);
        QCOMPARE(weeks.at(0), QStringLiteral("+01 Week - 12/23/26 = 2026-12-23 10:37:12"));
        // 14 weeks are 98 days, which lead from 16 December 2026 to 24 March 2027.
        QCOMPARE(weeks.at(13), QStringLiteral("+14 Weeks - 3/24/27 = 2027-03-24 10:37:12"));
        const QStringList months = entries(control->segmentMenu(6));
        QCOMPARE(months.size(), 12);
        QCOMPARE(months.at(0), QStringLiteral("+01 Month - 1/16/27 = 2027-01-16 10:37:12"));
        QCOMPARE(months.at(11), QStringLiteral("+12 Months - 12/16/27 = 2027-12-16 10:37:12"));
        // Someday has nothing further to choose, so a press acts at once.
        QCOMPARE(control->segmentMenu(7), nullptr);
    }

    // A pane left open overnight must not offer yesterday's dates. The test moves the clock,
    // switches the mode both ways and checks texts and menus after each update.
    void dayBreakRenewsTextsAndMenus()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        // Set before the pane is built, because the constructor reads the mode to decide on the
        // hour menus.
        setSetting("rescheduleReview", 1);
        NuActionDockWidget pane(tdb.db());
        KySegmentControl* control = pane.reviewBars()->rescheduleControl();
        // Built in the fixed-time mode: no hour menus.
        for (int segment = 0; segment < 4; ++segment)
            QCOMPARE(control->segmentMenu(segment), nullptr);
        // Kept in a QPointer, which turns null when the menu is deleted, so the check further down
        // can tell a replaced menu from one left behind.
        QPointer<QMenu> oldDays = control->segmentMenu(4);
        QVERIFY(oldDays);

        // Two days later, the menus switched on.
        KyClock::setFixedDateTime(kNow.addDays(2));
        // The type is set first and the update follows, so the menus are built for the new mode
        // and the new day together.
        pane.setRescheduleDisplayBarType(KyRescheduleBarSetting::WithHourMenus);
        pane.dayBreakUpdate(true);
        // The clock now stands on Friday the 18th, so two and three days ahead are Sunday and
        // Monday.
        QCOMPARE(control->segmentText(2), QStringLiteral("Sunday"));
        QCOMPARE(control->segmentText(3), QStringLiteral("Monday"));
        for (int segment = 0; segment < 4; ++segment)
            QVERIFY(control->segmentMenu(segment));
        QVERIFY(!oldDays); // the replaced menu is gone
        // "+01 Day" counts from the moved clock: two days after kNow plus one makes three.
        QCOMPARE(control->segmentMenu(4)->actions().at(0)->data().toDateTime(), kNow.addDays(3));

        pane.setRescheduleDisplayBarType(KyRescheduleBarSetting::AtFixedTime);
        pane.dayBreakUpdate(false);
        for (int segment = 0; segment < 4; ++segment)
            QCOMPARE(control->segmentMenu(segment), nullptr);
        // Only the hour menus belong to a mode; the date menus are there in both.
        QVERIFY(control->segmentMenu(6));
    }

    // The click reloads the list, which would throw away a title still being typed. The open
    // editor therefore has to be written before the date is.
    void anOpenEditorIsWrittenFirst()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        QString error;
        QVERIFY2(FixtureTree::write(db, kFixture, &error), qPrintable(error));
        NuActionDockWidget pane(db);
        pane.resize(1000, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.reloadItemsBySelection("pH", true, TaskListParams::Kind::ProjectList, 0, 0);
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        const QModelIndex row = rowOf(pane, "T2");
        tree->setCurrentIndex(row);
        tree->edit(row);
        // The editor is a child of the viewport, not of the tree itself, and is found by its
        // object name.
        auto* title = tree->viewport()->findChild<QLineEdit*>(QStringLiteral("titleLineEdit"));
        QVERIFY2(title, "no editor open");
        // The text is put in without Return or a change of focus, so at this point it exists in
        // the editor alone.
        title->setText(QStringLiteral("Water the plants"));
        clickSegment(pane, 1);
        QCOMPARE(TestSql::column(db, "select name from nuitems where uid=?", { "T2" }),
                 QStringList({ "Water the plants" }));
        // Both changes must arrive: the title from the editor and the date from the click, neither
        // overwriting the other.
        QCOMPARE(reviewOf(db, "T2"), QStringLiteral("2026-12-17 09:37:12 +0000"));
    }
};

MERIVON_TEST_MAIN(TestRescheduleBar)
#include "tst_reschedulebar.moc"
