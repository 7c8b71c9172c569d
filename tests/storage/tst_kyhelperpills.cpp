#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "storage/kyhelper.h"
#include "testenvironment.h"

namespace {
const QRgb kPaper = qRgb(255, 255, 255);

QFont pillFont(int scale)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(11 * scale);
    return font;
}

// Draws one pill on white paper at (10, 10) with the given height.
QImage drawOne(const QString& role, const QString& name, bool highlighted, bool selected, int scale,
               QSize* size, int height = 20)
{
    QImage image(400 * scale, 60 * scale, QImage::Format_ARGB32);
    image.fill(kPaper);
    QPainter painter(&image);
    *size = KyHelper::drawPill(&painter, pillFont(scale), QRect(10, 10, 300 * scale, height * scale), role, name,
                               highlighted, selected, scale);
    painter.end();
    return image;
}

int nameWidth(const QString& name, int scale, int height = 20)
{
    const QFontMetrics metrics(pillFont(scale));
    const QRect rect(10, 10, 300 * scale, height * scale);
    const QRect bounds = metrics.boundingRect(rect, Qt::AlignLeft, name);
    return bounds.width() + (bounds.left() - rect.left());
}

bool hasPixel(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixel(x, y)))
                return true;
    return false;
}
} // namespace

class TestKyHelperPills : public QObject
{
    Q_OBJECT
private slots:
    void pillWidths_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("extra");
        QTest::newRow("screen, plain") << "" << 1 << 10;
        QTest::newRow("screen, role") << "R" << 1 << 20;
        QTest::newRow("screen, two-letter role draws none") << "RA" << 1 << 10;
        QTest::newRow("print, plain") << "" << 4 << 40;
        QTest::newRow("print, role") << "C" << 4 << 80;
    }

    void pillWidths()
    {
        QFETCH(QString, role);
        QFETCH(int, scale);
        QFETCH(int, extra);
        const QString name = QStringLiteral("Office");
        const int text = nameWidth(name, scale);
        QVERIFY(text > 0);
        QSize drawn;
        drawOne(role, name, false, false, scale, &drawn);
        QCOMPARE(drawn, QSize(text + extra, 20 * scale));
        QCOMPARE(KyHelper::pillSizeHint(pillFont(scale), QRect(10, 10, 300 * scale, 20 * scale), role, name, scale),
                 QSize(text + extra, 20 * scale));
    }

    // The separator line stands at left + 13 only when a one-letter role is drawn.
    void separatorOnlyWithARoleLetter()
    {
        QSize size;
        const QImage plain = drawOne(QString(), QStringLiteral("Office"), false, true, 1, &size);
        const QImage withRole = drawOne(QStringLiteral("R"), QStringLiteral("Office"), false, true, 1, &size);
        const QImage twoLetters = drawOne(QStringLiteral("RA"), QStringLiteral("Office"), false, true, 1, &size);
        // Selected fill is opaque blue; the separator on it is white.
        QCOMPARE(plain.pixel(10 + 13, 10 + 2), qRgb(109, 149, 224));
        QCOMPARE(withRole.pixel(10 + 13, 10 + 2), qRgb(255, 255, 255));
        QCOMPARE(twoLetters.pixel(10 + 13, 10 + 2), qRgb(109, 149, 224));
        QCOMPARE(withRole.pixel(10 + 12, 10 + 2), qRgb(109, 149, 224));
    }

    void fillOfEachState_data()
    {
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("plain") << false << false << QColor(164, 189, 236, 50);
        QTest::newRow("highlighted") << true << false << QColor(109, 149, 224, 80);
        QTest::newRow("selected") << false << true << QColor(109, 149, 224, 255);
        QTest::newRow("selected wins") << true << true << QColor(109, 149, 224, 255);
    }

    void fillOfEachState()
    {
        QFETCH(bool, highlighted);
        QFETCH(bool, selected);
        QFETCH(QColor, fill);
        QSize size;
        const QImage image = drawOne(QString(), QStringLiteral("Office"), highlighted, selected, 1, &size);
        // Blend the expected fill onto white paper and compare a point left of the text.
        const double a = fill.alphaF();
        const QColor expected(qRound(fill.red() * a + 255 * (1 - a)), qRound(fill.green() * a + 255 * (1 - a)),
                              qRound(fill.blue() * a + 255 * (1 - a)));
        const QColor actual(image.pixel(12, 20));
        QVERIFY2(qAbs(actual.red() - expected.red()) <= 1 && qAbs(actual.green() - expected.green()) <= 1
                     && qAbs(actual.blue() - expected.blue()) <= 1,
                 qPrintable(actual.name() + QLatin1String(" vs ") + expected.name()));
        // Outside the pill the paper stays white.
        QCOMPARE(image.pixel(10 + size.width() + 2, 20), kPaper);
        QCOMPARE(image.pixel(8, 20), kPaper);
    }

    // Selected text is white on screen; in print it stays black.
    void textColourOnScreenAndInPrint()
    {
        QSize size;
        const QImage screen = drawOne(QString(), QStringLiteral("Office"), false, true, 1, &size);
        const QRect screenText(15, 10, size.width() - 10, 20);
        QVERIFY(hasPixel(screen, screenText, [](QRgb p) { return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; }));
        QVERIFY(!hasPixel(screen, screenText, [](QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; }));

        const QImage print = drawOne(QString(), QStringLiteral("Office"), false, true, 4, &size);
        const QRect printText(10 + 20, 10, size.width() - 40, 80);
        QVERIFY(hasPixel(print, printText, [](QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; }));
        QVERIFY(!hasPixel(print, printText, [](QRgb p) { return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; }));

        const QImage plain = drawOne(QStringLiteral("A"), QStringLiteral("Office"), false, false, 1, &size);
        const QRect nameArea(10 + 15, 10, size.width() - 15, 20);
        QVERIFY(hasPixel(plain, nameArea, [](QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; }));
    }

    void protectionLevelNames_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "Unclassified";
        QTest::newRow("1") << 1 << "Controlled Unclassified";
        QTest::newRow("2") << 2 << "Restricted";
        QTest::newRow("3") << 3 << "Confidential";
        QTest::newRow("4") << 4 << "Secret";
        QTest::newRow("5") << 5 << "Top Secret";
        QTest::newRow("6") << 6 << "Unclassified";
        QTest::newRow("99") << 99 << "Unclassified";
        QTest::newRow("-1") << -1 << "Unclassified";
    }

    void protectionLevelNames()
    {
        QFETCH(int, level);
        QTEST(KyHelper::descriptionForSecurityLevel(level), "name");
    }

    void contextTokenLookups_data()
    {
        QTest::addColumn<QStringList>("entry");
        QTest::addColumn<int>("entryAt");
        QTest::addColumn<int>("uidAt");
        QTest::newRow("same uid and role, other name") << QStringList{"C2", "R", "Renamed"} << 1 << 1;
        QTest::newRow("same uid, other role") << QStringList{"C2", "A", "Bob"} << -1 << 1;
        QTest::newRow("plain assignment") << QStringList{"C1", "", "Home"} << 0 << 0;
        QTest::newRow("second of the same uid") << QStringList{"C1", "I", "Home"} << 2 << 0;
        QTest::newRow("role compared case-sensitively") << QStringList{"C2", "r", "Bob"} << -1 << 1;
        QTest::newRow("unknown uid") << QStringList{"C9", "", "X"} << -1 << -1;
        QTest::newRow("uid alone counts as plain") << QStringList{"C1"} << 0 << 0;
        QTest::newRow("empty entry") << QStringList() << -1 << -1;
    }

    void contextTokenLookups()
    {
        QFETCH(QStringList, entry);
        const QList<QStringList> tokens{{"C1", "", "Home"}, {"C2", "R", "Bob"}, {"C1", "I", "Home"}, {"short"}};
        QTEST(KyHelper::contextTokenListContainsEntryAt(tokens, entry), "entryAt");
        QTEST(KyHelper::contextTokenListContainsUIDAt(tokens, entry.value(0)), "uidAt");
        QCOMPARE(KyHelper::contextTokenListContainsEntryAt({}, entry), -1);
        QCOMPARE(KyHelper::contextTokenListContainsUIDAt({}, entry.value(0)), -1);
    }
};

MERIVON_TEST_MAIN(TestKyHelperPills)
#include "tst_kyhelperpills.moc"
