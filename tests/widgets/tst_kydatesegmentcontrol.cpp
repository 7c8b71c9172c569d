/*
 * Checks the segmented date bar and its filler from outside: sizes, selection signals, drag and
 * drop, and painted pixels. Most tests start from DateBar, a ready-made bar of four segments, and
 * drive it with synthetic mouse, key and drag events that are delivered at once. Signal spies then
 * count the notices, while the painting tests grab the widget into an image and probe single
 * pixels. The probe positions are worked out from segmentRect(), so the bar must have its final
 * size before they are taken.
 */
#include "testenvironment.h"

#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kydatesegmentfiller.h"
#include "widgets/kyfontfallback.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest/QtTest>

namespace {

// The one format these tests expect the bar to take; drags of plain text and links are expected to
// be refused.
const QString TaskFormat = QStringLiteral("tessaflume/nuitems_id");

// One solid colour fills the whole badge, so a single pixel is enough to recognise it.
// squeezedBarKeepsNumbersInTheirSegments() relies on the default width of 28.
QIcon badge(const QColor& colour, const QSize& size = QSize(28, 14))
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The limit of 230 lets slightly blended pixels pass as white, yet stays far above the lightest
// band colour tested here, whose blue is about 132.
bool isWhite(const QColor& colour)
{
    return colour.red() > 230 && colour.green() > 230 && colour.blue() > 230;
}

// A bar like the review list's: Everything, Week, Today, Someday.
struct DateBar
{
    KyDateSegmentControl control;
    DateBar()
    {
        control.setSelectionBehavior(KyDateSegmentControl::SelectOne);
        control.setIconSize(QSize(30, 10));
        control.setCount(4);
        // Only the two middle segments carry a number. The outer two are therefore narrower and
        // shorter by themselves, which everySegmentFillsTheBarsHeight() needs.
        const QStringList numbers{QString(), QStringLiteral("51"), QStringLiteral("14"), QString()};
        const QStringList tags{QStringLiteral("Everything"), QStringLiteral("Week"), QStringLiteral("Today"),
                               QStringLiteral("Someday")};
        for (int i = 0; i < 4; ++i) {
            control.setSegmentText(i, numbers.at(i));
            control.setSegmentTag(i, tags.at(i));
        }
        // No layout sizes the bar, so it gets its natural size here. A test that later changes a
        // text, tag or icon and then probes pixels has to resize it again.
        control.resize(control.sizeHint());
    }
    QPoint centre(int index) const { return control.segmentRect(index).center(); }
};

// Sends a drag enter followed by a move to `pos`, both carrying `format`.
bool dragOver(KyDateSegmentControl* control, const QPoint& pos, const QString& format, Qt::DropAction* action = nullptr)
{
    // sendEvent() returns only after the control has handled the event, so this local object
    // outlives both uses of its address.
    QMimeData data;
    data.setData(format, QByteArray("2026-12-14 05:00:00 000 +0000/host"));
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &enter);
    // An enter that is not accepted as a move ends the helper early and leaves *action untouched.
    // A caller can thus tell a refused enter from a refused move by the value it put there.
    if (!enter.isAccepted() || enter.dropAction() != Qt::MoveAction)
        return false;
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &move);
    // Written for refused moves as well, so the caller can check that the action became
    // IgnoreAction.
    if (action)
        *action = move.dropAction();
    return move.isAccepted();
}

} // namespace

// QtTest runs the private slots in the order they are declared, not the order of the definitions
// below. A slot whose name ends in _data is no test of its own; it fills the table for the slot
// with the same name, which then runs once per row.
class TestKyDateSegmentControl : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void segmentSize_data();
    void segmentSize();
    void tagsAndToday();
    void clickingTheSelectedSegmentAsksForAnUpdate();
    void selectionWithAndWithoutNotice_data();
    void selectionWithAndWithoutNotice();
    void menusAreKeptButNeverShown();
    void dragAcceptance_data();
    void dragAcceptance();
    void dropReportsTheSegment();
    void dragHighlightFollowsTheDrag();
    void paintsSegments();
    void numberPlacement();
    void squeezedBarKeepsNumbersInTheirSegments();
    void fillerContinuesTheBand();
    void everySegmentFillsTheBarsHeight();
};

void TestKyDateSegmentControl::everySegmentFillsTheBarsHeight()
{
    // Segments without a number are shorter by themselves; they still span the bar, so the
    // band beside a number segment has no unpainted notch.
    DateBar bar;
    const int height = bar.control.sizeHint().height();
    // Makes sure the case is a real one: if segment 0 were as tall as the numbered ones by itself,
    // the height check in the loop would prove nothing.
    QVERIFY(bar.control.segmentSizeHint(0).height() < height);
    QImage image(bar.control.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar.control.render(&image);
    for (int i = 0; i < bar.control.count(); ++i) {
        const QRect rect = bar.control.segmentRect(i);
        QCOMPARE(rect.height(), height);
        const QPoint low(rect.center().x(), height - 10);
        QVERIFY2(image.pixelColor(low).alpha() == 255, qPrintable(QStringLiteral("segment %1 leaves a notch").arg(i)));
    }
}

void TestKyDateSegmentControl::construction()
{
    KyDateSegmentControl control;
    QVERIFY(control.acceptDrops());
    QCOMPARE(control.focusPolicy(), Qt::TabFocus);
    QCOMPARE(control.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // QWidget::setSizePolicy() sets this attribute. It has to be clear again after construction so
    // that the Fixed policy counts as the widget's default and not as a choice made by its user.
    QVERIFY(!control.testAttribute(Qt::WA_WState_OwnSizePolicy));
    // With no segments, -1 stands for "none" both for today and for the selection, and the bar
    // asks for no room at all.
    QCOMPARE(control.todaySegment(), -1);
    QCOMPARE(control.selectedSegment(), -1);
    QCOMPARE(control.sizeHint(), QSize(0, 0));
    QCOMPARE(control.property("count").toInt(), 0);
    // Goes through the property system on purpose. Without a declared iconSize property,
    // setProperty() would only store a dynamic value and iconSize() would not change.
    control.setProperty("iconSize", QSize(30, 10));
    QCOMPARE(control.iconSize(), QSize(30, 10));
}

void TestKyDateSegmentControl::segmentSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QSize>("badgeSize");
    QTest::addColumn<QSize>("expected"); // (-1, -1): derived from the 42-pixel text size

    // Without a number the size does not depend on fonts, so it is written out: 24 pixels wide, or
    // 40 with a badge. The tag "Everything" adds nothing here.
    QTest::newRow("empty") << QString() << QStringLiteral("Everything") << QSize() << QSize(24, 62);
    QTest::newRow("empty with badge") << QString() << QStringLiteral("Everything") << QSize(28, 14) << QSize(40, 62);
    // The badge height counts once it needs more than 62 pixels: 50 + 20 gives 70, while the
    // 14-pixel badge above stays at 62. The width remains 40 even for a badge 50 pixels wide.
    QTest::newRow("empty, tall badge") << QString() << QString() << QSize(50, 50) << QSize(40, 70);
    QTest::newRow("number and tag") << QStringLiteral("14") << QStringLiteral("Today") << QSize() << QSize(-1, -1);
    QTest::newRow("number, tag and badge") << QStringLiteral("14") << QStringLiteral("Today") << QSize(28, 14)
                                           << QSize(-1, -1);
    QTest::newRow("number only") << QStringLiteral("7") << QString() << QSize() << QSize(-1, -1);
}

void TestKyDateSegmentControl::segmentSize()
{
    QFETCH(QString, text);
    QFETCH(QString, tag);
    QFETCH(QSize, badgeSize);
    QFETCH(QSize, expected);

    KyDateSegmentControl control;
    // A default QSize is (-1, -1) and so invalid, which marks the rows that have no badge.
    control.setIconSize(badgeSize.isValid() ? badgeSize : QSize(30, 10));
    control.setCount(1);
    control.setSegmentText(0, text);
    control.setSegmentTag(0, tag);
    if (badgeSize.isValid())
        control.setSegmentIcon(0, badge(Qt::red, badgeSize));

    if (!expected.isValid()) {
        // Measured in the painted font: 42 pixels, or 44 beside a badge, whose number starts
        // 20 pixels in and ends before the badge.
        const int pixels = badgeSize.isValid() ? 44 : 42;
        // Text widths differ with the installed fonts, so the size is measured through the same
        // fallback font helper instead of being a fixed number.
        expected = QFontMetrics(kyFallbackPixelFont(QStringLiteral("Helvetica Neue"), pixels), &control)
                       .size(Qt::TextSingleLine, text);
        // A number w pixels wide beside a 28-pixel badge gives 20 + w + 2 + 28 + 3 = w + 53. The
        // 25 pixels for a tag are added only when there is no badge; with one, the tag leaves the
        // width alone.
        if (badgeSize.isValid())
            expected = QSize(20 + expected.width() + 2 + badgeSize.width() + 3,
                             qMax(expected.height(), badgeSize.height()));
        else if (!tag.isEmpty())
            expected.rwidth() += 25;
        // The 20 extra pixels of height apply to every measured row, with or without a badge.
        expected.rheight() += 20;
    }
    QCOMPARE(control.segmentSizeHint(0), expected);
    // With a single segment the bar has nothing to add, so both hints must agree.
    QCOMPARE(control.sizeHint(), expected);
}

void TestKyDateSegmentControl::tagsAndToday()
{
    DateBar bar;
    QCOMPARE(bar.control.segmentTag(1), QStringLiteral("Week"));
    // Index 9 is past the last of the four segments; reading it gives an empty tag.
    QCOMPARE(bar.control.segmentTag(9), QString());
    const int before = bar.control.sizeHint().width();
    // A tag beside a number widens the segment.
    bar.control.setSegmentTag(1, QString());
    // The same 25 pixels that segmentSize() adds for a tag beside a number. The tags of segments 0
    // and 3 have no such effect, as those have no number.
    QCOMPARE(bar.control.sizeHint().width(), before - 25);
    bar.control.setTodaySegment(2);
    QCOMPARE(bar.control.todaySegment(), 2);
}

void TestKyDateSegmentControl::clickingTheSelectedSegmentAsksForAnUpdate()
{
    DateBar bar;
    // The two signals exclude each other: segmentSelected reports a change of selection,
    // updateSelectedSegment a click on the segment that is already selected.
    QSignalSpy selected(&bar.control, &KyDateSegmentControl::segmentSelected);
    QSignalSpy again(&bar.control, &KyDateSegmentControl::updateSelectedSegment);

    QTest::mouseClick(&bar.control, Qt::LeftButton, Qt::NoModifier, bar.centre(2));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 2);
    QCOMPARE(again.count(), 0);

    // An identical click, but segment 2 is selected by now, so the first count stays at 1 and the
    // other signal fires.
    QTest::mouseClick(&bar.control, Qt::LeftButton, Qt::NoModifier, bar.centre(2));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(again.count(), 1);
    QCOMPARE(again.at(0).at(0).toInt(), 2);

    QTest::mouseClick(&bar.control, Qt::LeftButton, Qt::NoModifier, bar.centre(0));
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.at(1).at(0).toInt(), 0);
    // In SelectOne mode selecting segment 0 has to clear segment 2 without a call for it.
    QVERIFY(!bar.control.isSegmentSelected(2));
    QCOMPARE(bar.control.selectedSegment(), 0);

    // Space on the focused segment works the same way.
    QTest::keyClick(&bar.control, Qt::Key_Space);
    // The last click left segment 0 selected and focused, so Space counts as choosing it again and
    // raises this count from 1 to 2.
    QCOMPARE(again.count(), 2);
    QCOMPARE(again.at(1).at(0).toInt(), 0);
}

void TestKyDateSegmentControl::selectionWithAndWithoutNotice_data()
{
    QTest::addColumn<bool>("preselect");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<int>("selectedSignals");
    QTest::addColumn<int>("updateSignals");

    // Without notice neither signal may fire. With notice exactly one does, and which one depends
    // on whether segment 3 was selected before the call.
    QTest::newRow("new, silent") << false << false << 0 << 0;
    QTest::newRow("new, notified") << false << true << 1 << 0;
    QTest::newRow("already, silent") << true << false << 0 << 0;
    QTest::newRow("already, notified") << true << true << 0 << 1;
}

void TestKyDateSegmentControl::selectionWithAndWithoutNotice()
{
    QFETCH(bool, preselect);
    QFETCH(bool, notify);
    QFETCH(int, selectedSignals);
    QFETCH(int, updateSignals);

    DateBar bar;
    // Gives every row an earlier selection, so the check on segment 0 below shows that it was
    // really replaced.
    bar.control.setSegmentSelected(0, true, false);
    if (preselect)
        bar.control.setSegmentSelected(3, true, false);
    // The spies are created after the silent set-up, so their counts belong to the calls that
    // follow.
    QSignalSpy selected(&bar.control, &KyDateSegmentControl::segmentSelected);
    QSignalSpy again(&bar.control, &KyDateSegmentControl::updateSelectedSegment);
    bar.control.setSegmentSelected(3, true, notify);
    QCOMPARE(selected.count(), selectedSignals);
    QCOMPARE(again.count(), updateSignals);
    QVERIFY(bar.control.isSegmentSelected(3));
    QVERIFY(!bar.control.isSegmentSelected(0));
    QCOMPARE(bar.control.selectedSegment(), 3);

    // Index 7 does not exist in a bar of four. Even with notice requested, no further signal may
    // come.
    bar.control.setSegmentSelected(7, true, true);
    QCOMPARE(selected.count(), selectedSignals);
    QCOMPARE(again.count(), updateSignals);
}

void TestKyDateSegmentControl::menusAreKeptButNeverShown()
{
    DateBar bar;
    // QPointer turns null when the menu is deleted, which is how the test later sees who owns it.
    QPointer<QMenu> first = new QMenu;
    first->addAction(QStringLiteral("Tomorrow"));
    bar.control.setSegmentMenu(2, first);
    bar.control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar.control));
    QTest::mouseClick(&bar.control, Qt::LeftButton, Qt::NoModifier, bar.centre(2));
    QVERIFY(!first->isVisible());
    QVERIFY(bar.control.isSegmentSelected(2));

    // No arrow: the right end of the segment looks like one without a menu.
    const QImage withMenu = bar.control.grab().toImage();
    bar.control.setSegmentMenu(2, nullptr);
    // The control owns its menus and deletes the old one during setSegmentMenu(). No event loop
    // runs between the two lines, so a deferred deletion would fail here.
    QVERIFY(!first);
    const QImage withoutMenu = bar.control.grab().toImage();
    const QRect rect = bar.control.segmentRect(2);
    // The probe is 8 pixels in from the right edge at half height. Both images show the segment
    // selected, so the menu is the only thing that differs between them.
    QCOMPARE(withMenu.pixel(rect.right() - 8, rect.height() / 2), withoutMenu.pixel(rect.right() - 8, rect.height() / 2));
}

void TestKyDateSegmentControl::dragAcceptance_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("overSegment");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("task over segment") << TaskFormat << true << true;
    // The format alone is not enough: the pointer also has to be over a segment.
    QTest::newRow("task outside segments") << TaskFormat << false << false;
    QTest::newRow("text over segment") << QStringLiteral("text/plain") << true << false;
    QTest::newRow("link over segment") << QStringLiteral("text/uri-list") << true << false;
}

void TestKyDateSegmentControl::dragAcceptance()
{
    QFETCH(QString, format);
    QFETCH(bool, overSegment);
    QFETCH(bool, accepted);

    DateBar bar;
    // The segments keep their widths, so the 60 extra pixels become an empty strip on the right.
    // The point 10 pixels from the right edge lies in it.
    bar.control.resize(bar.control.sizeHint() + QSize(60, 0));
    const QPoint pos = overSegment ? bar.centre(1) : QPoint(bar.control.width() - 10, 10);
    // Starts as a value that no row expects. dragOver() must therefore get as far as the move
    // event in each row, so even refused drags have their enter accepted and are turned down on
    // the move.
    Qt::DropAction action = Qt::CopyAction;
    QCOMPARE(dragOver(&bar.control, pos, format, &action), accepted);
    QCOMPARE(action, accepted ? Qt::MoveAction : Qt::IgnoreAction);
}

void TestKyDateSegmentControl::dropReportsTheSegment()
{
    DateBar bar;
    bar.control.resize(bar.control.sizeHint() + QSize(60, 0));
    QSignalSpy spy(&bar.control, &KyDateSegmentControl::itemDroppedOnSegment);
    // The receiver reads the task from the event while the signal runs.
    QList<QByteArray> payloads;
    // A lambda connected directly runs inside sendEvent(), while the event and its data still
    // exist. The spy could not do this, as it keeps only the pointer.
    connect(&bar.control, &KyDateSegmentControl::itemDroppedOnSegment, this,
            [&payloads](QDropEvent* event, int) { payloads << event->mimeData()->data(TaskFormat); });

    QMimeData data;
    data.setData(TaskFormat, QByteArray("task-uid"));
    for (const QPoint& pos : {bar.centre(2), QPoint(bar.control.width() - 5, 5)}) {
        // The first point must be accepted. The second lies beyond segment 3, where dragOver()
        // returns false, and the right-hand condition lets it through.
        QVERIFY(dragOver(&bar.control, pos, TaskFormat) || pos.x() > bar.control.segmentRect(3).right());
        QDropEvent drop(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The drop is sent straight to the control even after a refused move, which is how the
        // outside position reaches the signal.
        QCoreApplication::sendEvent(&bar.control, &drop);
    }
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(1).toInt(), 2);
    // A drop outside the segments is still reported, with -1 as its index, so receivers have to
    // check for it.
    QCOMPARE(spy.at(1).at(1).toInt(), -1);
    // The events ended with their loop passes, so the stored pointer may only be compared with
    // null, not followed.
    QVERIFY(spy.at(0).at(0).value<QDropEvent*>() != nullptr);
    QCOMPARE(payloads, (QList<QByteArray>{"task-uid", "task-uid"}));
    // The bar itself changes nothing.
    QVERIFY(!bar.control.isSegmentSelected(2));
}

void TestKyDateSegmentControl::dragHighlightFollowsTheDrag()
{
    DateBar bar;
    const QRect target = bar.control.segmentRect(1);
    // Two rows below the top edge at the segment's centre. The check that follows proves this
    // pixel is not white by itself, so white there later means the highlight.
    const QPoint probe(target.center().x(), 2);
    QVERIFY(!isWhite(bar.control.grab().toImage().pixelColor(probe)));

    // Even a refused drag shows where the pointer is.
    QVERIFY(!dragOver(&bar.control, bar.centre(1), QStringLiteral("text/plain")));
    QVERIFY(isWhite(bar.control.grab().toImage().pixelColor(probe)));

    QVERIFY(dragOver(&bar.control, bar.centre(1), TaskFormat));
    QImage image = bar.control.grab().toImage();
    QVERIFY(isWhite(image.pixelColor(probe)));
    // Only the segment under the pointer lights up; its right-hand neighbour keeps the normal
    // ground.
    QVERIFY(!isWhite(image.pixelColor(bar.control.segmentRect(2).center().x(), 2)));

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&bar.control, &leave);
    QVERIFY(!isWhite(bar.control.grab().toImage().pixelColor(probe)));

    // A drop also ends the highlight.
    QVERIFY(dragOver(&bar.control, bar.centre(1), TaskFormat));
    QMimeData data;
    data.setData(TaskFormat, QByteArray("task-uid"));
    // The highlight has to be on again before this event, or the last check would pass without the
    // drop doing anything.
    QDropEvent drop(bar.centre(1), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar.control, &drop);
    QVERIFY(!isWhite(bar.control.grab().toImage().pixelColor(probe)));
}

void TestKyDateSegmentControl::paintsSegments()
{
    DateBar bar;
    bar.control.setSegmentSelected(2, true, false);
    bar.control.setTodaySegment(1);
    bar.control.setSegmentIcon(3, badge(QColor(0, 200, 0)));
    // The badge widens the last segment from 24 to 40 pixels after DateBar had set the size, so
    // the bar has to be resized before it is painted.
    bar.control.resize(bar.control.sizeHint());
    const QImage image = bar.control.grab().toImage();
    const int height = bar.control.height();

    // Unselected: the dark blue-grey gradient, lighter at the top; selected: flat rgb(39,43,36).
    const QRect unselected = bar.control.segmentRect(1);
    // Three pixels in from the right edge, away from the divider in the left column and from the
    // centred number.
    const QColor top = image.pixelColor(unselected.right() - 3, 2);
    QVERIFY2(qAbs(top.red() - 108) <= 4 && qAbs(top.blue() - 131) <= 4, qPrintable(top.name()));
    const QRect selected = bar.control.segmentRect(2);
    QCOMPARE(image.pixelColor(selected.right() - 3, 2), QColor(39, 43, 36));
    // A second row with exactly the same colour shows that the selected ground is flat and has no
    // gradient.
    QCOMPARE(image.pixelColor(selected.right() - 3, height / 2 + 8), QColor(39, 43, 36));

    // The bottom rows darken to black; the divider column is lighter than the ground.
    const QColor bottom = image.pixelColor(selected.right() - 3, height - 1);
    QVERIFY2(bottom.red() < 10 && bottom.green() < 10, qPrintable(bottom.name()));
    // The selected ground has a red value of 39, so a value above 90 can only come from the
    // divider.
    const QColor divider = image.pixelColor(selected.left(), height / 2);
    QVERIFY2(divider.red() > 90, qPrintable(divider.name()));

    // Today's underline, seven rows above the bottom.
    const int underlineY = unselected.bottom() - 7;
    QVERIFY(isWhite(image.pixelColor(unselected.right() - 8, underlineY)));
    QVERIFY(!isWhite(image.pixelColor(selected.right() - 8, selected.bottom() - 7)));

    // The badge sits in the top-right corner.
    const QRect withBadge = bar.control.segmentRect(3);
    // The centre of the 28 by 14 badge: it ends 3 pixels from the right edge and starts 4 from the
    // top, so half its width (14) and half its height (7) are added to those margins.
    QCOMPARE(image.pixelColor(withBadge.right() - 3 - 14, 4 + 7), QColor(0, 200, 0));

    // A today segment beyond the count draws nothing and does no harm.
    bar.control.setTodaySegment(12);
    const QImage none = bar.control.grab().toImage();
    // Also shows that the underline has gone from segment 1, because only one segment at a time
    // can be today.
    QVERIFY(!isWhite(none.pixelColor(unselected.right() - 8, underlineY)));
}

void TestKyDateSegmentControl::numberPlacement()
{
    KyDateSegmentControl control;
    control.setSelectionBehavior(KyDateSegmentControl::SelectOne);
    control.setIconSize(QSize(30, 10));
    control.setCount(2);
    // Both segments show the same figure, so any difference in its place comes from the badge on
    // the second.
    control.setSegmentText(0, QStringLiteral("8"));
    control.setSegmentText(1, QStringLiteral("8"));
    control.setSegmentIcon(1, badge(QColor(200, 0, 0)));
    control.resize(control.sizeHint());
    const QImage image = control.grab().toImage();

    // Scans column by column, so the first hit is the leftmost. It skips the divider column and
    // the dark rows at the bottom, and returns -1 if nothing is white.
    auto leftmostWhite = [&](const QRect& rect) {
        for (int x = rect.left() + 1; x <= rect.right(); ++x)
            for (int y = 2; y < rect.height() - 10; ++y)
                if (isWhite(image.pixelColor(x, y)))
                    return x;
        return -1;
    };
    // The lowest row of the figure that still has white in it.
    auto lastWhiteRow = [&](const QRect& rect) {
        for (int y = rect.height() - 10; y >= 0; --y)
            for (int x = rect.left() + 1; x < rect.right(); ++x)
                if (isWhite(image.pixelColor(x, y)))
                    return y;
        return -1;
    };

    // Without a badge the figure is centred.
    const QRect plain = control.segmentRect(0);
    const QFontMetrics metrics(kyFallbackPixelFont(QStringLiteral("Helvetica Neue"), 42));
    // A segment with just a number is as wide as that number, so this comes out close to
    // plain.left(). The 6 pixels allowed cover the blank margin within the glyph.
    const int expectedLeft = plain.left() + (plain.width() - metrics.horizontalAdvance(QStringLiteral("8"))) / 2;
    QVERIFY2(qAbs(leftmostWhite(plain) - expectedLeft) <= 6, qPrintable(QString::number(leftmostWhite(plain))));

    // With a badge it starts at L + 20 and has a black shadow one row below.
    const QRect badged = control.segmentRect(1);
    const int left = leftmostWhite(badged);
    // Up to 8 pixels past the start at 20 are allowed, since a glyph's ink begins a little to the
    // right of its origin.
    QVERIFY2(left >= badged.left() + 20 && left <= badged.left() + 28, qPrintable(QString::number(left)));
    const int lastRow = lastWhiteRow(badged);
    QVERIFY(lastRow > 0);
    // Under a bright edge pixel of the figure, a near-black one (the gradient is far lighter).
    bool shadow = false;
    for (int x = badged.left() + 20; x < badged.right() && !shadow; ++x) {
        if (image.pixelColor(x, lastRow).value() > 200 && image.pixelColor(x, lastRow + 1).value() < 30)
            shadow = true;
    }
    QVERIFY(shadow);
}

void TestKyDateSegmentControl::squeezedBarKeepsNumbersInTheirSegments()
{
    // A pane narrower than the bar lets it shrink: every segment stays on the bar, and
    // a number gets smaller rather than running under its badge or the next segment.
    KyDateSegmentControl control;
    control.setSelectionBehavior(KyDateSegmentControl::SelectOne);
    control.setIconSize(QSize(30, 10));
    // Replaces the Fixed horizontal policy that the control starts with.
    control.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    control.setCount(3);
    const QStringList numbers{QStringLiteral("18"), QStringLiteral("28"), QStringLiteral("30")};
    for (int i = 0; i < 3; ++i) {
        control.setSegmentText(i, numbers.at(i));
        control.setSegmentTag(i, QStringLiteral("WED"));
        control.setSegmentIcon(i, badge(QColor(200, 0, 0)));
    }
    const QSize full = control.sizeHint();
    // Multiplies first because this is integer arithmetic: 300 * 7 / 10 is 210, whereas 7 / 10
    // alone would be 0.
    control.resize(full.width() * 7 / 10, full.height());
    const QImage image = control.grab().toImage();
    for (int i = 0; i < 3; ++i) {
        const QRect rect = control.segmentRect(i);
        QVERIFY2(rect.left() >= 0 && rect.right() < control.width(), qPrintable(QString::number(i)));
        // Below the badge, its columns and the rest of the segment are the figure's no more.
        const int badgeLeft = rect.right() - 28 - 3;
        for (int x = badgeLeft; x <= rect.right(); ++x) {
            // A 14-pixel badge starting at row 4 ends at row 17, so row 20 is safely below it; the
            // last 12 rows are left out.
            for (int y = 20; y < rect.height() - 12; ++y)
                QVERIFY2(!isWhite(image.pixelColor(x, y)),
                         qPrintable(QStringLiteral("segment %1: figure at %2,%3").arg(i).arg(x).arg(y)));
        }
        // The 53 pixels are the fixed part of a badged segment, 20 + 2 + 28 + 3, as in
        // segmentSize(). What remains is the room for the number, too little here for the full 44
        // pixels.
        const QFont font = KyDateSegmentControl::fittedNumberFont(numbers.at(i), rect.width() - 53, true);
        QVERIFY(font.pixelSize() < 44);
    }
    // Where the room holds the text, the figure keeps its full size.
    QCOMPARE(KyDateSegmentControl::fittedNumberFont(QStringLiteral("18"), 400, true).pixelSize(), 44);
    QCOMPARE(KyDateSegmentControl::fittedNumberFont(QStringLiteral("18"), 400, false).pixelSize(), 42);
}

void TestKyDateSegmentControl::fillerContinuesTheBand()
{
    KyDateSegmentFiller filler;
    // 62 is the height of a segment without a number, which makes row 30 about the middle and row
    // 61 the last.
    filler.resize(40, 62);
    const QImage image = filler.grab().toImage();
    const QColor top = image.pixelColor(20, 0);
    // Close to the 108 and 131 that paintsSegments() expects two rows further down in the bar, so
    // the filler and an unselected segment join without a visible step.
    QVERIFY2(qAbs(top.red() - 109) <= 3 && qAbs(top.blue() - 132) <= 3, qPrintable(top.name()));
    const QColor middle = image.pixelColor(20, 30);
    QVERIFY2(qAbs(middle.red() - 79) <= 4, qPrintable(middle.name()));
    const QColor bottom = image.pixelColor(20, 61);
    QVERIFY2(bottom.red() < 10, qPrintable(bottom.name()));
    // No dividers: every column of one row has the same colour.
    for (int x = 0; x < 40; ++x)
        QCOMPARE(image.pixel(x, 30), image.pixel(20, 30));
}

MERIVON_TEST_MAIN(TestKyDateSegmentControl)
#include "tst_kydatesegmentcontrol.moc"
