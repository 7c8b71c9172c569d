/*
 * Drives the search field with synthetic mouse, key and focus events and judges it by its signals,
 * cursor shape, style sheet and rendered pixels. The zone tests make the field 200 pixels wide, so
 * the magnifier and clear-button strips fall at fixed x positions. QtTest runs each _data slot
 * first and then calls the slot of the same name once per row. Every test builds its own field, so
 * no state passes between them, and only the focus test needs a shown, active window.
 */
#include "testenvironment.h"

#include "widgets/kysearchfield.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Delivers the move synchronously with no button held, so the effect can be checked on the next
// line. The real mouse pointer plays no part.
void moveTo(QWidget* widget, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

} // namespace

class TestKySearchField : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void clearClickedInTheRightHandStrip_data();
    void clearClickedInTheRightHandStrip();
    void pointerShape_data();
    void pointerShape();
    void magnifierAndClearButton();
    void frameColourFollowsFocus();
    void typingAndReturnReachTheLineEdit();
};

void TestKySearchField::construction()
{
    KySearchField field;
    // Without mouse tracking Qt delivers moves only while a button is down, and the cursor could
    // not follow the hovering pointer.
    QVERIFY(field.hasMouseTracking());
    QCOMPARE(field.minimumSizeHint(), QSize(140, 21));
    QVERIFY(field.styleSheet().contains(QStringLiteral("border-radius: 11px")));
    // In the 22-pixel field of the task pane the ends stay round: the radius fits the
    // 20-pixel border box, so the corner inside the margin carries no frame.
    field.resize(200, 22);
    QImage image(field.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    field.render(&image);
    // The radius follows the height: 22 pixels less a 1-pixel margin at top and bottom leaves 20,
    // and half of that is 10. The 11px seen before the resize would no longer fit.
    QVERIFY(field.styleSheet().contains(QStringLiteral("border-radius: 10px")));
    const QColor frame(QStringLiteral("lightgray"));
    // Compares each channel with lightgray (211) within 12, which allows for antialiasing but
    // still tells the frame from a lighter background such as 239.
    auto isFrame = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return qAbs(c.red() - frame.red()) < 12 && qAbs(c.green() - frame.green()) < 12
            && qAbs(c.blue() - frame.blue()) < 12;
    };
    QVERIFY2(!isFrame(1, 1) && !isFrame(2, 1), "square corner");
    QVERIFY2(isFrame(100, 1) || isFrame(100, 2), qPrintable(image.pixelColor(100, 1).name() + image.pixelColor(100, 2).name()));
    // A QPixmap whose resource path can't be loaded is null, so this catches an icon left out of
    // the resources.
    QVERIFY(!QPixmap(QStringLiteral(":icons/06-magnifying-glass.png")).isNull());
    QVERIFY(!QPixmap(QStringLiteral(":icons2/SearchFieldClearButton15px.png")).isNull());
}

void TestKySearchField::clearClickedInTheRightHandStrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("signals_");

    QTest::newRow("on the button") << QStringLiteral("garden") << 190 << 1;
    QTest::newRow("empty field, same place") << QString() << 190 << 1;
    QTest::newRow("right edge") << QStringLiteral("garden") << 199 << 1;
    // The strip is the last 20 of 200 pixels and its edge is exclusive: x = 180 gives no signal,
    // while 190 and 199 do.
    QTest::newRow("boundary is not enough") << QStringLiteral("garden") << 180 << 0;
    QTest::newRow("in the text") << QStringLiteral("garden") << 100 << 0;
}

void TestKySearchField::clearClickedInTheRightHandStrip()
{
    QFETCH(QString, text);
    QFETCH(int, x);
    QFETCH(int, signals_);

    KySearchField field;
    field.resize(200, 24);
    field.setText(text);
    QSignalSpy spy(&field, &KySearchField::clearClicked);
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(x, 12));
    QCOMPARE(spy.count(), signals_);
    // The field leaves clearing to its owner.
    QCOMPARE(field.text(), text);
}

void TestKySearchField::pointerShape_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("shape");

    QTest::newRow("magnifier") << 10 << int(Qt::ArrowCursor);
    QTest::newRow("left boundary") << 20 << int(Qt::ArrowCursor);
    QTest::newRow("just inside") << 21 << int(Qt::IBeamCursor);
    QTest::newRow("text") << 100 << int(Qt::IBeamCursor);
    QTest::newRow("right boundary") << 179 << int(Qt::ArrowCursor);
    QTest::newRow("clear button") << 190 << int(Qt::ArrowCursor);
}

void TestKySearchField::pointerShape()
{
    QFETCH(int, x);
    QFETCH(int, shape);

    KySearchField field;
    field.resize(200, 24);
    // Come from the other side so that every row changes the pointer.
    moveTo(&field, QPoint(shape == Qt::ArrowCursor ? 100 : 5, 12));
    moveTo(&field, QPoint(x, 12));
    QCOMPARE(int(field.cursor().shape()), shape);
}

void TestKySearchField::magnifierAndClearButton()
{
    KySearchField field;
    field.resize(200, 24);
    // Takes the lowest HSV value, the strongest of the three channels, so a low result means that
    // some pixel really is dark.
    auto darkest = [](const QImage& image, const QRect& area) {
        int value = 255;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                value = qMin(value, image.pixelColor(x, y).value());
        return value;
    };
    const QRect clearArea(200 - 20, 5, 15, 15);
    const QRect magnifierArea(7, 6, 13, 13);

    QImage image = field.grab().toImage();
    QVERIFY(darkest(image, magnifierArea) < 150);
    // The adjusted area covers x 184 to 190 and y 6 to 9, a patch in the upper part of the button.
    // It must stay light while the field is empty.
    QVERIFY(darkest(image, clearArea.adjusted(4, 1, -4, -10)) > 230);

    field.setText(QStringLiteral("g"));
    image = field.grab().toImage();
    const int withText = darkest(image, clearArea.adjusted(4, 1, -4, -10));
    QVERIFY2(withText < 200, qPrintable(QString::number(withText)));

    field.clear();
    image = field.grab().toImage();
    QVERIFY(darkest(image, clearArea.adjusted(4, 1, -4, -10)) > 230);

    // The band behind the field: light grey at the very top corner, outside the rounded frame.
    const QColor corner = image.pixelColor(0, 0);
    QVERIFY2(qAbs(corner.red() - 239) <= 3, qPrintable(corner.name()));
}

void TestKySearchField::frameColourFollowsFocus()
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* field = new KySearchField(&window);
    other->setGeometry(0, 0, 100, 24);
    field->setGeometry(0, 40, 200, 24);
    window.show();
    // Qt gives keyboard focus only within an active window, so the focus checks below must wait
    // for this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());

    // The frame's top edge: margin 1 px, then a 2 px border.
    const QPoint border(100, 2);
    QColor colour = field->grab().toImage().pixelColor(border);
    QVERIFY2(qAbs(colour.red() - 211) <= 6 && qAbs(colour.blue() - 211) <= 6, qPrintable(colour.name()));

    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    colour = field->grab().toImage().pixelColor(border);
    QVERIFY2(qAbs(colour.red() - 90) <= 6 && qAbs(colour.green() - 145) <= 6 && qAbs(colour.blue() - 228) <= 6,
             qPrintable(colour.name()));
}

void TestKySearchField::typingAndReturnReachTheLineEdit()
{
    KySearchField field;
    QSignalSpy changed(&field, &QLineEdit::textChanged);
    QSignalSpy returned(&field, &QLineEdit::returnPressed);
    QTest::keyClicks(&field, QStringLiteral("tax"));
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(field.text(), QStringLiteral("tax"));
    // One change per typed letter; Return adds none and shows up only in the other spy.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(returned.count(), 1);
}

MERIVON_TEST_MAIN(TestKySearchField)
#include "tst_kysearchfield.moc"
