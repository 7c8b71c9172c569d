// TEST_LOCKS: xvfb_screen
// A real X window on the test display (Xvfb): the main window shows the
// project dashboard; the screen is grabbed and every tile is checked to be
// painted with its header, status strip and task rows.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "xvfbscreen.h"

#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "tasklist/kydashboardtilesettings.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nuprojectdashboardtile.h"
#include "tasklist/nuprojectdashboardwidget.h"

#include <QPushButton>
#include <QScrollArea>
#include <QSettings>

class TestDashboardScreen : public QObject
{
    Q_OBJECT

    // The tile lies wholly in the window and is drawn: its name, its rows and
    // its status strip in the project's colour.
    static void checkTile(const QImage& shot, QWidget* window, NuProjectDashboardTile* tile, int rows)
    {
        const QByteArray name = tile->projectUID().toUtf8();
        QVERIFY2(tile->isVisible(), name.constData());
        QCOMPARE(tile->taskTree()->model()->rowCount(QModelIndex()), rows);
        const QRect area = XvfbScreen::inWindow(tile, tile->rect(), window);
        QVERIFY2(QRect(QPoint(0, 0), shot.size()).contains(area), name.constData());
        QPushButton* label = tile->nameButton();
        QVERIFY2(XvfbScreen::paintedPixels(shot, XvfbScreen::inWindow(label, label->rect(), window)) > 30,
                 name.constData());
        QPushButton* toggle = tile->toggleButton();
        QVERIFY2(XvfbScreen::paintedPixels(shot, XvfbScreen::inWindow(toggle, toggle->rect(), window)) > 30,
                 name.constData());
        // The switch's caption fits its button.
        QVERIFY2(toggle->fontMetrics().horizontalAdvance(toggle->text()) <= toggle->width(), name.constData());
        QWidget* tasks = tile->taskTree();
        QVERIFY2(XvfbScreen::paintedPixels(shot, XvfbScreen::inWindow(tasks, tasks->rect(), window)) > 100,
                 name.constData());
        const QRect strip = XvfbScreen::inWindow(tile->statusStrip(), tile->statusStrip()->rect(), window);
        const QColor colour = shot.pixelColor(strip.center());
        if (tile->projectUID() == QLatin1String("pO"))
            QVERIFY2(colour.red() > 200 && colour.green() < 60, name.constData());
        else if (tile->projectUID() == QLatin1String("pG"))
            QVERIFY2(colour.red() > 200 && colour.green() > 200 && colour.blue() < 60, name.constData());
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void theDashboardShowsItsTiles()
    {
        TestEnvironment::clearSettings();
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), R"(
            project Office & Home  uid=pO  status=2
              task Call the printer about the quote  priority=3  flagged
              task Draft the meeting agenda  priority=2
              task Book the train to Hamburg
              task Sort the archive  completed=2026-12-15T09:00
            project Garden  uid=pG  status=1
              task Order seeds  review=2026-12-16T08:00
            task Read the new contract  project='GLOBAL INBOX'  review=2026-12-10T08:00
            task Answer the landlord  project='GLOBAL INBOX'  review=2026-12-16T09:00
        )");
        KyDashboardTileSettings::save({ "GLOBAL INBOX", "pO", "INTERNAL REVIEW TODAY", "pG", "INTERNAL REVIEW OVERDUE" });

        MainWindow window;
        window.setGeometry(40, 40, 1250, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.action("goProjectDashboard")->trigger();
        window.activateWindow();
        QTest::qWait(400);

        NuProjectDashboardWidget* dashboard = window.actionDock()->projectDashboard();
        QVERIFY(dashboard->isVisible());
        const QList<NuProjectDashboardTile*> tiles = dashboard->tiles();
        QCOMPARE(tiles.size(), 5);
        // The switch of one tile shows its completed tasks on screen too.
        tiles.at(1)->toggleButton()->click();
        QTest::qWait(200);

        const QImage shot = XvfbScreen::grabWindow(&window);
        QVERIFY(!shot.isNull());
        const QString path = XvfbScreen::saveScreenshot(shot, QStringLiteral("project-dashboard.png"));
        QVERIFY(!path.isEmpty());
        qInfo("Project dashboard screenshot: %s", qPrintable(path));

        const int expectedRows[] = { 2, 1, 2, 1, 1 };
        for (int i = 0; i < 4; ++i)
            checkTile(shot, &window, tiles.at(i), expectedRows[i]);
        // The fifth lies below the window's bottom edge until scrolled to.
        dashboard->scrollArea()->ensureWidgetVisible(tiles.at(4), 0, 0);
        QTest::qWait(200);
        const QImage scrolled = XvfbScreen::grabWindow(&window);
        XvfbScreen::saveScreenshot(scrolled, QStringLiteral("project-dashboard-scrolled.png"));
        checkTile(scrolled, &window, tiles.at(4), expectedRows[4]);

        // Two tiles a row; the fifth alone at the left, at half the width.
        QCOMPARE(tiles.at(0)->y(), tiles.at(1)->y());
        QVERIFY(tiles.at(1)->x() > tiles.at(0)->x());
        QCOMPARE(tiles.at(4)->x(), tiles.at(0)->x());
        QVERIFY(qAbs(tiles.at(4)->width() - tiles.at(0)->width()) <= 2);
        window.close();
        KyClock::setFixedDateTime(QDateTime());
    }
};

MERIVON_XVFB_TEST_MAIN(TestDashboardScreen)

#include "tst_dashboardscreen.moc"
