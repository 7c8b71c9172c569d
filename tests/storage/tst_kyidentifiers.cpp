// TEST_ZONES: UTC Europe/Berlin Asia/Kolkata America/New_York
#include "testenvironment.h"

#include "storage/kyclock.h"
#include "storage/kyglobal.h"
#include "storage/kyhelper.h"

#include <QHostInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

// Checks the identifiers that records and the installation are given, and two small helpers for
// the application folder and for quotes in SQL text. Most of the uid tests set KyClock to a fixed
// moment, ask for uids and compare the text, while others use the real clock and check only form
// and uniqueness. Clock and application folder are state shared by the whole process, so what one
// test sets is there for the next unless it is put back.
class TestKyIdentifiers : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function, also one that stopped at a failed check, so a
    // fixed time cannot reach the tests that need the real clock.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void uidCarriesUtcTimeAndHost()
    {
        // 01:30 in a zone two hours ahead of UTC is 23:30 on the day before.
        KyClock::setFixedDateTime(QDateTime(QDate(2011, 6, 8), QTime(1, 30, 0, 45), QTimeZone(7200)));
        const QString uid = KyHelper::createNewUID();
        QCOMPARE(uid, QStringLiteral("2011-06-07 23:30:00 045 +0000/") + QHostInfo::localHostName());
        // Asked for in the same second as the uid above and still 23:30:00: a full uid does not
        // push the short form on.
        const QString short_ = KyRecordIds::newUidWithoutMilliseconds();
        QCOMPARE(short_, QStringLiteral("2011-06-07 23:30:00 +0000/") + QHostInfo::localHostName());
    }

    void uidFromRealClockHasTheFixedForm()
    {
        const QString uid = KyHelper::createNewUID();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\d{3} \\+0000/"))
                     .match(uid).hasMatch(), qPrintable(uid));
        // The stamp takes 23 characters, the offset with its blank and slash 7 more, so the host
        // name starts at 30.
        QCOMPARE(uid.mid(30), QHostInfo::localHostName());
        const QDateTime stamp = QDateTime::fromString(uid.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss zzz"));
        QVERIFY(stamp.isValid());
    }

    void uidsStayDistinctOnAStoppedClock()
    {
        // Starting at 998 makes the third uid carry over into the next second.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0, 998), Qt::UTC));
        QStringList uids;
        for (int i = 0; i < 4; ++i)
            uids << KyHelper::createNewUID().left(30);
        QCOMPARE(uids, QStringList({ QStringLiteral("2026-03-01 08:00:00 998 +0000/"),
                                     QStringLiteral("2026-03-01 08:00:00 999 +0000/"),
                                     QStringLiteral("2026-03-01 08:00:01 000 +0000/"),
                                     QStringLiteral("2026-03-01 08:00:01 001 +0000/") }));
        // When the clock has moved past them, its own time is used again.
        KyClock::advanceMSecs(5000);
        QCOMPARE(KyHelper::createNewUID().left(30), QStringLiteral("2026-03-01 08:00:05 998 +0000/"));

        // The clock stands at 08:00:05.998. The short form cuts the milliseconds off, and with no
        // finer part left it stays distinct by whole seconds.
        QStringList contexts;
        for (int i = 0; i < 3; ++i)
            contexts << KyRecordIds::newUidWithoutMilliseconds().left(26);
        QCOMPARE(contexts, QStringList({ QStringLiteral("2026-03-01 08:00:05 +0000/"),
                                         QStringLiteral("2026-03-01 08:00:06 +0000/"),
                                         QStringLiteral("2026-03-01 08:00:07 +0000/") }));
    }

    void manyUidsFromTheRealClockAreUnique()
    {
        QSet<QString> seen;
        for (int i = 0; i < 5000; ++i)
            seen.insert(KyHelper::createNewUID());
        QCOMPARE(seen.size(), 5000);
    }

    void installationIdIsBracedUuid()
    {
        const QString first = createUUID();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"))
                     .match(first).hasMatch(), qPrintable(first));
        QVERIFY(createUUID() != first);
    }

    void applicationFolderIsWhatStartUpSet()
    {
        // Holds only as long as nothing earlier in this process has set the folder.
        QCOMPARE(applicationDirPath(), QString());
        setApplicationDirPath(QCoreApplication::applicationDirPath());
        QCOMPARE(applicationDirPath(), QCoreApplication::applicationDirPath());
    }

    void escapingDoublesQuotesOnly()
    {
        // One quote becomes two and two become four; backslash, semicolon and percent sign pass
        // unchanged.
        QCOMPARE(KyHelper::dbescapeString(QStringLiteral("it's '' \\ ; %")), QStringLiteral("it''s '''' \\ ; %"));
    }
};

MERIVON_TEST_MAIN(TestKyIdentifiers)
#include "tst_kyidentifiers.moc"
