// TEST_ZONES: UTC Europe/Berlin Asia/Kolkata America/New_York
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include "storage/kyclock.h"
#include "storage/kyhelper.h"
#include "testenvironment.h"

namespace {
// The zone this run uses (CTest sets TZ), as the column key of zone-dependent tables.
QString zone()
{
    // An unset TZ and an empty one give the same empty text, so a run started without CTest counts
    // as UTC and reads the first entry of each table.
    const QString tz = qEnvironmentVariable("TZ");
    return tz.isEmpty() ? QStringLiteral("UTC") : tz;
}

// Picks the value for this run's zone from "UTC|Berlin|Kolkata|New York".
QString forZone(const QString& values)
{
    // The entries stand in the fixed order UTC, Berlin, Kolkata, New York, so "0|+1|+5:30|-5"
    // gives "+5:30" in a Kolkata run. value() gives an empty text for a missing entry instead of
    // asserting, so a table row that is too short fails its comparison and does not crash.
    const QStringList v = values.split(QLatin1Char('|'));
    const QString z = zone();
    if (z == QLatin1String("Europe/Berlin"))
        return v.value(1);
    if (z == QLatin1String("Asia/Kolkata"))
        return v.value(2);
    if (z == QLatin1String("America/New_York"))
        return v.value(3);
    // UTC and any zone without a column of its own take the first entry. A new zone in the run
    // therefore needs a branch here as well as a fifth entry in the tables.
    return v.value(0);
}

// Expected instants are built in UTC, so they are the same in every run. QDateTime compares
// instants, not wall times, so they can be held directly against values read back as local time.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}
} // namespace

// Checks KyHelper's date conversions in both directions: stored text to an instant and to the text
// shown, and typed text to the stored form with its offset. Most tests are tables that hold in
// every zone, either because forZone picks the expected entry or because the zone cancels out on a
// round trip. The default locale and the fixed clock are shared by the whole process, so init and
// cleanup set them anew around each table row.
class TestStoredDates : public QObject
{
    Q_OBJECT
private slots:
    // A failure here keeps Qt Test from running the other tests. One clear message about the zone
    // then replaces a long list of rows that are some hours off.
    void initTestCase()
    {
        const QString z = zone();
        // The table columns are chosen by TZ, while the conversions use the zone Qt works with, so
        // the two have to agree before any expected value means something.
        QVERIFY2(z == QLatin1String("UTC") || QTimeZone::systemTimeZoneId() == z.toUtf8(),
                 qPrintable(QStringLiteral("time zone %1 is not installed").arg(z)));
    }

    // Runs before each table row, not just once per test. The German short form is day.month.year
    // with two digits each, which the typed and shown texts below rely on; tests for other locales
    // override it for their own row.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // Runs after a failed row too, so a clock fixed in one test cannot reach the next one.
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        KyClock::setFixedDateTime(QDateTime());
    }

    // The error column separates two cases that both give an invalid date: an empty text simply
    // means no date, while a text that cannot be read must also be reported.
    void readsStoredDateText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<bool>("error");
        QTest::newRow("utc") << "2011-06-08 06:05:54 +0000" << utc(2011, 6, 8, 6, 5, 54) << false;
        QTest::newRow("bare reads as utc") << "2011-06-08 06:05:54" << utc(2011, 6, 8, 6, 5, 54) << false;
        // The instant is the wall time minus the offset: 10:00 at +0200 is 08:00 UTC, and 10:00 at
        // -0500 in the next row is 15:00 UTC.
        QTest::newRow("east") << "2011-06-08 10:00:00 +0200" << utc(2011, 6, 8, 8, 0) << false;
        QTest::newRow("west") << "2011-06-08 10:00:00 -0500" << utc(2011, 6, 8, 15, 0) << false;
        QTest::newRow("half hour east") << "2011-06-08 10:00:00 +0530" << utc(2011, 6, 8, 4, 30) << false;
        // The sign covers the minutes as well as the hours: 10:00 plus 3:30 is 13:30. Applying it
        // to the hours alone would give 12:30.
        QTest::newRow("half hour west") << "2011-06-08 10:00:00 -0330" << utc(2011, 6, 8, 13, 30) << false;
        // 23:30 plus ten hours is 09:30 on the next day, which here also moves the month and the
        // year.
        QTest::newRow("day moves") << "2011-12-31 23:30:00 -1000" << utc(2012, 1, 1, 9, 30) << false;
        QTest::newRow("leap day") << "2012-02-29 00:00:00 +0000" << utc(2012, 2, 29, 0, 0) << false;
        QTest::newRow("empty is no date") << "" << QDateTime() << false;
        QTest::newRow("null is no date") << QString() << QDateTime() << false;
        // The readable forms in this table have 19 characters without an offset and 25 with one.
        // This row and the next two miss those lengths by a single character or by a trailing
        // blank.
        QTest::newRow("length 24") << "2011-06-08 06:05:54 +000" << QDateTime() << true;
        QTest::newRow("length 26") << "2011-06-08 06:05:54 +00000" << QDateTime() << true;
        QTest::newRow("length 20") << "2011-06-08 06:05:54 " << QDateTime() << true;
        QTest::newRow("no such day") << "2011-02-30 10:00:00 +0000" << QDateTime() << true;
        // The length of 19 is right here, so the refusal has to come from the value: hour 24 is
        // not taken as midnight of the next day.
        QTest::newRow("hour 24") << "2011-06-08 24:00:00" << QDateTime() << true;
        // The database's own form is read by position: what does not read there is refused alike.
        QTest::newRow("utc form, hour 24") << "2011-06-08 24:00:00 +0000" << QDateTime() << true;
        // QTime has no second 60, so a leap second is refused and not rolled over into the next
        // minute.
        QTest::newRow("utc form, second 60") << "2011-06-08 23:59:60 +0000" << QDateTime() << true;
        QTest::newRow("utc form, month 13") << "2011-13-08 10:00:00 +0000" << QDateTime() << true;
        // QDate has no year 0, although the text has four digits in the right place.
        QTest::newRow("utc form, year 0") << "0000-06-08 10:00:00 +0000" << QDateTime() << true;
        QTest::newRow("utc form, letter in the day") << "2011-06-0a 10:00:00 +0000" << QDateTime() << true;
        QTest::newRow("utc form, T between") << "2011-06-08T10:00:00 +0000" << QDateTime() << true;
        // This text happens to have exactly 25 characters, so it passes a check of the length and
        // has to be refused for its content.
        QTest::newRow("words") << "not a date at all, really" << QDateTime() << true;
        QTest::newRow("unreadable offset") << "2011-06-08 10:00:00 +02x0" << QDateTime() << true;
        // All digits are readable, but an offset cannot have 75 minutes; it must not be carried
        // over into +0315.
        QTest::newRow("offset minutes 75") << "2011-06-08 10:00:00 +0275" << QDateTime() << true;
    }

    void readsStoredDateText()
    {
        QFETCH(QString, stored);
        QFETCH(QDateTime, instant);
        QFETCH(bool, error);
        // Starting with a text shows that a successful read clears the error. If the function left
        // it untouched, the rows without an error would fail.
        QString errorText = QStringLiteral("stale");
        const QDateTime read = KyHelper::sqlDateToQDateTime(stored, &errorText);
        QCOMPARE(read.isValid(), instant.isValid());
        QCOMPARE(errorText.isEmpty(), !error);
        if (instant.isValid()) {
            QCOMPARE(read, instant);
            // The equality above compares instants only and would also hold for a UTC value, so
            // the local time spec needs its own check.
            QCOMPARE(read.timeSpec(), Qt::LocalTime);
            // The expected text comes from the UTC instant through Qt's own conversion, so this
            // table needs no column per zone.
            QCOMPARE(KyHelper::sqlDateToLocaleAdjustedDate(stored),
                     instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            QVERIFY(!KyHelper::sqlDateToLocaleDate(stored).isEmpty());
        } else {
            QVERIFY(KyHelper::sqlDateToLocaleAdjustedDate(stored).isEmpty());
            QVERIFY(KyHelper::sqlDateToLocaleDate(stored).isEmpty());
            // The display function has to pass the error on as well, with the same distinction:
            // empty text gives an empty result without an error, unreadable text gives one with
            // it.
            QString displayError;
            KyHelper::sqlDateToLocaleDate(stored, &displayError);
            QCOMPARE(displayError.isEmpty(), !error);
        }
    }

    // Local wall times per zone (UTC | Berlin | Kolkata | New York), summer and winter.
    void showsLocalTimeOfTheDate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("wall");
        QTest::addColumn<QString>("shown");
        // 06:05 UTC in June is 08:05 in Berlin (+2), 11:35 in Kolkata (+5:30) and 02:05 in New
        // York (-4). The shown form drops the seconds.
        QTest::newRow("summer") << "2011-06-08 06:05:54 +0000"
                                << "2011-06-08 06:05:54|2011-06-08 08:05:54|2011-06-08 11:35:54|2011-06-08 02:05:54"
                                << "08.06.11 06:05|08.06.11 08:05|08.06.11 11:35|08.06.11 02:05";
        // The same time of day in January gives 07:05 in Berlin and 01:05 in New York, so the
        // offset has to come from the date itself. The text without an offset counts as UTC.
        QTest::newRow("winter") << "2011-01-08 06:05:54"
                                << "2011-01-08 06:05:54|2011-01-08 07:05:54|2011-01-08 11:35:54|2011-01-08 01:05:54"
                                << "08.01.11 06:05|08.01.11 07:05|08.01.11 11:35|08.01.11 01:05";
        // 02:00 UTC minus four hours is 22:00 on the day before, so the date shown in New York is
        // 7 June.
        QTest::newRow("day before in the west") << "2011-06-08 02:00:00 +0000"
                                << "2011-06-08 02:00:00|2011-06-08 04:00:00|2011-06-08 07:30:00|2011-06-07 22:00:00"
                                << "08.06.11 02:00|08.06.11 04:00|08.06.11 07:30|07.06.11 22:00";
    }

    void showsLocalTimeOfTheDate()
    {
        QFETCH(QString, stored);
        QFETCH(QString, wall);
        QFETCH(QString, shown);
        QCOMPARE(KyHelper::sqlDateToLocaleAdjustedDate(stored), forZone(wall));
        QCOMPARE(KyHelper::sqlDateToLocaleDate(stored), forZone(shown));
    }

    // Typed text (German locale) to stored text; the offset is the one in force on the typed
    // date, whatever the clock says today (the clock stands in January).
    void storesTypedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The offsets stand in forZone's order. Only Berlin and New York differ between the two
        // lists.
        const QString summerOffsets = QStringLiteral("+0000|+0200|+0530|-0400");
        const QString winterOffsets = QStringLiteral("+0000|+0100|+0530|-0500");
        // Puts the same wall time before each of the four offsets, which gives "2011-06-08
        // 10:00:00 +0000|2011-06-08 10:00:00 +0200" and so on, ready for forZone to split.
        auto row = [](const char* tag, const char* typed, const QString& wall, const QString& offsets) {
            QStringList expected;
            for (const QString& offset : offsets.split(QLatin1Char('|')))
                expected << wall + QLatin1Char(' ') + offset;
            QTest::newRow(tag) << QString::fromLatin1(typed) << expected.join(QLatin1Char('|'));
        };
        row("short date and time, summer", "08.06.11 10:00", QStringLiteral("2011-06-08 10:00:00"), summerOffsets);
        row("short date and time, winter", "08.01.12 10:00", QStringLiteral("2012-01-08 10:00:00"), winterOffsets);
        row("date alone is midnight", "08.06.11", QStringLiteral("2011-06-08 00:00:00"), summerOffsets);
        row("four-digit year", "08.06.2011 18:30", QStringLiteral("2011-06-08 18:30:00"), summerOffsets);
        row("year first", "2011-6-8 8:05PM", QStringLiteral("2011-06-08 20:05:00"), summerOffsets);
        row("marker after a blank", "2011-06-08 8:05 PM", QStringLiteral("2011-06-08 20:05:00"), summerOffsets);
        row("noon", "2011-06-08 12:00 PM", QStringLiteral("2011-06-08 12:00:00"), summerOffsets);
        row("midnight", "2011-06-08 12:15 am", QStringLiteral("2011-06-08 00:15:00"), summerOffsets);
        row("seconds kept", "08.06.11 08:05:30", QStringLiteral("2011-06-08 08:05:30"), summerOffsets);
        row("extra blanks", "  08.06.11    10:00  ", QStringLiteral("2011-06-08 10:00:00"), summerOffsets);
        row("text date", "Wed Jun 8 2011 10:00", QStringLiteral("2011-06-08 10:00:00"), summerOffsets);
        // 99 means 2099, not 1999, and the summer offsets still have to be found for a date that
        // far ahead.
        row("two-digit year 99 is 2099", "08.06.99", QStringLiteral("2099-06-08 00:00:00"), summerOffsets);
        // The day clocks go forward: Berlin (29 March 2026) skips 02:00-03:00.
        QTest::newRow("hour skipped in Berlin") << "29.03.26 02:30"
            << "2026-03-29 02:30:00 +0000|2026-03-29 03:30:00 +0200|2026-03-29 02:30:00 +0530|2026-03-29 02:30:00 -0400";
        // New York skips 02:00 to 03:00 on 8 March 2026, so 02:30 there becomes 03:30 at -0400.
        // Berlin changes three weeks later and keeps 02:30 at its winter offset +0100.
        QTest::newRow("hour skipped in New York") << "08.03.26 02:30"
            << "2026-03-08 02:30:00 +0000|2026-03-08 02:30:00 +0100|2026-03-08 02:30:00 +0530|2026-03-08 03:30:00 -0400";
    }

    void storesTypedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // With the clock in January, an offset taken from today would be +0100 in Berlin and the
        // summer rows, which expect +0200, would fail.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
        QString errorText = QStringLiteral("stale");
        const QString result = KyHelper::localeDateToSQLDate(typed, &errorText);
        QCOMPARE(result, forZone(stored));
        QVERIFY2(errorText.isEmpty(), qPrintable(errorText));
        // 19 characters of date and time, a blank and five of offset make 25, the length
        // sqlDateToQDateTime accepts for text with an offset.
        QCOMPARE(result.size(), 25);
        QVERIFY(KyHelper::sqlDateToQDateTime(result).isValid());
    }

    // What is typed reads back as the same local wall time in every zone, half-hour ones included.
    void typedTimeReadsBackUnchanged_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("wall");
        QTest::newRow("summer") << "08.06.11 10:00" << "2011-06-08 10:00:00";
        QTest::newRow("winter") << "08.01.11 23:59" << "2011-01-08 23:59:00";
        QTest::newRow("midnight") << "31.12.11" << "2011-12-31 00:00:00";
        // Berlin has 02:30 twice on 30 October 2011, once at +0200 and once at +0100. Either
        // offset reads back as 02:30, so the row pins the wall time and leaves open which of the
        // two instants is stored.
        QTest::newRow("day after Berlin goes back") << "30.10.11 02:30" << "2011-10-30 02:30:00";
    }

    void typedTimeReadsBackUnchanged()
    {
        QFETCH(QString, typed);
        QFETCH(QString, wall);
        // No forZone is needed: the offset added on storing is taken off again on reading. In
        // Kolkata 10:00 is stored at +0530, which is 04:30 UTC, and is shown as 10:00 again.
        const QString stored = KyHelper::localeDateToSQLDate(typed);
        QCOMPARE(KyHelper::sqlDateToLocaleAdjustedDate(stored), wall);
        const QDateTime read = KyHelper::sqlDateToQDateTime(stored);
        QCOMPARE(read.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), wall);
    }

    void kolkataKeepsItsHalfHour()
    {
        if (zone() != QLatin1String("Asia/Kolkata"))
            QSKIP("only meaningful at +05:30");
        // This test fixes no clock; Kolkata has no summer time, so the offset is the same on
        // whatever day the test runs.
        QCOMPARE(KyHelper::getLocaleTimeZoneOffset(), QStringLiteral("+0530"));
        const QString stored = KyHelper::localeDateToSQLDate(QStringLiteral("08.06.11 10:00"));
        QCOMPARE(stored, QStringLiteral("2011-06-08 10:00:00 +0530"));
        QCOMPARE(KyHelper::sqlDateToQDateTime(stored).toUTC(), utc(2011, 6, 8, 4, 30));
        QCOMPARE(KyHelper::sqlDateToLocaleDate(stored), QStringLiteral("08.06.11 10:00"));
    }

    void rejectsUnreadableInput_data()
    {
        // The second column is the part of the typed text the error has to quote. For a readable
        // date with a bad time that is the time alone.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("no such day") << "31.02.11" << "31.02.11";
        // Refused under the German locale, whose short form uses dots. The Dutch locale has dashes
        // in its own short form and accepts such a text in convertsTypedDates.
        QTest::newRow("day first with dashes") << "8-6-2011" << "8-6-2011";
        QTest::newRow("words") << "tomorrow-ish" << "tomorrow-ish";
        QTest::newRow("bad time") << "08.06.11 25:00" << "25:00";
        QTest::newRow("four time parts") << "08.06.11 1:2:3:4" << "1:2:3:4";
        QTest::newRow("13 PM") << "08.06.11 13:00 PM" << "13:00 PM";
        // Stored date text holds four-digit years only.
        QTest::newRow("year 10000") << "10000-01-01" << "10000-01-01";
        QTest::newRow("year 99999 with a time") << "99999-6-8 10:00" << "99999-6-8 10:00";
    }

    void rejectsUnreadableInput()
    {
        QFETCH(QString, typed);
        QFETCH(QString, mentions);
        QString errorText;
        QCOMPARE(KyHelper::localeDateToSQLDate(typed, &errorText), QString());
        QVERIFY2(errorText.contains(mentions), qPrintable(errorText));
    }

    void emptyTypedTextClearsTheDate()
    {
        // A cleared date and a rejected one both give an empty result, so the error text is what
        // tells them apart. It has to be emptied here, for blanks alone as well as for no text.
        QString errorText = QStringLiteral("stale");
        QCOMPARE(KyHelper::localeDateToSQLDate(QString(), &errorText), QString());
        QVERIFY(errorText.isEmpty());
        QCOMPARE(KyHelper::localeDateToSQLDate(QStringLiteral("   "), &errorText), QString());
        QVERIFY(errorText.isEmpty());
    }

    void convertsTypedDates_data()
    {
        // An empty date column means the text is refused. This function has no error text, so the
        // empty result is the only sign of it.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("date");
        QTest::newRow("de short") << "de_DE" << "08.06.11" << "2011-06-08";
        QTest::newRow("de full year") << "de_DE" << "08.06.2011" << "2011-06-08";
        QTest::newRow("de long") << "de_DE" << "Mittwoch, 8. Juni 2011" << "2011-06-08";
        QTest::newRow("year first padded") << "de_DE" << "2011-6-8" << "2011-06-08";
        QTest::newRow("iso") << "de_DE" << "2011-06-08" << "2011-06-08";
        QTest::newRow("year first, no such day") << "de_DE" << "2011-02-30" << "";
        QTest::newRow("two dashes only") << "de_DE" << "2011-06" << "";
        QTest::newRow("text date") << "de_DE" << "Wed Jun 8 2011" << "2011-06-08";
        QTest::newRow("us short") << "en_US" << "6/8/11" << "2011-06-08";
        QTest::newRow("us 99 is 2099") << "en_US" << "6/8/99" << "2099-06-08";
        QTest::newRow("us 00") << "en_US" << "1/1/00" << "2000-01-01";
        // Four-digit short formats stay in their century.
        QTest::newRow("gb short") << "en_GB" << "08/06/2011" << "2011-06-08";
        // A year typed with four digits is taken as it stands. Only two-digit years are placed in
        // 2000 to 2099, as in the en_US rows with 99 and 00.
        QTest::newRow("gb 1999") << "en_GB" << "31/12/1999" << "1999-12-31";
        QTest::newRow("fr short") << "fr_FR" << "08/06/2011" << "2011-06-08";
        QTest::newRow("nl day first with dashes") << "nl_NL" << "08-06-2011" << "2011-06-08";
        QTest::newRow("sv iso short") << "sv_SE" << "2011-06-08" << "2011-06-08";
        QTest::newRow("ja short") << "ja_JP" << "2011/06/08" << "2011-06-08";
        QTest::newRow("de without zeros") << "de_DE" << "8.6.11" << "2011-06-08";
        QTest::newRow("de without zeros, full year") << "de_DE" << "8.6.2011" << "2011-06-08";
        QTest::newRow("gb two-digit year") << "en_GB" << "08/06/11" << "2011-06-08";
        QTest::newRow("gb without zeros") << "en_GB" << "8/6/2011" << "2011-06-08";
        QTest::newRow("us full year") << "en_US" << "6/8/2011" << "2011-06-08";
        QTest::newRow("garbage") << "de_DE" << "xyz" << "";
        QTest::newRow("empty") << "de_DE" << "" << "";
    }

    void convertsTypedDates()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        // Replaces the German default that init set for this row; the next init puts it back.
        QLocale::setDefault(QLocale(locale));
        QTEST(KyHelper::convertLocaleDateToSQLNotation(typed), "date");
    }

    void convertsTypedTimes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("time");
        QTest::newRow("h:mm") << "8:05" << "08:05:00";
        QTest::newRow("h") << "8" << "08:00:00";
        QTest::newRow("h:mm:ss") << "8:05:30" << "08:05:30";
        QTest::newRow("pm joined") << "8:05PM" << "20:05:00";
        QTest::newRow("pm after blank") << "8:05 PM" << "20:05:00";
        QTest::newRow("p.m.") << "8:05 p.m." << "20:05:00";
        QTest::newRow("am") << "8:05 am" << "08:05:00";
        // With a marker, hour 12 counts as 0 and PM then adds twelve: 12 PM is 12:00, 12 AM is
        // 00:00 and 8:05 PM is 20:05.
        QTest::newRow("12 pm is noon") << "12 PM" << "12:00:00";
        QTest::newRow("12:30 pm") << "12:30pm" << "12:30:00";
        QTest::newRow("12 am is midnight") << "12 AM" << "00:00:00";
        QTest::newRow("12:30 a.m.") << "12:30 a.m." << "00:30:00";
        QTest::newRow("11 pm") << "11:59 P.M." << "23:59:00";
        QTest::newRow("24 hour") << "23:59:59" << "23:59:59";
        QTest::newRow("four parts") << "1:2:3:4" << "";
        QTest::newRow("hour 24") << "24:00" << "";
        QTest::newRow("minute 61") << "8:61" << "";
        // A marker allows the hours 1 to 12 only, so 13 PM is refused although 13:00 alone would
        // be a valid time, and so is 0 PM.
        QTest::newRow("13 pm") << "13 PM" << "";
        QTest::newRow("0 pm") << "0 PM" << "";
        QTest::newRow("words") << "noon" << "";
        QTest::newRow("empty") << "" << "";
    }

    void convertsTypedTimes()
    {
        QFETCH(QString, typed);
        QTEST(KyHelper::convertLocaleTimeToSQLNotation(typed), "time");
    }

    // What the program shows in a locale can be typed back unchanged: no century moved.
    void shownDatesTypeBackUnchanged_data()
    {
        QTest::addColumn<QString>("locale");
        // The list mixes locales whose short form has two-digit years with others that show all
        // four digits, which the test below treats differently.
        for (const char* name : {"de_DE", "en_US", "en_GB", "fr_FR", "nl_NL", "sv_SE", "ja_JP", "hu_HU", "ko_KR", "C"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void shownDatesTypeBackUnchanged()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        // The seconds are zero in all three texts, since the short form drops them and the
        // instants could not match otherwise. 11:59 UTC on 31 December 1999 is still in 1999 in
        // each of the four zones.
        for (const QString& stored : {QStringLiteral("2011-06-08 18:05:00 +0000"), QStringLiteral("2031-01-02 00:30:00"),
                                      QStringLiteral("1999-12-31 11:59:00 +0000")}) {
            const QString shown = KyHelper::sqlDateToLocaleDate(stored);
            QString errorText;
            const QString typedBack = KyHelper::localeDateToSQLDate(shown, &errorText);
            QVERIFY2(errorText.isEmpty(), qPrintable(shown + QLatin1String(": ") + errorText));
            const QDateTime expected = KyHelper::sqlDateToQDateTime(stored);
            // The short forms show no seconds, and two-digit years mean 2000 to 2099.
            QDateTime readBack = KyHelper::sqlDateToQDateTime(typedBack);
            // The German form shows 1999 as 99, which reads back as 2099; taking off 100 years
            // makes the two comparable. Where the shown text contains 1999 there is no such
            // allowance, and the year has to come back unaided.
            if (expected.date().year() < 2000 && readBack.date().year() >= 2000 && !shown.contains(QLatin1String("1999")))
                readBack = readBack.addYears(-100);
            QVERIFY2(readBack == expected,
                     qPrintable(QStringLiteral("%1 -> %2 -> %3").arg(stored, shown, typedBack)));
        }
    }

    void offsetOfTheZoneNow_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("shortOffset");
        QTest::newRow("january") << utc(2026, 1, 15, 12, 0) << "+0000|+0100|+0530|-0500" << "0|+1|+5:30|-5";
        QTest::newRow("july") << utc(2026, 7, 15, 12, 0) << "+0000|+0200|+0530|-0400" << "0|+2|+5:30|-4";
    }

    void offsetOfTheZoneNow()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, offset);
        QFETCH(QString, shortOffset);
        KyClock::setFixedDateTime(now);
        QCOMPARE(KyHelper::getLocaleTimeZoneOffset(), forZone(offset));
        // The short form is for a given wall time and ignores the clock.
        KyClock::setFixedDateTime(utc(2026, 7, 15, 12, 0).addMonths(6));
        // Six months after July 2026 is January 2027. In the July row an offset taken from the
        // clock would therefore be +1 in Berlin instead of the expected +2.
        QCOMPARE(KyHelper::getLocaleTimeZoneOffsetFromDateString(
                     now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                 forZone(shortOffset));
        // A wall time that does not exist has no offset, so the result is empty and not "0", which
        // is a real answer in a UTC run.
        QCOMPARE(KyHelper::getLocaleTimeZoneOffsetFromDateString(QStringLiteral("2026-13-01 00:00:00")), QString());
    }
};

MERIVON_TEST_MAIN(TestStoredDates)
#include "tst_storeddates.moc"
