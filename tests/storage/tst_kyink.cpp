// The colours of texts and pictures on the program's own grounds: contrast as WCAG
// measures it, the ink a ground takes, a colour kept where it reads and moved where it
// does not, palettes for widgets on a fixed ground, and one-colour pictures.
#include "testenvironment.h"

#include "storage/kyink.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace {
// A square of one colour with a soft edge, as the program's drawn pictures are.
QPixmap picture(const QColor& colour)
{
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 2; y < 10; ++y) {
        for (int x = 2; x < 10; ++x) {
            QColor pixel = colour;
            pixel.setAlpha(x == 2 ? 100 : 255);
            image.setPixelColor(x, y, pixel);
        }
    }
    return QPixmap::fromImage(image);
}
} // namespace

class TestKyInk : public QObject
{
    Q_OBJECT

private slots:
    void contrastAsWcagMeasuresIt_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("either way round") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("the same colour") << QColor(224, 228, 239) << QColor(224, 228, 239) << 1.0;
        QTest::newRow("the lightest grey text may take") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
        QTest::newRow("alpha is not counted") << QColor(0, 0, 0, 10) << QColor(Qt::white) << 21.0;
    }
    void contrastAsWcagMeasuresIt()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(KyInk::contrast(a, b) - ratio) < 0.01, qPrintable(QString::number(KyInk::contrast(a, b))));
    }

    // Black or white, whichever reads better: either reaches the text contrast on any ground.
    void inkFollowsTheGroundsLuminance_data()
    {
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("segment shade") << QColor(224, 228, 239) << QColor(Qt::black);
        QTest::newRow("pale yellow note") << QColor(255, 255, 235) << QColor(Qt::black);
        QTest::newRow("blue selection band") << QColor(0x52, 0x86, 0xd1) << QColor(Qt::black);
        QTest::newRow("action bar") << QColor(49, 54, 58) << QColor(Qt::white);
        QTest::newRow("dark theme window") << QColor(53, 53, 53) << QColor(Qt::white);
        QTest::newRow("pure blue") << QColor(Qt::blue) << QColor(Qt::white);
        // The grey where black starts to read better than white.
        QTest::newRow("grey just below the middle") << QColor(0x75, 0x75, 0x75) << QColor(Qt::white);
        QTest::newRow("grey just above the middle") << QColor(0x77, 0x77, 0x77) << QColor(Qt::black);
    }
    void inkFollowsTheGroundsLuminance()
    {
        QFETCH(QColor, ground);
        QFETCH(QColor, ink);
        QCOMPARE(KyInk::on(ground), ink);
        QCOMPARE(KyInk::isDark(ground), ink == QColor(Qt::white));
        QVERIFY(KyInk::contrast(KyInk::on(ground), ground) >= KyInk::TextContrast);
    }

    // A colour that reads stays as it is; one that does not is moved toward the ground's
    // ink just far enough, keeping its hue.
    void readableMovesOnlyWhatDoesNotRead_data()
    {
        QTest::addColumn<QColor>("preferred");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<bool>("kept");
        QTest::newRow("grey note on a light window") << QColor(100, 100, 100) << QColor(239, 239, 239) << true;
        QTest::newRow("grey note on a dark window") << QColor(100, 100, 100) << QColor(53, 53, 53) << false;
        QTest::newRow("red on a dark window") << QColor(Qt::red) << QColor(53, 53, 53) << false;
        QTest::newRow("white on a light band") << QColor(Qt::white) << QColor(0xa2, 0xac, 0xc7) << false;
        QTest::newRow("white on the action bar") << QColor(Qt::white) << QColor(49, 54, 58) << true;
    }
    void readableMovesOnlyWhatDoesNotRead()
    {
        QFETCH(QColor, preferred);
        QFETCH(QColor, ground);
        QFETCH(bool, kept);
        const QColor shown = KyInk::readable(preferred, ground);
        QVERIFY2(KyInk::contrast(shown, ground) >= KyInk::TextContrast, qPrintable(shown.name()));
        QCOMPARE(shown == preferred, kept);
        if (kept)
            return;
        // Toward the ink, not past what reading needs: one step less would not read.
        const bool lighter = KyInk::isDark(ground);
        QCOMPARE(KyInk::luminance(shown) > KyInk::luminance(preferred), lighter);
        QVERIFY2(shown != KyInk::on(ground) || KyInk::contrast(preferred, ground) < 1.5, qPrintable(shown.name()));
        if (preferred == QColor(Qt::red))
            QVERIFY2(shown.red() > shown.green() + 60 && shown.red() > shown.blue() + 60, qPrintable(shown.name()));
    }

    void greyedLiesBetweenInkAndGround()
    {
        for (const QColor& ground : { QColor(Qt::white), QColor(224, 228, 239), QColor(53, 53, 53) }) {
            const QColor greyed = KyInk::greyed(ground);
            const double ratio = KyInk::contrast(greyed, ground);
            QVERIFY2(ratio > 1.5 && ratio < KyInk::contrast(KyInk::on(ground), ground), qPrintable(greyed.name()));
        }
    }

    // Widgets on a fixed light ground keep dark text in a dark theme's palette; the other
    // roles stay the theme's.
    void textRolesTakeTheGroundsInk()
    {
        QPalette palette;
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::ButtonText, Qt::white);
        palette.setColor(QPalette::PlaceholderText, QColor(200, 200, 200));
        palette.setColor(QPalette::Base, QColor(36, 36, 36));
        palette.setColor(QPalette::Highlight, QColor(53, 132, 228));
        KyInk::setTextRoles(&palette, QColor(251, 251, 251));
        for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
            for (QPalette::ColorRole role : { QPalette::Text, QPalette::WindowText, QPalette::ButtonText })
                QCOMPARE(palette.color(group, role), QColor(Qt::black));
            const QColor hint = palette.color(group, QPalette::PlaceholderText);
            QCOMPARE(hint.rgb(), QColor(Qt::black).rgb());
            QVERIFY(hint.alpha() > 0 && hint.alpha() < 255);
        }
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), KyInk::greyed(QColor(251, 251, 251)));
        QCOMPARE(palette.color(QPalette::Base), QColor(36, 36, 36));
        QCOMPARE(palette.color(QPalette::Highlight), QColor(53, 132, 228));
    }

    // A picture drawn dark for a light bar is kept where it reads and takes the given ink
    // on a dark bar, its soft edge kept.
    void picturesKeepTheirColourWhereItReads_data()
    {
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<bool>("kept");
        QTest::newRow("light bar") << QColor(239, 239, 239) << true;
        QTest::newRow("dark bar") << QColor(53, 53, 53) << false;
    }
    void picturesKeepTheirColourWhereItReads()
    {
        QFETCH(QColor, ground);
        QFETCH(bool, kept);
        const QColor drawn(70, 76, 88);
        const QColor ink(238, 238, 236);
        const QImage shown = KyInk::pictureOn(picture(drawn), ground, ink).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), QSize(12, 12));
        QCOMPARE(shown.pixelColor(5, 5), kept ? drawn : ink);
        QCOMPARE(shown.pixelColor(2, 5).alpha(), 100);
        QCOMPARE(shown.pixelColor(0, 0).alpha(), 0);
    }
};

MERIVON_TEST_MAIN(TestKyInk)
#include "tst_kyink.moc"
