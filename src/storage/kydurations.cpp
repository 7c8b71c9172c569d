/*
 * Turns stored duration text into readable text and typed text back into the stored form. Stored
 * text goes through readDuration, which splits at colons, hands the parts to number readers and
 * collects their verdicts; the display method and the three part getters build on it. Typed text
 * takes another path: it is cut at blanks, and each token is matched against a few patterns that
 * fill the same three-part struct. No step carries minutes into hours or hours into days, and
 * nothing but compiled patterns is kept between calls.
 */
#include "kydurations.h"

#include "kyerrortext.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
// The parts as written, not normalised: 90 minutes stay 90 minutes. All zero is also the answer
// for empty and for out-of-range text.
struct DurationParts
{
    int days = 0;
    int hours = 0;
    int minutes = 0;
};

// The two failures are kept apart because NotANumber costs one part, while OutOfRange discards the
// whole duration.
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
    // The pattern has let through only digits and a sign, so a failed conversion means a number
    // too large for an int, as 3000000000 is.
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
    // A negated comparison, so that NaN, which compares false, is refused as well. 2147483648 is
    // one past the largest int.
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
    // The digits behind the separator are a fraction of an hour: "1,25" gives 1 hour and 0.25 * 60
    // = 15 minutes.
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
    kySetErrorText(error, QString());
    DurationParts d;
    if (duration.trimmed().isEmpty())
        return d;
    // The number of colons decides the meaning: "1:02:30" is one day, two hours and thirty
    // minutes, "2:30" is hours and minutes, and text without a colon is decimal hours. Four or
    // more parts fit no form.
    const QStringList parts = duration.split(QLatin1Char(':'));
    QList<NumberRead> reads;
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
    // Checked before NotANumber, so one oversized part drops even those that read well. An
    // unreadable part leaves its neighbours standing: "1:x:30" gives 1 day and 30 minutes, with a
    // reason in error.
    if (reads.contains(NumberRead::OutOfRange)) {
        kySetErrorText(error, KyDurations::tr("The duration \"%1\" is out of range.").arg(duration));
        return DurationParts();
    }
    if (reads.contains(NumberRead::NotANumber))
        kySetErrorText(error, KyDurations::tr("The duration \"%1\" could not be read.").arg(duration));
    return d;
}
} // namespace

// "1:3:5" gives "1d 03:05h" in short form. Parts at zero or below are left out, so a zero duration
// gives empty text.
QString KyDurations::toReadable(const QString& duration, bool shortForm, QString* errorText)
{
    const DurationParts d = readDuration(duration, errorText);
    QString result;
    if (shortForm) {
        if (d.days > 0)
            result += QStringLiteral("%1d ").arg(d.days);
        // One positive half brings the whole clock, so 45 minutes show as 00:45h; qMax shows a
        // negative half as 00.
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

// One unreadable or oversized token empties the whole result, whatever was read before it. Blank
// input has no tokens and gives "0:0:0" without an error.
QString KyDurations::fromReadable(const QString& readable, QString* errorText)
{
    kySetErrorText(errorText, QString());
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
    // The unit is optional here but required for days and minutes, so a bare "3" is three hours.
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
    // Tokens may come in any order, and a later one replaces what an earlier one set: "1.5h 10m"
    // ends with 1 hour and 10 minutes.
    for (QString token : tokens) {
        if (token.endsWith(QLatin1Char(',')) && token.size() > 1)
            token.chop(1);
        QRegularExpressionMatch m;
        if ((m = daysToken.match(token)).hasMatch()) {
            number(m.captured(1), &d.days);
        } else if ((m = minutesToken.match(token)).hasMatch()) {
            number(m.captured(1), &d.minutes);
        } else if ((m = hoursToken.match(token)).hasMatch()) {
            const QString hours = m.captured(1);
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
            kySetErrorText(errorText, tr("The duration \"%1\" could not be read. Write it as 2d 03:30h, 3h or 45m.")
                                    .arg(readable.trimmed()));
            return QString();
        }
        // Tested once per token, after every number in it has been read, so all branches share
        // this exit.
        if (tooLarge) {
            kySetErrorText(errorText, tr("The duration \"%1\" is too large.").arg(readable.trimmed()));
            return QString();
        }
    }
    return QStringLiteral("%1:%2:%3").arg(d.days).arg(d.hours).arg(d.minutes);
}

// 0 stands for a zero part and for unreadable text alike; errorText tells them apart. The two
// getters below behave the same.
int KyDurations::days(const QString& duration, QString* errorText)
{
    return readDuration(duration, errorText).days;
}

int KyDurations::hours(const QString& duration, QString* errorText)
{
    return readDuration(duration, errorText).hours;
}

int KyDurations::minutes(const QString& duration, QString* errorText)
{
    return readDuration(duration, errorText).minutes;
}
