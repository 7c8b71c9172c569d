/*
 * Drives a bar button widget through real and synthetic mouse events and checks its size, signals,
 * picker placement and painted pixels. A press emits closeAllPickers, and the release that
 * completes the click emits triggered, empties an associated line edit for types 2 and 3, and
 * shows or hides an attached picker. The tests lean on that order: what an owner closes during the
 * press is already hidden when the release decides whether to open. Painting is judged from
 * solid-coloured pixmaps, so that a single pixel tells image, background and label apart. The type
 * numbers 0 to 3 select bar segment, labelled bar button, icon button and image button.
 */
#include "paintcounter.h"
#include "testenvironment.h"

#include "panels/nupickerpopover.h"
#include "widgets/kyactionbarbutton.h"

#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest/QtTest>

namespace {

// One opaque colour throughout lets a test compare a painted pixel exactly and find the image's
// edges. A new QPixmap holds undefined content until it is filled.
QPixmap solid(const QSize& size, const QColor& colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// The event goes straight to the widget and is handled before the call returns, wherever the real
// pointer is. The point (2, 2) lies inside even the 12 by 12 buttons used here.
void sendEnter(QWidget* widget)
{
    QEnterEvent enter(QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), widget->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(widget, &enter);
}

// Delivered synchronously like the enter event. It lets a test put a leave between press and
// release, which a real pointer grab would hold back until the release.
void sendLeave(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

} // namespace

// QtTest finds the private slots through the meta-object and runs them in the order declared here.
// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. No state is kept in the class, so the tests do not depend on each other.
class TestKyActionBarButton : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void construction();
    void clickTriggers();
    void pressOutAndBackIn();
    void releasedElsewhereDoesNothing_data();
    void releasedElsewhereDoesNothing();
    void disabledButtonIgnoresPresses();
    void clearButtonEmptiesItsLineEdit_data();
    void clearButtonEmptiesItsLineEdit();
    void pickerGeometry_data();
    void pickerGeometry();
    void pickerOpensAndCloses();
    void closePickerSlot();
    void pressingOneButtonClosesTheOtherPicker();
    void ownerClosingPickersReopensAtOnce();
    void labelRepaintsAtOncePixmapDoesNot();
    void paintsBarButton();
    void paintsImageButtonHoverAndSides();
    void disabledImageIsFaded();
};

// The expected widths of type 1 are lower bounds, which sizes() raises when the label's font runs
// wider. The other types are compared as they stand.
void TestKyActionBarButton::sizes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QSize>("pixmapSize");
    QTest::addColumn<QSize>("expected");

    // A default QSize is invalid (-1 by -1), which makes sizes() pass a null pixmap instead of a
    // filled one.
    QTest::newRow("bar segment") << 0 << QString() << QSize() << QSize(32, 58);
    QTest::newRow("Delete") << 1 << QStringLiteral("Delete") << QSize(21, 21) << QSize(58, 58);
    QTest::newRow("ten characters") << 1 << QStringLiteral("Structure!") << QSize(21, 21) << QSize(58, 58);
    QTest::newRow("Show Completed") << 1 << QStringLiteral("Show Completed") << QSize(21, 21) << QSize(75, 58);
    // The icon button is two pixels larger each way than its 10 by 10 picture, while the image
    // button below takes exactly its picture's size.
    QTest::newRow("icon button") << 2 << QString() << QSize(10, 10) << QSize(12, 12);
    QTest::newRow("image button") << 3 << QString() << QSize(34, 22) << QSize(34, 22);
}

void TestKyActionBarButton::sizes()
{
    QFETCH(int, type);
    QFETCH(QString, label);
    QFETCH(QSize, pixmapSize);
    QFETCH(QSize, expected);

    KyActionBarButton button(type, label, pixmapSize.isValid() ? solid(pixmapSize, Qt::red) : QPixmap());
    if (type == 1) {
        // Never narrower than the label in the font it is painted in.
        const int textWidth = QFontMetrics(KyActionBarButton::labelFont(), &button).horizontalAdvance(label);
        // Text widths differ between installed fonts, so the label is measured here. A text 70
        // wide gives max(58, 70 + 8) = 78, and one 40 wide stays at 58.
        expected.setWidth(qMax(expected.width(), textWidth + 8));
    }
    QCOMPARE(button.minimumSizeHint(), expected);

    if (type == 1) {
        // Painted at that size, the white label keeps clear of both edges: nothing is cut.
        button.resize(button.minimumSizeHint());
        // A plain QImage has a device pixel ratio of 1, so its columns are widget pixels whatever
        // the screen's scale.
        QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage is uninitialised. Without the fill, leftover memory could be counted as
        // white label pixels.
        image.fill(Qt::transparent);
        button.render(&image);
        // Counts light pixels, not columns, over the full height from column from to column to,
        // both included. The threshold of 150 also takes in much of the text's smoothed edge.
        auto whiteColumns = [&](int from, int to) {
            int n = 0;
            for (int x = from; x <= to; ++x)
                for (int y = 0; y < image.height(); ++y) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 150 && c.green() > 150 && c.blue() > 150)
                        ++n;
                }
            return n;
        };
        QCOMPARE(whiteColumns(0, 1), 0);
        QCOMPARE(whiteColumns(image.width() - 2, image.width() - 1), 0);
        // Without this check the two edge checks would also pass if no label had been painted.
        QVERIFY(whiteColumns(2, image.width() - 3) > 10);
    }
}

// With mouse tracking a widget gets move events while no button is held. The image button has it
// switched on and the bar button does not.
void TestKyActionBarButton::construction()
{
    KyActionBarButton imageButton(3, QString(), solid(QSize(20, 20), Qt::red));
    QVERIFY(imageButton.hasMouseTracking());
    QCOMPARE(imageButton.cursor().shape(), Qt::ArrowCursor);
    KyActionBarButton barButton(1, QStringLiteral("Share"), QPixmap());
    QVERIFY(!barButton.hasMouseTracking());
    QCOMPARE(barButton.cursor().shape(), Qt::ArrowCursor);
}

void TestKyActionBarButton::clickTriggers()
{
    KyActionBarButton button(1, QStringLiteral("Add Task"), solid(QSize(21, 21), Qt::green));
    button.resize(58, 58);
    QSignalSpy triggered(&button, &KyActionBarButton::triggered);
    QSignalSpy closeAll(&button, &KyActionBarButton::closeAllPickers);

    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(29, 29));
    // The press alone announces that pickers should close. The click itself is still open, as
    // triggered stays at 0 until the release.
    QCOMPARE(closeAll.count(), 1);
    QCOMPARE(triggered.count(), 0);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(29, 29));
    QCOMPARE(triggered.count(), 1);
    // Still 1: the release must not ask for closing again, or an owner would hide a picker that
    // this same click has just opened.
    QCOMPARE(closeAll.count(), 1);
}

// Three sequences run on one button, and the spy's count carries over: 0 after leaving, 1 after
// leaving and returning, and still 1 after an enter and a release without a press.
void TestKyActionBarButton::pressOutAndBackIn()
{
    QLineEdit lineEdit;
    lineEdit.setText(QStringLiteral("2026-12-14"));
    KyActionBarButton button(2, QString(), solid(QSize(10, 10), Qt::gray));
    button.resize(12, 12);
    button.setAssociatedLineEdit(&lineEdit);
    QSignalSpy triggered(&button, &KyActionBarButton::triggered);

    // Out: no click, and the clear button clears nothing.
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The leave takes back the armed state set by the press. The release point (40, 40) is outside
    // the 12 by 12 button as well.
    sendLeave(&button);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QCOMPARE(triggered.count(), 0);
    QCOMPARE(lineEdit.text(), QStringLiteral("2026-12-14"));

    // Out and back in: a click.
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    sendLeave(&button);
    sendEnter(&button);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(triggered.count(), 1);

    // Entering without a press in progress arms nothing.
    sendEnter(&button);
    // The earlier click has to have ended the armed state, otherwise this lone release would count
    // as a second one.
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(triggered.count(), 1);
}

// The points are in the button's own coordinates. The test makes type 1 58 by 58 and the others 12
// by 12, so x = -1 is the first column outside and (57, 57) the last pixel inside.
void TestKyActionBarButton::releasedElsewhereDoesNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QPoint>("releasedAt");
    QTest::addColumn<bool>("clicks");

    // Below, right of and left of the button, and back on it.
    QTest::newRow("bar button, let go on the list") << 1 << QPoint(30, -120) << false;
    QTest::newRow("bar button, let go beside it") << 1 << QPoint(90, 30) << false;
    QTest::newRow("bar button, let go left of it") << 1 << QPoint(-1, 30) << false;
    QTest::newRow("bar button, back on it") << 1 << QPoint(57, 57) << true;
    QTest::newRow("clear button, let go beside it") << 2 << QPoint(30, 5) << false;
    QTest::newRow("image button, let go below it") << 3 << QPoint(5, 40) << false;
}

// As on the screen: the pressed button holds the pointer, so it gets the moves and the
// release but no leave event until the release.
void TestKyActionBarButton::releasedElsewhereDoesNothing()
{
    QFETCH(int, type);
    QFETCH(QPoint, releasedAt);
    QFETCH(bool, clicks);

    QWidget window;
    window.resize(300, 300);
    auto* lineEdit = new QLineEdit(&window);
    lineEdit->setText(QStringLiteral("Hamburg"));
    auto* button = new KyActionBarButton(type, QStringLiteral("Delete"), solid(QSize(12, 12), Qt::gray), &window);
    // Placed well inside the 300 by 300 window so that the release points still fall within the
    // window: -120 down from 150 is 30, and 90 across from 120 is 210.
    button->setGeometry(120, 150, type == 1 ? 58 : 12, type == 1 ? 58 : 12);
    if (type != 1)
        button->setAssociatedLineEdit(lineEdit);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy triggered(button, &KyActionBarButton::triggered);

    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseMove(button, releasedAt);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, releasedAt);
    QCOMPARE(triggered.count(), clicks ? 1 : 0);
    if (type != 1)
        QCOMPARE(lineEdit->text(), clicks ? QString() : QStringLiteral("Hamburg"));

    // The next click on it is a click again.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The spy counts on from the first attempt: 1 + 1 = 2 if that was a click, 0 + 1 = 1 if not. A
    // cancelled press must leave nothing behind that blocks the next one.
    QCOMPARE(triggered.count(), clicks ? 2 : 1);
}

// QWidget drops mouse events while it is disabled, so neither the press signal nor the click
// signal may appear.
void TestKyActionBarButton::disabledButtonIgnoresPresses()
{
    KyActionBarButton button(1, QStringLiteral("Delete"), solid(QSize(21, 21), Qt::green));
    button.resize(58, 58);
    button.setEnabled(false);
    QSignalSpy triggered(&button, &KyActionBarButton::triggered);
    QSignalSpy closeAll(&button, &KyActionBarButton::closeAllPickers);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(29, 29));
    QCOMPARE(closeAll.count(), 0);
    QCOMPARE(triggered.count(), 0);
}

// Each type gets a line edit assigned, but only types 2 and 3 act on it. The test expects
// triggered from all four.
void TestKyActionBarButton::clearButtonEmptiesItsLineEdit_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("clears");

    QTest::newRow("icon button") << 2 << true;
    QTest::newRow("image button") << 3 << true;
    QTest::newRow("bar button") << 1 << false;
    QTest::newRow("bar segment") << 0 << false;
}

void TestKyActionBarButton::clearButtonEmptiesItsLineEdit()
{
    QFETCH(int, type);
    QFETCH(bool, clears);

    QWidget window;
    auto* lineEdit = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    auto* button = new KyActionBarButton(type, QString(), solid(QSize(10, 10), Qt::gray), &window);
    lineEdit->setGeometry(0, 0, 100, 20);
    other->setGeometry(0, 30, 100, 20);
    button->setGeometry(110, 0, 12, 12);
    lineEdit->setText(QStringLiteral("1:2:30"));
    button->setAssociatedLineEdit(lineEdit);
    window.show();
    // Keyboard focus is only given within an active window, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus is parked on the other field first. Otherwise the line edit might hold it from the
    // start and the last check would prove nothing.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());

    QSignalSpy triggered(button, &KyActionBarButton::triggered);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(lineEdit->text().isEmpty(), clears);
    if (clears)
        QTRY_VERIFY(lineEdit->hasFocus());
}

// The anchor's y plus the picker's height is held against the screen's bottom. If it fits, the top
// is anchor y minus button height (direction 2), otherwise anchor y minus picker height plus 2
// (direction 1). The left edge is anchor x minus half the width and is not pushed back onto the
// screen, hence the negative values.
void TestKyActionBarButton::pickerGeometry_data()
{
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<int>("buttonHeight");
    QTest::addColumn<QSize>("pickerSize");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<int>("direction");

    const QRect screen(0, 0, 1600, 1000);
    // 900 + 255 = 1155 passes 1000, so it opens upwards: top 900 - 255 + 2 = 647, left 805 - 200 =
    // 605.
    QTest::newRow("near the bottom opens upwards")
        << QPoint(805, 900) << 12 << QSize(400, 255) << screen << QRect(605, 647, 400, 255) << 1;
    QTest::newRow("room below opens downwards")
        << QPoint(805, 500) << 12 << QSize(400, 255) << screen << QRect(605, 488, 400, 255) << 2;
    // 745 + 255 = 1000 just reaches the bottom and still counts as fitting: top 745 - 20 = 725.
    QTest::newRow("exactly fits") << QPoint(100, 745) << 20 << QSize(250, 255) << screen
                                  << QRect(-25, 725, 250, 255) << 2;
    // One lower, 746 + 255 = 1001 no longer fits, so the top becomes 746 - 255 + 2 = 493.
    QTest::newRow("one row too many") << QPoint(100, 746) << 20 << QSize(250, 255) << screen
                                      << QRect(-25, 493, 250, 255) << 1;
    // The exact left edge would be 5 - 180.5 = -175.5, and the expected value is -175.
    QTest::newRow("odd width rounds toward zero") << QPoint(5, 300) << 12 << QSize(361, 96) << screen
                                                  << QRect(-175, 288, 361, 96) << 2;
    // The bottom is the screen's top plus its height, 2000, and 1500 + 386 = 1886 fits. Taking the
    // height of 1000 alone would wrongly turn the picker upwards.
    QTest::newRow("second screen below the first")
        << QPoint(400, 1500) << 12 << QSize(250, 386) << QRect(0, 1000, 1600, 1000)
        << QRect(275, 1488, 250, 386) << 2;
}

void TestKyActionBarButton::pickerGeometry()
{
    QFETCH(QPoint, anchor);
    QFETCH(int, buttonHeight);
    QFETCH(QSize, pickerSize);
    QFETCH(QRect, screen);
    QFETCH(QRect, expected);
    QFETCH(int, direction);

    // Starts at 0, which is neither direction, so the comparison fails if the call leaves it
    // unset.
    int actualDirection = 0;
    QCOMPARE(KyActionBarButton::pickerGeometry(anchor, buttonHeight, pickerSize, screen, &actualDirection), expected);
    QCOMPARE(actualDirection, direction);
}

void TestKyActionBarButton::pickerOpensAndCloses()
{
    // Declared before the window, so the window and its button are destroyed while the picker
    // still exists.
    NuPickerPopOver picker(nullptr);
    QWidget window;
    auto* button = new KyActionBarButton(2, QString(), solid(QSize(10, 10), Qt::gray), &window);
    button->setGeometry(100, 50, 12, 12);
    button->setPickerWidget(&picker);
    window.setGeometry(200, 100, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A button 12 pixels wide has its anchor at x 5; the picker is centred on it.
    const QPoint anchor = button->mapToGlobal(QPoint(5, 11));
    const QSize size = picker.sizeForPopOver();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_VERIFY(picker.isVisible());
    // The anchor is on the button's bottom row, 11, so going up by the height of 12 puts the
    // picker's top one pixel above the button. This holds while there is room for the picker
    // below.
    QCOMPARE(picker.geometry(), QRect(anchor.x() - size.width() / 2, anchor.y() - 12, size.width(), size.height()));

    // A second click hides it again.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Nothing is connected to closeAllPickers here, so the button itself hides its open picker on
    // the second click.
    QTRY_VERIFY(!picker.isVisible());
}

// When the owner hides the picker during the press, the release finds it closed and opens it
// again. The same second click therefore reopens here, where it closes in pickerOpensAndCloses().
void TestKyActionBarButton::ownerClosingPickersReopensAtOnce()
{
    NuPickerPopOver picker(nullptr);
    QWidget window;
    auto* button = new KyActionBarButton(3, QString(), solid(QSize(30, 22), Qt::gray), &window);
    button->setGeometry(40, 40, 30, 22);
    button->setPickerWidget(&picker);
    // The owner hides all its pickers on every press.
    connect(button, &KyActionBarButton::closeAllPickers, &picker, &NuPickerPopOver::hide);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(15, 11));
    QTRY_VERIFY(picker.isVisible());
    // Moved away so that the position checked at the end can only come from a fresh calculation on
    // reopening.
    picker.move(0, 0);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(15, 11));
    QVERIFY(!picker.isVisible());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(15, 11));
    QTRY_VERIFY(picker.isVisible());
    // For a button of 30 by 22 the anchor is x = 30 / 2 - 1 = 14 on the bottom row, 21.
    const QPoint anchor = button->mapToGlobal(QPoint(14, 21));
    QCOMPARE(picker.geometry().topLeft(), QPoint(anchor.x() - picker.sizeForPopOver().width() / 2, anchor.y() - 22));
    QCOMPARE(picker.pickerDirection(), NuPickerPopDown);
}

void TestKyActionBarButton::closePickerSlot()
{
    NuPickerPopOver picker(nullptr);
    KyActionBarButton withPicker(3, QString(), solid(QSize(30, 22), Qt::gray));
    withPicker.setPickerWidget(&picker);
    picker.show();
    QTRY_VERIFY(picker.isVisible());
    // Checked without waiting: the slot has to hide the picker before it returns.
    withPicker.closePicker();
    QVERIFY(!picker.isVisible());

    // Without a picker the slot does nothing.
    KyActionBarButton plain(3, QString(), solid(QSize(30, 22), Qt::gray));
    plain.closePicker();
}

void TestKyActionBarButton::labelRepaintsAtOncePixmapDoesNot()
{
    KyActionBarButton button(1, QStringLiteral("Share"), solid(QSize(21, 21), Qt::green));
    button.resize(58, 58);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // Handles the paints caused by showing the window before the counter is installed, so that it
    // starts from a quiet widget.
    QCoreApplication::processEvents();
    PaintCounter counter;
    button.installEventFilter(&counter);

    button.setPixmap(solid(QSize(21, 21), Qt::blue));
    QCoreApplication::processEvents();
    // Even after the event loop has run there is no paint: a new pixmap alone does not schedule
    // one, and it shows only when something else repaints the button.
    QCOMPARE(counter.count, 0);

    button.setLabel(QStringLiteral("Preview"));
    // Read before any events are processed, so an update that was merely scheduled would still
    // count 0. The label has to be painted inside setLabel().
    QVERIFY(counter.count >= 1);
    QCOMPARE(button.label(), QStringLiteral("Preview"));
}

void TestKyActionBarButton::paintsBarButton()
{
    KyActionBarButton button(1, QStringLiteral("Add Task"), solid(QSize(21, 21), QColor(0, 200, 0)));
    button.resize(58, 58);
    // A grab carries the screen's device pixel ratio, so the positions below are widget pixels
    // only at a ratio of 1.
    const QImage image = button.grab().toImage();

    // Black shadow along the top, the blue-grey gradient below it, darker towards the bottom.
    QVERIFY(image.pixelColor(3, 0).value() < 20);
    const QColor upper = image.pixelColor(3, 12);
    const QColor lower = image.pixelColor(3, 50);
    QVERIFY2(upper.blue() > lower.blue() && upper.blue() > 100, qPrintable(upper.name()));
    // The image: centred, four rows higher than the middle.
    QCOMPARE(image.pixelColor(29 - 10, 29 - 10 - 4), QColor(0, 200, 0));
    // The 21 pixel image spans columns 19 to 39 and rows 15 to 35. This is its last pixel, and the
    // next check looks at row 36, just below it.
    QCOMPARE(image.pixelColor(29 + 10, 29 + 10 - 4), QColor(0, 200, 0));
    QVERIFY(image.pixelColor(29, 29 + 11 - 4) != QColor(0, 200, 0));
    // The label: white text in the band ending seven rows above the bottom.
    int white = 0;
    // Rows 39 to 50, which start below the image's last row, 35, so the image cannot add to the
    // count.
    for (int y = 57 - 18; y <= 57 - 7; ++y)
        for (int x = 0; x < 58; ++x)
            if (image.pixelColor(x, y).value() > 170)
                ++white;
    QVERIFY2(white > 5, qPrintable(QString::number(white)));
    // Nothing that light there without a label.
    KyActionBarButton unlabelled(1, QString(), solid(QSize(21, 21), QColor(0, 200, 0)));
    // The same image and size without a label, to show that the gradient alone stays at or below
    // the threshold and that the light pixels counted above are text.
    unlabelled.resize(58, 58);
    const QImage plain = unlabelled.grab().toImage();
    for (int y = 57 - 18; y <= 57 - 7; ++y)
        for (int x = 0; x < 58; ++x)
            QVERIFY(plain.pixelColor(x, y).value() <= 170);
}

void TestKyActionBarButton::paintsImageButtonHoverAndSides()
{
    KyActionBarButton button(3, QString(), solid(QSize(30, 22), QColor(200, 0, 0)));
    // Ten pixels wider than the image, which leaves background free at the sides: column 2 shows
    // the ground and column 20 the image.
    button.resize(40, 22);
    QImage image = button.grab().toImage();
    QCOMPARE(image.pixelColor(2, 11), QColor(Qt::white));
    // The side line is drawn smoothly on the edge: half of it shows in column 0.
    const int lightSide = image.pixelColor(0, 11).value();
    QVERIFY2(lightSide < 240 && lightSide > 180, qPrintable(QString::number(lightSide)));

    sendEnter(&button);
    image = button.grab().toImage();
    QCOMPARE(image.pixelColor(2, 11), QColor(0xf0, 0xf0, 0xf0));
    // Hovering darkens the side line by more than 20 levels, clearly beyond the ground's own
    // change from 255 to 240.
    QVERIFY(image.pixelColor(0, 11).value() < lightSide - 20);
    QCOMPARE(image.pixelColor(20, 11), QColor(200, 0, 0));

    sendLeave(&button);
    QCOMPARE(button.grab().toImage().pixelColor(2, 11), QColor(Qt::white));
}

void TestKyActionBarButton::disabledImageIsFaded()
{
    KyActionBarButton button(3, QString(), solid(QSize(20, 20), QColor(0, 0, 0)));
    // The pixmap fills the button completely, so the pixel in the middle shows the image and
    // nothing else.
    button.resize(20, 20);
    QCOMPARE(button.grab().toImage().pixelColor(10, 10), QColor(0, 0, 0));
    button.setEnabled(false);
    // Black at 60 % opacity leaves 40 % of the white ground: 0.4 * 255 = 102. The tolerance of 3
    // absorbs rounding in the blending.
    const QColor faded = button.grab().toImage().pixelColor(10, 10);
    // 60 % black over white.
    QVERIFY2(qAbs(faded.red() - 102) <= 3, qPrintable(faded.name()));
}


// Each button's signal reaches both closePicker slots, its own included. Pressing the second
// button thus hides the first picker, and its release then opens the second, so closing never
// undoes the opening.
void TestKyActionBarButton::pressingOneButtonClosesTheOtherPicker()
{
    NuPickerPopOver first(nullptr);
    NuPickerPopOver second(nullptr);
    QWidget window;
    auto* firstButton = new KyActionBarButton(3, QString(), solid(QSize(30, 22), Qt::gray), &window);
    auto* secondButton = new KyActionBarButton(3, QString(), solid(QSize(30, 22), Qt::gray), &window);
    firstButton->setGeometry(40, 40, 30, 22);
    secondButton->setGeometry(120, 40, 30, 22);
    firstButton->setPickerWidget(&first);
    secondButton->setPickerWidget(&second);
    // The owner of several pickers closes all of them on any button press.
    for (KyActionBarButton* button : { firstButton, secondButton }) {
        connect(button, &KyActionBarButton::closeAllPickers, firstButton, &KyActionBarButton::closePicker);
        connect(button, &KyActionBarButton::closeAllPickers, secondButton, &KyActionBarButton::closePicker);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(firstButton, Qt::LeftButton, Qt::NoModifier, QPoint(15, 11));
    QTRY_VERIFY(first.isVisible());
    // Only the clicked button's own picker may open, although both buttons are wired to the same
    // signal.
    QVERIFY(!second.isVisible());

    QTest::mouseClick(secondButton, Qt::LeftButton, Qt::NoModifier, QPoint(15, 11));
    QTRY_VERIFY(second.isVisible());
    QVERIFY(!first.isVisible());
}

MERIVON_TEST_MAIN(TestKyActionBarButton)
#include "tst_kyactionbarbutton.moc"
