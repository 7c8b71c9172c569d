#include "testenvironment.h"

#include "storage/kyfilelink.h"

class TestKyFileLink : public QObject
{
    Q_OBJECT
private slots:
    void localLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("path");
        QTest::newRow("no host") << "file:///tmp/a.txt" << "/tmp/a.txt";
        QTest::newRow("localhost") << "file://localhost/tmp/a.txt" << "/tmp/a.txt";
        QTest::newRow("localhost, any case") << "FILE://LocalHost/tmp/a.txt" << "/tmp/a.txt";
        QTest::newRow("one slash") << "file:/tmp/a.txt" << "/tmp/a.txt";
        QTest::newRow("encoded") << "file://localhost/tmp/M%C3%A4rz%202026.txt" << QStringLiteral("/tmp/März 2026.txt");
    }
    void localLinks()
    {
        QFETCH(QString, link);
        QString errorText = QStringLiteral("stale");
        QTEST(KyFileLink::localPath(link, &errorText), "path");
        QVERIFY2(errorText.isEmpty(), qPrintable(errorText));
    }

    void refusedLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("reason");
        QTest::newRow("other host") << "file://fileserver/tmp/a.txt" << "another computer";
        QTest::newRow("relative") << "file:a.txt" << "does not name a file";
        QTest::newRow("localhost without path") << "file://localhost" << "does not name a file";
        QTest::newRow("web link") << "https://example.org/a.txt" << "not a file link";
        QTest::newRow("plain path") << "/tmp/a.txt" << "not a file link";
    }
    void refusedLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, reason);
        QString errorText;
        QCOMPARE(KyFileLink::localPath(link, &errorText), QString());
        QVERIFY2(errorText.contains(reason), qPrintable(errorText));
    }
};

MERIVON_TEST_MAIN(TestKyFileLink)
#include "tst_kyfilelink.moc"
