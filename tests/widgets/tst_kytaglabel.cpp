#include "testenvironment.h"

#include "widgets/kytaglabel.h"

#include <QtTest/QtTest>

namespace {

bool near(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
           && qAbs(actual.blue() - expected.blue()) <= tolerance && actual.alpha() == 255;
}

int countPixels(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& test)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y)))
                ++count;
    return count;
}

} // namespace

class TestKyTagLabel : public QObject
{
    Q_OBJECT

private slots:
    void geometryPerStyle_data();
    void geometryPerStyle();
    void gradientAndFlatFill();
    void markerDot_data();
    void markerDot();
    void numberIsDrawnAndClipped();
    void pixmapsAreIndependent();
};

void TestKyTagLabel::geometryPerStyle_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QSize>("pixmapSize");

    QTest::newRow("style 0") << 0 << QRect(0, 0, 30, 12) << QSize(30, 12);
    QTest::newRow("style 1") << 1 << QRect(4, 0, 30, 14) << QSize(34, 14);
    QTest::newRow("style 2") << 2 << QRect(0, 0, 28, 14) << QSize(28, 14);
    QTest::newRow("any other style") << 7 << QRect(4, 0, 30, 14) << QSize(34, 14);
}

void TestKyTagLabel::geometryPerStyle()
{
    QFETCH(int, style);
    QFETCH(QRect, rect);
    QFETCH(QSize, pixmapSize);

    KyTagLabel label;
    label.setLabelStyle(style);
    QCOMPARE(label.labelRectForCurrentStyle(), rect);
    const QImage image = label.composeNumberTag(5, 0).toImage();
    QCOMPARE(image.size(), pixmapSize);
    // Rounded corners stay transparent; the middle of the left edge is painted.
    QCOMPARE(image.pixelColor(rect.left(), rect.top()).alpha(), 0);
    QCOMPARE(image.pixelColor(rect.right(), rect.bottom()).alpha(), 0);
    QCOMPARE(image.pixelColor(rect.left() + 1, rect.center().y()).alpha(), 255);
    if (rect.left() > 0)
        QCOMPARE(image.pixelColor(1, rect.center().y()).alpha(), 0);
}

void TestKyTagLabel::gradientAndFlatFill()
{
    KyTagLabel label;
    QCOMPARE(label.labelRectForCurrentStyle(), QRect(0, 0, 30, 12));
    // Default colours, style 0: red gradient, lighter at the top.
    QImage image = label.composeNumberTag(1, 0).toImage();
    QVERIFY(near(image.pixelColor(2, 6), QColor(211, 6, 16), 8));
    QVERIFY(image.pixelColor(6, 0).red() > image.pixelColor(6, 11).red());

    label.setBaseColor(QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 0, 0));
    image = label.composeNumberTag(1, 0).toImage();
    // Blue at the top, green from a fifth of the height, red towards the bottom.
    const QColor high = image.pixelColor(8, 0);
    QVERIFY2(high.blue() > 180 && high.green() < 80 && high.red() == 0, qPrintable(high.name()));
    QVERIFY(near(image.pixelColor(8, 2), QColor(0, 255, 0), 40));
    const QColor low = image.pixelColor(8, 10);
    QVERIFY2(low.red() > 150 && low.green() < 100 && low.blue() < 10, qPrintable(low.name()));

    // Style 2 is flat: the middle colour everywhere, whatever top and bottom are.
    label.setLabelStyle(2);
    image = label.composeNumberTag(1, 0).toImage();
    for (int y : {1, 7, 12})
        QVERIFY2(near(image.pixelColor(7, y), QColor(0, 255, 0)), qPrintable(image.pixelColor(7, y).name()));
}

void TestKyTagLabel::markerDot_data()
{
    QTest::addColumn<int>("marker");
    QTest::addColumn<QColor>("dot"); // invalid: no dot

    QTest::newRow("none") << 0 << QColor();
    QTest::newRow("negative") << -3 << QColor();
    QTest::newRow("yellow") << 1 << QColor(230, 200, 0);
    QTest::newRow("red") << 2 << QColor(198, 45, 55);
    QTest::newRow("red for larger") << 9 << QColor(198, 45, 55);
}

void TestKyTagLabel::markerDot()
{
    QFETCH(int, marker);
    QFETCH(QColor, dot);

    KyTagLabel label;
    label.setLabelStyle(1);
    const QImage image = label.composeNumberTag(12, marker).toImage();
    // The dot: a 10-pixel circle from x 0, centred on the badge's middle row.
    const QColor left = image.pixelColor(1, 7);
    if (dot.isValid())
        QVERIFY2(near(left, dot), qPrintable(left.name()));
    else
        QCOMPARE(left.alpha(), 0);
    // The badge covers the dot's right half.
    QVERIFY(!near(image.pixelColor(7, 7), QColor(230, 200, 0)));
}

void TestKyTagLabel::numberIsDrawnAndClipped()
{
    KyTagLabel label;
    label.setLabelStyle(2);
    label.setBaseColor(Qt::black, QColor(0, 0, 128), Qt::black);
    auto whiteish = [](const QColor& c) { return c.red() > 180 && c.green() > 180 && c.blue() > 180 && c.alpha() == 255; };
    const QRect rect = label.labelRectForCurrentStyle();

    QImage image = label.composeNumberTag(7, 0).toImage();
    QVERIFY(countPixels(image, rect, whiteish) > 3);

    label.setLabelColor(QColor(255, 255, 0));
    image = label.composeNumberTag(7, 0).toImage();
    QCOMPARE(countPixels(image, rect, whiteish), 0);
    QVERIFY(countPixels(image, rect, [](const QColor& c) { return c.red() > 180 && c.blue() < 100; }) > 3);

    // A number too wide for the style's badge widens it to the text in the painted font;
    // the corners stay rounded and no digit touches either end.
    label.setLabelColor(Qt::white);
    const QString wide = QStringLiteral("-12345678");
    image = label.composeNumberTag(-12345678, 0).toImage();
    const int textWidth = QFontMetrics(label.labelFont(), &label).horizontalAdvance(wide);
    QVERIFY2(image.width() >= textWidth + 8, qPrintable(QStringLiteral("%1 < %2").arg(image.width()).arg(textWidth)));
    QCOMPARE(image.height(), 14);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(image.width() - 1, 0).alpha(), 0);
    QCOMPARE(countPixels(image, QRect(0, 0, 3, 14), whiteish), 0);
    QCOMPARE(countPixels(image, QRect(image.width() - 3, 0, 3, 14), whiteish), 0);
    QVERIFY(countPixels(image, image.rect(), whiteish) > 20);
    // Four digits of a large list stay whole: the badge grows past the style's 28 pixels.
    const QImage four = label.composeNumberTag(6624, 0).toImage();
    QVERIFY(four.width() >= QFontMetrics(label.labelFont(), &label).horizontalAdvance(QStringLiteral("6624")) + 8);
    QCOMPARE(countPixels(four, QRect(four.width() - 3, 0, 3, 14), whiteish), 0);
}

void TestKyTagLabel::pixmapsAreIndependent()
{
    KyTagLabel label;
    label.setLabelStyle(2);
    const QPixmap first = label.composeNumberTag(3, 1);
    const QImage before = first.toImage();
    label.setBaseColor(Qt::blue, Qt::blue, Qt::blue);
    label.setLabelStyle(0);
    const QPixmap second = label.composeNumberTag(3, 1);
    QCOMPARE(first.toImage(), before);
    QVERIFY(second.toImage() != before);
    QCOMPARE(second.size(), QSize(30, 12));
}

MERIVON_TEST_MAIN(TestKyTagLabel)
#include "tst_kytaglabel.moc"
