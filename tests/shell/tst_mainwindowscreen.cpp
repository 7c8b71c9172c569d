// TEST_LOCKS: xvfb_screen
// A real X window on the test display (Xvfb): the main window is shown, grabbed
// from the screen and its painted parts are checked region by region.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"

#include <QDir>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStatusBar>

class TestMainWindowScreen : public QObject
{
    Q_OBJECT

private:
    // How many pixels of the area differ clearly from its most common colour.
    static int paintedPixels(const QImage& image, const QRect& area)
    {
        QHash<QRgb, int> histogram;
        const QRect clipped = area.intersected(image.rect());
        for (int y = clipped.top(); y <= clipped.bottom(); ++y)
            for (int x = clipped.left(); x <= clipped.right(); ++x)
                ++histogram[image.pixel(x, y)];
        QRgb background = 0;
        int most = -1;
        for (auto it = histogram.cbegin(); it != histogram.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                background = it.key();
            }
        }
        int painted = 0;
        for (int y = clipped.top(); y <= clipped.bottom(); ++y)
            for (int x = clipped.left(); x <= clipped.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                const int d = qAbs(qRed(p) - qRed(background)) + qAbs(qGreen(p) - qGreen(background))
                    + qAbs(qBlue(p) - qBlue(background));
                if (d > 90)
                    ++painted;
            }
        return painted;
    }

    static QRect inWindow(QWidget* widget, const QRect& rect, QWidget* window)
    {
        return QRect(widget->mapTo(window, rect.topLeft()), rect.size());
    }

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
        const QImage shot = screen->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!shot.isNull());
        QVERIFY(shot.width() >= window.width() - 2);

        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QDir().mkpath(folder);
        const QString path = QDir(folder).absoluteFilePath(QStringLiteral("mainwindow.png"));
        QVERIFY(shot.save(path));
        qInfo("Main window screenshot: %s", qPrintable(path));

        // Each task row carries painted text; the empty list below the rows does not.
        for (int row = 0; row < 3; ++row) {
            const QModelIndex index = tasks->model()->index(row, 0, QModelIndex());
            const QRect rect = inWindow(tasks->viewport(), tasks->visualRect(index), &window);
            QVERIFY2(rect.height() > 8, qPrintable(QString::number(rect.height())));
            QVERIFY2(paintedPixels(shot, rect) > 40, qPrintable(QStringLiteral("task row %1 is blank").arg(row)));
        }
        const QRect lastRow = inWindow(tasks->viewport(),
                                       tasks->visualRect(tasks->model()->index(2, 0, QModelIndex())), &window);
        const QRect below(lastRow.left(), lastRow.bottom() + 40, lastRow.width(), 80);
        QVERIFY2(paintedPixels(shot, below) < 20, "the empty list area is painted over");

        // The library shows the Inbox row.
        NuProjectTreeWidget* library = window.projectDock()->projectTreeWidget();
        const QRect inbox = inWindow(library->viewport(), library->visualRect(library->currentIndex()), &window);
        QVERIFY2(paintedPixels(shot, inbox) > 30, "the library's Inbox row is blank");

        // The menu bar titles and the five status bar buttons are drawn.
        const QRect menuBar = inWindow(window.menuBar(), window.menuBar()->rect(), &window);
        QVERIFY2(paintedPixels(shot, menuBar) > 100, "the menu bar is blank");
        for (QPushButton* button : window.statusBarButtons()) {
            const QRect rect = inWindow(button, button->rect(), &window);
            QVERIFY2(paintedPixels(shot, rect) > 10, "a status bar button is blank");
        }
        window.close();
    }
};

int main(int argc, char** argv)
{
    const QByteArray display = qgetenv("MERIVON_TEST_XDISPLAY");
    if (display.isEmpty()) {
        fprintf(stderr, "FAIL: MERIVON_TEST_XDISPLAY is not set: this test needs the Xvfb display that "
                        "scripts/test starts.\n");
        return 1;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    TestEnvironment merivonTestEnv;
    QApplication app(argc, argv);
    TestEnvironment::applyApplicationNames();
    TestMainWindowScreen tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_mainwindowscreen.moc"
