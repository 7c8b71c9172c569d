/*
 * Draws into white images in memory and checks the result pixel by pixel, so no window is needed.
 * One test samples the bar's gradient and the line under it, one asks for a pill without a
 * painter, and the last draws the same pill through KyHelper and KyPaintHelper and expects equal
 * sizes and equal images.
 */
#include <QFont>
#include <QImage>
#include <QPainter>

#include "storage/kyhelper.h"
#include "testenvironment.h"
#include "storage/kypainthelper.h"

namespace {
// The fill matters: a new QImage holds undefined pixels, and two such images could differ where
// nothing was drawn.
QImage paper(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

QFont pillFont()
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(11);
    return font;
}
} // namespace

class TestKyPaintHelper : public QObject
{
    Q_OBJECT
private slots:
    void barGroundIsGradientWithLineBelow()
    {
        QImage image = paper(QSize(40, 30));
        QPainter painter(&image);
        KyPaintHelper::drawBarGround(&painter, QRect(0, 0, 40, 24));
        painter.end();
        const QColor top = image.pixelColor(20, 1);
        const QColor bottom = image.pixelColor(20, 23);
        // The tolerance leaves room for the gradient's rounding, as row 1 lies just inside the
        // ramp.
        QVERIFY2(qAbs(top.red() - 239) <= 2, qPrintable(top.name()));
        QVERIFY2(qAbs(bottom.red() - 204) <= 3, qPrintable(bottom.name()));
        // The bar's rectangle covers rows 0 to 23, so row 24 is the line, outside the rectangle,
        // and row 26 must still be paper.
        QCOMPARE(image.pixelColor(20, 24), QColor(69, 69, 69));
        QCOMPARE(image.pixelColor(20, 26), QColor(Qt::white));
    }

    void pillWithoutPainterDrawsNothing()
    {
        QCOMPARE(KyPaintHelper::drawPill(nullptr, pillFont(), QRect(0, 0, 100, 20), QStringLiteral("R"),
                                         QStringLiteral("Office"), false, false),
                 QSize());
    }

    // KyHelper's operations of the same names paint exactly the same.
    void kyHelperForwardsPaintTheSame_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("scale");
        QTest::newRow("plain") << QString() << false << 1;
        QTest::newRow("role, selected") << QStringLiteral("A") << true << 1;
        QTest::newRow("print") << QStringLiteral("R") << false << 4;
    }
    void kyHelperForwardsPaintTheSame()
    {
        QFETCH(QString, role);
        QFETCH(bool, selected);
        QFETCH(int, scale);
        QFont font = pillFont();
        font.setPixelSize(11 * scale);
        const QRect rect(4, 4, 200 * scale, 20 * scale);
        const QString name = QStringLiteral("Office");

        QImage viaHelper = paper(QSize(240 * scale, 30 * scale));
        QImage viaPainter = viaHelper;
        QPainter a(&viaHelper);
        const QSize helperSize = KyHelper::drawPill(&a, font, rect, role, name, false, selected, scale);
        a.end();
        QPainter b(&viaPainter);
        const QSize painterSize = KyPaintHelper::drawPill(&b, font, rect, role, name, false, selected, scale);
        b.end();

        QVERIFY(painterSize.width() > 0);
        QCOMPARE(helperSize, painterSize);
        QCOMPARE(KyHelper::pillSizeHint(font, rect, role, name, scale),
                 KyPaintHelper::pillSizeHint(font, rect, role, name, scale));
        // Two images left blank would be equal too, so this proves that something was painted
        // before they are compared.
        QVERIFY(viaHelper != paper(viaHelper.size()));
        QCOMPARE(viaHelper, viaPainter);
    }
};

MERIVON_TEST_MAIN(TestKyPaintHelper)
#include "tst_kypainthelper.moc"
