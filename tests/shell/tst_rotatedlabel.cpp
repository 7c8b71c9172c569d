// The drop frame's caption tab paints its text turned on its side only.
#include "shell/kyrotatedlabel.h"

#include <QApplication>
#include <QImage>
#include <QtTest>

class TestRotatedLabel : public QObject
{
    Q_OBJECT

private slots:
    void paintsTurnedTextOverTheBackgroundOnly_data();
    void paintsTurnedTextOverTheBackgroundOnly();
};

void TestRotatedLabel::paintsTurnedTextOverTheBackgroundOnly_data()
{
    QTest::addColumn<int>("rotation");
    QTest::newRow("left edge") << 90;
    QTest::newRow("right edge") << 270;
}

void TestRotatedLabel::paintsTurnedTextOverTheBackgroundOnly()
{
    QFETCH(int, rotation);
    KyRotatedLabel label;
    label.setRotation(rotation);
    label.setText(QStringLiteral("Merivon"));
    // Upright text would come out in the label's red text colour; the turned
    // text is filled white over the blue background.
    label.setStyleSheet(QStringLiteral("QLabel { background: #0000ff; color: #ff0000; }"));
    label.resize(label.sizeHint());
    const QImage image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(20, 120) * label.devicePixelRatioF());

    int reddish = 0;
    int white = 0;
    int blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 120 && c.red() > c.green() + 60 && c.red() > c.blue() + 60)
                ++reddish;
            else if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                ++white;
            else if (c.blue() > 200 && c.red() < 60 && c.green() < 60)
                ++blue;
        }
    }
    QCOMPARE(reddish, 0);
    QVERIFY2(white > 40, "the turned caption is missing");
    QVERIFY2(blue > image.width() * image.height() / 2, "the style sheet's background is missing");
}

QTEST_MAIN(TestRotatedLabel)
#include "tst_rotatedlabel.moc"
