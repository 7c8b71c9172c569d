/*
 * Reads compact repeat rule texts, words them for display and decides whether a repeating series
 * has an occurrence in a time window. The occursWithin overloads form a chain: date times become
 * Instants, the text becomes a Rule, and the last form does the test on both. It refuses unusable
 * rules and out-of-range years first, tries the start itself, then hands later occurrences to a
 * daily, weekly or periodic search that jumps close to the window before stepping. The searches
 * rely on the checks made while reading, such as an interval of at least 1.
 */
#include "kyrepeatrules.h"

#include "kydebug.h"
#include "kyerrortext.h"
#include "kystoreddates.h"

namespace {
using RepeatRule = KyRepeatRules::Rule;

// Positions past the end of the text also read as 0, because mid() then gives an empty string. Two
// characters such as "-1" read as a negative number, which is why the range tests look below zero
// as well.
int numberAt(const QString& rule, int position, int length)
{
    return rule.mid(position, length).toInt(); // not a number reads as 0
}

QString illegalLength(const QString& rule)
{
    kyDebug() << "KyRepeatRules::readRule" << "not loaded - illegal string length";
    return KyRepeatRules::tr("The repeat rule \"%1\" has the wrong length and cannot be read.").arg(rule);
}

// Reads a rule; false with an error text when it is not a usable repeat rule.
bool readRepeatRule(const QString& rule, RepeatRule* out, QString* error)
{
    *out = RepeatRule();
    if (rule.size() < 3) {
        *error = KyRepeatRules::tr("\"%1\" is not a repeat rule.").arg(rule);
        return false;
    }
    out->kind = rule.at(0);
    out->interval = numberAt(rule, 1, 2);
    const QString kinds = QStringLiteral("dwmy");
    if (!kinds.contains(out->kind)) {
        *error = KyRepeatRules::tr("The repeat rule \"%1\" has an unknown kind.").arg(rule);
        return false;
    }
    // A daily rule needs nothing after its interval, so it skips both branches and further
    // characters are ignored.
    if (out->kind == QLatin1Char('w')) {
        if (rule.size() != 11) {
            *error = illegalLength(rule);
            return false;
        }
        // Flags stand at positions 4 to 10, Sunday first, and a character other than '1' leaves
        // the day off. "w02 0100010" sets days 1 and 5: every second week on Monday and Friday.
        for (int day = 0; day < 7; ++day)
            out->weekdays[day] = rule.at(4 + day) == QLatin1Char('1');
    } else if (out->kind == QLatin1Char('m') || out->kind == QLatin1Char('y')) {
        // Monthly: ordinal at 4, day at 6 and 7. Yearly: ordinal at 4, month at 6 and 7, day at 9
        // and 10. The characters between these fields are not checked.
        const int length = out->kind == QLatin1Char('m') ? 8 : 11;
        if (rule.size() != length) {
            *error = illegalLength(rule);
            return false;
        }
        out->ordinal = numberAt(rule, 4, 1);
        if (out->kind == QLatin1Char('m')) {
            out->dayOrWeekday = numberAt(rule, 6, 2);
        } else {
            out->month = numberAt(rule, 6, 2);
            out->dayOrWeekday = numberAt(rule, 9, 2);
        }
        // Day and month numbers count from 0, so with ordinal 0 the day may go up to 30 (the
        // 31st); with ordinals 1 to 5 it is a weekday and stops at 6. A monthly rule passes the
        // month test with its default of 0.
        if (out->ordinal < 0 || out->ordinal > 5 || out->month < 0 || out->month > 11
            || out->dayOrWeekday < 0 || out->dayOrWeekday > (out->ordinal == 0 ? 30 : 6)) {
            *error = KyRepeatRules::tr("The repeat rule \"%1\" names a day or month that does not exist.").arg(rule);
            return false;
        }
        // 31 April never comes; 29 February does in leap years such as 2000.
        if (out->kind == QLatin1Char('y') && out->ordinal == 0
            && !QDate(2000, out->month + 1, out->dayOrWeekday + 1).isValid()) {
            *error = KyRepeatRules::tr("The repeat rule \"%1\" names a day or month that does not exist.").arg(rule);
            return false;
        }
    }
    // The searches divide by the interval and step by it: 0 would divide by zero, and a negative
    // one would walk away from the window.
    if (out->interval < 1) {
        *error = KyRepeatRules::tr("The repeat rule \"%1\" has no interval.").arg(rule);
        return false;
    }
    return true;
}

QString ordinalWord(int ordinal)
{
    switch (ordinal) {
    case 1: return QStringLiteral("first");
    case 2: return QStringLiteral("second");
    case 3: return QStringLiteral("third");
    case 4: return QStringLiteral("fourth");
    case 5: return QStringLiteral("fifth");
    default: return QString();
    }
}

// The k-th weekday (0 Sunday) of a month; invalid when the month has no such day.
QDate nthWeekdayOfMonth(int year, int month, int ordinal, int weekday)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return QDate();
    // Qt counts Monday 1 to Sunday 7; the remainder turns Sunday into 0, as the rules count.
    const int firstWeekday = first.dayOfWeek() % 7;
    // Adding 7 keeps the remainder from going negative. For the third Monday (1) of a month that
    // begins on a Wednesday (3): 1 + (1 - 3 + 7) % 7 + 7 * 2 = 1 + 5 + 14 = 20.
    const int day = 1 + (weekday - firstWeekday + 7) % 7 + 7 * (ordinal - 1);
    return day <= first.daysInMonth() ? QDate(year, month, day) : QDate();
}

// Months from the first of a's month to the first of b's month.
int monthsBetween(const QDate& a, const QDate& b)
{
    // November 2023 to February 2024 gives 12 + (2 - 11) = 3. The result is negative when b's
    // month is earlier, so the caller clamps it.
    return (b.year() - a.year()) * 12 + (b.month() - a.month());
}
} // namespace

// Builds the text straight from the character positions, even when readRepeatRule refuses the
// rule. "w02" therefore gives "Every 2 weeks at" together with an error, so a caller that needs a
// complete rule must look at errorText too.
QString KyRepeatRules::describe(const QString& repeat, QString* errorText)
{
    kySetErrorText(errorText, QString());
    if (repeat.size() < 3)
        return QString();
    const QChar kind = repeat.at(0);
    const int interval = numberAt(repeat, 1, 2);
    RepeatRule rule;
    QString error;
    const bool readable = readRepeatRule(repeat, &rule, &error);
    if (!readable)
        kySetErrorText(errorText, error);

    if (kind == QLatin1Char('d')) {
        if (interval > 1)
            return QStringLiteral("Every %1 days").arg(interval);
        return interval == 1 ? QStringLiteral("Every day") : QString();
    }
    if (kind == QLatin1Char('w')) {
        QString text;
        if (interval > 1)
            text = QStringLiteral("Every %1 weeks at").arg(interval);
        else if (interval == 1)
            text = QStringLiteral("Every week at");
        if (repeat.size() != 11)
            return text;
        for (int day = 0; day < 7; ++day) {
            if (repeat.at(4 + day) == QLatin1Char('1'))
                text += QLatin1Char(' ') + weekdayName(day);
        }
        return text;
    }
    if (kind != QLatin1Char('m') && kind != QLatin1Char('y'))
        return QString();
    if (repeat.size() <= 5)
        return QString();
    // Ordinal 0 has no word, so the text ends in "at the " and the day name follows directly: "m01
    // 0 02" becomes "Every month at the 3rd". With ordinal 2 and weekday 01 it becomes "Every
    // month at the second Monday".
    const int ordinal = numberAt(repeat, 4, 1);
    const bool monthly = kind == QLatin1Char('m');
    QString text;
    if (interval > 1)
        text = (monthly ? QStringLiteral("Every %1 months at the %2") : QStringLiteral("Every %1 years at the %2"))
                   .arg(interval)
                   .arg(ordinalWord(ordinal));
    else if (interval == 1)
        text = (monthly ? QStringLiteral("Every month at the %1") : QStringLiteral("Every year at the %1"))
                   .arg(ordinalWord(ordinal));
    if (repeat.size() != (monthly ? 8 : 11))
        return text;
    const int index = monthly ? numberAt(repeat, 6, 2) : numberAt(repeat, 9, 2);
    if (ordinal == 0)
        text += dayName(index);
    else
        text += QStringLiteral(" %1").arg(weekdayName(index));
    // The yearly month stands before the day in the rule but after it in the text: "y01 0 11 24"
    // reads "Every year at the 25th of December".
    if (!monthly)
        text += QStringLiteral(" of %1").arg(monthName(numberAt(repeat, 6, 2)));
    return text;
}

QString KyRepeatRules::summary(const QString& start, const QString& repeat, const QString& due)
{
    // A part whose text does not read is left out rather than shown half.
    const QString rule = describe(repeat);
    const QString shownStart = KyStoredDates::toLocaleText(start);
    const QString shownDue = KyStoredDates::toLocaleText(due);
    QString text;
    if (!shownStart.isEmpty())
        text = tr("Start: ") + shownStart;
    // The separator is added only when something stands before it, so a missing start leaves no
    // leading " / ".
    if (!rule.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" / ")) + rule;
    if (!shownDue.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" / ")) + tr("Due: ") + shownDue;
    return text;
}

bool KyRepeatRules::occursWithin(QDateTime start, QDateTime end, const QString& repeat, QDateTime from,
                                 QDateTime till, QString* errorText)
{
    const auto local = [](const QDate& date, const QTime& time) {
        return instantOf(KyStoredDates::localDateTime(date, time));
    };
    return occursWithin(instantOf(start), instantOf(end), repeat, instantOf(from), instantOf(till), local,
                        errorText);
}

KyRepeatRules::Instant KyRepeatRules::instantOf(const QDateTime& dateTime)
{
    // The invalid date marks a missing moment. Its msecs of 0 would otherwise pass for 1970, so
    // isValid() must be asked before msecs is used.
    if (!dateTime.isValid())
        return Instant();
    // Beyond the stored years only the date matters: the test refuses it.
    if (dateTime.date().year() < 1 || dateTime.date().year() > 9999)
        return { 0, dateTime.date(), dateTime.time() };
    // The zone changes only the wall date and time; msecs is the same instant in every zone.
    const QDateTime local = dateTime.toLocalTime();
    return { dateTime.toMSecsSinceEpoch(), local.date(), local.time() };
}

KyRepeatRules::Rule KyRepeatRules::readRule(const QString& repeat)
{
    Rule rule;
    QString error;
    const bool ok = readRepeatRule(repeat, &rule, &error);
    // readRepeatRule leaves ok at false and returns its text separately, so both are filled in
    // here. After a failure the other fields may be half filled and mean nothing.
    rule.ok = ok;
    rule.error = error;
    return rule;
}

bool KyRepeatRules::occursWithin(const Instant& start, const Instant& end, const QString& repeat,
                                 const Instant& from, const Instant& till, const LocalInstant& localInstant,
                                 QString* errorText)
{
    kySetErrorText(errorText, QString());
    // A text this short counts as no repeat at all: the answer is false with no error, unlike a
    // longer text that cannot be read.
    if (repeat.size() < 3)
        return false;
    return occursWithin(start, end, readRule(repeat), from, till, localInstant, errorText);
}

namespace {

using Instant = KyRepeatRules::Instant;

// The window asked about and the series' own end: an occurrence counts when it lies in
// the window and not after the later of the two.
struct Window
{
    Instant from;
    Instant till;
    Instant upper;

    // Both ends are inclusive. An invalid from or till sets no limit, but upper is compared
    // unasked, so it must be valid.
    bool contains(qint64 candidate) const
    {
        return candidate <= upper.msecs && (!from.isValid() || candidate >= from.msecs)
            && (!till.isValid() || candidate <= till.msecs);
    }
};

// Dates are stored with four-digit years; stepping beyond them would overflow the month
// and year counts. As day numbers: the years 1 to 9999 without working out a year per test.
bool withinStoredYears(std::initializer_list<const Instant*> moments, QString* errorText)
{
    static const qint64 firstDay = QDate(1, 1, 1).toJulianDay();
    static const qint64 lastDay = QDate(9999, 12, 31).toJulianDay();
    for (const Instant* moment : moments) {
        // Invalid moments pass, since they stand for a missing bound or date and not for a wrong
        // one.
        if (moment->isValid() && (moment->date.toJulianDay() < firstDay || moment->date.toJulianDay() > lastDay)) {
            kySetErrorText(errorText, KyRepeatRules::tr("The date %1 lies outside the years 1 to 9999.")
                                          .arg(moment->date.toString(Qt::ISODate)));
            return false;
        }
    }
    return true;
}

void traceStep(qint64 step)
{
    // Asked for thousands of series per list: the trace is made only when it is on.
    if (KyDebug::globallyEnabled())
        kyDebug() << "KyRepeatRules::occursWithin" << "REPEATER INCREASED TO: " << step;
}

// Candidates come in time order, so the first one at or after the window start decides.
// The stepping begins just before the window, however old the series.
bool dailyOccurrence(const Instant& start, const RepeatRule& rule, const Window& window,
                     const KyRepeatRules::LocalInstant& localInstant)
{
    const int n = rule.interval;
    // The caller has tested the start, so stepping begins at 1 or later. For a start on 1 January,
    // an interval of 3 and a window from 20 January, 19 / 3 - 1 = 5 gives 16 January, then 19 and
    // 22 January follow.
    for (qint64 step = qMax<qint64>(1, start.date.daysTo(window.from.date) / n - 1);; ++step) {
        // Each candidate takes the start's wall time on its own day, so a change of clocks does
        // not shift the hour as adding multiples of 24 hours would.
        const Instant candidate = localInstant(start.date.addDays(step * n), start.time);
        if (candidate.msecs > window.upper.msecs)
            return false;
        if (candidate.msecs >= window.from.msecs)
            return window.contains(candidate.msecs);
    }
}

// Compares whole dates and not times of day, so it needs no localInstant. The caller must have
// ensured a valid window start.
bool weeklyOccurrence(const Instant& start, const RepeatRule& rule, const Window& window)
{
    bool anyDay = false;
    for (bool flagged : rule.weekdays)
        anyDay = anyDay || flagged;
    if (!anyDay)
        return false;
    const int n = rule.interval;
    const QDate fromDate = window.from.date;
    // Weeks begin on Sunday; the week n weeks after the start's week is the first scanned.
    const QDate firstSunday = start.date.addDays(-(start.date.dayOfWeek() % 7));
    const QDate lastDate = (window.till.isValid() ? window.till : window.upper).date;
    const qint64 weeks = firstSunday.daysTo(fromDate) / (7 * n);
    // For a start on Wednesday 3 January 2024, an interval of 2 and a window from 10 February, the
    // first Sunday is 31 December: 41 / 14 - 1 = 1 begins at 14 January. The weeks of 28 January
    // and 11 February follow, and a Monday rule finds 12 February.
    for (qint64 step = qMax<qint64>(1, weeks - 1);; ++step) {
        const QDate sunday = firstSunday.addDays(step * 7 * n);
        if (sunday > lastDate)
            return false;
        for (int day = 0; day < 7; ++day) {
            if (!rule.weekdays[day])
                continue;
            const QDate date = sunday.addDays(day);
            if (date < fromDate)
                continue;
            traceStep(step);
            // Days are scanned in order, so the first flagged date not before the window decides;
            // later ones could only lie further past its end.
            return date <= lastDate;
        }
    }
}

// Monthly and yearly: one candidate per period, none in a period that lacks the day.
bool periodicOccurrence(const Instant& start, const RepeatRule& rule, const Window& window,
                        const KyRepeatRules::LocalInstant& localInstant)
{
    const int n = rule.interval;
    const QDate startDate = start.date;
    const bool monthly = rule.kind == QLatin1Char('m');
    // Months are counted from the first of the month because addMonths() shortens a day the target
    // month lacks: 31 January plus one month would become the end of February.
    const QDate firstOfStartMonth(startDate.year(), startDate.month(), 1);
    // Step 0 is allowed here, unlike in the other searches: a series that starts on 5 March with a
    // rule for the 20th still occurs on 20 March.
    qint64 step = monthly ? qMax(0, monthsBetween(firstOfStartMonth, window.from.date) / n - 1)
                          : qMax(0, (window.from.date.year() - startDate.year()) / n - 1);
    for (;; ++step) {
        QDate periodStart;
        QDate date;
        if (monthly) {
            periodStart = firstOfStartMonth.addMonths(static_cast<int>(step * n));
            // Day index 30 in a month of 30 days fails the test and gives an invalid date, so that
            // month is skipped and not moved to its last day.
            date = rule.ordinal == 0
                ? (rule.dayOrWeekday < periodStart.daysInMonth() ? periodStart.addDays(rule.dayOrWeekday) : QDate())
                : nthWeekdayOfMonth(periodStart.year(), periodStart.month(), rule.ordinal, rule.dayOrWeekday);
        } else {
            const int year = startDate.year() + static_cast<int>(step * n);
            periodStart = QDate(year, rule.month + 1, 1);
            date = rule.ordinal == 0 ? QDate(year, rule.month + 1, rule.dayOrWeekday + 1)
                                     : nthWeekdayOfMonth(year, rule.month + 1, rule.ordinal, rule.dayOrWeekday);
        }
        // Tested before the date itself, so that a run of periods without the day still ends the
        // loop.
        if (!periodStart.isValid() || periodStart > window.upper.date)
            return false;
        if (!date.isValid())
            continue;
        const Instant candidate = localInstant(date, start.time);
        // A series has no occurrences before its start.
        if (candidate.msecs < start.msecs)
            continue;
        if (candidate.msecs > window.upper.msecs)
            return false;
        if (candidate.msecs >= window.from.msecs) {
            traceStep(step);
            return window.contains(candidate.msecs);
        }
    }
}

} // namespace

bool KyRepeatRules::occursWithin(const Instant& start, const Instant& end, const Rule& rule, const Instant& from,
                                 const Instant& till, const LocalInstant& localInstant, QString* errorText)
{
    kySetErrorText(errorText, QString());
    if (!rule.ok) {
        kySetErrorText(errorText, rule.error);
        return false;
    }
    // Must come before any comparison of msecs, because instantOf gives moments outside these
    // years an msecs of 0.
    if (!withinStoredYears({ &start, &end, &from, &till }, errorText))
        return false;
    // An unending series always meets an open window.
    if (!till.isValid() && !end.isValid())
        return true;
    // Reached only when till or end is valid; with neither, the answer was already given without
    // looking at the start.
    if (!start.isValid()) {
        kySetErrorText(errorText, tr("The repeating task has no start date."));
        return false;
    }
    Window window { from, till, {} };
    // The due date does not cut off a window that reaches further: with end on 3 May and till on
    // 10 May, upper is 10 May and an occurrence on 7 May counts. Without till, end alone is the
    // limit.
    if (till.isValid() && end.isValid())
        window.upper = till.date > end.date ? till : end;
    else
        window.upper = till.isValid() ? till : end;

    // The start itself is the first occurrence.
    if (start.msecs > window.upper.msecs)
        return false;
    if (window.contains(start.msecs)) {
        if (KyDebug::globallyEnabled())
            kyDebug() << "KyRepeatRules::occursWithin" << "FOUND OCCURANCE!";
        return true;
    }
    // Every later occurrence lies after the start: with no lower bound nothing more can match.
    if (!from.isValid() || (till.isValid() && start.msecs > till.msecs))
        return false;
    // From here on window.from is valid, and the searches use its date without asking.
    if (rule.kind == QLatin1Char('d'))
        return dailyOccurrence(start, rule, window, localInstant);
    if (rule.kind == QLatin1Char('w'))
        return weeklyOccurrence(start, rule, window);
    // Only 'm' and 'y' are left, since readRepeatRule accepts no other kinds.
    return periodicOccurrence(start, rule, window, localInstant);
}

QString KyRepeatRules::weekdayName(int weekdayIndex)
{
    static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    // describe passes numbers from rules that failed the range check too, so an index outside the
    // table must give empty text and not read past it.
    if (weekdayIndex < 0 || weekdayIndex > 6)
        return QString();
    return QString::fromLatin1(names[weekdayIndex]);
}

QString KyRepeatRules::monthName(int monthIndex)
{
    static const char* const names[] = {"January", "February", "March",    "April",
                                        "May",     "June",     "July",     "August",
                                        "September", "Oktober", "November", "December"};
    if (monthIndex < 0 || monthIndex > 11)
        return QString();
    return QString::fromLatin1(names[monthIndex]);
}

QString KyRepeatRules::dayName(int dayIndex)
{
    switch (dayIndex) {
    case 0: return QStringLiteral("1st");
    case 1: return QStringLiteral("2nd");
    case 2: return QStringLiteral("3rd");
    default: return dayIndex < 0 ? QString() : QStringLiteral("%1th").arg(dayIndex + 1);
    }
}
