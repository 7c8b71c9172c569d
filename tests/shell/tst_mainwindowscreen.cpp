// TEST_LOCKS: xvfb_screen
// A real X window on the test display (Xvfb): the main window is shown, grabbed
// from the screen and its painted parts are checked region by region.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "xvfbscreen.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "panels/nupickerpopover.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"

#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QWindow>

class TestMainWindowScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void screenshotShowsRowsAndControls()
    {
        TestEnvironment::clearSettings();
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), R"(
            defaults task  project='GLOBAL INBOX' task_type=0 priority=2 level=0 created_dt=2026-12-01T09:00
            task Call the printer about the quote  uid=screen-task-1
            task Draft the meeting agenda  uid=screen-task-2
            task Book the train to Hamburg  uid=screen-task-3
        )");

        MainWindow window;
        window.setGeometry(40, 40, 1100, 650);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QTest::qWait(400);

        NuActionTreeWidget* tasks = window.actionDock()->actionTreeWidget();
        QCOMPARE(tasks->model()->rowCount(QModelIndex()), 3);

        QScreen* screen = window.screen();
        QVERIFY(screen);
        const QImage shot = XvfbScreen::grabWindow(&window);
        QVERIFY(!shot.isNull());
        QVERIFY(shot.width() >= window.width() - 2);

        const QString path = XvfbScreen::saveScreenshot(shot, QStringLiteral("mainwindow.png"));
        QVERIFY(!path.isEmpty());
        qInfo("Main window screenshot: %s", qPrintable(path));

        // Each task row carries painted text; the empty list below the rows does not.
        for (int row = 0; row < 3; ++row) {
            const QModelIndex index = tasks->model()->index(row, 0, QModelIndex());
            const QRect rect = XvfbScreen::inWindow(tasks->viewport(), tasks->visualRect(index), &window);
            QVERIFY2(rect.height() > 8, qPrintable(QString::number(rect.height())));
            QVERIFY2(XvfbScreen::paintedPixels(shot, rect) > 40, qPrintable(QStringLiteral("task row %1 is blank").arg(row)));
        }
        const QRect lastRow = XvfbScreen::inWindow(tasks->viewport(),
                                       tasks->visualRect(tasks->model()->index(2, 0, QModelIndex())), &window);
        const QRect below(lastRow.left(), lastRow.bottom() + 40, lastRow.width(), 80);
        QVERIFY2(XvfbScreen::paintedPixels(shot, below) < 20, "the empty list area is painted over");

        // The library shows the Inbox row.
        NuProjectTreeWidget* library = window.projectDock()->projectTreeWidget();
        const QRect inbox = XvfbScreen::inWindow(library->viewport(), library->visualRect(library->currentIndex()), &window);
        QVERIFY2(XvfbScreen::paintedPixels(shot, inbox) > 30, "the library's Inbox row is blank");

        // The menu bar titles and the five status bar buttons are drawn.
        const QRect menuBar = XvfbScreen::inWindow(window.menuBar(), window.menuBar()->rect(), &window);
        QVERIFY2(XvfbScreen::paintedPixels(shot, menuBar) > 100, "the menu bar is blank");
        for (QPushButton* button : window.statusBarButtons()) {
            const QRect rect = XvfbScreen::inWindow(button, button->rect(), &window);
            QVERIFY2(XvfbScreen::paintedPixels(shot, rect) > 10, "a status bar button is blank");
        }
        window.close();
    }

    // The panels drawn through OpenGL live in windows of their own: the main window
    // itself paints in software, as a plain window does, also once a picker made
    // beside it holds its view. A main window drawn through OpenGL would compose
    // every paint there, which without a graphics card takes the processor.
    void mainWindowPaintsWithoutOpenGL()
    {
        TestEnvironment::clearSettings();
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.setGeometry(40, 40, 900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.windowHandle());
        QCOMPARE(window.windowHandle()->surfaceType(), QSurface::RasterSurface);

        auto* picker = new NuPickerPopOver(&window);
        picker->createPropertiesView(QStringLiteral("NuCalendarPicker.qml"));
        QVERIFY(picker->isWindow());
        QTest::qWait(50);
        QCOMPARE(window.windowHandle()->surfaceType(), QSurface::RasterSurface);
        delete picker;
    }
};

MERIVON_XVFB_TEST_MAIN(TestMainWindowScreen)

#include "tst_mainwindowscreen.moc"
