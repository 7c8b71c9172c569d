// Where the main window goes: its first-start geometry fitted into the work area,
// a saved geometry too small or off every screen replaced by it, and the strip the
// drop frame keeps free.
#include "testdatabase.h"
#include "testenvironment.h"

#include "shell/kydroptargetwindow.h"
#include "panels/kywindowplacement.h"
#include "shell/mainwindow.h"

#include <QScreen>
#include <QSettings>

using Strut = QVector<quint32>;

// Checks window placement in two layers: the rectangle arithmetic of KyWindowPlacement and
// KyDropTargetWindow with fixed numbers, then a real MainWindow on the test screen. The arithmetic
// tests pass in work areas, screens and scale factors, so their results do not depend on the
// display. The MainWindow tests store a geometry first where they need one, then compare the
// window with its own firstStartGeometry() and minimumSizeHint(). init() clears the settings
// before every row, so no saved geometry carries over from one row to the next.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }

    void fitted_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QSize>("least");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        // 1280 / 1.5 = 853.3 and 1024 / 1.5 = 682.7, rounded to 853 and 683.
        const QRect scaled(0, 0, 853, 683); // 1280 x 1024 at scale 1.5
        QTest::newRow("fits as it is") << QRect(100, 100, 800, 500) << QSize(600, 400) << QRect(0, 0, 1280, 1024)
                                       << QRect(100, 100, 800, 500);
        // The width is cut to 853, which leaves 0 as the one possible x. The height fits, since 30
        // + 650 = 680, so y stays.
        QTest::newRow("wider than the area") << QRect(-123, 30, 1100, 650) << QSize(700, 450) << scaled
                                             << QRect(0, 30, 853, 650);
        QTest::newRow("taller than the area") << QRect(100, 30, 700, 900) << QSize(700, 450) << scaled
                                              << QRect(100, 0, 700, 683);
        // Grown to 800 x 520, the window would end at 920, so x moves back to 853 - 800 = 53. 100
        // + 520 = 620 still fits and y stays at 100.
        QTest::newRow("below the least size") << QRect(120, 100, 613, 483) << QSize(800, 520) << scaled
                                              << QRect(53, 100, 800, 520);
        // The least size wins over the work area: the window sticks out at the right and bottom
        // and keeps its top left corner in view.
        QTest::newRow("least size above the area") << QRect(0, 0, 500, 400) << QSize(900, 700) << scaled
                                                   << QRect(0, 0, 900, 700);
        // The size fits; just the corner moves, out from under the panel and the strip.
        QTest::newRow("work area beside a panel and a strip") << QRect(0, 0, 1100, 650) << QSize(700, 450)
                                                              << QRect(20, 28, 1260, 996) << QRect(20, 28, 1100, 650);
        // With an empty work area the least size still applies, but the position is left as it
        // was, even at a negative x.
        QTest::newRow("no work area known") << QRect(-38, 30, 600, 400) << QSize(700, 450) << QRect()
                                            << QRect(-38, 30, 700, 450);
    }
    void fitted()
    {
        QFETCH(QRect, wanted);
        QFETCH(QSize, least);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(KyWindowPlacement::fitted(wanted, least, available), expected);
    }

    void savedNormalGeometry()
    {
        QWidget window;
        window.setGeometry(40, 50, 640, 480);
        QCOMPARE(KyWindowPlacement::savedNormalGeometry(window.saveGeometry()), QRect(40, 50, 640, 480));
        // Nothing at all, foreign bytes, and a real geometry cut off after 12 bytes: the last one
        // begins correctly, so a check of its start alone would not catch it. Each has to give an
        // invalid rectangle.
        for (const QByteArray& bad : { QByteArray(), QByteArray("not a geometry"), window.saveGeometry().left(12) })
            QVERIFY(!KyWindowPlacement::savedNormalGeometry(bad).isValid());
    }

    void usable_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("expected");
        QTest::newRow("on the screen") << QRect(100, 100, 900, 600) << true;
        QTest::newRow("saved at another scale") << QRect(100, 100, 518, 369) << false;
        // The least size in the test is 800 x 520, so a height of 519 is already too small while
        // 520 would do.
        QTest::newRow("one pixel short") << QRect(100, 100, 800, 519) << false;
        QTest::newRow("off every screen") << QRect(5000, 4000, 900, 600) << false;
        // The screens end at 1280 + 1920 = 3200, which leaves 10 pixels of this window in view:
        // too few to count as on a screen.
        QTest::newRow("only a sliver on a screen") << QRect(3190, 100, 900, 600) << false;
        QTest::newRow("on the second screen") << QRect(1400, 100, 900, 600) << true;
        // 380 columns lie on the first screen and 520 on the second. Neither holds the whole
        // window, and it still counts as usable.
        QTest::newRow("between the screens") << QRect(900, 100, 900, 600) << true;
        QTest::newRow("invalid") << QRect() << false;
    }
    void usable()
    {
        QFETCH(QRect, geometry);
        QFETCH(bool, expected);
        const QList<QRect> screens{ QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080) };
        QCOMPARE(KyWindowPlacement::usable(geometry, QSize(800, 520), screens), expected);
    }

    void savedGeometryThatCannotServeGivesWayToTheFirstStart_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<bool>("restored");
        QTest::newRow("saved at scale 1.5") << QRect(100, 100, 518, 369) << false;
        QTest::newRow("off every screen") << QRect(5000, 4000, 1000, 700) << false;
        QTest::newRow("usable") << QRect(60, 70, 1120, 680) << true;
    }
    void savedGeometryThatCannotServeGivesWayToTheFirstStart()
    {
        QFETCH(QRect, saved);
        QFETCH(bool, restored);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        {
            // A plain widget stands in for the earlier session. Its geometry has to be stored
            // before the MainWindow below is made, as nothing asks that window to restore it
            // later.
            QWidget previous;
            previous.setGeometry(saved);
            QSettings().setValue(QStringLiteral("MainWindow/geometry"), previous.saveGeometry());
        }
        MainWindow window;
        // The 518 wide row tests something only while the window needs more than that; this fails
        // if the minimum ever shrinks below it.
        QVERIFY(window.minimumSizeHint().width() > 518);
        if (restored) {
            // Just the size is compared, so the row says nothing about the restored position.
            QCOMPARE(window.geometry().size(), saved.size());
        } else {
            QCOMPARE(window.geometry(), window.firstStartGeometry());
            QVERIFY(window.geometry().width() >= window.minimumSizeHint().width());
            QVERIFY(window.geometry().height() >= window.minimumSizeHint().height());
            QVERIFY(window.screen()->geometry().intersects(window.geometry()));
        }
    }

    void firstStartGeometryHoldsTheBarsAndStaysOnTheScreen()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        const QRect available = window.screen()->availableGeometry();
        const QRect first = window.firstStartGeometry();
        QVERIFY(first.width() >= window.minimumSizeHint().width());
        QVERIFY(first.height() >= window.minimumSizeHint().height());
        // The left and top edges hold without a condition, while right and bottom depend on the
        // screen: a least size larger than the work area sticks out there, as in the fitted()
        // rows.
        QVERIFY(first.left() >= available.left());
        QVERIFY(first.top() >= available.top());
        // Where the screen holds the least size, the window stays inside it.
        if (window.minimumSizeHint().width() <= available.width())
            QVERIFY(first.right() <= available.right());
        if (window.minimumSizeHint().height() <= available.height())
            QVERIFY(first.bottom() <= available.bottom());
    }

    void dropFrameKeepsItsStripFree_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QRect>("strip");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<Strut>("expected");
        // The first two values are the widths kept free at the left and right. Values 4 and 5 are
        // the first and last row of a left strip, 6 and 7 those of a right one. The last row is
        // inclusive: 40 + 120 - 1 = 159.
        QTest::newRow("left") << 0 << QRect(0, 40, 20, 120) << 1.0
                              << Strut{ 20, 0, 0, 0, 40, 159, 0, 0, 0, 0, 0, 0 };
        // Results are in scaled pixels: 20 x 1.5 = 30, 170 x 1.5 = 255 and 290 x 1.5 - 1 = 434.
        QTest::newRow("left, second frame, scale 1.5") << 0 << QRect(0, 170, 20, 120) << 1.5
                                                       << Strut{ 30, 0, 0, 0, 255, 434, 0, 0, 0, 0, 0, 0 };
        QTest::newRow("right") << 1 << QRect(1260, 40, 20, 120) << 1.0
                               << Strut{ 0, 20, 0, 0, 0, 0, 40, 159, 0, 0, 0, 0 };
        // At the right the width runs from the strip's scaled left edge to the screen's edge: 840
        // x 1.5 = 1260 and 1280 - 1260 = 20, not 20 x 1.5 = 30.
        QTest::newRow("right, scale 1.5") << 1 << QRect(840, 40, 20, 120) << 1.5
                                          << Strut{ 0, 20, 0, 0, 0, 0, 60, 239, 0, 0, 0, 0 };
        // A frame that is not shown reserves nothing, which is twelve zeros and not an empty list.
        QTest::newRow("not shown") << 2 << QRect() << 1.0 << Strut(12, 0);
    }
    void dropFrameKeepsItsStripFree()
    {
        QFETCH(int, position);
        QFETCH(QRect, strip);
        QFETCH(qreal, ratio);
        QFETCH(Strut, expected);
        const auto at = KyDropFrameSetting::Position(position);
        // 1280 is the screen's width and is already in scaled pixels, so it is not multiplied by
        // the ratio.
        QCOMPARE(KyDropTargetWindow::reservedStrip(at, strip, ratio, 1280), expected);
    }
};

MERIVON_TEST_MAIN(TestWindowPlacement)

#include "tst_windowplacement.moc"
