/*
 * Tests the segmented bar for size, layout, selection, keyboard focus, menus and painting, mostly
 * on a hidden widget that receives events directly. Clicks are aimed at the centre of a segment's
 * current rectangle, so the bar has to be laid out first, which asking for its size hint does.
 * Selection is followed in two ways: through the segmentSelected signal, which reports changes of
 * state, and through the last selected index, which can name a segment that is no longer selected.
 * Painting is checked by sampling pixels of a grabbed image at offsets from the segment
 * rectangles.
 */
#include "testenvironment.h"

#include "widgets/kysegmentcontrol.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest/QtTest>

namespace {

// One flat colour lets a single sampled pixel prove that the icon was drawn there.
QIcon solidIcon(const QSize& size, const QColor& colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Reads the rectangle at the time of the call, so a point taken before a text, menu or count
// changes may miss its segment afterwards.
QPoint centreOf(const KySegmentControl& control, int index)
{
    return control.segmentRect(index).center();
}

// A control with three segments, laid out and shown.
struct ThreeSegments
{
    KySegmentControl control;
    explicit ThreeSegments(KySegmentControl::SelectionBehavior behavior = KySegmentControl::SelectOne)
    {
        control.setSelectionBehavior(behavior);
        // The count must come before the texts, because setters ignore an index that has no
        // segment yet. The resize comes last, since the size hint depends on the texts.
        control.setCount(3);
        control.setSegmentText(0, QStringLiteral("Today"));
        control.setSegmentText(1, QStringLiteral("Tomorrow"));
        control.setSegmentText(2, QStringLiteral("Next Week"));
        control.resize(control.sizeHint());
    }
};

} // namespace

// Slots ending in _data supply the rows for the slot of the same name; the others run once. Each
// test creates its own controls, so the order of the slots doesn't matter.
class TestKySegmentControl : public QObject
{
    Q_OBJECT

private slots:
    void emptyControl();
    void segmentSize_data();
    void segmentSize();
    void layoutPlacesSegmentsSideBySide();
    void badIndexesAreIgnored();
    void clickSelects_data();
    void clickSelects();
    void pressOnOneReleaseOnAnotherSelectsNothing();
    void disabledSegmentAndEmptySpaceIgnoreClicks();
    void codeSelectionUnderSelectNone();
    void behaviourChanges();
    void keyboardMovesFocusAndSelects();
    void otherKeysReachTheParent();
    void menuOpensBesideTheSegment();
    void menuOwnership();
    void paintShowsSelectionMenuArrowAndIcon();
    void disabledSegmentLabelIsGreyed();
    void squeezedBarSharesItsWidth();
    void focusIndexFollowsCount();
    void tabPassesOverABarWithEverySegmentOff();
};

void TestKySegmentControl::emptyControl()
{
    KySegmentControl control;
    QCOMPARE(control.count(), 0);
    QCOMPARE(control.sizeHint(), QSize(0, 0));
    QCOMPARE(control.selectedSegment(), -1);
    QCOMPARE(control.focusPolicy(), Qt::TabFocus);
    QCOMPARE(control.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(control.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // Qt sets this attribute when setSizePolicy() is called. It has to be clear here so that the
    // Fixed policy counts as the widget's default and not as a choice made by its owner.
    QVERIFY(!control.testAttribute(Qt::WA_WState_OwnSizePolicy));

    // Nothing but the window background is painted.
    control.resize(60, 20);
    // Sampling every third pixel in both directions is enough to notice a frame, gradient or
    // label, and everything is compared with the corner pixel.
    const QImage image = control.grab().toImage();
    const QRgb ground = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            QCOMPARE(image.pixel(x, y), ground);
}

void TestKySegmentControl::segmentSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("iconPixmapSize");
    QTest::addColumn<QSize>("iconSize");

    // An invalid QSize() in the pixmap column marks a row without an icon. The icon size is set in
    // those rows too, which shows that it adds nothing to the size until an icon exists.
    QTest::newRow("text only") << QStringLiteral("Tomorrow") << QSize() << QSize(30, 10);
    QTest::newRow("empty text") << QString() << QSize() << QSize(30, 10);
    QTest::newRow("small icon") << QStringLiteral("1 Week") << QSize(30, 10) << QSize(30, 10);
    QTest::newRow("tall icon") << QStringLiteral("Hours") << QSize(40, 40) << QSize(40, 40);
}

void TestKySegmentControl::segmentSize()
{
    QFETCH(QString, text);
    QFETCH(QSize, iconPixmapSize);
    QFETCH(QSize, iconSize);

    KySegmentControl control;
    control.setIconSize(iconSize);
    control.setCount(1);
    control.setSegmentText(0, text);
    if (iconPixmapSize.isValid())
        control.setSegmentIcon(0, solidIcon(iconPixmapSize, Qt::red));

    // Measured in the font the label is painted in, not the widget's own.
    const QFont painted = KySegmentControl::segmentFont(iconPixmapSize.isValid());
    const QSize textSize = QFontMetrics(painted, &control).size(Qt::TextSingleLine, text);
    // Without an icon the padding is 20 across and 5 down. With one, the height is the taller of
    // text and icon plus 20, so the 40-pixel icon gives 60 unless the text is taller still. The
    // icon's own width never enters the sum.
    QSize expected(textSize.width() + 20, textSize.height() + 5);
    if (iconPixmapSize.isValid())
        expected.setHeight(qMax(textSize.height(), iconPixmapSize.height()) + 20);
    QCOMPARE(control.segmentSizeHint(0), expected);
    QCOMPARE(control.sizeHint(), expected);
    // Index 1 is one past the only segment and yields an invalid size, not a zero one.
    QCOMPARE(control.segmentSizeHint(1), QSize());
}

// Walks the segments from left to right, adding up their widths. Each must start exactly where the
// one before it ended, and the sum and the greatest height must equal the control's size hint.
void TestKySegmentControl::layoutPlacesSegmentsSideBySide()
{
    ThreeSegments bar;
    int x = 0;
    int width = 0;
    int height = 0;
    for (int i = 0; i < 3; ++i) {
        const QRect rect = bar.control.segmentRect(i);
        QCOMPARE(rect.topLeft(), QPoint(x, 0));
        QCOMPARE(rect.size(), bar.control.segmentSizeHint(i));
        x += rect.width();
        width += rect.width();
        height = qMax(height, rect.height());
    }
    QCOMPARE(bar.control.sizeHint(), QSize(width, height));

    // Edges belong to their segment; the first match wins.
    const QRect first = bar.control.segmentRect(0);
    QCOMPARE(bar.control.segmentAt(first.topLeft()), 0);
    QCOMPARE(bar.control.segmentAt(first.bottomRight()), 0);
    // QRect::right() is left + width - 1, so right() + 1 is the first column of the next segment.
    // By the same count, x = width lies just past the last segment and hits nothing.
    QCOMPARE(bar.control.segmentAt(QPoint(first.right() + 1, 0)), 1);
    QCOMPARE(bar.control.segmentAt(QPoint(width, 0)), -1);
    QCOMPARE(bar.control.segmentAt(QPoint(-1, 0)), -1);

    // A new text changes the layout at the next size request.
    bar.control.setSegmentText(0, QStringLiteral("A much longer label than before"));
    // The call matters for more than its result: it redoes the layout, so the rectangles read
    // below already reflect the longer text although the widget was not resized.
    const QSize grown = bar.control.sizeHint();
    QVERIFY(grown.width() > width);
    QCOMPARE(bar.control.segmentRect(1).left(), bar.control.segmentRect(0).right() + 1);
}

void TestKySegmentControl::badIndexesAreIgnored()
{
    ThreeSegments bar;
    QSignalSpy spy(&bar.control, &KySegmentControl::segmentSelected);
    // The values -1 and 3 lie just outside the valid range 0 to 2. Setters must do nothing and
    // getters must return an empty or null default, with false for the enabled and selected
    // states.
    for (int index : {-1, 3}) {
        bar.control.setSegmentText(index, QStringLiteral("x"));
        bar.control.setSegmentSelected(index, true);
        bar.control.setSegmentEnabled(index, false);
        bar.control.setSegmentToolTip(index, QStringLiteral("tip"));
        QCOMPARE(bar.control.segmentText(index), QString());
        QCOMPARE(bar.control.segmentToolTip(index), QString());
        QCOMPARE(bar.control.segmentWhatsThis(index), QString());
        QVERIFY(bar.control.segmentIcon(index).isNull());
        QCOMPARE(bar.control.segmentMenu(index), nullptr);
        QVERIFY(!bar.control.segmentEnabled(index));
        QVERIFY(!bar.control.isSegmentSelected(index));
        QVERIFY(bar.control.segmentRect(index).isNull());
    }
    QCOMPARE(spy.count(), 0);
    QCOMPARE(bar.control.selectedSegment(), -1);

    // The same setters with a valid index, to show that the empty strings above came from the bad
    // index.
    bar.control.setSegmentToolTip(1, QStringLiteral("Move to tomorrow"));
    bar.control.setSegmentWhatsThis(1, QStringLiteral("Reschedules"));
    QCOMPARE(bar.control.segmentToolTip(1), QStringLiteral("Move to tomorrow"));
    QCOMPARE(bar.control.segmentWhatsThis(1), QStringLiteral("Reschedules"));
}

void TestKySegmentControl::clickSelects_data()
{
    QTest::addColumn<int>("behavior");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QList<int>>("expectedSignals");
    QTest::addColumn<QList<bool>>("finalSelection");
    QTest::addColumn<int>("finalSelected");

    QTest::newRow("one: first click") << int(KySegmentControl::SelectOne) << QList<int>{1}
                                      << QList<int>{1} << QList<bool>{false, true, false} << 1;
    // The second click finds the segment already selected, so nothing changes and no second signal
    // is sent.
    QTest::newRow("one: same twice") << int(KySegmentControl::SelectOne) << QList<int>{1, 1}
                                     << QList<int>{1} << QList<bool>{false, true, false} << 1;
    QTest::newRow("one: another") << int(KySegmentControl::SelectOne) << QList<int>{1, 2}
                                  << QList<int>{1, 2} << QList<bool>{false, false, true} << 2;
    // Clicks on 0, 2 and 0 switch 0 on, 2 on and 0 off again. Each is a change and sends a signal.
    // Only 2 stays selected, yet the last selected index is 0 because that segment changed last.
    QTest::newRow("all: toggles") << int(KySegmentControl::SelectAll) << QList<int>{0, 2, 0}
                                  << QList<int>{0, 2, 0} << QList<bool>{false, false, true} << 0;
    QTest::newRow("none: never") << int(KySegmentControl::SelectNone) << QList<int>{0, 1}
                                 << QList<int>{} << QList<bool>{false, false, false} << -1;
}

void TestKySegmentControl::clickSelects()
{
    QFETCH(int, behavior);
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, expectedSignals);
    QFETCH(QList<bool>, finalSelection);
    QFETCH(int, finalSelected);

    // The row stores the behaviour as an int, so it is cast back to the enum here.
    ThreeSegments bar{KySegmentControl::SelectionBehavior(behavior)};
    QSignalSpy spy(&bar.control, &KySegmentControl::segmentSelected);
    for (int index : clicks)
        QTest::mouseClick(&bar.control, Qt::LeftButton, Qt::NoModifier, centreOf(bar.control, index));

    QList<int> emitted;
    // The spy holds one argument list per emission, and the segment index is its first argument.
    // Comparing the whole list checks the order as well as the number of signals.
    for (const QList<QVariant>& arguments : spy)
        emitted << arguments.at(0).toInt();
    QCOMPARE(emitted, expectedSignals);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(bar.control.isSegmentSelected(i), finalSelection.at(i));
    QCOMPARE(bar.control.selectedSegment(), finalSelected);
    // Reading an unknown property gives an invalid QVariant, which converts to 0. The rows that
    // end on 1, 2 or -1 would therefore fail if the property were not declared.
    QCOMPARE(bar.control.property("selectedSegment").toInt(), finalSelected);
}

void TestKySegmentControl::pressOnOneReleaseOnAnotherSelectsNothing()
{
    ThreeSegments bar;
    QSignalSpy spy(&bar.control, &KySegmentControl::segmentSelected);
    QTest::mousePress(&bar.control, Qt::LeftButton, Qt::NoModifier, centreOf(bar.control, 0));
    // A drag is a move event with NoButton as its cause but LeftButton in the held state; without
    // the held button it would be plain hovering. The event is sent again further down.
    QMouseEvent move(QEvent::MouseMove, centreOf(bar.control, 2), bar.control.mapToGlobal(centreOf(bar.control, 2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar.control, &move);
    QTest::mouseRelease(&bar.control, Qt::LeftButton, Qt::NoModifier, centreOf(bar.control, 2));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!bar.control.isSegmentSelected(0));
    QVERIFY(!bar.control.isSegmentSelected(2));

    // Leaving and coming back before the release still counts as a click.
    QTest::mousePress(&bar.control, Qt::LeftButton, Qt::NoModifier, centreOf(bar.control, 0));
    QCoreApplication::sendEvent(&bar.control, &move);
    QMouseEvent back(QEvent::MouseMove, centreOf(bar.control, 0), bar.control.mapToGlobal(centreOf(bar.control, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar.control, &back);
    QTest::mouseRelease(&bar.control, Qt::LeftButton, Qt::NoModifier, centreOf(bar.control, 0));
    // The spy still counts from the start of the test, so 1 means that the first drag sent nothing
    // and only the second press and release made a click.
    QCOMPARE(spy.count(), 1);
    QVERIFY(bar.control.isSegmentSelected(0));
}

void TestKySegmentControl::disabledSegmentAndEmptySpaceIgnoreClicks()
{
    ThreeSegments bar;
    auto* menu = new QMenu;
    menu->addAction(QStringLiteral("1 hour"));
    bar.control.setSegmentMenu(1, menu);
    bar.control.setSegmentEnabled(1, false);
    QVERIFY(!bar.control.segmentEnabled(1));
    // The extra 40 by 10 pixels create space that belongs to no segment, because under the Fixed
    // policy the segments keep their hinted widths. The second click lands 35 pixels beyond the
    // right end of the last segment.
    bar.control.resize(bar.control.sizeHint() + QSize(40, 10));
    QSignalSpy spy(&bar.control, &KySegmentControl::segmentSelected);

    QTest::mouseClick(&bar.control, Qt::LeftButton, Qt::NoModifier, centreOf(bar.control, 1));
    QTest::mouseClick(&bar.control, Qt::LeftButton, Qt::NoModifier,
                      QPoint(bar.control.width() - 5, bar.control.height() - 2));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!menu->isVisible());
    QVERIFY(!bar.control.isSegmentSelected(1));
}

void TestKySegmentControl::codeSelectionUnderSelectNone()
{
    ThreeSegments bar(KySegmentControl::SelectNone);
    QSignalSpy spy(&bar.control, &KySegmentControl::segmentSelected);
    // SelectNone turns away clicks, as the "none: never" row shows, but not selection by code,
    // which takes effect and sends the signal as usual.
    bar.control.setSegmentSelected(2, true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    QVERIFY(bar.control.isSegmentSelected(2));
    // Setting the same state again says nothing.
    bar.control.setSegmentSelected(2, true);
    QCOMPARE(spy.count(), 1);
    // Deselecting by code also moves the last selected index.
    bar.control.setSegmentSelected(2, false);
    // The signal reports any change of state, not just selection, so a receiver has to ask
    // isSegmentSelected() to learn which way it went.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(bar.control.selectedSegment(), 2);
}

void TestKySegmentControl::behaviourChanges()
{
    ThreeSegments bar(KySegmentControl::SelectAll);
    // The order decides the outcome below: 2 is selected after 0, so 2 is the one that SelectOne
    // keeps.
    bar.control.setSegmentSelected(0, true);
    bar.control.setSegmentSelected(2, true);
    QVERIFY(bar.control.isSegmentSelected(0) && bar.control.isSegmentSelected(2));
    QSignalSpy spy(&bar.control, &KySegmentControl::segmentSelected);

    // SelectOne keeps only the last selected segment; it was already selected, so no signal.
    bar.control.setSelectionBehavior(KySegmentControl::SelectOne);
    QCOMPARE(bar.control.selectionBehavior(), KySegmentControl::SelectOne);
    QVERIFY(!bar.control.isSegmentSelected(0));
    QVERIFY(bar.control.isSegmentSelected(2));

    // SelectNone clears everything silently.
    bar.control.setSelectionBehavior(KySegmentControl::SelectNone);
    // The last selected index is reset together with the states. That is why the later return to
    // SelectOne has no segment to select again.
    QCOMPARE(bar.control.selectedSegment(), -1);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!bar.control.isSegmentSelected(i));

    // Back to SelectOne: nothing to restore.
    bar.control.setSelectionBehavior(KySegmentControl::SelectOne);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!bar.control.isSegmentSelected(i));
    QCOMPARE(spy.count(), 0);

    // SelectOne with a deselected last segment selects it again.
    ThreeSegments other(KySegmentControl::SelectAll);
    other.control.setSegmentSelected(1, true);
    // Leaves no segment selected but 1 as the last selected index. The switch to SelectOne then
    // turns 1 back on, and since that is a real change it sends one signal.
    other.control.setSegmentSelected(1, false);
    QSignalSpy otherSpy(&other.control, &KySegmentControl::segmentSelected);
    other.control.setSelectionBehavior(KySegmentControl::SelectOne);
    QCOMPARE(otherSpy.count(), 1);
    QVERIFY(other.control.isSegmentSelected(1));
}

void TestKySegmentControl::keyboardMovesFocusAndSelects()
{
    // Four segments with 1 disabled. Arrow keys only move the focus mark and Space selects the
    // marked segment, so each Space reveals where the mark stands. The keys are sent straight to
    // the widget, so it needn't be shown.
    ThreeSegments bar;
    bar.control.setCount(4);
    bar.control.setSegmentText(3, QStringLiteral("Someday"));
    bar.control.setSegmentEnabled(1, false);
    bar.control.resize(bar.control.sizeHint());
    QSignalSpy spy(&bar.control, &KySegmentControl::segmentSelected);

    // Focus starts on segment 0; Left at the first segment stays there.
    QTest::keyClick(&bar.control, Qt::Key_Left);
    QTest::keyClick(&bar.control, Qt::Key_Space);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toInt(), 0);

    // Right skips the disabled segment.
    QTest::keyClick(&bar.control, Qt::Key_Right);
    QTest::keyClick(&bar.control, Qt::Key_Space);
    QCOMPARE(spy.last().at(0).toInt(), 2);
    QVERIFY(bar.control.isSegmentSelected(2));

    // No wrap-around at the end.
    QTest::keyClick(&bar.control, Qt::Key_Right);
    // The first Right goes from 2 to 3 and this one finds no further segment. With wrap-around,
    // Space would report 0 instead of 3.
    QTest::keyClick(&bar.control, Qt::Key_Right);
    QTest::keyClick(&bar.control, Qt::Key_Space);
    QCOMPARE(spy.last().at(0).toInt(), 3);

    // Right-to-left turns the arrows round.
    bar.control.setLayoutDirection(Qt::RightToLeft);
    // In a right-to-left layout Right means the previous segment, so the mark goes from 3 back to
    // 2.
    QTest::keyClick(&bar.control, Qt::Key_Right);
    QTest::keyClick(&bar.control, Qt::Key_Space);
    QCOMPARE(spy.last().at(0).toInt(), 2);
    QCOMPARE(spy.count(), 4);

    // A mouse press moves the focus mark too.
    bar.control.setLayoutDirection(Qt::LeftToRight);
    QTest::mousePress(&bar.control, Qt::LeftButton, Qt::NoModifier, centreOf(bar.control, 0));
    // The release falls outside the control, so the mouse itself selects nothing. The signal for 0
    // comes from Space, which shows that the press alone moved the mark.
    QTest::mouseRelease(&bar.control, Qt::LeftButton, Qt::NoModifier, QPoint(-5, -5));
    QTest::keyClick(&bar.control, Qt::Key_Space);
    QCOMPARE(spy.last().at(0).toInt(), 0);
}

void TestKySegmentControl::otherKeysReachTheParent()
{
    QWidget parent;
    auto* control = new KySegmentControl(&parent);
    control->setCount(1);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(control, &press);
    // Qt passes an ignored key event up to the parent. It ends unaccepted here because a plain
    // QWidget ignores it as well.
    QVERIFY(!press.isAccepted());
    QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &arrow);
    // With a single segment there is nowhere to go, but the arrow key is still accepted and so
    // does not travel on to the parent.
    QVERIFY(arrow.isAccepted());
}

void TestKySegmentControl::menuOpensBesideTheSegment()
{
    ThreeSegments bar;
    auto* menu = new QMenu;
    menu->addAction(QStringLiteral("1 hour"));
    menu->addAction(QStringLiteral("2 hours"));
    bar.control.setSegmentMenu(1, menu);
    bar.control.resize(bar.control.sizeHint());
    bar.control.move(100, 100);
    bar.control.show();
    // The menu is placed in global coordinates, so the bar needs a real position on the screen
    // before the press.
    QVERIFY(QTest::qWaitForWindowExposed(&bar.control));

    QTest::mousePress(&bar.control, Qt::LeftButton, Qt::NoModifier, centreOf(bar.control, 1));
    QTRY_VERIFY(menu->isVisible());
    const QRect rect = bar.control.segmentRect(1);
    // The menu starts 6 pixels inside the right edge of the segment and is centred on its middle.
    // With a segment 20 high and a menu 50 high, its top is 10 - 25 = -15, or 15 pixels above the
    // bar.
    const QPoint anchor = bar.control.mapToGlobal(QPoint(rect.right() + 1 - 6, rect.height() / 2));
    QCOMPARE(menu->pos().x(), anchor.x());
    // The half height is a double and the difference is truncated: an anchor at y = 110 and a menu
    // 45 high give 87.5, hence 87.
    QCOMPARE(menu->pos().y(), int(anchor.y() - menu->sizeHint().height() / 2.0));
    menu->hide();
    QTest::mouseRelease(&bar.control, Qt::LeftButton, Qt::NoModifier, centreOf(bar.control, 1));
    // Having opened a menu on the press does not cancel the click; the release on the same segment
    // still selects it.
    QVERIFY(bar.control.isSegmentSelected(1));
}

void TestKySegmentControl::menuOwnership()
{
    ThreeSegments bar;
    // A QPointer turns null when its object is deleted, which makes the control's ownership of its
    // menus visible. The checks follow at once, so the deletion has to be immediate and not left
    // to the event loop.
    QPointer<QMenu> first = new QMenu;
    QPointer<QMenu> second = new QMenu;
    QPointer<QMenu> third = new QMenu;
    bar.control.setSegmentMenu(0, first);
    // Setting the same menu twice must not count as a replacement, or the control would delete the
    // menu it is about to keep.
    bar.control.setSegmentMenu(0, first);
    QVERIFY(first);
    bar.control.setSegmentMenu(0, second);
    QVERIFY(!first);
    QCOMPARE(bar.control.segmentMenu(0), second.data());

    // Growing keeps texts and menus; shrinking deletes the menus of removed segments.
    bar.control.setSegmentMenu(2, third);
    bar.control.setCount(5);
    QCOMPARE(bar.control.segmentText(0), QStringLiteral("Today"));
    QCOMPARE(bar.control.segmentMenu(0), second.data());
    QCOMPARE(bar.control.segmentText(4), QString());
    QVERIFY(bar.control.segmentEnabled(4));
    // Going from 5 segments to 2 drops index 2 and its menu, while the menu on index 0 stays.
    bar.control.setCount(2);
    QVERIFY(!third);
    QVERIFY(second);

    {
        KySegmentControl temporary;
        temporary.setCount(1);
        temporary.setSegmentMenu(0, second);
    }
    QVERIFY(!second);
}

void TestKySegmentControl::paintShowsSelectionMenuArrowAndIcon()
{
    ThreeSegments bar;
    bar.control.setSegmentSelected(1, true);
    bar.control.setSegmentMenu(2, new QMenu);
    bar.control.resize(bar.control.sizeHint());
    const QImage image = bar.control.grab().toImage();

    // The selected segment reaches its blue-grey stop early; the others stay light.
    const QRect selected = bar.control.segmentRect(1);
    const QRect unselected = bar.control.segmentRect(0);
    // Both samples are taken about a third of the way down and only a few pixels from a side edge,
    // to stay off the label and compare just the background gradients.
    const int sampleY = int(selected.height() * 0.35);
    const QColor selectedColour = image.pixelColor(selected.left() + 4, sampleY);
    const QColor unselectedColour = image.pixelColor(unselected.right() - 3, sampleY);
    QVERIFY2(qAbs(selectedColour.red() - 224) <= 3 && qAbs(selectedColour.blue() - 239) <= 3,
             qPrintable(selectedColour.name()));
    QVERIFY2(unselectedColour.red() >= 238, qPrintable(unselectedColour.name()));

    // The segment with a menu carries a black arrow at its right end.
    const QRect withMenu = bar.control.segmentRect(2);
    // The sample point, 9 pixels in from the right end at half height, lies within the arrow.
    const QColor arrow = image.pixelColor(withMenu.right() + 1 - 9, withMenu.height() / 2);
    QVERIFY2(arrow.red() < 40 && arrow.green() < 40 && arrow.blue() < 40, qPrintable(arrow.name()));

    // An icon is drawn 30 x 12 in the lower half of its segment.
    KySegmentControl withIcon;
    withIcon.setSelectionBehavior(KySegmentControl::SelectOne);
    withIcon.setIconSize(QSize(30, 10));
    withIcon.setCount(1);
    withIcon.setSegmentText(0, QStringLiteral("Week"));
    withIcon.setSegmentIcon(0, solidIcon(QSize(30, 12), QColor(0, 160, 0)));
    withIcon.resize(withIcon.sizeHint());
    const QImage iconImage = withIcon.grab().toImage();
    const QRect segment = withIcon.segmentRect(0);
    // Rebuilds the icon's top left corner and adds half of 30 by 12. In a segment 60 wide and 42
    // high the corner is at x = 30 - 15 = 15 and y = 21 + 2 = 23, so the centre is (30, 29).
    const QPoint iconCentre(int(segment.left() + segment.width() / 2.0 - 15) + 15, int(segment.height() / 2.0 + 2) + 6);
    QCOMPARE(iconImage.pixelColor(iconCentre), QColor(0, 160, 0));
}

namespace {
// The darkest grey level of the label pixels inside a segment.
int darkestInside(const QImage& image, const QRect& rect)
{
    int darkest = 255;
    // The margins keep the segment's edge lines out of the measurement. For a rectangle 50 by 20
    // at the origin the loops cover x 3 to 46 and y 2 to 17.
    for (int y = rect.top() + 2; y < rect.bottom() - 1; ++y)
        for (int x = rect.left() + 3; x < rect.right() - 2; ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    return darkest;
}
} // namespace

void TestKySegmentControl::disabledSegmentLabelIsGreyed()
{
    // A segment that ignores clicks must not look like one that takes them.
    // The greyed one first: its neighbour after it keeps its dark label.
    KySegmentControl control;
    control.setSelectionBehavior(KySegmentControl::SelectOne);
    control.setCount(3);
    // Equal texts give equal labels, so differences in darkness can only come from the enabled
    // state.
    for (int i = 0; i < 3; ++i)
        control.setSegmentText(i, QStringLiteral("Same"));
    control.setSegmentEnabled(1, false);
    control.resize(control.sizeHint());
    const QImage image = control.grab().toImage();
    const int before = darkestInside(image, control.segmentRect(0));
    const int disabled = darkestInside(image, control.segmentRect(1));
    const int after = darkestInside(image, control.segmentRect(2));
    QVERIFY2(before < 60, qPrintable(QString::number(before)));
    // Exact equality shows that the grey pen used for segment 1 does not carry over to the segment
    // painted after it.
    QCOMPARE(after, before);
    QVERIFY2(disabled > before + 60, qPrintable(QStringLiteral("%1 vs %2").arg(disabled).arg(before)));

    // Its menu arrow is greyed with it.
    control.setSegmentMenu(1, new QMenu);
    control.resize(control.sizeHint());
    const QRect withMenu = control.segmentRect(1);
    const QColor arrow = control.grab().toImage().pixelColor(withMenu.right() + 1 - 9, withMenu.height() / 2);
    // Sampled at the same offset as the black arrow in the paint test, where every channel has to
    // stay below 40.
    QVERIFY2(qGray(arrow.rgb()) > 100, qPrintable(arrow.name()));

    // Enabled again, it looks like its neighbours.
    control.setSegmentEnabled(1, true);
    const QImage again = control.grab().toImage();
    QCOMPARE(darkestInside(again, control.segmentRect(1)), darkestInside(again, control.segmentRect(0)));
}

void TestKySegmentControl::squeezedBarSharesItsWidth()
{
    // A bar of the fixed size policy keeps its segments' sizes whatever its width.
    ThreeSegments fixed;
    const QSize hint = fixed.control.sizeHint();
    fixed.control.resize(hint.width() / 2, hint.height());
    // A hidden widget gets its resize event late, and grab() delivers it. The rectangles are
    // therefore read only after the grab.
    fixed.control.grab();
    // Measured against the full hint and not the halved width: the last segments simply run past
    // the edge of the widget.
    QCOMPARE(fixed.control.segmentRect(2).right() + 1, hint.width());

    // One its owner lets a layout squeeze shares the width out, every segment in reach.
    ThreeSegments squeezed;
    squeezed.control.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    squeezed.control.setSegmentMenu(1, new QMenu);
    const QSize squeezedHint = squeezed.control.sizeHint();
    const int room = squeezedHint.width() / 2;
    squeezed.control.resize(room, hint.height());
    const QImage image = squeezed.control.grab().toImage();
    // The hint must not shrink with the widget, or a layout would never offer the bar its full
    // width again.
    QCOMPARE(squeezed.control.sizeHint(), squeezedHint);
    QCOMPARE(squeezed.control.segmentRect(0).left(), 0);
    // The shares must add up to the available width exactly, with no pixel lost or gained by
    // rounding.
    QCOMPARE(squeezed.control.segmentRect(2).right() + 1, room);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(squeezed.control.isSegmentTextElided(i), qPrintable(QString::number(i)));

    // The elided label of the segment with a menu keeps clear of its arrow: below the
    // arrow's rows the arrow's columns stay free of ink.
    const QRect withMenu = squeezed.control.segmentRect(1);
    const int right = withMenu.right() + 1;
    const int middle = withMenu.height() / 2;
    // Checks the seven columns around the arrow, from 4 rows below the middle. In a segment 20
    // high that is y 14 to 16, where any dark pixel would have to come from the label.
    for (int x = right - 11; x <= right - 5; ++x)
        for (int y = middle + 4; y < withMenu.height() - 3; ++y)
            QVERIFY2(qGray(image.pixel(x, y)) > 150, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));

    // Given back its size, it shows the labels whole again.
    squeezed.control.resize(squeezedHint);
    squeezed.control.grab();
    QCOMPARE(squeezed.control.segmentRect(2).right() + 1, squeezedHint.width());
    for (int i = 0; i < 3; ++i)
        QVERIFY(!squeezed.control.isSegmentTextElided(i));
}

void TestKySegmentControl::focusIndexFollowsCount()
{
    ThreeSegments bar;
    QSignalSpy spy(&bar.control, &KySegmentControl::segmentSelected);
    // Two steps to the right put the mark on segment 2, which setCount(2) then removes. Segment 0
    // is disabled, so the mark has to land on 1, and Space reports it.
    QTest::keyClick(&bar.control, Qt::Key_Right);
    QTest::keyClick(&bar.control, Qt::Key_Right);
    bar.control.setSegmentEnabled(0, false);
    // The focused segment goes away: the focus moves to the first enabled one.
    bar.control.setCount(2);
    bar.control.resize(bar.control.sizeHint());
    QTest::keyClick(&bar.control, Qt::Key_Space);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
}

// A bar whose segments are all greyed is no stop for Tab, as a disabled control is
// none; one usable segment makes it one again.
void TestKySegmentControl::tabPassesOverABarWithEverySegmentOff()
{
    QWidget window;
    // Without an explicit tab order Qt follows the order of creation, so Tab goes from the first
    // line edit to the bar and then to the second.
    auto* before = new QLineEdit(&window);
    auto* control = new KySegmentControl(&window);
    auto* after = new QLineEdit(&window);
    control->setCount(3);
    for (int i = 0; i < 3; ++i)
        control->setSegmentText(i, QStringLiteral("Day %1").arg(i));
    before->setGeometry(0, 0, 80, 20);
    control->move(0, 30);
    after->setGeometry(0, 60, 80, 20);
    window.show();
    // QApplication::focusWidget() is null while no window of the application is active, and the
    // helper below sends its key to that widget.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Starts again from the first line edit on each call and returns whichever widget Tab reached,
    // so the calls don't depend on one another.
    const auto afterTab = [&] {
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    QCOMPARE(afterTab(), control);

    for (int i = 0; i < 3; ++i)
        control->setSegmentEnabled(i, false);
    QCOMPARE(afterTab(), after);
    // The bar is skipped because its focus policy changes with its segments: NoFocus while none is
    // enabled, and TabFocus as soon as one is.
    QCOMPARE(control->focusPolicy(), Qt::NoFocus);

    control->setSegmentEnabled(1, true);
    QCOMPARE(afterTab(), control);
    QCOMPARE(control->focusPolicy(), Qt::TabFocus);
    // A segment added later comes enabled: the bar is a stop again.
    control->setSegmentEnabled(1, false);
    // Segments 0 to 2 are all disabled at this point, so only the new segment 3 can make the bar
    // reachable again. The count has to update the focus policy just as enabling does.
    control->setCount(4);
    QCOMPARE(afterTab(), control);
}

MERIVON_TEST_MAIN(TestKySegmentControl)
#include "tst_kysegmentcontrol.moc"
