/*
 * Checks a bar that shows a label, selection segments, a separator and filter segments in one row
 * and offers the filters that do not fit in a menu. The helpers at the top work out from font
 * metrics where each text should lie, independently of the bar. Bar fills a KyScopeBar and keeps
 * that expected layout beside it. The tests then send mouse events to the expected rectangles and
 * compare indexes, signals and the pixels of a grabbed image.
 */
#include "testenvironment.h"

#include "widgets/kyfontfallback.h"
#include "widgets/kyscopebar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// Every expected rectangle is measured with this font, so it has to match the one the bar uses. A
// different size or weight would shift each segment after the label.
QFont barFont()
{
    return kyFallbackFont(QStringLiteral("Helvetica Neue"), 11, QFont::Bold);
}

// Where the bar puts one text whose box starts at x.
QRect expectedRect(const QString& text, int x)
{
    // The text is measured in a box at the top left, so the result starts at x. The shift then
    // moves it down, which puts the top of each rectangle at 5.
    return QFontMetrics(barFont()).boundingRect(QRect(x, 0, 320, 100), Qt::TextSingleLine, text).translated(0, 5);
}

// Positions in the bar's own coordinates. The separator is an x value and not a rectangle.
struct ExpectedLayout
{
    QRect label;
    QList<QRect> selections;
    float separator = 0;
    QList<QRect> filters;
};

// Runs from left to right with one x: the label starts at 10, each following text 15 after the
// last column of the one before, and the separator takes a gap of 15 on both sides. If the label's
// last column is 49, the first selection starts at 64. The width of the bar plays no part, so
// filters that do not fit get rectangles too.
ExpectedLayout expectedLayout(const QString& label, const QStringList& selections, const QStringList& filters)
{
    ExpectedLayout layout;
    layout.label = expectedRect(label, 10);
    float x = layout.label.right() + 15;
    for (const QString& title : selections) {
        layout.selections << expectedRect(title, int(std::trunc(x)));
        x = layout.selections.last().right() + 15;
    }
    layout.separator = x;
    x += 15;
    for (const QString& title : filters) {
        layout.filters << expectedRect(title, int(std::trunc(x)));
        x = layout.filters.last().right() + 15;
    }
    return layout;
}

// The titles and the ids further down belong together by position: index 3 is "Office move" with
// the id "p-office". An entry added to Filters needs its partner in FilterIds.
const QStringList Selections{QStringLiteral("Projects"), QStringLiteral("Contexts")};
const QStringList Filters{QStringLiteral("All"), QStringLiteral("Garden"), QStringLiteral("Renovation"),
                          QStringLiteral("Office move"), QStringLiteral("Taxes")};

// The task list's scope bar: "Scope:", Projects / Contexts, then project filters.
const QStringList FilterIds{QStringLiteral("INTERNAL DISPLAY ALL"), QStringLiteral("p-garden"),
                            QStringLiteral("p-renovation"), QStringLiteral("p-office"), QStringLiteral("p-taxes")};

// The task list's scope bar: "Scope:", Projects / Contexts, then project filters,
// added while the bar is addedAtWidth wide (-1: as made), then made width wide.
struct Bar
{
    KyScopeBar bar;
    ExpectedLayout layout;
    explicit Bar(int width = 900, const QStringList& filters = Filters, const QStringList& ids = FilterIds,
                 int addedAtWidth = -1)
    {
        if (addedAtWidth > 0)
            bar.resize(addedAtWidth, 24);
        // The label comes first because it is measured when the next segment is added (see
        // labelIsMeasuredAtTheNextLayout). Set last, it would leave the segments where an empty
        // label puts them.
        bar.setSelectionLabel(QStringLiteral("Scope:"));
        bar.addSelectionSegment(Selections.at(0), QStringLiteral("INTERNAL PROJECTS"));
        bar.addSelectionSegment(Selections.at(1), QStringLiteral("INTERNAL CONTEXTS"));
        for (int i = 0; i < filters.size(); ++i)
            bar.addFilterSegment(filters.at(i), ids.at(i));
        // Resized after the segments are in, so the bar has to cope with a width other than the
        // one it was filled at.
        bar.resize(width, 24);
        layout = expectedLayout(QStringLiteral("Scope:"), Selections, filters);
    }
    // Sends no release. The bar selects on the press, and the tests of segment edges rely on that.
    void press(const QPoint& pos) { QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, pos); }
    void click(const QPoint& pos) { QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, pos); }
    void hover(const QPoint& pos)
    {
        // The event goes straight to the bar with no button held, so the place of the real pointer
        // does not matter and the effect is there when the call returns.
        QMouseEvent move(QEvent::MouseMove, pos, bar.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&bar, &move);
    }
};

} // namespace

class TestKyScopeBar : public QObject
{
    Q_OBJECT

private slots:
    void basics();
    void layoutFollowsTheTexts();
    void selectionClicks();
    void filterClicksAndIds();
    void hoverPillFollowsThePointer();
    void releasedSegmentStaysPressedUntilTheMove();
    void paintsGroundPillsAndSeparator();
    void hiddenFiltersGoIntoTheMenu_data();
    void hiddenFiltersGoIntoTheMenu();
    void manyFiltersFollowTheWidth_data();
    void manyFiltersFollowTheWidth();
    void labelIsMeasuredAtTheNextLayout();
    void removingSegmentsKeepsTheSelection();
    void swappedSegmentsAreOfferedWhole();

private:
    QStringList openMenuAndChoose(Bar& bar, const QString& choice);
};

// Opens the marker's menu, picks the entry with the given text and returns the entries' titles, a
// checked one with "*" added. An empty or unknown choice closes the menu without picking. If no
// menu comes up, the list stays empty, which the caller's comparison reports.
QStringList TestKyScopeBar::openMenuAndChoose(Bar& bar, const QString& choice)
{
    QStringList titles;
    // Set up before the press because the menu is expected to run its own event loop inside it.
    // The callback works from within that loop, so titles is still alive when it is filled through
    // the reference.
    QTimer::singleShot(0, this, [&titles, choice] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            titles << action->text() + (action->isChecked() ? QStringLiteral("*") : QString());
            if (action->text() == choice)
                chosen = action;
        }
        if (chosen) {
            // Making the entry active and pressing Return triggers it the way a user at the
            // keyboard would, so the menu closes itself as well.
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    // Closes a popup that is still open after three seconds, so that a failing choice ends the
    // test instead of blocking it. As a local object the timer goes away with the function and
    // cannot hit a later test's menu.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    guard.start(3000);
    bar.press(bar.bar.extensionMarkerRect().center());
    // The press was answered by the menu, so the matching release is sent afterwards to leave the
    // bar without a button held.
    QTest::mouseRelease(&bar.bar, Qt::LeftButton, Qt::NoModifier, bar.bar.extensionMarkerRect().center());
    return titles;
}

void TestKyScopeBar::basics()
{
    KyScopeBar bar;
    QVERIFY(bar.hasMouseTracking());
    QCOMPARE(bar.minimumSizeHint(), QSize(200, 24));
    // A bar without segments already reports selection 0, while the filter index starts at -1,
    // meaning none.
    QCOMPARE(bar.selectedSelectionSegment(), 0);
    QCOMPARE(bar.selectedFilterSegment(), -1);
    QCOMPARE(bar.selectedFilterID(), QString());
    bar.resize(300, 24);
    // The marker is 20 wide and leaves one column free at the right edge, so it starts at the
    // width minus 21: 300 - 21 = 279. Its height is that of the bar.
    QCOMPARE(bar.extensionMarkerRect(), QRect(279, 0, 20, 24));
    bar.resize(500, 30);
    QCOMPARE(bar.extensionMarkerRect(), QRect(479, 0, 20, 30));
}

void TestKyScopeBar::layoutFollowsTheTexts()
{
    Bar bar;
    // Hit testing shows where each segment lies: a press in the rect of the second
    // selection selects it, a press one pixel right of it does not.
    QSignalSpy selection(&bar.bar, &KyScopeBar::selectionChanged);
    const QRect contexts = bar.layout.selections.at(1);
    QCOMPARE(contexts.left(), int(std::trunc(bar.layout.selections.at(0).right() + 15.0f)));
    // One column past the segment lies in the gap between the texts, so nothing may change.
    bar.press(QPoint(contexts.right() + 1, contexts.center().y()));
    QCOMPARE(selection.count(), 0);
    // bottomRight() is the last point still inside the rectangle. Together with the press before,
    // it fixes the edge to the pixel.
    bar.press(contexts.bottomRight());
    QCOMPARE(selection.count(), 1);

    QSignalSpy filter(&bar.bar, &KyScopeBar::filterChanged);
    const QRect first = bar.layout.filters.at(0);
    QCOMPARE(first.left(), int(std::trunc(bar.layout.separator + 15)));
    // The gap between the separator and the first filter belongs to neither.
    bar.press(QPoint(first.left() - 1, first.center().y()));
    QCOMPARE(filter.count(), 0);
    bar.press(first.topLeft());
    QCOMPARE(filter.count(), 1);
    QCOMPARE(bar.bar.selectedFilterSegment(), 0);
    // Texts start five rows down.
    QCOMPARE(first.top(), 5);
    // Filter 0 is already selected, and a press one row above its text must leave it so.
    bar.press(QPoint(first.center().x(), 4));
    QCOMPARE(bar.bar.selectedFilterSegment(), 0);
}

void TestKyScopeBar::selectionClicks()
{
    Bar bar;
    QSignalSpy selection(&bar.bar, &KyScopeBar::selectionChanged);
    QSignalSpy filter(&bar.bar, &KyScopeBar::filterChanged);
    // The first selection is the current one from the start, so clicking it is no change and sends
    // no signal.
    bar.click(bar.layout.selections.at(0).center());
    QCOMPARE(selection.count(), 0);
    bar.click(bar.layout.selections.at(1).center());
    QCOMPARE(selection.count(), 1);
    QCOMPARE(bar.bar.selectedSelectionSegment(), 1);
    bar.click(bar.layout.selections.at(1).center());
    QCOMPARE(selection.count(), 1);
    // The label and the separator are drawn in the same row as the segments but must not react to
    // clicks.
    bar.click(bar.layout.label.center());
    bar.click(QPoint(int(bar.layout.separator), 12));
    QCOMPARE(selection.count(), 1);
    QCOMPARE(filter.count(), 0);
    // Only the left button selects.
    QTest::mouseClick(&bar.bar, Qt::RightButton, Qt::NoModifier, bar.layout.selections.at(0).center());
    QCOMPARE(bar.bar.selectedSelectionSegment(), 1);
}

void TestKyScopeBar::filterClicksAndIds()
{
    Bar bar;
    QSignalSpy filter(&bar.bar, &KyScopeBar::filterChanged);
    bar.click(bar.layout.filters.at(2).center());
    QCOMPARE(filter.count(), 1);
    QCOMPARE(bar.bar.selectedFilterSegment(), 2);
    QCOMPARE(bar.bar.selectedFilterID(), QStringLiteral("p-renovation"));
    bar.click(bar.layout.filters.at(2).center());
    QCOMPARE(filter.count(), 1);

    QCOMPARE(bar.bar.filterSegmentWithID(QStringLiteral("p-office")), 3);
    QCOMPARE(bar.bar.filterSegmentWithID(QStringLiteral("INTERNAL DISPLAY ALL")), 0);
    QCOMPARE(bar.bar.filterSegmentWithID(QStringLiteral("nothing")), -1);

    // Setting the index from code changes the id but sends no signal: the count stays at 1 from
    // the click above.
    bar.bar.setSelectedFilterSegment(4);
    QCOMPARE(filter.count(), 1);
    QCOMPARE(bar.bar.selectedFilterID(), QStringLiteral("p-taxes"));
    // There are five filters, so 9 points past the end. The call is accepted, and the id reads as
    // empty, just as it does for -1.
    bar.bar.setSelectedFilterSegment(9);
    QCOMPARE(bar.bar.selectedFilterID(), QString());
    bar.bar.setSelectedFilterSegment(-1);
    QCOMPARE(bar.bar.selectedFilterID(), QString());
}

void TestKyScopeBar::hoverPillFollowsThePointer()
{
    Bar bar;
    const QRect target = bar.layout.filters.at(1);
    // Four columns left of the text lies inside the pill but outside the glyphs, so the pixel
    // shows the plain pill colour.
    const QPoint pillEdge(target.left() - 4, target.center().y());
    const QColor before = bar.bar.grab().toImage().pixelColor(pillEdge);

    bar.hover(target.center());
    QCOMPARE(bar.bar.grab().toImage().pixelColor(pillEdge), QColor(153, 153, 153));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&bar.bar, &leave);
    QCOMPARE(bar.bar.grab().toImage().pixelColor(pillEdge), before);
    // Makes sure that the colour before was not the hover colour already, in which case the checks
    // above would hold without any change.
    QVERIFY(before != QColor(153, 153, 153));
}

void TestKyScopeBar::releasedSegmentStaysPressedUntilTheMove()
{
    Bar bar;
    const QRect target = bar.layout.selections.at(1);
    // The third rectangle of a pill shows one row above the text's bottom.
    const QPoint pillEdge(target.left() - 4, target.center().y());
    // The click includes the release, yet the pressed grey of 112 must still be drawn, because no
    // move has followed.
    bar.click(target.center());
    QCOMPARE(bar.bar.grab().toImage().pixelColor(pillEdge), QColor(112, 112, 112));
    // The move ends the pressed look, and the pill goes to the lighter grey of 153.
    bar.hover(target.center());
    QCOMPARE(bar.bar.grab().toImage().pixelColor(pillEdge), QColor(153, 153, 153));
}

void TestKyScopeBar::paintsGroundPillsAndSeparator()
{
    Bar bar;
    bar.bar.setSelectedFilterSegment(0);
    const QImage image = bar.bar.grab().toImage();

    // Grey band: light at the top, darker below.
    const QColor top = image.pixelColor(bar.bar.width() - 40, 0);
    // Column 860 of 900 lies to the right of the filters and to the left of the marker, so both
    // rows show the bare band.
    const QColor low = image.pixelColor(bar.bar.width() - 40, 21);
    QVERIFY2(qAbs(top.red() - 239) <= 2, qPrintable(top.name()));
    QVERIFY2(low.red() < 212 && low.red() > 200, qPrintable(low.name()));

    // The selected selection (Projects) and the selected filter (All) sit on a grey pill.
    for (const QRect& rect : {bar.layout.selections.at(0), bar.layout.filters.at(0)})
        QCOMPARE(image.pixelColor(rect.left() - 4, rect.center().y()), QColor(153, 153, 153));
    // The unselected selection has no pill.
    const QRect contexts = bar.layout.selections.at(1);
    QVERIFY(image.pixelColor(contexts.left() - 4, contexts.center().y()) != QColor(153, 153, 153));

    // The separator: a grey line, drawn smoothly across its column.
    const int x = int(bar.layout.separator);
    // A line smoothed over two columns has no fixed colour, so limits are used: below 185 on the
    // line, and above 210 on the band four columns further on.
    QVERIFY2(image.pixelColor(x, 12).red() < 185, qPrintable(image.pixelColor(x, 12).name()));
    QVERIFY(image.pixelColor(x + 4, 12).red() > 210);

    // Wide enough for every filter: no marker.
    const QRect marker = bar.bar.extensionMarkerRect();
    // The scan covers rows 0 to 19 of the 24. The band stays above 190 there, while the marker's
    // strokes have a red of 43 and would fail at once.
    for (int y = marker.top(); y <= marker.bottom() - 4; ++y)
        for (int mx = marker.left(); mx <= marker.right(); ++mx)
            QVERIFY(image.pixelColor(mx, y).red() > 190);

    // A bar without filters still draws its separator and no marker.
    KyScopeBar plain;
    plain.setSelectionLabel(QStringLiteral("Scope:"));
    plain.addSelectionSegment(Selections.at(0), QStringLiteral("INTERNAL PROJECTS"));
    plain.resize(300, 24);
    const ExpectedLayout plainLayout = expectedLayout(QStringLiteral("Scope:"), {Selections.at(0)}, {});
    const QImage plainImage = plain.grab().toImage();
    QVERIFY(plainImage.pixelColor(int(plainLayout.separator), 12).red() < 185);
    QVERIFY(plainImage.pixelColor(plain.extensionMarkerRect().left() + 8, 12).red() > 190);
}

void TestKyScopeBar::hiddenFiltersGoIntoTheMenu_data()
{
    // A count of -1 stands for a bar too narrow for any filter. The number of expected signals is
    // 0 wherever the selected index ends up as it was.
    QTest::addColumn<int>("visibleFilters"); // how many filters fit; -1 for none at all
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("preselected");
    QTest::addColumn<int>("expectedFilter");
    QTest::addColumn<int>("expectedSignals");

    QTest::newRow("two fit, choose Office move") << 2 << QStringLiteral("Office move") << 0 << 3 << 1;
    // "Taxes" is filter 4 and already selected, so choosing it again closes the menu without a
    // signal.
    QTest::newRow("two fit, choose selected") << 2 << QStringLiteral("Taxes") << 4 << 4 << 0;
    // The empty choice matches no entry, so the helper closes the menu, and filter 1 must stay
    // selected.
    QTest::newRow("two fit, cancel") << 2 << QString() << 1 << 1 << 0;
    QTest::newRow("none fit, choose All") << -1 << QStringLiteral("All") << -1 << 0 << 1;
}

void TestKyScopeBar::hiddenFiltersGoIntoTheMenu()
{
    QFETCH(int, visibleFilters);
    QFETCH(QString, choice);
    QFETCH(int, preselected);
    QFETCH(int, expectedFilter);
    QFETCH(int, expectedSignals);

    const ExpectedLayout layout = expectedLayout(QStringLiteral("Scope:"), Selections, Filters);
    // The narrowest width at which exactly `visibleFilters` filters are drawn.
    const int width = visibleFilters < 0 ? 200 : layout.filters.at(visibleFilters - 1).right() + 22;
    // The marker begins at width - 21. If the last fitting filter ends at column 200, the width is
    // 222, the marker starts at 201, and one column less would push that filter into the menu.
    Bar bar(width);
    // Done before the spy is set up, so that only the choice from the menu is counted.
    bar.bar.setSelectedFilterSegment(preselected);
    bar.bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar.bar));

    // The marker is drawn: dark chevron strokes inside its rect.
    const QImage image = bar.bar.grab().toImage();
    const QRect marker = bar.bar.extensionMarkerRect();
    // One pixel on a stroke of the chevron is enough to show that the marker is drawn.
    QCOMPARE(image.pixelColor(marker.left() + 8, marker.top() + 10), QColor(43, 57, 64));
    if (visibleFilters > 0) {
        // The last fitting filter is drawn, the next one is not.
        const QRect next = layout.filters.at(visibleFilters);
        // The next filter would reach the marker's first column or go beyond it, so it has to be
        // hidden.
        QVERIFY(next.right() >= width - 21);
    }

    QSignalSpy filter(&bar.bar, &KyScopeBar::filterChanged);
    const QStringList titles = openMenuAndChoose(bar, choice);
    QStringList expectedTitles;
    // The menu must list the hidden filters in their order and leave out the visible ones. qMax()
    // turns -1 into 0, so that with no visible filter the whole list is expected. The star goes to
    // the preselected filter, if it is among them.
    for (int i = qMax(visibleFilters, 0); i < Filters.size(); ++i)
        expectedTitles << Filters.at(i) + (i == preselected ? QStringLiteral("*") : QString());
    QCOMPARE(titles, expectedTitles);
    QCOMPARE(bar.bar.selectedFilterSegment(), expectedFilter);
    QCOMPARE(filter.count(), expectedSignals);
}

void TestKyScopeBar::manyFiltersFollowTheWidth_data()
{
    QTest::addColumn<int>("addedAtWidth");
    QTest::addColumn<int>("width");

    QTest::newRow("added and shown wide") << 900 << 900;
    // Rectangles worked out at the narrow width must not be kept when the bar becomes wider, and
    // the row below checks the opposite case.
    QTest::newRow("added narrow, shown wide") << 300 << 900;
    QTest::newRow("added wide, shown narrow") << 900 << 500;
}

// A list of a great many projects: the bar shows those that fit, each where its text
// puts it also after the bar changed its width, and offers all the others in order in
// the marker's menu.
void TestKyScopeBar::manyFiltersFollowTheWidth()
{
    QFETCH(int, addedAtWidth);
    QFETCH(int, width);

    QStringList titles{QStringLiteral("All")};
    QStringList ids{QStringLiteral("INTERNAL DISPLAY ALL")};
    // Together with "All" this makes 2001 filters, far more than any of the widths can hold, so
    // the marker's menu is always needed here.
    for (int i = 0; i < 2000; ++i) {
        titles << QStringLiteral("Project %1").arg(i);
        ids << QStringLiteral("p-%1").arg(i);
    }
    Bar bar(width, titles, ids, addedAtWidth);
    bar.bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar.bar));

    int shown = 0;
    // Counts the filters that end before the marker. The result is also the index of the first
    // hidden one, and the list is long enough for the loop to stop before its end.
    while (bar.layout.filters.at(shown).right() < width - 21)
        ++shown;
    QVERIFY(shown > 1);
    // Includes index shown, the first filter that does not fit: the bar must know its place too.
    for (int i = 0; i <= shown; ++i)
        QCOMPARE(bar.bar.filterSegmentRect(i), bar.layout.filters.at(i));

    bar.click(bar.layout.filters.at(shown - 1).center());
    QCOMPARE(bar.bar.selectedFilterID(), ids.at(shown - 1));

    // The selected filter is the last visible one, so no title in the menu carries a star and the
    // list can be compared with the plain titles.
    const QStringList offered = openMenuAndChoose(bar, titles.last());
    QCOMPARE(offered, titles.mid(shown));
    QCOMPARE(bar.bar.selectedFilterID(), ids.last());
    QCOMPARE(bar.bar.filterSegmentTitles(), titles);
}

void TestKyScopeBar::labelIsMeasuredAtTheNextLayout()
{
    KyScopeBar bar;
    bar.addSelectionSegment(Selections.at(0), QStringLiteral("INTERNAL PROJECTS"));
    bar.addSelectionSegment(Selections.at(1), QStringLiteral("INTERNAL CONTEXTS"));
    bar.resize(600, 24);
    // The layout with an empty label, which is what the bar had when its segments were added.
    const ExpectedLayout before = expectedLayout(QString(), Selections, {});
    const QString longLabel = QStringLiteral("A rather long scope label:");
    // Setting the label alone moves nothing. The click below still has to hit the second selection
    // at its old place.
    bar.setSelectionLabel(longLabel);
    QSignalSpy selection(&bar, &KyScopeBar::selectionChanged);

    // Still where the empty label left it.
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, before.selections.at(1).center());
    QCOMPARE(selection.count(), 1);

    // Adding a segment lays out again with the new label.
    bar.addFilterSegment(QStringLiteral("All"), QStringLiteral("INTERNAL DISPLAY ALL"));
    const ExpectedLayout after = expectedLayout(longLabel, Selections, {QStringLiteral("All")});
    // The label must be long enough to push the first selection past the old place of the second.
    // Otherwise the next click could hit a segment of the old layout and prove nothing.
    QVERIFY(after.selections.at(0).left() > before.selections.at(1).right());
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, after.selections.at(0).center());
    // The first click went from selection 0 to 1 and this one goes back, so each of them sends a
    // signal.
    QCOMPARE(selection.count(), 2);
    QCOMPARE(bar.selectedSelectionSegment(), 0);
}

void TestKyScopeBar::removingSegmentsKeepsTheSelection()
{
    Bar bar;
    bar.click(bar.layout.selections.at(1).center());
    bar.click(bar.layout.filters.at(3).center());
    // Removing the segments keeps the indexes 1 and 3, but without a filter at 3 the id reads as
    // empty.
    bar.bar.removeAllFilterSegments();
    bar.bar.removeAllSelectionSegments();
    QCOMPARE(bar.bar.selectedSelectionSegment(), 1);
    QCOMPARE(bar.bar.selectedFilterSegment(), 3);
    QCOMPARE(bar.bar.selectedFilterID(), QString());
    QCOMPARE(bar.bar.filterSegmentWithID(QStringLiteral("p-office")), -1);

    // Refilled, the old index points at the new fourth filter.
    for (const QString& title : Filters)
        bar.bar.addFilterSegment(title, title.toLower());
    // The new ids are the titles in lower case, so index 3 now gives "office move" without a new
    // selection having been made.
    QCOMPARE(bar.bar.selectedFilterID(), QStringLiteral("office move"));
}

// Another list's filters go in at once: the bar offers and places them as if added one by
// one, keeps the selected index, and hands the ones it offered before back untouched.
void TestKyScopeBar::swappedSegmentsAreOfferedWhole()
{
    Bar bar;
    bar.click(bar.layout.filters.at(2).center());
    QCOMPARE(bar.bar.selectedFilterSegment(), 2);
    const QStringList titles { QStringLiteral("All"), QStringLiteral("Kitchen"), QStringLiteral("Roof") };
    const QStringList ids { QStringLiteral("INTERNAL DISPLAY ALL"), QStringLiteral("p-kitchen"),
                            QStringLiteral("p-roof") };
    // Copies are handed over because the call exchanges the lists: afterwards they hold the bar's
    // former titles and ids, while the originals are still needed for the comparison.
    QStringList swappedTitles = titles;
    QStringList swappedIds = ids;
    bar.bar.swapFilterSegments(swappedTitles, swappedIds);
    QCOMPARE(swappedTitles, Filters);
    QCOMPARE(swappedIds, FilterIds);
    QCOMPARE(bar.bar.filterSegmentTitles(), titles);
    QCOMPARE(bar.bar.filterSegmentIDs(), ids);
    // The index stays at 2, which was "p-renovation" before and is "p-roof" in the new list.
    QCOMPARE(bar.bar.selectedFilterID(), QStringLiteral("p-roof"));
    const ExpectedLayout swapped = expectedLayout(QStringLiteral("Scope:"), Selections, titles);
    for (int i = 0; i < titles.size(); ++i)
        QCOMPARE(bar.bar.filterSegmentRect(i), swapped.filters.at(i));
    // The titles of the filters before no longer show, nor answer a click.
    QSignalSpy filter(&bar.bar, &KyScopeBar::filterChanged);
    bar.click(swapped.filters.at(1).center());
    QCOMPARE(filter.count(), 1);
    QCOMPARE(bar.bar.selectedFilterID(), QStringLiteral("p-kitchen"));
    // With three filters the last index is 2. Index 3 was a filter before the swap and must now
    // give a null rectangle and not its old place.
    QCOMPARE(bar.bar.filterSegmentRect(3), QRect());
}

MERIVON_TEST_MAIN(TestKyScopeBar)
#include "tst_kyscopebar.moc"
