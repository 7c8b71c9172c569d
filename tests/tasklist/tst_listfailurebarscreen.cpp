// TEST_LOCKS: xvfb_screen
// TEST_FONTS: second
// TEST_SCALES: 1.5
// The strip that says a list could be read only in part, as the screen shows it in the
// task pane (Xvfb): between the scope row and the rows, as wide as the pane, and as high
// as all its words need at any width, at scale 1 and 1.5 and in a second font family.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testsql.h"
#include "xvfbscreen.h"

#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nulistfailurebar.h"
#include "tasklist/nutaskscoperow.h"

#include <QScreen>

namespace {

// The strip's words are dark on a light ground; the rows' ground is grey.
bool isInk(const QColor& colour)
{
    return colour.red() < 160 && colour.green() < 130 && colour.blue() < 100;
}

// Dark pixels in an area given in window pixels.
int inkIn(const QImage& shot, const QRect& area, qreal ratio)
{
    const QRect device = QRect(QPoint(qFloor(area.left() * ratio), qFloor(area.top() * ratio)),
                               QPoint(qCeil((area.right() + 1) * ratio) - 1, qCeil((area.bottom() + 1) * ratio) - 1))
                             .intersected(shot.rect());
    int ink = 0;
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x)
            ink += isInk(shot.pixelColor(x, y));
    return ink;
}

} // namespace

class TestListFailureBarScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void theStripReadsWholeAboveTheRows_data()
    {
        QTest::addColumn<int>("width");
        // Narrow enough that its words take several lines, and wide enough for one or two.
        for (int width : { 360, 560, 820 })
            QTest::addRow("%d", width) << width;
    }
    void theStripReadsWholeAboveTheRows()
    {
        QFETCH(int, width);
        TestEnvironment::clearSettingsPastFirstRun();
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), R"(
            defaults task  deleted_flag=0
            project Office  uid=pO
              task Call the printer about the quote
              task Draft the meeting agenda
              task Book the train to Hamburg
        )");
        // The attachments cannot be read: every row is there, but not what it shows beside.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter table nuattachments rename to nuattachments_away")));

        NuActionDockWidget pane(tdb.db());
        pane.setGeometry(10, 40, width, 560);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QVERIFY2(pane.screen()->geometry().contains(pane.frameGeometry()), "the pane does not fit on the screen");
        pane.reloadItemsBySelection(QStringLiteral("pO"), true, TaskListParams::Kind::ProjectList, 0, 0);
        const NuListFailureBar* bar = pane.listFailureBar();
        NuActionTreeWidget* tree = pane.actionTreeWidget();
        QTRY_VERIFY(bar->isVisible());
        QTRY_COMPARE(tree->model()->rowCount(), 3);
        QVERIFY2(bar->text().contains(QStringLiteral("incomplete")), qPrintable(bar->text()));
        QVERIFY2(bar->failure().contains(QStringLiteral("nuattachments")), qPrintable(bar->failure()));

        // As high as its words at its width, as wide as the pane, between the scope row and
        // the rows, overlapping neither.
        QTRY_VERIFY(bar->height() >= bar->heightForWidth(bar->width()));
        QCOMPARE(bar->width(), pane.width());
        const QRect strip = XvfbScreen::inWindow(const_cast<NuListFailureBar*>(bar), bar->rect(), &pane);
        const QRect scope = XvfbScreen::inWindow(pane.scopeRow(), pane.scopeRow()->rect(), &pane);
        const QRect rows = XvfbScreen::inWindow(tree->viewport(), tree->viewport()->rect(), &pane);
        QVERIFY(pane.rect().contains(strip));
        QVERIFY2(!scope.intersects(strip) && scope.bottom() < strip.top(), "the strip lies over the scope row");
        QVERIFY2(!rows.intersects(strip) && strip.bottom() < rows.top(), "the strip lies over the rows");

        // On the screen: its words are painted, and none reaches its edges, where a cut
        // line would (the words keep a margin on every side).
        const qreal ratio = pane.devicePixelRatioF();
        const QRect words = strip.adjusted(3, 3, -3, -3);
        QImage shot;
        QTRY_VERIFY((shot = XvfbScreen::grabWindow(&pane), inkIn(shot, words, ratio) > 200));
        XvfbScreen::saveScreenshot(shot, QStringLiteral("list-failure-bar-%1-%2-%3.png")
                                             .arg(QString::fromLatin1(qgetenv("MERIVON_TEST_FONTS")))
                                             .arg(ratio)
                                             .arg(width));
        const QRect bottomEdge(strip.left(), strip.bottom() - 2, strip.width(), 3);
        const QRect rightEdge(strip.right() - 2, strip.top(), 3, strip.height());
        QCOMPARE(inkIn(shot, bottomEdge, ratio), 0);
        QCOMPARE(inkIn(shot, rightEdge, ratio), 0);
        // The last line is there: ink in the lowest line's height above the bottom margin.
        const int line = QFontMetrics(bar->font()).height();
        QVERIFY(inkIn(shot, QRect(strip.left(), strip.bottom() - 6 - line, strip.width(), line), ratio) > 10);
    }
};

MERIVON_XVFB_TEST_MAIN(TestListFailureBarScreen)
#include "tst_listfailurebarscreen.moc"
