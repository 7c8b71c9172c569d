#include <QApplication>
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
