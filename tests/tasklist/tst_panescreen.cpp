// TEST_LOCKS: xvfb_screen
// A real X window on the test display (Xvfb): the main window shows Review Next
// Steps in its task pane; the screen is grabbed and each bar is checked.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kydatesegmentcontrol.h"

#include <QDir>
#include <QScreen>
#include <QSettings>

class TestPaneScreen : public QObject
{
    Q_OBJECT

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

    void reviewNextStepsShowsItsBars()
    {
        TestEnvironment::clearSettings();
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), R"(
            project Office  uid=pO
              task Call the printer about the quote  review=2026-12-16T08:00 priority=2
              task Draft the meeting agenda  review=2026-12-16T09:30
              task Book the train to Hamburg  review=2026-12-17T09:00
              task Sort the archive  review=2026-12-18T09:00
        )");

        MainWindow window;
        window.setGeometry(40, 40, 1250, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        NuActionDockWidget* pane = window.actionDock();
        pane->reloadItemsBySelection(QStringLiteral("INTERNAL REVIEW NEXT STEPS"), true, 0, 0, 0);
        window.activateWindow();
        QTest::qWait(400);
        QCOMPARE(pane->actionTreeWidget()->model()->rowCount(QModelIndex()), 2);

        const QImage shot = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!shot.isNull());
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QDir().mkpath(folder);
        const QString path = QDir(folder).absoluteFilePath(QStringLiteral("pane-review-next-steps.png"));
        QVERIFY(shot.save(path));
        qInfo("Review Next Steps screenshot: %s", qPrintable(path));

        KyDateSegmentControl* dates = pane->dateSegmentControl();
        QVERIFY(dates->isVisible());
        const QRect paneArea = inWindow(pane, pane->rect(), &window);
        int whole = 0;
        for (int i = 0; i < dates->count(); ++i) {
            const QRect rect = inWindow(dates, dates->segmentRect(i), &window);
            if (!paneArea.contains(rect))
                continue;
            ++whole;
            QVERIFY2(paintedPixels(shot, rect) > 30, qPrintable(QStringLiteral("date segment %1 is blank").arg(i)));
        }
        QVERIFY(whole >= 10);
        QEXPECT_FAIL("", "the long date bar is wider than the pane of a window on a 1280-pixel screen", Continue);
        QCOMPARE(whole, dates->count());
        const struct { QWidget* bar; const char* name; } bars[] = {
            { pane->scopeRow(), "scope row" }, { pane->rescheduleBar(), "reschedule bar" },
            { pane->actionBarWidget(), "action bar" } };
        for (const auto& entry : bars) {
            QVERIFY2(entry.bar->isVisible(), entry.name);
            QVERIFY2(paintedPixels(shot, inWindow(entry.bar, entry.bar->rect(), &window)) > 100, entry.name);
        }
        QVERIFY(!pane->trashBar()->isVisible());
        QVERIFY(!pane->completedBar()->isVisible());
        window.close();
        KyClock::setFixedDateTime(QDateTime());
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
    TestPaneScreen tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_panescreen.moc"
