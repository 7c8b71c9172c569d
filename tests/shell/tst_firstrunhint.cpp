// The first-run hint over the task list: where its picture lands in the window
// the program opens on a first start, and what it leaves uncovered.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "shell/kyclickhereoverlay.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/reschedulebar.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kysegmentcontrol.h"

#include <QImage>
#include <QSettings>

class TestFirstRunHint : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }

    // First starts size the window to the screen less 120 and 100 pixels a side.
    void hintLeavesTheBarsBelowItVisible_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1280 x 800") << QSize(1280, 800);
        QTest::newRow("1366 x 768") << QSize(1366, 768);
        QTest::newRow("1440 x 900") << QSize(1440, 900);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080);
    }

    void hintLeavesTheBarsBelowItVisible()
    {
        QFETCH(QSize, screen);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        QVERIFY(window.firstRun()->overlayActive());
        window.resize(screen.width() - 240, screen.height() - 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        KyClickHereOverlay* overlay = window.firstRunOverlay();
        QVERIFY(overlay->isVisible());

        NuActionDockWidget* pane = window.actionDock();
        QWidget* bar = pane->reviewBars()->rescheduleBar();
        QVERIFY(bar->isVisible());
        QWidget* segments = pane->reviewBars()->rescheduleControl();
        QWidget* add = pane->actionBar()->addButton();
        const QRect barRect(bar->mapTo(&window, QPoint(0, 0)), bar->size());
        const QRect segmentsRect(segments->mapTo(&window, QPoint(0, 0)), segments->size());
        const QRect addRect(add->mapTo(&window, QPoint(0, 0)), add->size());

        const QImage picture = QImage(QStringLiteral(":icons2/IntroClickHere.png"))
                                   .convertToFormat(QImage::Format_ARGB32);
        const QRect placed = KyClickHereOverlay::pictureRect(overlay->height());
        QCOMPARE(placed.size(), picture.size());
        const QPoint origin = overlay->mapTo(&window, placed.topLeft());

        int drawn = 0;
        QPoint tip(-1, -1);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (qAlpha(picture.pixel(x, y)) < 16)
                    continue;
                ++drawn;
                const QPoint at = origin + QPoint(x, y);
                QVERIFY2(!barRect.contains(at) && !segmentsRect.contains(at) && !addRect.contains(at),
                         qPrintable(QStringLiteral("picture pixel %1,%2 covers a bar at %3,%4")
                                        .arg(x).arg(y).arg(at.x()).arg(at.y())));
                if (at.y() > tip.y())
                    tip = at;
            }
        }
        QVERIFY(drawn > 1000);
        // The lowest point of the picture is its pointer: over the Add Task
        // button's column, just above the bar between them.
        QVERIFY2(tip.x() >= addRect.left() && tip.x() <= addRect.right(),
                 qPrintable(QStringLiteral("tip at x %1, button from %2 to %3")
                                .arg(tip.x()).arg(addRect.left()).arg(addRect.right())));
        QVERIFY2(tip.y() < barRect.top() && tip.y() > barRect.top() - 24,
                 qPrintable(QStringLiteral("tip at y %1, bar at %2, segments at %3")
                                .arg(tip.y()).arg(barRect.top()).arg(segmentsRect.top())));
    }

    void hintGoesOnceTheShownListHasATask_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("shown"); // the list shown after start; "" for the Inbox alone
        QTest::addColumn<bool>("hintAtStart");
        QTest::addColumn<bool>("hintAfter");
        QTest::newRow("empty database") << "" << "" << true << true;
        QTest::newRow("task in the inbox") << "task Mail  uid=T1 project='GLOBAL INBOX'" << "" << false << false;
        QTest::newRow("task in a project, inbox empty") << "project Home  uid=pH\n  task Paint  uid=T1"
                                                        << "pH" << true << false;
        QTest::newRow("empty project") << "project Home  uid=pH" << "pH" << true << true;
    }

    // The hint asks for a first task: once the list on show has one (the tutorial
    // entries, a database full of tasks), it goes, for good.
    void hintGoesOnceTheShownListHasATask()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, shown);
        QFETCH(bool, hintAtStart);
        QFETCH(bool, hintAfter);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        if (!fixture.isEmpty())
            MERIVON_FIXTURE(tdb.db(), fixture);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.firstRunOverlay()->isVisible(), hintAtStart);
        if (!shown.isEmpty())
            window.listNavigator()->goToProject(shown);
        QCOMPARE(window.firstRunOverlay()->isVisible(), hintAfter);
        QCOMPARE(window.firstRun()->overlayActive(), hintAfter);
        QCOMPARE(QSettings().contains(QStringLiteral("firstRunDialogDisabled")), !hintAfter);
        // Back on the empty Inbox it stays away.
        window.action("goInbox")->trigger();
        QCOMPARE(window.firstRunOverlay()->isVisible(), hintAfter);
    }
};

MERIVON_TEST_MAIN(TestFirstRunHint)
#include "tst_firstrunhint.moc"
