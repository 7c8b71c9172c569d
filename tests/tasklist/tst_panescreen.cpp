// TEST_LOCKS: xvfb_screen
// A real X window on the test display (Xvfb): the main window shows Review Next
// Steps in its task pane; the screen is grabbed and each bar is checked.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "xvfbscreen.h"

#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/reschedulebar.h"
#include "widgets/kydatesegmentcontrol.h"

#include <QScreen>
#include <QSettings>

// Shows the main window on an X display, loads a review list into its task pane and checks a
// grabbed picture of the window for painted bars. Settings, clock and fixture are set up before
// the window is created, so that it starts from a known state. Widget rectangles are then mapped
// into window coordinates, the same ones the picture uses, and the painted pixels inside them are
// counted. Each data row pairs a database driver with a window width.
class TestPaneScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here keeps Qt Test from running the other functions, which need a real X
        // window to grab.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void reviewNextStepsShowsItsBars_data()
    {
        // A window as wide as a 1280-pixel screen at 96 dots per inch, and the
        // first-start width on smaller screens, where the date bar must shrink.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("width");
        for (const QString& driver : TestDatabase::drivers()) {
            for (int width : { 1280, 1100 })
                QTest::addRow("%s-%d", qPrintable(driver), width) << driver << width;
        }
    }
    void reviewNextStepsShowsItsBars()
    {
        TestEnvironment::clearSettings();
        // Has to follow the clearing above, which would remove the entry again.
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        // At 10:00 on the 16th the reviews of 08:00 and 09:30 are due and those of the 17th and
        // 18th are not, hence the two rows expected below.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), R"(
            project Office  uid=pO
              task Call the printer about the quote  review=2026-12-16T08:00 priority=2
              task Draft the meeting agenda  review=2026-12-16T09:30
              task Book the train to Hamburg  review=2026-12-17T09:00
              task Sort the archive  review=2026-12-18T09:00
        )");

        QFETCH(int, width);
        MainWindow window;
        window.setGeometry(0, 40, width, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The widths in the data rows only mean what they say on a display of this size and
        // density.
        QCOMPARE(window.screen()->geometry().width(), 1280);
        QCOMPARE(qRound(window.screen()->logicalDotsPerInch()), 96);
        NuActionDockWidget* pane = window.actionDock();
        pane->reloadItemsBySelection(QStringLiteral("INTERNAL REVIEW NEXT STEPS"), true, TaskListParams::Kind::ProjectList, 0, 0);
        window.activateWindow();
        // Gives layout and painting time to settle before the grab.
        QTest::qWait(400);
        QCOMPARE(pane->actionTreeWidget()->model()->rowCount(QModelIndex()), 2);

        const QImage shot = XvfbScreen::grabWindow(&window);
        QVERIFY(!shot.isNull());
        // Driver and width are part of the file name, so one row's picture does not overwrite
        // another's.
        const QString path = XvfbScreen::saveScreenshot(
            shot, QStringLiteral("pane-review-next-steps-%1-%2.png").arg(TestDatabase::currentDriver()).arg(width));
        QVERIFY(!path.isEmpty());
        qInfo("Review Next Steps screenshot: %s", qPrintable(path));

        KyDateSegmentControl* dates = pane->dateSegmentControl();
        QVERIFY(dates->isVisible());
        // What of the pane the screen shows.
        const QRect paneArea = XvfbScreen::inWindow(pane, pane->rect(), &window)
                                   .intersected(window.screen()->geometry().translated(-window.geometry().topLeft()));
        int whole = 0;
        for (int i = 0; i < dates->count(); ++i) {
            const QRect rect = XvfbScreen::inWindow(dates, dates->segmentRect(i), &window);
            if (!paneArea.contains(rect))
                continue;
            ++whole;
            QVERIFY2(XvfbScreen::paintedPixels(shot, rect) > 30, qPrintable(QStringLiteral("date segment %1 is blank").arg(i)));
        }
        // Without this lower bound a control with no segments would pass the next check as 0 equal
        // to 0. That check then demands that no segment is cut off, at 1100 pixels as well.
        QVERIFY(whole >= 10);
        QCOMPARE(whole, dates->count());
        const struct { QWidget* bar; const char* name; } bars[] = {
            { pane->scopeRow(), "scope row" }, { pane->reviewBars()->rescheduleBar(), "reschedule bar" },
            { pane->actionBar(), "action bar" } };
        for (const auto& entry : bars) {
            QVERIFY2(entry.bar->isVisible(), entry.name);
            QVERIFY2(XvfbScreen::paintedPixels(shot, XvfbScreen::inWindow(entry.bar, entry.bar->rect(), &window)) > 100, entry.name);
        }
        // These two bars must stay hidden in this list.
        QVERIFY(!pane->reviewBars()->trashBar()->isVisible());
        QVERIFY(!pane->reviewBars()->completedBar()->isVisible());
        window.close();
        KyClock::setFixedDateTime(QDateTime());
    }
};

MERIVON_XVFB_TEST_MAIN(TestPaneScreen)

#include "tst_panescreen.moc"
