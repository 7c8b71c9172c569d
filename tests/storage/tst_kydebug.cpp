#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>

#include "storage/kyclock.h"
#include "storage/kydebug.h"
#include "testenvironment.h"

namespace {
QStringList s_captured;
void captureHandler(QtMsgType, const QMessageLogContext&, const QString& text)
{
    s_captured << text;
}
}

class TestKyDebug : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        s_captured.clear();
        qInstallMessageHandler(captureHandler);
    }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        KyDebug::setGloballyEnabled(false);
    }

    void offWritesNothingWhateverTheType()
    {
        KyDebug::setGloballyEnabled(false);
        kyDebug() << "text" << 42;
        kyDebug() << QStringLiteral("secret") << QSqlError(QStringLiteral("drv"), QStringLiteral("db"))
                  << QVariant(QStringLiteral("password")) << QUrl(QStringLiteral("http://x/?p=1"))
                  << QDateTime::currentDateTime();
        QVERIFY2(s_captured.isEmpty(), qPrintable(s_captured.join(QLatin1Char('|'))));
    }

    void onWritesOneLinePerStatement()
    {
        KyDebug::setGloballyEnabled(true);
        {
            KyDebug first = kyDebug();
            KyDebug copy = first;
            copy << "old value:" << QVariant(3) << "changed to:" << QVariant(4);
        }
        QCOMPARE(s_captured.size(), 1);
        QVERIFY(s_captured.first().contains(QStringLiteral("changed to:")));
        QVERIFY(s_captured.first().contains(QStringLiteral("QVariant(int, 4)")));
    }

    // Whatever a statement holds, an off stream writes no line at all, not even an empty one.
    void offWritesNothingForAnyItem_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("texts and numbers") << 0;
        QTest::newRow("sql error") << 1;
        QTest::newRow("empty sql error") << 2;
        QTest::newRow("variants around a text") << 3;
        QTest::newRow("characters, pointers, lists") << 4;
        QTest::newRow("formatting switches") << 5;
        QTest::newRow("copies and assignment") << 6;
    }

    void offWritesNothingForAnyItem()
    {
        QFETCH(int, kind);
        QVERIFY(!KyDebug::globallyEnabled());
        switch (kind) {
        case 0: kyDebug() << "DBHandler::run" << QStringLiteral("text") << 1 << 2.5 << qint64(7) << true; break;
        case 1: kyDebug() << "run" << QSqlError(QStringLiteral("driver"), QStringLiteral("database"), QSqlError::StatementError); break;
        case 2: kyDebug() << "run" << QSqlError(); break;
        case 3: kyDebug() << "old value: " << QVariant(3) << " changed to: " << QVariant(QStringLiteral("pw")); break;
        case 4: kyDebug() << QChar(u'x') << 'y' << static_cast<void*>(this) << QStringList{QStringLiteral("a")}; break;
        case 5: kyDebug().nospace().noquote() << "a" << QDate(2011, 6, 8); break;
        case 6: {
            KyDebug first = kyDebug();
            KyDebug second(QtWarningMsg);
            second = first;
            first << QUrl(QStringLiteral("http://host/"));
            second << QDateTime::currentDateTime();
            break;
        }
        }
        QVERIFY2(s_captured.isEmpty(), qPrintable(s_captured.join(QLatin1Char('|'))));
        QVERIFY(!kyDebug().isEnabled());
    }

    // Even a developer's trace does not show a password that a URL or a connection carries.
    void onDoesNotShowPasswordsOfUrlsOrConnections()
    {
        KyDebug::setGloballyEnabled(true);
        kyDebug() << QUrl(QStringLiteral("https://alice:Pa55word@cloud.example/cloud/loginuser.php"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("TRACE"));
        db.setPassword(QStringLiteral("Pa55word"));
        db.setUserName(QStringLiteral("nu1"));
        kyDebug() << db;
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("TRACE"));
        QCOMPARE(s_captured.size(), 2);
        QVERIFY(s_captured.at(0).contains(QStringLiteral("cloud.example")));
        QVERIFY(s_captured.at(1).contains(QStringLiteral("nu1")));
        for (const QString& line : qAsConst(s_captured))
            QVERIFY2(!line.contains(QStringLiteral("Pa55word")), qPrintable(line));
    }

    void onKeepsTheToolkitFormatting()
    {
        KyDebug::setGloballyEnabled(true);
        kyDebug().nospace().noquote() << "a" << QStringLiteral("b") << 1;
        kyDebug() << "a" << QStringLiteral("b") << 1;
        QCOMPARE(s_captured, QStringList({QStringLiteral("ab1"), QStringLiteral("a \"b\" 1")}));
    }

    void fixedClockIsUsedAndAdvances()
    {
        const QDateTime fixed(QDate(2026, 3, 29), QTime(0, 30), Qt::UTC);
        KyClock::setFixedDateTime(fixed);
        QCOMPARE(KyClock::currentDateTimeUtc(), fixed);
        KyClock::advanceMSecs(1500);
        QCOMPARE(KyClock::currentDateTimeUtc(), fixed.addMSecs(1500));
        KyClock::setFixedDateTime(QDateTime());
        QVERIFY(!KyClock::isFixed());
        QVERIFY(qAbs(KyClock::currentDateTimeUtc().secsTo(QDateTime::currentDateTimeUtc())) < 5);
    }
};

MERIVON_TEST_MAIN(TestKyDebug)
#include "tst_kydebug.moc"
