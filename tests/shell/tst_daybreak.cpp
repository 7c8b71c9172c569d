// TEST_ZONES: UTC Europe/Berlin America/Santiago America/Havana Africa/Cairo
// The day-break timer: the next local midnight, also on days of 23 or 25 hours
// and on days whose midnight the clocks skip.
#include "testdatabase.h"
#include "testenvironment.h"

#include "shell/kydaybreak.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"

#include <QSettings>
#include <QTimeZone>
#include <QTimer>

// Tests the day break in two layers: first the static calculations of KyDayBreak, then the timer a
// MainWindow arms from them. The calculation rows carry their own zone and run whatever zone the
// process has. The window rows depend on the process's local zone, so a row does its work only
// when TZ names its zone. That second test also fixes KyClock, which is shared by the whole
// process, before it builds the window and resets it after the window is gone.
class TestDayBreak : public QObject
{
    Q_OBJECT

private slots:
    void nextMidnightInEachZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("nowLocal");
        QTest::addColumn<QDateTime>("expectedLocal");
        QTest::addColumn<qint64>("msecs");
        // An hour in milliseconds. Being qint64, it makes products such as 24 * hour match the
        // type of the msecs column, which the test data requires.
        const qint64 hour = 3600000;
        // The result is in the process's local zone and only carries a date and a time; the test
        // puts them into the row's zone.
        auto at = [](int y, int m, int d, int h, int min, int s = 0, int ms = 0) {
            return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
        };
        QTest::newRow("UTC, half a second before") << QByteArray("UTC") << at(2026, 6, 10, 23, 59, 59, 500)
                                                   << at(2026, 6, 11, 0, 0) << qint64(500);
        // Exactly at midnight the answer is a full day, not 0, or a timer armed then would fire at
        // once.
        QTest::newRow("UTC, at midnight: the next one")
            << QByteArray("UTC") << at(2026, 6, 11, 0, 0) << at(2026, 6, 12, 0, 0) << 24 * hour;
        // The clocks change at 02:00 on the 29th, after the midnight sought, so these 12 hours are
        // ordinary.
        QTest::newRow("Berlin, noon before the spring change")
            << QByteArray("Europe/Berlin") << at(2026, 3, 28, 12, 0) << at(2026, 3, 29, 0, 0) << 12 * hour;
        QTest::newRow("Berlin, a 23-hour day") << QByteArray("Europe/Berlin") << at(2026, 3, 29, 0, 0)
                                               << at(2026, 3, 30, 0, 0) << 23 * hour;
        // The clock shows 23.5 hours to go, and the repeated hour makes it 24.5.
        QTest::newRow("Berlin, a 25-hour day") << QByteArray("Europe/Berlin") << at(2026, 10, 25, 0, 30)
                                               << at(2026, 10, 26, 0, 0) << 24 * hour + hour / 2;
        QTest::newRow("Berlin, after the repeated hour")
            << QByteArray("Europe/Berlin") << at(2026, 10, 25, 3, 30) << at(2026, 10, 26, 0, 0) << 20 * hour + hour / 2;
        // One hour after 23:00 the clock jumps from 24:00 to 01:00: it reads two hours later, but
        // only 3600000 ms have passed.
        QTest::newRow("Santiago, midnight skipped: the day begins at 01:00")
            << QByteArray("America/Santiago") << at(2026, 9, 5, 23, 0) << at(2026, 9, 6, 1, 0) << hour;
        QTest::newRow("Santiago, the short day itself")
            << QByteArray("America/Santiago") << at(2026, 9, 6, 1, 0) << at(2026, 9, 7, 0, 0) << 23 * hour;
        // At 24:00 the clock goes back to 23:00, so the last hour of 4 April passes twice: 12 + 1
        // = 13 hours.
        QTest::newRow("Santiago, midnight repeated in autumn")
            << QByteArray("America/Santiago") << at(2026, 4, 4, 12, 0) << at(2026, 4, 5, 0, 0) << 13 * hour;
        QTest::newRow("Lord Howe, half-hour change")
            << QByteArray("Australia/Lord_Howe") << at(2026, 10, 4, 0, 0) << at(2026, 10, 5, 0, 0)
            << 23 * hour + hour / 2;
    }

    void nextMidnightInEachZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, nowLocal);
        QFETCH(QDateTime, expectedLocal);
        QFETCH(qint64, msecs);
        const QTimeZone tz(zone);
        QVERIFY2(tz.isValid(), zone.constData());
        const QDateTime now(nowLocal.date(), nowLocal.time(), tz);
        QVERIFY(now.isValid());
        const QDateTime next = KyDayBreak::nextMidnight(now);
        QVERIFY(next.isValid());
        // Date and time are compared separately because expectedLocal belongs to the process's
        // zone. Comparing the two QDateTime values would compare instants.
        QCOMPARE(next.date(), expectedLocal.date());
        QCOMPARE(next.time(), expectedLocal.time());
        QCOMPARE(KyDayBreak::msecsToNextMidnight(now), msecs);
    }

    void mainWindowArmsTheLocalMidnight_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("msecs");
        const qint64 hour = 3600000;
        // Built without a zone, so it means midnight in whichever zone the process runs; the same
        // value serves all three rows.
        const QDateTime springBerlin(QDate(2026, 3, 29), QTime(0, 0));
        QTest::newRow("UTC 29 March") << springBerlin << QByteArray("UTC") << 24 * hour;
        QTest::newRow("Berlin 29 March") << springBerlin << QByteArray("Europe/Berlin") << 23 * hour;
        // Chile's clocks do not change until April, so this day has its full 24 hours.
        QTest::newRow("Santiago 29 March") << springBerlin << QByteArray("America/Santiago") << 24 * hour;
        const QDateTime gapEve(QDate(2026, 9, 5), QTime(23, 30));
        QTest::newRow("UTC 5 September") << gapEve << QByteArray("UTC") << hour / 2;
        QTest::newRow("Berlin 5 September") << gapEve << QByteArray("Europe/Berlin") << hour / 2;
        QTest::newRow("Santiago 5 September") << gapEve << QByteArray("America/Santiago") << hour / 2;
        // Midnight skipped: the day begins at 01:00.
        QTest::newRow("Havana 7 March") << QDateTime(QDate(2026, 3, 7), QTime(23, 30)) << QByteArray("America/Havana")
                                        << hour / 2;
        QTest::newRow("Cairo 23 April") << QDateTime(QDate(2026, 4, 23), QTime(23, 30)) << QByteArray("Africa/Cairo")
                                        << hour / 2;
        // Midnight passed twice: the day begins at the first of the two.
        QTest::newRow("Havana 31 October") << QDateTime(QDate(2026, 10, 31), QTime(23, 30))
                                           << QByteArray("America/Havana") << hour / 2;
    }

    void mainWindowArmsTheLocalMidnight()
    {
        QFETCH(QDateTime, now);
        QFETCH(QByteArray, zone);
        QFETCH(qint64, msecs);
        if (qgetenv("TZ") != zone)
            return; // each zone's rows run in that zone's run of this test
        TestEnvironment::clearSettings();
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        // The clock is fixed before the window exists, because the timer is already expected to be
        // armed once the constructor returns.
        KyClock::setFixedDateTime(now);
        {
            MainWindow window;
            QTimer* timer = window.dayBreak()->timer();
            QVERIFY(timer && timer->isActive());
            QCOMPARE(qint64(timer->interval()), msecs);
            // At the day break the next timer is armed for the following midnight.
            KyClock::setFixedDateTime(KyDayBreak::nextMidnight(now));
            // Called directly instead of waiting for the timer, with the clock already moved to
            // the moment it would fire.
            window.dayBreak()->dayBreakUpdate();
            // The update puts a new QTimer in place; the old pointer is only compared, not used
            // again.
            QVERIFY(window.dayBreak()->timer() != timer);
            QCOMPARE(qint64(window.dayBreak()->timer()->interval()),
                     KyDayBreak::nextMidnight(now).msecsTo(KyDayBreak::nextMidnight(KyDayBreak::nextMidnight(now))));
            // A bound that does not rely on nextMidnight(): arming for the midnight just reached
            // would give about 0. Santiago's short 6 September, from 01:00 to 24:00, meets it
            // exactly with 82800000 ms.
            QVERIFY(window.dayBreak()->timer()->interval() >= 23 * 3600000);
        }
        KyClock::setFixedDateTime(QDateTime());
    }
};

MERIVON_TEST_MAIN(TestDayBreak)
#include "tst_daybreak.moc"
