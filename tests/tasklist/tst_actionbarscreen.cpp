// TEST_LOCKS: xvfb_screen
// TEST_FONTS: second
// TEST_SCALES: 1.5
// The dark action bar under the task list, as the screen shows it (Xvfb) at any scale:
// one ground from edge to edge, with no seam between its buttons, whatever pixel
// their edges fall on.
#include "testenvironment.h"
#include "windowmanager.h"
#include "xvfbscreen.h"

#include "tasklist/nutaskactionbar.h"
#include "widgets/kyactionbarbutton.h"

#include <QScreen>

class TestActionBarScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void oneGroundWithoutSeams_data()
    {
        QTest::addColumn<int>("width");
        // Widths that put the growing blank buttons' edges on whole and on half pixels.
        for (int width : { 700, 701, 733 })
            QTest::addRow("%d", width) << width;
    }
    void oneGroundWithoutSeams()
    {
        QFETCH(int, width);
        NuTaskActionBar bar;
        bar.setGeometry(10, 60, width, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY2(bar.screen()->geometry().contains(bar.frameGeometry()), "the bar does not fit on the screen");
        QTest::qWait(100);
        const qreal ratio = bar.devicePixelRatioF();
        const QImage shown = XvfbScreen::grabWindow(&bar);
        XvfbScreen::saveScreenshot(shown, QStringLiteral("action-bar-%1-%2-%3.png")
                                              .arg(QString::fromLatin1(qgetenv("MERIVON_TEST_FONTS")))
                                              .arg(ratio)
                                              .arg(width));

        // The band between the top shadow (eight rows) and the highest picture, where every
        // button shows its ground alone.
        int pictureTop = bar.height();
        QList<int> edges;
        for (KyActionBarButton* button : bar.findChildren<KyActionBarButton*>()) {
            if (!button->pixmap().isNull())
                pictureTop = qMin(pictureTop, button->height() / 2 - button->pixmap().height() / 2 - 4);
            edges << button->geometry().right() + 1;
        }
        QVERIFY2(pictureTop > 10, qPrintable(QString::number(pictureTop)));
        QVERIFY(edges.size() > 5);
        const int first = qCeil(9 * ratio);
        const int last = qFloor(pictureTop * ratio) - 1;
        QVERIFY(last >= first);
        for (int y = first; y <= last; ++y) {
            // Every pixel of the row has the row's colour, at the buttons' edges too.
            const QColor ground = shown.pixelColor(shown.width() / 2, y);
            QVERIFY2(ground.value() < 160, qPrintable(ground.name()));
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                const int d = qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green())
                    + qAbs(c.blue() - ground.blue());
                QVERIFY2(d <= 6, qPrintable(QStringLiteral("row %1: %2 at x %3 (button edges at %4), %5 elsewhere")
                                                .arg(y)
                                                .arg(c.name())
                                                .arg(x)
                                                .arg([&] {
                                                    QStringList at;
                                                    for (int e : edges)
                                                        at << QString::number(e * ratio);
                                                    return at.join(QLatin1Char(','));
                                                }())
                                                .arg(ground.name())));
            }
        }
    }
};

MERIVON_XVFB_TEST_MAIN(TestActionBarScreen)
#include "tst_actionbarscreen.moc"
