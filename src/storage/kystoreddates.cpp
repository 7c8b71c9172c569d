/*
 * Turns stored date text into date-times and locale text, and typed text into stored text. Reading
 * goes through readStoredDate, which tries the fixed UTC form by position first and a general
 * reader after it; the local forms then convert that instant. Writing goes through fromTyped,
 * which splits the input into a date and an optional time, finds the local moment and appends the
 * offset in force. Where an error text is given, an empty or invalid result means no date only
 * while that text is empty too.
 */
#include "kystoreddates.h"

#include "kyclock.h"
#include "kydaybounds.h"
#include "kyerrortext.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
const QString kWallFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// "+HHMM" / "-HHMM".
QString offsetText(int offsetSeconds)
{
    // The sign is taken off first, so that division and remainder work on a positive number:
    // -19800 gives 5 hours and 30 minutes, written -0530.
    const int absolute = qAbs(offsetSeconds);
    return QStringLiteral("%1%2%3")
        .arg(offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absolute / 3600, 2, 10, QLatin1Char('0'))
        .arg((absolute % 3600) / 60, 2, 10, QLatin1Char('0'));
}

// The form the database keeps every task date in, "yyyy-MM-dd HH:mm:ss +0000", read
// by position, as UTF-16 or as stored UTF-8: lists and counts read many of them at once.
template <typename Unit>
bool readUtcUnits(const Unit* units, qsizetype size, QDate* date, QTime* time)
{
    // A d stands for one digit and the rest must match as it is, so text with another offset such
    // as +0200 fails here and readStoredDate takes it up with its general reader.
    static constexpr char form[] = "dddd-dd-dd dd:dd:dd +0000";
    constexpr qsizetype formSize = sizeof(form) - 1;
    if (size != formSize)
        return false;
    int digits[14];
    int n = 0;
    for (qsizetype i = 0; i < formSize; ++i) {
        const char32_t c = char32_t(units[i]);
        if (form[i] != 'd') {
            if (c != char32_t(form[i]))
                return false;
        } else if (c < U'0' || c > U'9') {
            return false;
        } else {
            digits[n++] = int(c - U'0');
        }
    }
    const auto number = [&digits](int first, int count) {
        int value = 0;
        for (int i = first; i < first + count; ++i)
            value = value * 10 + digits[i];
        return value;
    };
    *date = QDate(number(0, 4), number(4, 2), number(6, 2));
    *time = QTime(number(8, 2), number(10, 2), number(12, 2));
    // The digits may still name a day or time that does not exist, such as 2011-02-30. Both
    // outputs have been written by then, so they are usable only when the answer is true.
    return date->isValid() && time->isValid();
}

bool readUtcForm(const QString& stored, QDateTime* read)
{
    QDate date;
    QTime time;
    if (!KyStoredDates::readUtcForm(QStringView(stored), &date, &time))
        return false;
    *read = QDateTime(date, time, Qt::UTC);
    return true;
}

} // namespace

bool KyStoredDates::readUtcForm(QStringView stored, QDate* date, QTime* time)
{
    return readUtcUnits(reinterpret_cast<const char16_t*>(stored.utf16()), stored.size(), date, time);
}

bool KyStoredDates::readUtcForm(QByteArrayView stored, QDate* date, QTime* time)
{
    return readUtcUnits(reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), date, time);
}

namespace {

// Reads stored date text as an instant in UTC; an invalid result with an empty error
// is "no date".
QDateTime readStoredDate(const QString& stored, QString* errorText)
{
    // Cleared before anything else, so a message left by an earlier call cannot turn no date into
    // an error.
    kySetErrorText(errorText, QString());
    if (stored.isEmpty())
        return QDateTime();
    QDateTime utcForm;
    // A text of this shape with an impossible date also comes back false and goes on below, where
    // the message for it is made.
    if (readUtcForm(stored, &utcForm))
        return utcForm;
    int offsetSeconds = 0;
    // 25 is the 19 of the wall time plus a blank, a sign and four digits; the bare 19 keeps
    // offsetSeconds at 0 and so reads as UTC.
    if (stored.size() == 25) {
        static const QRegularExpression offsetPattern(QStringLiteral("^ [+-]\\d{4}$"));
        const QString offset = stored.mid(19);
        if (!offsetPattern.match(offset).hasMatch()) {
            kySetErrorText(errorText, KyStoredDates::tr("The stored date \"%1\" has no readable time zone offset.").arg(stored));
            return QDateTime();
        }
        const int hours = offset.mid(2, 2).toInt();
        const int minutes = offset.mid(4, 2).toInt();
        if (hours > 18 || minutes > 59) {
            kySetErrorText(errorText, KyStoredDates::tr("The stored date \"%1\" has no readable time zone offset.").arg(stored));
            return QDateTime();
        }
        offsetSeconds = (hours * 3600 + minutes * 60) * (offset.at(1) == QLatin1Char('-') ? -1 : 1);
    } else if (stored.size() != 19) {
        kySetErrorText(errorText, KyStoredDates::tr("\"%1\" is not a stored date.").arg(stored));
        return QDateTime();
    }
    const QString wall = stored.left(19);
    const QDate date = QDate::fromString(wall.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(wall.mid(11), QStringLiteral("HH:mm:ss"));
    // Neither left(10) nor mid(11) covers the character at 10, so it is tested on its own.
    if (!date.isValid() || !time.isValid() || wall.at(10) != QLatin1Char(' ')) {
        kySetErrorText(errorText, KyStoredDates::tr("The stored date \"%1\" does not hold a valid date and time.").arg(stored));
        return QDateTime();
    }
    // Wall time is UTC plus the offset, so the offset is taken away: 20:05:00 +0200 is 18:05:00 in
    // UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

// Replaces every unquoted run of exactly `from` letters `letter` by `to` of them.
QString replaceRuns(const QString& format, QChar letter, int from, int to)
{
    QString result;
    bool quoted = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        // Quotes are copied along and only switch the state, so letters in literal text stay as
        // they are; a doubled quote switches twice and changes nothing.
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
        // The run is taken whole before its length is compared, so yyyy is not seen as two runs of
        // yy.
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
    // Dropping runs of two must change the format and dropping runs of four must not: dd.MM.yy
    // passes, dd.MM.yyyy fails on the first half.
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
    const QString otherYear = hasTwoDigitYearOnly(format) ? replaceRuns(format, QLatin1Char('y'), 2, 4)
                                                          : replaceRuns(format, QLatin1Char('y'), 4, 2);
    for (const QString& f : {format, otherYear}) {
        const QString relaxed = replaceRuns(replaceRuns(f, QLatin1Char('d'), 2, 1), QLatin1Char('M'), 2, 1);
        for (const QString& candidate : {f, relaxed}) {
            QDate date = locale.toDate(text, candidate);
            if (!date.isValid())
                continue;
            // Tested on the candidate, not on the locale's format, as otherYear may have changed
            // the width: 08.06.11 is read as 1911 and becomes 2011.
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
    // Three digits or more mark a year, so 08-06-2011 is not taken here and goes on to the locale
    // formats.
    static const QRegularExpression yearFirst(QStringLiteral("^\\d{3,}$"));
    if (dashed.size() == 3 && yearFirst.match(dashed.at(0)).hasMatch()) {
        // Year, month, day as numbers: 2011-6-8.
        bool okMonth = false;
        bool okDay = false;
        const int month = dashed.at(1).toInt(&okMonth);
        const int day = dashed.at(2).toInt(&okDay);
        // A year in front settles the form and nothing else is tried. With "2011-06-08 20:05" the
        // day part is "08 20:05", which is no number, so fromTyped comes back with fewer pieces.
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
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})(?:[:.](\\d{1,2}))?(?::(\\d{1,2}))?\\s*(?:([aApP])\\.?\\s*(?:[mM]\\.?)?)?$"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
        int hours = match.captured(1).toInt();
        // A part that was not typed is captured as empty and toInt gives 0, so "8 PM" becomes
        // 20:00:00.
        const int minutes = match.captured(2).toInt();
        const int seconds = match.captured(3).toInt();
        const QString marker = match.captured(4).toLower();
        if (!marker.isEmpty()) {
            // 12 AM is midnight, 12 PM noon.
            if (hours < 1 || hours > 12)
                return QTime();
            if (marker == QLatin1String("a"))
                hours = hours == 12 ? 0 : hours;
            else
                hours = hours == 12 ? 12 : hours + 12;
        }
        // Text that fits the pattern but not the clock, such as 25:00, ends here and is not
        // offered to the locales.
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

QDateTime KyStoredDates::read(const QString& stored, QString* errorText)
{
    return readStoredDate(stored, errorText).toLocalTime();
}

QDateTime KyStoredDates::readUtc(const QString& stored, QString* errorText)
{
    return readStoredDate(stored, errorText);
}

QString KyStoredDates::toLocaleText(const QString& stored, QString* errorText)
{
    const QDateTime local = read(stored, errorText);
    if (!local.isValid())
        return QString();
    return QLocale().toString(local, QLocale::ShortFormat);
}

QString KyStoredDates::toLocalWallTime(const QString& stored, QString* errorText)
{
    const QDateTime local = read(stored, errorText);
    if (!local.isValid())
        return QString();
    return local.toString(kWallFormat);
}

QString KyStoredDates::fromTyped(const QString& typed, QString* errorText)
{
    kySetErrorText(errorText, QString());
    static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const QStringList pieces = typed.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return QString();
    // Some dates hold blanks themselves ("2011. 06. 08.", "Wed Jun 8 2011"), and some
    // times too ("8:05 PM"): the longest leading part that reads as a date is the date.
    for (int count = pieces.size(); count >= 1; --count) {
        // With day.month.year as the locale's order, "8.6.2011 8:05 PM" has three pieces: three
        // and two do not read as a date, one does, and "8:05 PM" is left for the time.
        const QDate date = parseTypedDate(pieces.mid(0, count).join(QLatin1Char(' ')));
        if (!date.isValid())
            continue;
        QTime time;
        if (count < pieces.size()) {
            const QString typedTime = pieces.mid(count).join(QLatin1Char(' '));
            time = parseTypedTime(typedTime);
            // The date is settled by now: a rest that does not read is an error, and no shorter
            // date is tried.
            if (!time.isValid()) {
                kySetErrorText(errorText, tr("The time \"%1\" could not be read.").arg(typedTime));
                return QString();
            }
        }
        // Stored date text has room for four-digit years only.
        if (date.year() < 1 || date.year() > 9999) {
            kySetErrorText(errorText, tr("The date \"%1\" lies outside the years 1 to 9999.").arg(typed.trimmed()));
            return QString();
        }
        // The offset in force on that date, not today's; a date alone is its day's first instant.
        const QDateTime local = time.isValid() ? localDateTime(date, time) : KyDayBounds::start(date);
        // Both halves come from local, not from the typed time: a time moved out of a skipped hour
        // is written as moved, with the offset that belongs to it.
        return local.toString(kWallFormat) + QLatin1Char(' ') + offsetText(local.offsetFromUtc());
    }
    kySetErrorText(errorText, tr("The date \"%1\" could not be read.").arg(typed.trimmed()));
    return QString();
}

QString KyStoredDates::typedDateToIso(const QString& typed)
{
    const QDate date = parseTypedDate(typed);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString KyStoredDates::typedTimeToIso(const QString& typed)
{
    const QTime time = parseTypedTime(typed);
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString KyStoredDates::localOffsetNow()
{
    return offsetText(KyClock::currentDateTime().toLocalTime().offsetFromUtc());
}

QString KyStoredDates::localOffsetAt(const QString& wallTime)
{
    const QString wall = wallTime.trimmed();
    const QDate date = QDate::fromString(wall.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(wall.mid(11), QStringLiteral("HH:mm:ss"));
    if (wall.size() != 19 || !date.isValid() || !time.isValid())
        return QString();
    // Goes through localDateTime, so a wall time in a skipped hour still gets an offset, that of
    // the time it moves on to.
    const int offset = localDateTime(date, time).offsetFromUtc();
    const int absolute = qAbs(offset);
    // 19800 seconds give 5 and ":30", 7200 give 2 and nothing more; the sign is put in front last,
    // and zero gets none.
    QString text = QString::number(absolute / 3600);
    if (absolute % 3600)
        text += QStringLiteral(":%1").arg((absolute % 3600) / 60, 2, 10, QLatin1Char('0'));
    if (offset > 0)
        text.prepend(QLatin1Char('+'));
    else if (offset < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QDateTime KyStoredDates::localDateTime(const QDate& date, const QTime& time)
{
    QDateTime local(date, time, Qt::LocalTime);
    // Returned as it is when it exists, and also when date or time is invalid by itself, since no
    // gap can then be worked out.
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    // Only a skipped time comes this far. Taking the day before's offset off the wall time gives
    // the instant at which a clock not put forward would show it: with +0100 before the gap, 02:30
    // is 01:30 UTC, which local time at +0200 shows as 03:30.
    const QDateTime asUtc(date, time, Qt::UTC);
    const QDateTime dayBefore(date.addDays(-1), time, Qt::LocalTime);
    const int offsetBefore = dayBefore.isValid() ? dayBefore.offsetFromUtc() : 0;
    return asUtc.addSecs(-offsetBefore).toLocalTime();
}
