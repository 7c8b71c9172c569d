// TEST_FONTS: second
// The tests see the fonts of their font set and nothing of the machine's own:
// the Mac families the controls ask for resolve to the set's family, and a
// family installed on the machine but not in the set is never used.
#include "testenvironment.h"

#include <QFontDatabase>
#include <QFontInfo>

class TestTestFonts : public QObject
{
    Q_OBJECT

private:
    // "first" or "second", as CTest registered the test.
    static QString fontSet() { return qEnvironmentVariable("MERIVON_TEST_FONTS"); }
    // Qt names a family "Nimbus Sans [UKWN]" when its faces come from several foundries.
    static QString withoutFoundry(QString family)
    {
        return family.remove(QRegularExpression(QStringLiteral(" \\[.*\\]$")));
    }
    static QString macFamily()
    {
        return fontSet() == QLatin1String("second") ? QStringLiteral("Nimbus Sans")
                                                                     : QStringLiteral("DejaVu Sans");
    }

private slots:
    void familiesOfTheSet()
    {
        const QString set = fontSet();
        QVERIFY2(set == QLatin1String("first") || set == QLatin1String("second"), qPrintable(set));
        // Family and the package its files come from.
        QList<QPair<QString, QString>> expected{
            { QStringLiteral("DejaVu Sans"), QStringLiteral("fonts-dejavu-core") },
            { QStringLiteral("DejaVu Sans Mono"), QStringLiteral("fonts-dejavu-core") },
            { QStringLiteral("DejaVu Serif"), QStringLiteral("fonts-dejavu-core") },
        };
        if (set == QLatin1String("second"))
            expected.append({ QStringLiteral("Nimbus Sans"), QStringLiteral("fonts-urw-base35") });

        QStringList families;
        for (const QString& family : QFontDatabase::families())
            families.append(withoutFoundry(family));
        families.removeDuplicates();
        // Qt's own names for the generic families.
        for (const QString generic : { QStringLiteral("Sans Serif"), QStringLiteral("Serif"), QStringLiteral("Monospace") })
            families.removeAll(generic);
        for (const auto& [family, package] : expected)
            QVERIFY2(families.removeAll(family) == 1,
                     qPrintable(QStringLiteral("%1 is missing from the test fonts: install %2 and configure again")
                                    .arg(family, package)));
        QVERIFY2(families.isEmpty(), qPrintable(QStringLiteral("fonts from outside the set: %1")
                                                    .arg(families.join(QStringLiteral(", ")))));
    }

    void familyResolves_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("mac");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("Helvetica") << "Helvetica" << true << QString();
        QTest::newRow("Helvetica Neue") << "Helvetica Neue" << true << QString();
        QTest::newRow("Lucida Grande") << "Lucida Grande" << true << QString();
        QTest::newRow("sans-serif") << "sans-serif" << false << "DejaVu Sans";
        QTest::newRow("monospace") << "monospace" << false << "DejaVu Sans Mono";
        QTest::newRow("unknown family") << "No Such Family" << false << "DejaVu Sans";
        // Installed on many machines; outside the set all the same.
        QTest::newRow("Liberation Sans") << "Liberation Sans" << false << "DejaVu Sans";
        QTest::newRow("Noto Sans") << "Noto Sans" << false << "DejaVu Sans";
    }
    void familyResolves()
    {
        QFETCH(QString, family);
        QFETCH(bool, mac);
        QFETCH(QString, resolved);
        if (mac)
            resolved = macFamily();
        QCOMPARE(withoutFoundry(QFontInfo(QFont(family, 12)).family()), resolved);
        QCOMPARE(withoutFoundry(QFontInfo(QFont(family, 12, QFont::Bold)).family()), resolved);
    }
};

MERIVON_TEST_MAIN(TestTestFonts)
#include "tst_testfonts.moc"
