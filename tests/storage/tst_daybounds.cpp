// TEST_ZONES: UTC Europe/Berlin America/Havana Africa/Cairo Asia/Beirut America/Santiago Pacific/Apia
// Where a local day begins and ends, on the days whose midnight the clocks skip
// or pass twice. Each row runs in every zone; its exact first instant is checked
// in the zone the row names.
#include "storage/kydaybounds.h"
#include "storage/kystoreddates.h"

#include <QTest>
#include <QTimeZone>

namespace {
QByteArray zone()
{
    const QByteArray tz = qgetenv("TZ");
    return tz.isEmpty() ? QByteArrayLiteral("UTC") : tz;
}

QDateTime utc(int y, int mo, int d, int h)
{
    return QDateTime(QDate(y, mo, d), QTime(h, 0), Qt::UTC);
}

// Local times are turned into instants by the platform, which remembers the offset
// it used last: a time of the other half of the year is asked first.
void askOtherSeasonFirst(const QDate& day, bool summer)
{
    const QDateTime other(QDate(day.year(), summer ? 7 : 1, 15), QTime(12, 0));
    QVERIFY(other.toUTC().isValid());
}
} // namespace

class TestDayBounds : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(zone() == "UTC" || QTimeZone::systemTimeZoneId() == zone(),
                 qPrintable(QStringLiteral("time zone %1 is not installed").arg(QString::fromLatin1(zone()))));
    }

    void dayRunsFromItsFirstInstant_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QByteArray>("dayZone");
        QTest::addColumn<QDateTime>("firstInstant");
        QTest::addColumn<bool>("summerFirst");
        const struct
        {
            const char* name;
            QDate day;
            const char* zone;
            QDateTime first;
        } days[] = {
            { "ordinary day", QDate(2026, 6, 15), "UTC", utc(2026, 6, 15, 0) },
            { "Havana, midnight skipped", QDate(2026, 3, 8), "America/Havana", utc(2026, 3, 8, 5) },
            { "Havana, midnight passed twice", QDate(2026, 11, 1), "America/Havana", utc(2026, 11, 1, 4) },
            { "Cairo, midnight skipped", QDate(2026, 4, 24), "Africa/Cairo", utc(2026, 4, 23, 22) },
            { "Cairo, the hour before midnight twice", QDate(2026, 10, 30), "Africa/Cairo", utc(2026, 10, 29, 22) },
            { "Beirut, midnight skipped", QDate(2026, 3, 29), "Asia/Beirut", utc(2026, 3, 28, 22) },
            { "Beirut, clocks back at midnight", QDate(2026, 10, 25), "Asia/Beirut", utc(2026, 10, 24, 22) },
            { "Santiago, midnight skipped", QDate(2026, 9, 6), "America/Santiago", utc(2026, 9, 6, 4) },
            { "Santiago, clocks back at midnight", QDate(2026, 4, 5), "America/Santiago", utc(2026, 4, 5, 4) },
            { "Berlin, spring", QDate(2026, 3, 29), "Europe/Berlin", utc(2026, 3, 28, 23) },
            { "Berlin, autumn", QDate(2026, 10, 25), "Europe/Berlin", utc(2026, 10, 24, 22) },
            // The zone moved across the date line and has no 30 December 2011.
            { "Apia, a day that never was", QDate(2011, 12, 30), "Pacific/Apia", utc(2011, 12, 30, 10) },
        };
        for (const auto& d : days) {
            for (bool summer : { false, true }) {
                QTest::newRow(qPrintable(QString::fromLatin1(d.name)
                                         + (summer ? QLatin1String(", after a summer time") : QLatin1String(", after a winter time"))))
                    << d.day << QByteArray(d.zone) << d.first << summer;
            }
        }
    }
    void dayRunsFromItsFirstInstant()
    {
        QFETCH(QDate, day);
        QFETCH(QByteArray, dayZone);
        QFETCH(QDateTime, firstInstant);
        QFETCH(bool, summerFirst);
        askOtherSeasonFirst(day, summerFirst);
        const QDateTime start = KyDayBounds::start(day);
        QVERIFY(start.isValid());
        if (zone() == dayZone)
            QCOMPARE(start.toUTC(), firstInstant);

        // The day before ends where this one begins: no instant falls in neither or both.
        QCOMPARE(KyDayBounds::end(day.addDays(-1)), start);
        QCOMPARE(KyDayBounds::end(day), KyDayBounds::start(day.addDays(1)));
        // The last second before it lies on an earlier date; it lies on the day itself,
        // or, for a day the zone skips, after it.
        QVERIFY2(start.addSecs(-1).date() < day, qPrintable(start.addSecs(-1).toString(Qt::ISODate)));
        QVERIFY(start.date() >= day);
        QVERIFY(KyDayBounds::end(day) >= start);
        if (start.date() == day)
            QVERIFY(KyDayBounds::end(day) > start);
    }

    // A date typed without a time is the first instant of that day.
    void typedDateIsItsFirstInstant_data() { dayRunsFromItsFirstInstant_data(); }
    void typedDateIsItsFirstInstant()
    {
        QFETCH(QDate, day);
        QFETCH(bool, summerFirst);
        askOtherSeasonFirst(day, summerFirst);
        const QString stored = KyStoredDates::fromTyped(day.toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY2(stored.size() == 25, qPrintable(stored));
        QCOMPARE(KyStoredDates::read(stored), KyDayBounds::start(day));
    }

    void invalidDateHasNoBounds()
    {
        QVERIFY(!KyDayBounds::start(QDate()).isValid());
        QVERIFY(!KyDayBounds::end(QDate()).isValid());
    }
};

QTEST_MAIN(TestDayBounds)
#include "tst_daybounds.moc"
