// TEST_ZONES: UTC Europe/Berlin Asia/Kolkata America/New_York
#include <QDateTime>
#include <QLocale>

#include "storage/kyhelper.h"
#include "testenvironment.h"

namespace {
// Builds a time in the process's own zone, so one row stands for a different instant in each zone
// the test runs in. The series and their day windows are made by the same function and so shift
// together.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}
QDateTime dayStart(int y, int mo, int d) { return local(y, mo, d, 0, 0); }
// The window's last moment is 23:59:00, not midnight, so an occurrence at 00:00 of the following
// day stays outside a window meant for one day.
QDateTime dayEnd(int y, int mo, int d) { return local(y, mo, d, 23, 59); }
} // namespace

// Most tests here are table-driven: Qt Test calls the function ending in _data once to fill the
// rows, then runs the function of the same name for each row. Column names and types must agree
// between the two, since QFETCH and QTEST look a column up by its name at run time.
class TestRepeatRules : public QObject
{
    Q_OBJECT
private slots:
    // The default locale belongs to the whole process and summaryForTheEditor switches it to
    // German. Qt Test calls cleanup after each row, also after a failed one, so no later test
    // inherits the German setting.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void readableRuleTexts_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        // A rule starts with a letter for the unit and a two-digit interval: d03 is a step of
        // three days. For days nothing more is read, so d0200000000 still gives "Every 2 days".
        QTest::newRow("every day") << "d01" << "Every day" << false;
        QTest::newRow("every 3 days") << "d03" << "Every 3 days" << false;
        QTest::newRow("daily, longer text") << "d0200000000" << "Every 2 days" << false;
        // Interval 00 would never move the series forward, so it is an error, whereas a text of
        // fewer than three characters counts as "does not repeat" and gives no error.
        QTest::newRow("daily interval 00") << "d00" << "" << true;
        // Weekly rules have 11 characters: after w02 comes a 0, then seven flags beginning with
        // Sunday. Here the flags are 0100100, which sets Monday and Thursday.
        QTest::newRow("every 2 weeks mon thu") << "w0200100100" << "Every 2 weeks at Monday Thursday" << false;
        QTest::newRow("every week all days") << "w0101111111" << "Every week at Sunday Monday Tuesday Wednesday Thursday Friday Saturday" << false;
        // One flag is missing. The text built up to that point is still returned, so a caller has
        // to look at the error text and not at whether the result is empty.
        QTest::newRow("weekly 10 chars") << "w010100100" << "Every week at" << true;
        // Monthly rules have 8 characters. After the interval come two digits for the ordinal and
        // three for the day. Ordinal 00 means a day of the month counted from zero, so 014 is the
        // 15th. Ordinals 01 to 05 make the last part a weekday with Sunday as 0, so 01 and 001
        // give the first Monday.
        QTest::newRow("monthly 15th") << "m0100014" << "Every month at the 15th" << false;
        QTest::newRow("every 2 months first monday") << "m0201001" << "Every 2 months at the first Monday" << false;
        QTest::newRow("monthly fifth friday") << "m0105005" << "Every month at the fifth Friday" << false;
        QTest::newRow("monthly 5 chars") << "m0100" << "" << true;
        QTest::newRow("monthly 7 chars") << "m010001" << "Every month at the " << true;
        // Yearly rules have 11 characters: the monthly layout with a three-digit month, counted
        // from zero, put before the day. y0100002014 reads as interval 01, ordinal 00, month 002
        // (March), day 014 (the 15th).
        QTest::newRow("yearly 15 march") << "y0100002014" << "Every year at the 15th of March" << false;
        QTest::newRow("yearly first monday of march") << "y0101002001" << "Every year at the first Monday of March" << false;
        QTest::newRow("every 2 years october") << "y0200009030" << "Every 2 years at the 31th of Oktober" << false;
        QTest::newRow("unknown letter") << "x0100000" << "" << true;
        QTest::newRow("empty does not repeat") << "" << "" << false;
        QTest::newRow("two characters do not repeat") << "d0" << "" << false;
    }

    void readableRuleTexts()
    {
        QFETCH(QString, rule);
        QFETCH(bool, error);
        // Starts with text in it, so rows without an error pass only if the call empties the
        // string itself.
        QString errorText = QStringLiteral("stale");
        // QTEST takes the expected value straight from the named column of the current row, which
        // is why "text" has no QFETCH.
        QTEST(KyHelper::readableStringFromRepeatString(rule, &errorText), "text");
        QCOMPARE(errorText.isEmpty(), !error);
    }

    // All three look-ups count from zero, as the rule digits do. An index outside the range gives
    // an empty string, and the checks sit right beside the valid ones: 7 for weekdays, 12 for
    // months, -1 for days and weekdays.
    void namesOfDaysWeekdaysAndMonths()
    {
        QCOMPARE(KyHelper::repeatDayString(0), QStringLiteral("1st"));
        QCOMPARE(KyHelper::repeatDayString(1), QStringLiteral("2nd"));
        QCOMPARE(KyHelper::repeatDayString(2), QStringLiteral("3rd"));
        QCOMPARE(KyHelper::repeatDayString(3), QStringLiteral("4th"));
        QCOMPARE(KyHelper::repeatDayString(20), QStringLiteral("21th"));
        QCOMPARE(KyHelper::repeatDayString(30), QStringLiteral("31th"));
        QCOMPARE(KyHelper::repeatDayString(-1), QString());
        QCOMPARE(KyHelper::repeatWeekdayString(0), QStringLiteral("Sunday"));
        QCOMPARE(KyHelper::repeatWeekdayString(6), QStringLiteral("Saturday"));
        QCOMPARE(KyHelper::repeatWeekdayString(7), QString());
        QCOMPARE(KyHelper::repeatWeekdayString(-1), QString());
        QCOMPARE(KyHelper::repeatMonthString(0), QStringLiteral("January"));
        QCOMPARE(KyHelper::repeatMonthString(9), QStringLiteral("Oktober"));
        QCOMPARE(KyHelper::repeatMonthString(11), QStringLiteral("December"));
        QCOMPARE(KyHelper::repeatMonthString(12), QString());
    }

    void summaryForTheEditor_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("summary");
        // The parts come in the order start, rule, due, joined by " / ". A part that is empty
        // takes its separator with it, as the rows below show.
        QTest::newRow("everything") << "08.06.11 10:00" << "w0100100000" << "30.06.11 18:00"
                                    << "Start: 08.06.11 10:00 / Every week at Monday / Due: 30.06.11 18:00";
        QTest::newRow("rule alone") << "" << "d01" << "" << "Every day";
        QTest::newRow("due alone") << "" << "" << "30.06.11 18:00" << "Due: 30.06.11 18:00";
        QTest::newRow("start and due") << "08.06.11 10:00" << "" << "30.06.11 18:00"
                                       << "Start: 08.06.11 10:00 / Due: 30.06.11 18:00";
        QTest::newRow("nothing") << "" << "" << "" << "";
        // 31 February does not exist and "soon" is no date. Both are dropped without a label, and
        // the readable rule remains.
        QTest::newRow("unreadable dates left out") << "31.02.11" << "d01" << "soon" << "Every day";
    }

    void summaryForTheEditor()
    {
        QFETCH(QString, start);
        QFETCH(QString, rule);
        QFETCH(QString, due);
        // Has to be set before the typed dates are converted, because the rows are written in the
        // German day.month.year form, and the expected summaries use that form too.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Typed text that does not read as a date stands in for a damaged stored text.
        const auto stored = [](const QString& typed) {
            const QString text = KyHelper::localeDateToSQLDate(typed);
            return text.isEmpty() ? typed : text;
        };
        QTEST(KyHelper::readableStringFromRepeatInfo(stored(start), rule, stored(due)), "summary");
    }

    // Each row gives a series (start, due date, rule) and a window (from, till), and whether at
    // least one occurrence falls inside. Most windows are a single day, so a hit on a neighbouring
    // day shows up as a wrong answer.
    void occurrencesInTheWindow_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("till");
        QTest::addColumn<bool>("expected");
        // An invalid QDateTime stands for "no bound": as the end it means no due date, as from or
        // till it leaves that side of the window open.
        const QDateTime none;

        // Every 3 days from 1 June 10:00: 1, 4, 7 June.
        QTest::newRow("daily hits 7 June") << local(2011, 6, 1, 10) << none << "d03" << dayStart(2011, 6, 7) << dayEnd(2011, 6, 7) << true;
        QTest::newRow("daily misses 8 June") << local(2011, 6, 1, 10) << none << "d03" << dayStart(2011, 6, 8) << dayEnd(2011, 6, 8) << false;
        // The 7th is an occurrence day, but the series runs at 10:00 and the window opens at
        // 11:00, so the comparison has to use the time and not just the date.
        QTest::newRow("daily, time of day outside") << local(2011, 6, 1, 10) << none << "d03" << local(2011, 6, 7, 11) << dayEnd(2011, 6, 7) << false;
        QTest::newRow("start itself") << local(2011, 6, 1, 10) << none << "d03" << dayStart(2011, 6, 1) << dayEnd(2011, 6, 1) << true;
        QTest::newRow("start after window") << local(2011, 6, 10, 10) << none << "d01" << dayStart(2011, 6, 1) << dayEnd(2011, 6, 5) << false;
        // The due date bounds the steps when the window is open-ended.
        QTest::newRow("before due, open window") << local(2011, 6, 1, 10) << local(2011, 6, 10, 10) << "d01" << dayStart(2011, 6, 5) << none << true;
        // The due date is 10 June 10:00 and the window opens on the 11th. Without the due date
        // this daily series would meet the open window.
        QTest::newRow("after due, open window") << local(2011, 6, 1, 10) << local(2011, 6, 10, 10) << "d01" << dayStart(2011, 6, 11) << none << false;
        QTest::newRow("no lower bound") << local(2011, 6, 1, 10) << none << "d01" << none << dayEnd(2011, 6, 5) << true;

        // Tuesday and Friday, start Monday 6 June 2011.
        QTest::newRow("weekly, friday next week") << local(2011, 6, 6, 9) << none << "w0100010010" << dayStart(2011, 6, 17) << dayEnd(2011, 6, 17) << true;
        QTest::newRow("weekly, tuesday next week") << local(2011, 6, 6, 9) << none << "w0100010010" << dayStart(2011, 6, 14) << dayEnd(2011, 6, 14) << true;
        // Friday 10 June is a named day and lies after the start, yet the expected answer is
        // false: the search begins with the week after the start's own, so the first hit is
        // Tuesday 14 June.
        QTest::newRow("weekly, own week not scanned") << local(2011, 6, 6, 9) << none << "w0100010010" << dayStart(2011, 6, 10) << dayEnd(2011, 6, 10) << false;
        QTest::newRow("weekly, wednesday not named") << local(2011, 6, 6, 9) << none << "w0100010010" << dayStart(2011, 6, 15) << dayEnd(2011, 6, 15) << false;
        QTest::newRow("weekly, unnamed sunday") << local(2011, 6, 6, 9) << none << "w0100010010" << dayStart(2011, 6, 12) << dayEnd(2011, 6, 12) << false;
        QTest::newRow("weekly mondays, sunday") << local(2011, 6, 6, 9) << none << "w0100100000" << dayStart(2011, 6, 19) << dayEnd(2011, 6, 19) << false;
        QTest::newRow("weekly named sunday") << local(2011, 6, 6, 9) << none << "w0101000000" << dayStart(2011, 6, 19) << dayEnd(2011, 6, 19) << true;
        QTest::newRow("every 2 weeks, off week") << local(2011, 6, 6, 9) << none << "w0200010010" << dayStart(2011, 6, 14) << dayEnd(2011, 6, 14) << false;
        // Two weeks after Monday 6 June is the week of 20 June, whose Tuesday is the 21st. The
        // 14th, in the row above, falls in the skipped week.
        QTest::newRow("every 2 weeks, on week") << local(2011, 6, 6, 9) << none << "w0200010010" << dayStart(2011, 6, 21) << dayEnd(2011, 6, 21) << true;

        // On the 31st: months of 30 days or fewer have none.
        QTest::newRow("31st, 1 February") << local(2011, 1, 31, 8) << none << "m0100030" << dayStart(2011, 2, 1) << dayEnd(2011, 2, 1) << false;
        // A 31 April carried over into the next month would land on 1 May. The row after this one
        // covers the opposite slip, pulling the day back to 30 April.
        QTest::newRow("31st, 1 May") << local(2011, 1, 31, 8) << none << "m0100030" << dayStart(2011, 5, 1) << dayEnd(2011, 5, 1) << false;
        QTest::newRow("31st, 30 April") << local(2011, 1, 31, 8) << none << "m0100030" << dayStart(2011, 4, 30) << dayEnd(2011, 4, 30) << false;
        QTest::newRow("31st, 31 May") << local(2011, 1, 31, 8) << none << "m0100030" << dayStart(2011, 5, 31) << dayEnd(2011, 5, 31) << true;
        QTest::newRow("first sunday of july") << local(2011, 1, 1, 8) << none << "m0101000" << dayStart(2011, 7, 3) << dayEnd(2011, 7, 3) << true;
        QTest::newRow("second sunday of july") << local(2011, 1, 1, 8) << none << "m0101000" << dayStart(2011, 7, 10) << dayEnd(2011, 7, 10) << false;
        // Fifth Sunday: January and May 2011 have one, February does not (no spill into March).
        QTest::newRow("fifth sunday of january") << local(2011, 1, 1, 8) << none << "m0105000" << dayStart(2011, 1, 30) << dayEnd(2011, 1, 30) << true;
        QTest::newRow("fifth sunday of may") << local(2011, 1, 1, 8) << none << "m0105000" << dayStart(2011, 5, 29) << dayEnd(2011, 5, 29) << true;
        // The Sundays of February 2011 are the 6th, 13th, 20th and 27th. Counting on by another
        // week gives 6 March, which must not pass for February's fifth.
        QTest::newRow("february has no fifth sunday") << local(2011, 1, 1, 8) << none << "m0105000" << dayStart(2011, 3, 6) << dayEnd(2011, 3, 6) << false;
        QTest::newRow("every 2 months, off month") << local(2011, 1, 15, 8) << none << "m0200014" << dayStart(2011, 2, 15) << dayEnd(2011, 2, 15) << false;
        QTest::newRow("every 2 months, on month") << local(2011, 1, 15, 8) << none << "m0200014" << dayStart(2011, 3, 15) << dayEnd(2011, 3, 15) << true;
        QTest::newRow("nothing before the start") << local(2011, 6, 20, 8) << none << "m0100014" << dayStart(2011, 6, 15) << dayEnd(2011, 6, 15) << false;

        // Every 2 years on 15 March from 2010.
        QTest::newRow("yearly, 2012") << local(2010, 3, 15, 9) << none << "y0200002014" << dayStart(2012, 3, 15) << dayEnd(2012, 3, 15) << true;
        // The window takes in all of March 2011, so the false answer comes from the two-year
        // interval (2010, 2012, 2014) and not from a narrowly missed day.
        QTest::newRow("yearly, march 2011") << local(2010, 3, 15, 9) << none << "y0200002014" << dayStart(2011, 3, 1) << dayEnd(2011, 3, 31) << false;
        QTest::newRow("yearly, 2014") << local(2010, 3, 15, 9) << none << "y0200002014" << dayStart(2014, 3, 15) << dayEnd(2014, 3, 15) << true;
        QTest::newRow("29 february, leap year") << local(2008, 2, 29, 9) << none << "y0100001028" << dayStart(2012, 2, 29) << dayEnd(2012, 2, 29) << true;
        // The window runs from 28 February to 1 March, so moving the missing 29th in either
        // direction would be noticed.
        QTest::newRow("29 february, common year") << local(2008, 2, 29, 9) << none << "y0100001028" << dayStart(2011, 2, 28) << dayEnd(2011, 3, 1) << false;
        QTest::newRow("first monday of march") << local(2010, 1, 1, 9) << none << "y0101002001" << dayStart(2011, 3, 7) << dayEnd(2011, 3, 7) << true;
        QTest::newRow("second monday of march") << local(2010, 1, 1, 9) << none << "y0101002001" << dayStart(2011, 3, 14) << dayEnd(2011, 3, 14) << false;

        // Series that began long ago still find their occurrence.
        QTest::newRow("daily since 1990") << local(1990, 1, 1, 9) << none << "d01" << dayStart(2026, 12, 14) << dayEnd(2026, 12, 14) << true;
        // A window of seven whole days holds exactly one date of a seven-day series, wherever the
        // count since 1990 happens to fall.
        QTest::newRow("every 7 days since 1990") << local(1990, 1, 1, 9) << none << "d07" << dayStart(2026, 12, 14) << dayEnd(2026, 12, 20) << true;
        QTest::newRow("weekly since 1990") << local(1990, 1, 1, 9) << none << "w0100100000" << dayStart(2026, 12, 14) << dayEnd(2026, 12, 14) << true;
        QTest::newRow("monthly since 1990") << local(1990, 1, 1, 9) << none << "m0100014" << dayStart(2026, 12, 15) << dayEnd(2026, 12, 15) << true;
        QTest::newRow("yearly since 1500") << local(1500, 1, 1, 9) << none << "y0100000000" << dayStart(2026, 1, 1) << dayEnd(2026, 1, 1) << true;
        // The window is closed, but only at the end of the year 9999, the last year accepted. The
        // series meets it early: 29 January 2027 is a fifth Friday.
        QTest::newRow("open review end") << local(1990, 1, 1, 9) << none << "m0105005" << dayStart(2026, 12, 14) << local(9999, 12, 31) << true;

        // No due date and no window end: an unending series always meets the window.
        QTest::newRow("open, daily") << local(2011, 6, 1, 10) << none << "d05" << dayStart(2030, 1, 1) << none << true;
        QTest::newRow("open, weekly") << local(2011, 6, 1, 10) << none << "w0100000001" << dayStart(2030, 1, 1) << none << true;
        QTest::newRow("open, monthly") << local(2011, 6, 1, 10) << none << "m0100014" << dayStart(2030, 1, 1) << none << true;
        QTest::newRow("open, yearly") << local(2011, 6, 1, 10) << none << "y0100002014" << dayStart(2030, 1, 1) << none << true;
        // An empty rule has no occurrences, so the open window must not turn it into true. It is
        // not an error either, as the test also expects an empty reason.
        QTest::newRow("does not repeat") << local(2011, 6, 1, 10) << none << "" << dayStart(2030, 1, 1) << none << false;
    }

    void occurrencesInTheWindow()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, rule);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, till);
        QString errorText = QStringLiteral("stale");
        QTEST(KyHelper::repeatsInTimespan(start, end, rule, from, till, &errorText), "expected");
        // A false answer in these rows has to mean "no occurrence in the window" and not "rule
        // unreadable", so the reason must be empty for each of them.
        QVERIFY2(errorText.isEmpty(), qPrintable(errorText));
    }

    void daylightSavingDoesNotLoseAnOccurrence()
    {
        // 02:30 does not exist in Berlin on 29 March 2026 nor in New York on 8 March 2026.
        for (const QDate& day : {QDate(2026, 3, 29), QDate(2026, 3, 8)}) {
            // The series starts the day before at 02:30, so its first step lands on the missing
            // time. Subtracting from the day number works because neither date is the first of a
            // month. Both dates run in each zone, and where the clock does not change they are
            // ordinary days.
            const QDateTime start = local(day.year(), day.month(), day.day() - 1, 2, 30);
            QVERIFY(KyHelper::repeatsInTimespan(start, QDateTime(), QStringLiteral("d01"),
                                                dayStart(day.year(), day.month(), day.day()),
                                                dayEnd(day.year(), day.month(), day.day())));
        }
    }

    void unreadableRulesAnswerFalseWithAReason_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::newRow("unknown letter") << "q0100000";
        QTest::newRow("daily interval 00") << "d00";
        QTest::newRow("daily interval not a number") << "dxx";
        QTest::newRow("weekly 10 chars") << "w010100100";
        QTest::newRow("weekly 12 chars") << "w01001001000";
        QTest::newRow("monthly 9 chars") << "m01000140";
        // Day digits count from zero, so 031 would be the 32nd. 030 is accepted, since some months
        // do have a 31st.
        QTest::newRow("monthly day 32") << "m0100031";
        QTest::newRow("monthly weekday 7") << "m0101007";
        QTest::newRow("monthly ordinal 6") << "m0106001";
        QTest::newRow("yearly month 12") << "y0100012000";
        QTest::newRow("yearly 10 chars") << "y010000201";
        // No year has a 31 April or a 30 February, so these rules could never occur and are
        // errors. 29 February is different: it is accepted and found in leap years.
        QTest::newRow("yearly 31 april") << "y0100003030";
        QTest::newRow("yearly 30 february") << "y0100001029";
    }

    void unreadableRulesAnswerFalseWithAReason()
    {
        QFETCH(QString, rule);
        // Each rule is tried with a closed and with an open window. The start lies inside both, so
        // neither the start itself nor the "unending series" answer may come before the rule has
        // been checked.
        for (const QDateTime& till : {dayEnd(2011, 12, 31), QDateTime()}) {
            QString errorText;
            QVERIFY(!KyHelper::repeatsInTimespan(local(2011, 1, 1, 8), QDateTime(), rule, dayStart(2011, 1, 1), till, &errorText));
            // The reason has to quote the rule text, so that a message can be traced to the
            // damaged rule.
            QVERIFY2(errorText.contains(rule), qPrintable(errorText));
        }
    }

    // Beyond the years a stored date can hold the month and year counts would
    // overflow; such a date is an error, answered at once.
    void datesBeyondStoredYearsAreRefused_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("till");
        // At twelve months a year, 200000000 years come to 2400000000 months, more than the
        // 2147483647 a 32-bit int can hold. UTC keeps local zone rules out of such distant dates.
        const QDateTime far(QDate(200000000, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime farTill(QDate(200000000, 1, 31), QTime(0, 0), Qt::UTC);
        QTest::newRow("monthly, window far ahead") << local(2026, 1, 1, 9) << "m0100014" << far << farTill;
        QTest::newRow("yearly, window far ahead") << local(2026, 1, 1, 9) << "y0100002014" << far << farTill;
        // Start and window opening are ordinary, and 5 January 2026 would be a hit. The far end
        // alone is enough for a refusal.
        QTest::newRow("daily, end far ahead") << local(2026, 1, 1, 9) << "d01" << dayStart(2026, 1, 5) << farTill;
        QTest::newRow("start before year 1")
            << QDateTime(QDate(-5, 1, 1), QTime(9, 0), Qt::UTC) << "d01" << dayStart(2026, 1, 5) << dayEnd(2026, 1, 5);
    }
    void datesBeyondStoredYearsAreRefused()
    {
        QFETCH(QDateTime, start);
        QFETCH(QString, rule);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, till);
        // An invalid date would be taken for a missing bound. This makes sure Qt can represent the
        // distant dates, so that the refusal below is about their year.
        QVERIFY(from.isValid() && till.isValid() && start.isValid());
        QString errorText;
        QVERIFY(!KyHelper::repeatsInTimespan(start, QDateTime(), rule, from, till, &errorText));
        QVERIFY2(errorText.contains(QStringLiteral("1 to 9999")), qPrintable(errorText));
    }

    // The first and last days of the stored years are dates like any other; the days
    // beside them are refused.
    void datesAtTheEdgesOfTheStoredYears_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<bool>("refused");
        // Refused and occurs are separate columns because false has two meanings: a start on 31
        // December 9999 is accepted but lies after the window in 2026, while the day after it is
        // an error.
        QTest::addColumn<bool>("occurs");
        QTest::newRow("1 January of year 1") << QDate(1, 1, 1) << false << true;
        // QDate has no year 0, so the day before 1 January of year 1 is 31 December of year -1.
        QTest::newRow("the day before") << QDate(-1, 12, 31) << true << false;
        QTest::newRow("31 December 9999") << QDate(9999, 12, 31) << false << false;
        QTest::newRow("the day after") << QDate(10000, 1, 1) << true << false;
    }
    void datesAtTheEdgesOfTheStoredYears()
    {
        QFETCH(QDate, start);
        QFETCH(bool, refused);
        QFETCH(bool, occurs);
        QString errorText = QStringLiteral("stale");
        const bool answer = KyHelper::repeatsInTimespan(QDateTime(start, QTime(12, 0)), QDateTime(), "d01",
                                                        dayStart(2026, 1, 5), dayEnd(2026, 1, 5), &errorText);
        QCOMPARE(answer, occurs);
        // The range must be named on refused rows and the old text gone on the others. Together
        // with the next check this tells a refusal from a plain "no occurrence".
        QCOMPARE(errorText.contains(QStringLiteral("1 to 9999")), refused);
        QCOMPARE(errorText.isEmpty(), !refused);
    }
};

MERIVON_TEST_MAIN(TestRepeatRules)
#include "tst_repeatrules.moc"
