/*
 * Makes unique ids and converts dates, durations and repeat rules between their stored text and
 * what the user reads and types. The public methods are mostly thin; file-local readers such as
 * readStoredDate, parseTypedDate, readDuration and readRepeatRule do the parsing and hand back a
 * reason when the text is unusable. repeatsInTimespan works on a parsed rule and steps through its
 * occurrences in local time. Apart from constants and compiled patterns, the state that outlives a
 * call is the two sets of issued ids, guarded by one mutex.
 */
#include "kyhelper.h"

#include "kydebug.h"

KyHelper::KyHelper(QObject* parent)
    : QObject(parent)
{
}

// ---- identifiers and escaping ----

#include "kyclock.h"

#include <QMutex>
#include <QSet>
#include <QSysInfo>

namespace {

// Instants already handed out, per form, so that no text repeats in this run.
QString makeUniqueUID(QSet<qint64>& issued, qint64 step, const QString& pattern)
{
    // Shared by both id forms, since a local static belongs to the function and not to a call; it
    // is what guards the two sets.
    static QMutex mutex;
    const QDateTime now = KyClock::currentDateTimeUtc();
    qint64 instant = now.toMSecsSinceEpoch();
    // Rounds down to the finest unit the pattern prints: with step 1000, 12:00:05.347 becomes
    // 12:00:05.000. With a step finer than the pattern, two different instants could print as the
    // same text.
    instant -= instant % step;
    QMutexLocker locker(&mutex);
    // A taken instant moves on step by step, so a burst runs ahead of the clock: three ids first
    // asked for within 12:00:05 carry 05, 06 and 07 in the form without milliseconds.
    while (issued.contains(instant))
        instant += step;
    // Entries are never removed; the set grows by one with each id for as long as the process
    // runs.
    issued.insert(instant);
    locker.unlock();
    return QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC).toString(pattern)
        + QSysInfo::machineHostName();
}

} // namespace

// The UTC instant, a literal +0000/ (quoted in the pattern, so it is copied as it stands) and the
// host name, which keeps apart ids made at the same instant on differently named machines.
QString KyHelper::createNewUID()
{
    static QSet<qint64> issued;
    return makeUniqueUID(issued, 1, QStringLiteral("yyyy-MM-dd HH:mm:ss zzz '+0000/'"));
}

QString KyHelper::createNewUIDWithoutMilliseconds()
{
    static QSet<qint64> issued;
    return makeUniqueUID(issued, 1000, QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000/'"));
}

// Doubles single quotes for use inside a quoted SQL literal: O'Neil becomes O''Neil. The enclosing
// quotes are left to the caller, and text escaped twice comes out doubled twice.
QString KyHelper::dbescapeString(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return escaped;
}

// ---- end identifiers and escaping ----


// ---- pills, protection levels, context tokens ----

// drawPill, pillSizeHint and drawBarGround are defined beside KyPaintHelper in
// widgets/kypainthelper.cpp, so that storage needs no Gui.

QString KyHelper::descriptionForSecurityLevel(int level)
{
    switch (level) {
    case 1:
        return tr("Controlled Unclassified");
    case 2:
        return tr("Restricted");
    case 3:
        return tr("Confidential");
    case 4:
        return tr("Secret");
    case 5:
        return tr("Top Secret");
    // Covers level 0 and every number without a case above, negative ones included.
    default:
        return tr("Unclassified");
    }
}

// Compares uid (element 0) and role (element 1) together. value() gives empty text for a missing
// element, so an entry without a role matches a token whose role is absent or empty.
int KyHelper::contextTokenListContainsEntryAt(QList<QStringList> tokens, QStringList entry)
{
    const QString uid = entry.value(0);
    const QString role = entry.value(1);
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).value(0) == uid && tokens.at(i).value(1) == role)
            return i;
    }
    return -1;
}

// Ignores the role, so of several tokens with the same uid the first one is found.
int KyHelper::contextTokenListContainsUIDAt(QList<QStringList> tokens, QString uid)
{
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).value(0) == uid)
            return i;
    }
    return -1;
}

// ---- end pills, protection levels, context tokens ----


// ---- stored dates, durations, repeat rules ----

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include "storage/kyclock.h"

namespace {
// 19 characters long. readStoredDate tells the stored forms apart by length: this alone, or
// followed by a six-character offset such as " +0200".
const QString kWallFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

void setError(QString* errorText, const QString& text)
{
    if (errorText)
        *errorText = text;
}

// A local date-time for a wall time. A wall time that the zone skips (the hour
// lost when daylight saving starts) moves on by the length of the gap, as a
// clock that is put forward would show it.
QDateTime localDateTime(const QDate& date, const QTime& time)
{
    QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    // Say clocks jump from 02:00 to 03:00 as the offset goes from +1 to +2 hours. 02:30 taken as
    // UTC, less the previous day's one hour, is 01:30 UTC, which shows locally as 03:30.
    const QDateTime asUtc(date, time, Qt::UTC);
    const QDateTime dayBefore(date.addDays(-1), time, Qt::LocalTime);
    const int offsetBefore = dayBefore.isValid() ? dayBefore.offsetFromUtc() : 0;
    return asUtc.addSecs(-offsetBefore).toLocalTime();
}

// "+HHMM" / "-HHMM".
QString offsetText(int offsetSeconds)
{
    // The sign is written on its own so that the divisions work on a positive number: -12600 gives
    // "-0330".
    const int absolute = qAbs(offsetSeconds);
    return QStringLiteral("%1%2%3")
        .arg(offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absolute / 3600, 2, 10, QLatin1Char('0'))
        .arg((absolute % 3600) / 60, 2, 10, QLatin1Char('0'));
}

// Reads stored date text; an invalid result with an empty error is "no date".
QDateTime readStoredDate(const QString& stored, QString* errorText)
{
    setError(errorText, QString());
    if (stored.isEmpty())
        return QDateTime();
    int offsetSeconds = 0;
    // 25 characters are a wall time with an offset; 19 are one without, which counts as UTC
    // because offsetSeconds stays 0.
    if (stored.size() == 25) {
        static const QRegularExpression offsetPattern(QStringLiteral("^ [+-]\\d{4}$"));
        const QString offset = stored.mid(19);
        if (!offsetPattern.match(offset).hasMatch()) {
            setError(errorText, KyHelper::tr("The stored date \"%1\" has no readable time zone offset.").arg(stored));
            return QDateTime();
        }
        const int hours = offset.mid(2, 2).toInt();
        const int minutes = offset.mid(4, 2).toInt();
        if (hours > 18 || minutes > 59) {
            setError(errorText, KyHelper::tr("The stored date \"%1\" has no readable time zone offset.").arg(stored));
            return QDateTime();
        }
        offsetSeconds = (hours * 3600 + minutes * 60) * (offset.at(1) == QLatin1Char('-') ? -1 : 1);
    } else if (stored.size() != 19) {
        setError(errorText, KyHelper::tr("\"%1\" is not a stored date.").arg(stored));
        return QDateTime();
    }
    const QString wall = stored.left(19);
    const QDate date = QDate::fromString(wall.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(wall.mid(11), QStringLiteral("HH:mm:ss"));
    // The two readers above see positions 0 to 9 and 11 to 18, so the character between them needs
    // its own test; a T there is refused.
    if (!date.isValid() || !time.isValid() || wall.at(10) != QLatin1Char(' ')) {
        setError(errorText, KyHelper::tr("The stored date \"%1\" does not hold a valid date and time.").arg(stored));
        return QDateTime();
    }
    // The wall time is taken as UTC and the offset then removed: 14:00:00 +0200 is 12:00 UTC,
    // 14:00:00 -0330 is 17:30 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds).toLocalTime();
}

// Replaces every unquoted run of exactly `from` letters `letter` by `to` of them.
QString replaceRuns(const QString& format, QChar letter, int from, int to)
{
    // Only a run of exactly the given length changes: for the letter d, from 2 to 1, "dddd,
    // dd.MM." becomes "dddd, d.MM.", so the weekday name survives. A target of 0 deletes the run.
    // A doubled quote toggles the flag twice and leaves it as it was.
    QString result;
    bool quoted = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result += c;
            ++i;
            continue;
        }
        if (quoted || c != letter) {
            result += c;
            ++i;
            continue;
        }
        int run = 0;
        while (i < format.size() && format.at(i) == letter) {
            ++run;
            ++i;
        }
        result += QString(run == from ? to : run, letter);
    }
    return result;
}

// True when the format writes the year with two digits only ("yy", never "yyyy").
bool hasTwoDigitYearOnly(const QString& format)
{
    // Deleting a run alters the text exactly when such a run exists, so each comparison tests for
    // one year width.
    return replaceRuns(format, QLatin1Char('y'), 2, 0) != format
        && replaceRuns(format, QLatin1Char('y'), 4, 0) == format;
}

// Reads a date in a locale's format. The toolkit reads two-digit years as 1900 to 1999;
// typed dates mean 2000 to 2099. Also accepted, as people type them: day and month
// without their leading zero (8.6.11), and the year in the other width (08.06.2011
// where the locale shows 08.06.11, 08/06/11 where it shows 08/06/2011).
QDate parseWithFormat(const QLocale& locale, const QString& format, const QString& text)
{
    if (format.isEmpty())
        return QDate();
    // For dd.MM.yy the candidates tried below are dd.MM.yy, d.M.yy, dd.MM.yyyy and d.M.yyyy, in
    // that order, and the first valid reading wins.
    const QString otherYear = hasTwoDigitYearOnly(format) ? replaceRuns(format, QLatin1Char('y'), 2, 4)
                                                          : replaceRuns(format, QLatin1Char('y'), 4, 2);
    for (const QString& f : {format, otherYear}) {
        const QString relaxed = replaceRuns(replaceRuns(f, QLatin1Char('d'), 2, 1), QLatin1Char('M'), 2, 1);
        for (const QString& candidate : {f, relaxed}) {
            QDate date = locale.toDate(text, candidate);
            if (!date.isValid())
                continue;
            // Judged by the candidate and not by format, since the year width may have been
            // swapped: a year read as 1911 becomes 2011, one typed with four digits stays.
            if (hasTwoDigitYearOnly(candidate))
                date = date.addYears(100);
            return date;
        }
    }
    return QDate();
}

QDate parseTypedDate(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QDate();
    const QStringList dashed = text.split(QLatin1Char('-'));
    static const QRegularExpression yearFirst(QStringLiteral("^\\d{3,}$"));
    // Text with two dashes and three or more leading digits is settled here by numbers alone:
    // 2011-2-30 gives an invalid date, and no locale format is tried. A two-digit first part goes
    // on to the formats below.
    if (dashed.size() == 3 && yearFirst.match(dashed.at(0)).hasMatch()) {
        // Year, month, day as numbers: 2011-6-8.
        bool okMonth = false;
        bool okDay = false;
        const int month = dashed.at(1).toInt(&okMonth);
        const int day = dashed.at(2).toInt(&okDay);
        if (!okMonth || !okDay)
            return QDate();
        return QDate(dashed.at(0).toInt(), month, day);
    }
    QDate date = QDate::fromString(text, Qt::TextDate);
    const QLocale locale;
    if (!date.isValid())
        date = parseWithFormat(locale, locale.dateFormat(QLocale::ShortFormat), text);
    if (!date.isValid())
        date = parseWithFormat(locale, locale.dateFormat(QLocale::LongFormat), text);
    // Comes after the default locale, which a program can set to differ from the system's. For
    // text that both can read, such as 08/06/11, the default locale decides.
    const QLocale system = QLocale::system();
    if (!date.isValid())
        date = parseWithFormat(system, system.dateFormat(QLocale::ShortFormat), text);
    if (!date.isValid())
        date = parseWithFormat(system, system.dateFormat(QLocale::LongFormat), text);
    if (!date.isValid()) {
        // The toolkit's ISO reader ignores what follows the date; the whole text must be the date.
        date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid() && date.toString(Qt::ISODate) != text)
            date = QDate();
    }
    return date;
}

QTime parseTypedTime(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QTime();
    // Minutes, seconds and marker are optional: "8", "8.05", "8:05:30" and "8 p.m." all fit.
    // Unicode properties let the blank before the marker be a no-break one.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})(?:[:.](\\d{1,2}))?(?::(\\d{1,2}))?\\s*(?:([aApP])\\.?\\s*(?:[mM]\\.?)?)?$"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
        int hours = match.captured(1).toInt();
        const int minutes = match.captured(2).toInt();
        const int seconds = match.captured(3).toInt();
        const QString marker = match.captured(4).toLower();
        // With a marker the hour must lie between 1 and 12: "8:05 PM" gives 20, "12 AM" 0, "12 PM"
        // 12, and "13 PM" is refused.
        if (!marker.isEmpty()) {
            // 12 AM is midnight, 12 PM noon.
            if (hours < 1 || hours > 12)
                return QTime();
            if (marker == QLatin1String("a"))
                hours = hours == 12 ? 0 : hours;
            else
                hours = hours == 12 ? 12 : hours + 12;
        }
        return QTime(hours, minutes, seconds); // invalid when out of range
    }
    // The locale's own forms, such as a marker written before the time.
    const QLocale locale;
    for (const QLocale& l : {locale, QLocale::system()}) {
        for (QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat}) {
            const QTime time = l.toTime(text, f);
            if (time.isValid())
                return time;
        }
    }
    return QTime();
}
} // namespace

QDateTime KyHelper::sqlDateToQDateTime(QString storedDate, QString* errorText)
{
    return readStoredDate(storedDate, errorText);
}

// Empty text comes back both for no date and for an unreadable one; only errorText tells them
// apart.
QString KyHelper::sqlDateToLocaleDate(QString storedDate, QString* errorText)
{
    const QDateTime local = readStoredDate(storedDate, errorText);
    if (!local.isValid())
        return QString();
    return QLocale().toString(local, QLocale::ShortFormat);
}

// The result has lost its offset and must not go back to the readers of stored dates, where 19
// characters count as UTC. getLocaleTimeZoneOffsetFromDateString takes this form.
QString KyHelper::sqlDateToLocaleAdjustedDate(QString storedDate, QString* errorText)
{
    const QDateTime local = readStoredDate(storedDate, errorText);
    if (!local.isValid())
        return QString();
    return local.toString(kWallFormat);
}

QString KyHelper::localeDateToSQLDate(QString typedDate, QString* errorText)
{
    setError(errorText, QString());
    static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const QStringList pieces = typedDate.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return QString();
    // Some dates hold blanks themselves ("2011. 06. 08.", "Wed Jun 8 2011"), and some
    // times too ("8:05 PM"): the longest leading part that reads as a date is the date.
    for (int count = pieces.size(); count >= 1; --count) {
        // With a day.month.year locale, "8.6.11 8:05 PM" fails as three pieces and as two; then
        // "8.6.11" is the date and "8:05 PM" the time.
        const QDate date = parseTypedDate(pieces.mid(0, count).join(QLatin1Char(' ')));
        if (!date.isValid())
            continue;
        QTime time(0, 0);
        if (count < pieces.size()) {
            const QString typedTime = pieces.mid(count).join(QLatin1Char(' '));
            time = parseTypedTime(typedTime);
            // Once a leading part has read as a date, a bad remainder ends the attempt; no shorter
            // date is tried.
            if (!time.isValid()) {
                setError(errorText, tr("The time \"%1\" could not be read.").arg(typedTime));
                return QString();
            }
        }
        // Stored date text has room for four-digit years only.
        if (date.year() < 1 || date.year() > 9999) {
            setError(errorText, tr("The date \"%1\" lies outside the years 1 to 9999.").arg(typedDate.trimmed()));
            return QString();
        }
        // The offset in force on that date, not today's.
        const QDateTime local = localDateTime(date, time);
        // Wall time and offset both come from the adjusted value, so a time inside the
        // daylight-saving gap is stored as the moved hour with the offset that belongs to it.
        return local.toString(kWallFormat) + QLatin1Char(' ') + offsetText(local.offsetFromUtc());
    }
    setError(errorText, tr("The date \"%1\" could not be read.").arg(typedDate.trimmed()));
    return QString();
}

// No error is reported: unreadable and empty input both give empty text. The time conversion below
// does the same.
QString KyHelper::convertLocaleDateToSQLNotation(QString typedDate)
{
    const QDate date = parseTypedDate(typedDate);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString KyHelper::convertLocaleTimeToSQLNotation(QString typedTime)
{
    const QTime time = parseTypedTime(typedTime);
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

// The offset in force now, which can differ from that of a date on the other side of a
// daylight-saving change.
QString KyHelper::getLocaleTimeZoneOffset()
{
    return offsetText(KyClock::currentDateTime().toLocalTime().offsetFromUtc());
}

// Takes a bare local wall time of 19 characters. The offset is written more loosely than in stored
// dates: "+2", "+5:30", or "0" without a sign.
QString KyHelper::getLocaleTimeZoneOffsetFromDateString(QString localWallTime)
{
    const QString wall = localWallTime.trimmed();
    const QDate date = QDate::fromString(wall.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(wall.mid(11), QStringLiteral("HH:mm:ss"));
    if (wall.size() != 19 || !date.isValid() || !time.isValid())
        return QString();
    const int offset = localDateTime(date, time).offsetFromUtc();
    const int absolute = qAbs(offset);
    QString text = QString::number(absolute / 3600);
    if (absolute % 3600)
        text += QStringLiteral(":%1").arg((absolute % 3600) / 60, 2, 10, QLatin1Char('0'));
    if (offset > 0)
        text.prepend(QLatin1Char('+'));
    else if (offset < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

// ---- durations

namespace {
// KyDurations reads stored durations by the same rules, so a change made here alone lets the two
// disagree.
struct DurationParts
{
    int days = 0;
    int hours = 0;
    int minutes = 0;
};

enum class NumberRead { Ok, NotANumber, OutOfRange };

// A whole number that must fit an int; a run of digits too long for one is out
// of range, never a silently wrapped or zero value.
NumberRead readWholeNumber(const QString& text, int* value)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
    *value = 0;
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return NumberRead::NotANumber;
    bool ok = false;
    const int number = trimmed.toInt(&ok);
    if (!ok)
        return NumberRead::OutOfRange;
    *value = number;
    return NumberRead::Ok;
}

// Decimal hours: "1,5" and "1.5" are one hour and thirty minutes; a bare "3" is three hours.
NumberRead readDecimalHours(const QString& text, int* hours, int* minutes)
{
    *hours = 0;
    *minutes = 0;
    // The column may hand back a number written by the database itself, such as 1.5e+20.
    bool isNumber = false;
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&isNumber);
    // Without this check 1.5e+20 would be split at the point into 1 hour and an unreadable rest.
    // The negated comparison refuses NaN too.
    if (isNumber && !(qAbs(value) < 2147483648.0))
        return NumberRead::OutOfRange;

    QChar separator;
    if (text.contains(QLatin1Char(',')))
        separator = QLatin1Char(',');
    else if (text.contains(QLatin1Char('.')))
        separator = QLatin1Char('.');
    if (separator.isNull())
        return readWholeNumber(text, hours);

    const QStringList parts = text.split(separator);
    NumberRead result = readWholeNumber(parts.at(0), hours);
    if (result == NumberRead::OutOfRange) {
        *hours = 0;
        return result;
    }
    if (parts.size() == 2) {
        static const QRegularExpression fraction(QStringLiteral("^\\d*$"));
        const QString digits = parts.at(1).trimmed();
        if (!fraction.match(digits).hasMatch())
            return NumberRead::NotANumber;
        // At most 0.999... of an hour: below 60 minutes whatever the digits.
        const float part = (QStringLiteral("0.") + digits).toFloat();
        *minutes = qAbs(static_cast<int>(part * 60.0f));
    }
    return result;
}

// Reads stored duration text. Unreadable parts count 0; a value out of range
// makes the whole duration 0. Either fills error (when given) with a reason.
DurationParts readDuration(const QString& duration, QString* error)
{
    setError(error, QString());
    DurationParts d;
    if (duration.trimmed().isEmpty())
        return d;
    const QStringList parts = duration.split(QLatin1Char(':'));
    QList<NumberRead> reads;
    // The verdicts are gathered first and judged together below, so each part is read even after
    // another has failed.
    if (parts.size() == 3) {
        reads << readWholeNumber(parts.at(0), &d.days) << readWholeNumber(parts.at(1), &d.hours)
              << readWholeNumber(parts.at(2), &d.minutes);
    } else if (parts.size() == 2) {
        reads << readWholeNumber(parts.at(0), &d.hours) << readWholeNumber(parts.at(1), &d.minutes);
    } else if (parts.size() == 1) {
        reads << readDecimalHours(duration, &d.hours, &d.minutes);
    } else {
        reads << NumberRead::NotANumber;
    }
    // An oversized part outranks an unreadable one: everything becomes zero, whereas an unreadable
    // part alone leaves the others standing.
    if (reads.contains(NumberRead::OutOfRange)) {
        setError(error, KyHelper::tr("The duration \"%1\" is out of range.").arg(duration));
        return DurationParts();
    }
    if (reads.contains(NumberRead::NotANumber))
        setError(error, KyHelper::tr("The duration \"%1\" could not be read.").arg(duration));
    return d;
}
} // namespace

// "2:3:30" reads as "2d 03:30h" or "2 days, 3 hours, 30 minutes", and
// durationStringFromReadableString takes both back. Zero gives empty text.
QString KyHelper::readableStringFromDurationString(QString duration, bool shortForm, QString* errorText)
{
    const DurationParts d = readDuration(duration, errorText);
    QString result;
    if (shortForm) {
        if (d.days > 0)
            result += QStringLiteral("%1d ").arg(d.days);
        if (d.hours > 0 || d.minutes > 0)
            result += QStringLiteral("%1:%2h")
                          .arg(qMax(0, d.hours), 2, 10, QLatin1Char('0'))
                          .arg(qMax(0, d.minutes), 2, 10, QLatin1Char('0'));
        return result;
    }
    QStringList parts;
    if (d.days > 0)
        parts << QStringLiteral("%1 days").arg(d.days);
    if (d.hours > 0)
        parts << QStringLiteral("%1 hours").arg(d.hours);
    if (d.minutes > 0)
        parts << QStringLiteral("%1 minutes").arg(d.minutes);
    return parts.join(QStringLiteral(", "));
}

// Unreadable or oversized input gives empty text, while blank input gives "0:0:0" without an
// error; a caller must not treat the two alike.
QString KyHelper::durationStringFromReadableString(QString readable, QString* errorText)
{
    setError(errorText, QString());
    // "2 days, 3 hours, 30 minutes" reads as "2days 3hours 30minutes".
    static const QRegularExpression unitAfterBlank(
        QStringLiteral("(\\d)\\s+(days?|d|hours?|hrs?|h|minutes?|mins?|m)\\b,?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString text = readable.trimmed();
    text.replace(unitAfterBlank, QStringLiteral("\\1\\2"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression daysToken(QStringLiteral("^(\\d+)\\s*(?:d|days?)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression minutesToken(QStringLiteral("^(\\d+)\\s*(?:m|mins?|minutes?)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hoursToken(
        QStringLiteral("^(\\d+(?:[.,]\\d+)?)\\s*(?:h|hrs?|hours?)?$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression clockToken(QStringLiteral("^(\\d+):(\\d+)\\s*(?:h|hrs?|hours?)?$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression storedToken(QStringLiteral("^(\\d+):(\\d+):(\\d+)$"));

    DurationParts d;
    bool tooLarge = false;
    const auto number = [&tooLarge](const QString& digits, int* value) {
        if (readWholeNumber(digits, value) == NumberRead::OutOfRange)
            tooLarge = true;
    };
    const QStringList tokens = text.split(blanks, Qt::SkipEmptyParts);
    for (QString token : tokens) {
        // A comma at the end of a token is punctuation; one inside it, as in 1,5h, is the decimal
        // mark and stays.
        if (token.endsWith(QLatin1Char(',')) && token.size() > 1)
            token.chop(1);
        QRegularExpressionMatch m;
        if ((m = daysToken.match(token)).hasMatch()) {
            number(m.captured(1), &d.days);
        } else if ((m = minutesToken.match(token)).hasMatch()) {
            number(m.captured(1), &d.minutes);
        } else if ((m = hoursToken.match(token)).hasMatch()) {
            const QString hours = m.captured(1);
            // Decimal hours set the minutes too, so in "10m 1.5h" the 30 replaces the 10.
            if (hours.contains(QLatin1Char('.')) || hours.contains(QLatin1Char(','))) {
                if (readDecimalHours(hours, &d.hours, &d.minutes) == NumberRead::OutOfRange)
                    tooLarge = true;
            } else {
                number(hours, &d.hours);
            }
        } else if ((m = clockToken.match(token)).hasMatch()) {
            number(m.captured(1), &d.hours);
            number(m.captured(2), &d.minutes);
        } else if ((m = storedToken.match(token)).hasMatch()) {
            number(m.captured(1), &d.days);
            number(m.captured(2), &d.hours);
            number(m.captured(3), &d.minutes);
        } else {
            setError(errorText, tr("The duration \"%1\" could not be read. Write it as 2d 03:30h, 3h or 45m.")
                                    .arg(readable.trimmed()));
            return QString();
        }
        if (tooLarge) {
            setError(errorText, tr("The duration \"%1\" is too large.").arg(readable.trimmed()));
            return QString();
        }
    }
    // Nothing is padded or carried over: "90m" becomes "0:0:90".
    return QStringLiteral("%1:%2:%3").arg(d.days).arg(d.hours).arg(d.minutes);
}

int KyHelper::daysFromDurationString(QString duration, QString* errorText)
{
    return readDuration(duration, errorText).days;
}

int KyHelper::hoursFromDurationString(QString duration, QString* errorText)
{
    return readDuration(duration, errorText).hours;
}

int KyHelper::minutesFromDurationString(QString duration, QString* errorText)
{
    return readDuration(duration, errorText).minutes;
}

// ---- repeat rules

namespace {
// The fields of a rule's text, found by position: the kind (d, w, m or y) at 0 and the interval at
// 1 to 2. Weekly rules add seven flags at 4 to 10, monthly ones the ordinal at 4 and the day at 6
// to 7, yearly ones the ordinal at 4, the month at 6 to 7 and the day at 9 to 10. The characters
// between are not checked. "m01 2 03" is the second Wednesday of every month.
struct RepeatRule
{
    QChar kind;
    int interval = 0;
    bool weekdays[7] = {false, false, false, false, false, false, false}; // Sunday first
    int ordinal = 0;      // 0 a day of the month, 1 to 5 the k-th weekday
    int dayOrWeekday = 0; // day index (ordinal 0) or weekday index
    int month = 0;        // yearly: month index 0 to 11
};

int numberAt(const QString& rule, int position, int length)
{
    return rule.mid(position, length).toInt(); // not a number reads as 0
}

QString illegalLength(const QString& rule)
{
    kyDebug() << "KyHelper::readRepeatRule" << "not loaded - illegal string length";
    return KyHelper::tr("The repeat rule \"%1\" has the wrong length and cannot be read.").arg(rule);
}

// Reads a rule; false with an error text when it is not a usable repeat rule.
bool readRepeatRule(const QString& rule, RepeatRule* out, QString* error)
{
    *out = RepeatRule();
    // error must point to a string, as it is written without a test, unlike the optional errorText
    // of the public methods.
    if (rule.size() < 3) {
        *error = KyHelper::tr("\"%1\" is not a repeat rule.").arg(rule);
        return false;
    }
    out->kind = rule.at(0);
    out->interval = numberAt(rule, 1, 2);
    const QString kinds = QStringLiteral("dwmy");
    if (!kinds.contains(out->kind)) {
        *error = KyHelper::tr("The repeat rule \"%1\" has an unknown kind.").arg(rule);
        return false;
    }
    // A daily rule needs only kind and interval, so "d03" is complete and skips the checks of this
    // chain.
    if (out->kind == QLatin1Char('w')) {
        if (rule.size() != 11) {
            *error = illegalLength(rule);
            return false;
        }
        // Position 4 is Sunday, so "w02 0100000" flags Monday. A rule without any flag passes
        // here; repeatsInTimespan deals with it.
        for (int day = 0; day < 7; ++day)
            out->weekdays[day] = rule.at(4 + day) == QLatin1Char('1');
    } else if (out->kind == QLatin1Char('m') || out->kind == QLatin1Char('y')) {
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
        // Indexes start at 0: a day of the month runs up to 30, the 31st, and a weekday up to 6,
        // Saturday. The lower bounds matter because characters such as -1 read as a negative
        // number. For monthly rules month is still 0 and passes.
        if (out->ordinal < 0 || out->ordinal > 5 || out->month < 0 || out->month > 11
            || out->dayOrWeekday < 0 || out->dayOrWeekday > (out->ordinal == 0 ? 30 : 6)) {
            *error = KyHelper::tr("The repeat rule \"%1\" names a day or month that does not exist.").arg(rule);
            return false;
        }
        // 31 April never comes; 29 February does in leap years such as 2000.
        if (out->kind == QLatin1Char('y') && out->ordinal == 0
            && !QDate(2000, out->month + 1, out->dayOrWeekday + 1).isValid()) {
            *error = KyHelper::tr("The repeat rule \"%1\" names a day or month that does not exist.").arg(rule);
            return false;
        }
    }
    // repeatsInTimespan divides by the interval and relies on this refusal of 0.
    if (out->interval < 1) {
        *error = KyHelper::tr("The repeat rule \"%1\" has no interval.").arg(rule);
        return false;
    }
    return true;
}

// Ordinal 0 gives empty text: such a rule names a day of the month, which repeatDayString writes.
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
    // Qt counts Monday 1 to Sunday 7; the remainder turns Sunday into 0. June 2011 begins on a
    // Wednesday (3), so its second Monday is 1 + (1 - 3 + 7) % 7 + 7 = 13. A fifth Monday would be
    // day 34, past the month's end, and gives an invalid date.
    const int firstWeekday = first.dayOfWeek() % 7;
    const int day = 1 + (weekday - firstWeekday + 7) % 7 + 7 * (ordinal - 1);
    return day <= first.daysInMonth() ? QDate(year, month, day) : QDate();
}

// Months from the first of a's month to the first of b's month.
int monthsBetween(const QDate& a, const QDate& b)
{
    // Days are ignored: 31 January to 1 February is 1. November 2010 to February 2011 is 12 - 9 =
    // 3. The result is negative when b's month comes first.
    return (b.year() - a.year()) * 12 + (b.month() - a.month());
}
} // namespace

QString KyHelper::readableStringFromRepeatString(QString repeat, QString* errorText)
{
    setError(errorText, QString());
    if (repeat.size() < 3)
        return QString();
    const QChar kind = repeat.at(0);
    const int interval = numberAt(repeat, 1, 2);
    RepeatRule rule;
    QString error;
    // A refused rule is still described as far as its fields go, so a caller can receive an error
    // and a text together.
    const bool readable = readRepeatRule(repeat, &rule, &error);
    if (!readable)
        setError(errorText, error);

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
        // The flags can be located only at the full length; otherwise the text stops before the
        // days. "w02 0100000" gives "Every 2 weeks at Monday".
        if (repeat.size() != 11)
            return text;
        for (int day = 0; day < 7; ++day) {
            if (repeat.at(4 + day) == QLatin1Char('1'))
                text += QLatin1Char(' ') + repeatWeekdayString(day);
        }
        return text;
    }
    if (kind != QLatin1Char('m') && kind != QLatin1Char('y'))
        return QString();
    if (repeat.size() <= 5)
        return QString();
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
    // For ordinal 0 the ordinal word is empty and the text already ends in a blank, so the day is
    // joined directly: "m01 0 07" gives "Every month at the 8th". A weekday brings its own blank.
    if (ordinal == 0)
        text += repeatDayString(index);
    else
        text += QStringLiteral(" %1").arg(repeatWeekdayString(index));
    if (!monthly)
        text += QStringLiteral(" of %1").arg(repeatMonthString(numberAt(repeat, 6, 2)));
    return text;
}

QString KyHelper::readableStringFromRepeatInfo(QString start, QString repeat, QString due)
{
    // A part whose text does not read is left out rather than shown half.
    const QString rule = readableStringFromRepeatString(repeat);
    // No error text is passed to these readers, so a missing and an unreadable date look alike
    // here.
    const QString shownStart = sqlDateToLocaleDate(start);
    const QString shownDue = sqlDateToLocaleDate(due);
    QString text;
    if (!shownStart.isEmpty())
        text = tr("Start: ") + shownStart;
    if (!rule.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" / ")) + rule;
    if (!shownDue.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" / ")) + tr("Due: ") + shownDue;
    return text;
}

// from and till mark the window; an invalid one leaves that side open. Unusable input is turned
// away first, then come the answers that need no stepping, then the start itself, and last one
// loop per kind that jumps close to the window and tests candidates in time order. A false with an
// empty errorText means no rule or no occurrence found.
bool KyHelper::repeatsInTimespan(QDateTime start, QDateTime end, QString repeat, QDateTime from,
                                 QDateTime till, QString* errorText)
{
    setError(errorText, QString());
    if (repeat.size() < 3)
        return false;
    RepeatRule rule;
    QString error;
    if (!readRepeatRule(repeat, &rule, &error)) {
        setError(errorText, error);
        return false;
    }
    // Dates are stored with four-digit years; stepping beyond them would
    // overflow the month and year counts.
    for (const QDateTime& date : { start, end, from, till }) {
        if (date.isValid() && (date.date().year() < 1 || date.date().year() > 9999)) {
            setError(errorText, tr("The date %1 lies outside the years 1 to 9999.")
                                    .arg(date.toString(Qt::ISODate)));
            return false;
        }
    }
    // An unending series always meets an open window.
    if (!till.isValid() && !end.isValid())
        return true;
    if (!start.isValid()) {
        setError(errorText, tr("The repeating task has no start date."));
        return false;
    }
    // Occurrences repeat the start's local wall-clock time, so a task at 09:00 stays at 09:00
    // across a daylight-saving change.
    start = start.toLocalTime();
    QDateTime upper;
    if (till.isValid() && end.isValid())
        upper = till.toLocalTime().date() > end.toLocalTime().date() ? till : end;
    else
        upper = till.isValid() ? till : end;
    // At least one of the two dates is set by now, so upper is valid for the comparisons that end
    // the loops.
    upper = upper.toLocalTime();

    const auto inWindow = [&](const QDateTime& candidate) {
        return candidate <= upper && (!from.isValid() || candidate >= from)
            && (!till.isValid() || candidate <= till);
    };
    // The start itself is the first occurrence.
    if (start > upper)
        return false;
    if (inWindow(start)) {
        kyDebug() << "KyHelper::repeatsInTimespan" << "FOUND OCCURANCE!";
        return true;
    }
    // Every later occurrence lies after the start: with no lower bound nothing more can match.
    if (!from.isValid() || (till.isValid() && start > till))
        return false;

    const QDate fromDate = from.toLocalTime().date();
    const QDate startDate = start.date();
    const QTime startTime = start.time();
    // At least 1, since readRepeatRule refuses less; the divisions below need that.
    const int n = rule.interval;

    // Candidates come in time order, so the first one at or after the window start
    // decides. The stepping begins just before the window, however old the series.
    if (rule.kind == QLatin1Char('d')) {
        // Step 0 is the start, already tested. With a start on 1 January 2011, a window from 1
        // March and n = 3, 59 / 3 - 1 = 18 begins at 24 February; 27 February and 2 March follow.
        // The one step taken off is a margin before the window.
        for (qint64 step = qMax<qint64>(1, startDate.daysTo(fromDate) / n - 1);; ++step) {
            const QDateTime candidate = localDateTime(startDate.addDays(step * n), startTime);
            if (candidate > upper)
                return false;
            if (candidate >= from)
                return inWindow(candidate);
        }
    }

    if (rule.kind == QLatin1Char('w')) {
        bool anyDay = false;
        for (bool flagged : rule.weekdays)
            anyDay = anyDay || flagged;
        // Such a rule passes readRepeatRule, but nothing follows its start.
        if (!anyDay)
            return false;
        // Weeks begin on Sunday; the week n weeks after the start's week is the first scanned.
        const QDate firstSunday = startDate.addDays(-(startDate.dayOfWeek() % 7));
        const QDate lastDate = (till.isValid() ? till : upper).toLocalTime().date();
        // Counts periods of n weeks. With 5 June 2011 as first Sunday, n = 2 and a window from 20
        // July, 45 / 14 gives 3, so the scan begins at step 2, on 3 July.
        const qint64 weeks = firstSunday.daysTo(fromDate) / (7 * n);
        for (qint64 step = qMax<qint64>(1, weeks - 1);; ++step) {
            const QDate sunday = firstSunday.addDays(step * 7 * n);
            if (sunday > lastDate)
                return false;
            // The flags run in date order, so the first flagged day not before the window decides.
            // Dates alone are compared here; the time of day plays no part.
            for (int day = 0; day < 7; ++day) {
                if (!rule.weekdays[day])
                    continue;
                const QDate date = sunday.addDays(day);
                if (date < fromDate)
                    continue;
                kyDebug() << "KyHelper::repeatsInTimespan" << "REPEATER INCREASED TO: " << step;
                return date <= lastDate;
            }
        }
    }

    // Monthly and yearly: one candidate per period, none in a period that lacks the day.
    const bool monthly = rule.kind == QLatin1Char('m');
    // Months are added to a first of the month because a later day would be clipped: 31 January
    // plus one month is 28 or 29 February.
    const QDate firstOfStartMonth(startDate.year(), startDate.month(), 1);
    // Step 0 counts here, as the rule's day may come later in the start's own month or year. For a
    // monthly rule with a start in January, a window from October and n = 2, 9 / 2 - 1 = 3 begins
    // in July.
    qint64 step = 0;
    if (monthly)
        step = qMax(0, monthsBetween(firstOfStartMonth, fromDate) / n - 1);
    else
        step = qMax(0, (fromDate.year() - startDate.year()) / n - 1);
    for (;; ++step) {
        QDate periodStart;
        QDate date;
        if (monthly) {
            periodStart = firstOfStartMonth.addMonths(static_cast<int>(step * n));
            // Index 30 is the 31st: in a 30-day month it gives no date instead of slipping into
            // the next month.
            date = rule.ordinal == 0
                ? (rule.dayOrWeekday < periodStart.daysInMonth() ? periodStart.addDays(rule.dayOrWeekday) : QDate())
                : nthWeekdayOfMonth(periodStart.year(), periodStart.month(), rule.ordinal, rule.dayOrWeekday);
        } else {
            const int year = startDate.year() + static_cast<int>(step * n);
            periodStart = QDate(year, rule.month + 1, 1);
            date = rule.ordinal == 0 ? QDate(year, rule.month + 1, rule.dayOrWeekday + 1)
                                     : nthWeekdayOfMonth(year, rule.month + 1, rule.ordinal, rule.dayOrWeekday);
        }
        // Has to stand before the test for a missing day: a rule that never finds its day, such as
        // the 31st every 12 months counted from an April, leaves the loop only here.
        if (!periodStart.isValid() || periodStart > upper.date())
            return false;
        // For example 29 February in a common year, or a fifth Monday in a month with four.
        if (!date.isValid())
            continue;
        const QDateTime candidate = localDateTime(date, startTime);
        // A series has no occurrences before its start.
        if (candidate < start)
            continue;
        if (candidate > upper)
            return false;
        if (candidate >= from) {
            kyDebug() << "KyHelper::repeatsInTimespan" << "REPEATER INCREASED TO: " << step;
            return inWindow(candidate);
        }
    }
}

// Uses the index order of the weekday flags, Sunday first; an index outside 0 to 6 gives empty
// text.
QString KyHelper::repeatWeekdayString(int weekdayIndex)
{
    static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    if (weekdayIndex < 0 || weekdayIndex > 6)
        return QString();
    return QString::fromLatin1(names[weekdayIndex]);
}

// Counts from 0, as the rule text does, so 5 is June; an index outside 0 to 11 gives empty text.
QString KyHelper::repeatMonthString(int monthIndex)
{
    static const char* const names[] = {"January", "February", "March",    "April",
                                        "May",     "June",     "July",     "August",
                                        "September", "Oktober", "November", "December"};
    if (monthIndex < 0 || monthIndex > 11)
        return QString();
    return QString::fromLatin1(names[monthIndex]);
}

// The index is one less than the day: 7 gives "8th". A negative one gives empty text, and no upper
// limit is checked.
QString KyHelper::repeatDayString(int dayIndex)
{
    switch (dayIndex) {
    case 0: return QStringLiteral("1st");
    case 1: return QStringLiteral("2nd");
    case 2: return QStringLiteral("3rd");
    default: return dayIndex < 0 ? QString() : QStringLiteral("%1th").arg(dayIndex + 1);
    }
}

// ---- end stored dates, durations, repeat rules ----
