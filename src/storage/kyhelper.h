/*
 * Gathers small conversions for records, context tokens, dates, durations and repeat rules behind
 * one class, so that callers need a single include. Apart from the constructor everything is
 * static and the class has no fields, so a call needs no object and leaves nothing behind in this
 * class. Data passes straight through: arguments go on in the order the target expects, and its
 * result comes back unchanged. Where a helper takes an errorText pointer it is handed on as it
 * came, null by default.
 */
#ifndef KYHELPER_H
#define KYHELPER_H

#include "kycontexttokens.h"
#include "kydurations.h"
#include "kyprotectionlevels.h"
#include "kyquoting.h"
#include "kyrecordids.h"
#include "kyrepeatrules.h"
#include "kystoreddates.h"

#include <QDateTime>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

// Forward declarations are enough even for QFont taken by value, because the functions using it
// are only declared here. A caller of them has to include the full QFont header itself.
class QFont;
class QPainter;

// The program's shared helpers under the names they have always had. Each
// forwards to the class that does the work; new code calls those directly.
class KyHelper : public QObject
{
    Q_OBJECT
public:
    explicit KyHelper(QObject* parent = nullptr) : QObject(parent) {}

    // ---- identifiers and escaping ----
    static QString createNewUID() { return KyRecordIds::newUid(); }
    static QString dbescapeString(const QString& text) { return KyQuoting::doubleSingleQuotes(text); }

    // ---- pills, protection levels, context tokens ----
    // Painting forwards to KyPaintHelper.
    static QSize drawPill(QPainter* painter, QFont font, QRect rect, QString roleLetter,
                          QString name, bool highlighted, bool selected, int scale = 1);
    static QSize pillSizeHint(QFont font, QRect rect, QString roleLetter, QString name,
                              int scale = 1);
    static QString descriptionForSecurityLevel(int level) { return KyProtectionLevels::name(level); }
    // Despite the wording of the name, the result is an index and no truth value: tested as a
    // bool, an index of 0 would read as false.
    static int contextTokenListContainsEntryAt(QList<QStringList> tokens, QStringList entry)
    {
        return KyContextTokens::indexOfEntry(tokens, entry);
    }
    static int contextTokenListContainsUIDAt(QList<QStringList> tokens, QString uid)
    {
        return KyContextTokens::indexOfUid(tokens, uid);
    }

    // ---- stored dates ----
    static QDateTime sqlDateToQDateTime(QString storedDate, QString* errorText = nullptr)
    {
        return KyStoredDates::read(storedDate, errorText);
    }
    static QString sqlDateToLocaleDate(QString storedDate, QString* errorText = nullptr)
    {
        return KyStoredDates::toLocaleText(storedDate, errorText);
    }
    // Takes the same arguments as sqlDateToLocaleDate but goes to a different conversion, so
    // swapping the two compiles without a warning and changes what is computed.
    static QString sqlDateToLocaleAdjustedDate(QString storedDate, QString* errorText = nullptr)
    {
        return KyStoredDates::toLocalWallTime(storedDate, errorText);
    }
    static QString localeDateToSQLDate(QString typedDate, QString* errorText = nullptr)
    {
        return KyStoredDates::fromTyped(typedDate, errorText);
    }
    // Unlike localeDateToSQLDate, this and the time conversion below have no errorText, so the
    // returned string is all a caller has to go by.
    static QString convertLocaleDateToSQLNotation(QString typedDate) { return KyStoredDates::typedDateToIso(typedDate); }
    static QString convertLocaleTimeToSQLNotation(QString typedTime) { return KyStoredDates::typedTimeToIso(typedTime); }
    static QString getLocaleTimeZoneOffset() { return KyStoredDates::localOffsetNow(); }
    // The offset depends on the moment asked about: in a zone with daylight saving, a July time
    // and a January time differ. For a given date use this one, not getLocaleTimeZoneOffset, which
    // takes no date.
    static QString getLocaleTimeZoneOffsetFromDateString(QString localWallTime)
    {
        return KyStoredDates::localOffsetAt(localWallTime);
    }

    // ---- durations ----
    static QString readableStringFromDurationString(QString duration, bool shortForm, QString* errorText = nullptr)
    {
        return KyDurations::toReadable(duration, shortForm, errorText);
    }
    static QString durationStringFromReadableString(QString readable, QString* errorText = nullptr)
    {
        return KyDurations::fromReadable(readable, errorText);
    }
    // The number comes back as a plain int, here and in the hours and minutes below; a message can
    // reach the caller only through errorText, so pass a pointer where a bad duration matters.
    static int daysFromDurationString(QString duration, QString* errorText = nullptr)
    {
        return KyDurations::days(duration, errorText);
    }
    static int hoursFromDurationString(QString duration, QString* errorText = nullptr)
    {
        return KyDurations::hours(duration, errorText);
    }
    static int minutesFromDurationString(QString duration, QString* errorText = nullptr)
    {
        return KyDurations::minutes(duration, errorText);
    }

    // ---- repeat rules ----
    static QString readableStringFromRepeatString(QString repeat, QString* errorText = nullptr)
    {
        return KyRepeatRules::describe(repeat, errorText);
    }
    static QString readableStringFromRepeatInfo(QString start, QString repeat, QString due)
    {
        return KyRepeatRules::summary(start, repeat, due);
    }
    // Four of the arguments are QDateTime values, so the compiler catches no mix-up within a pair:
    // start and end come before the rule, from and till after it.
    static bool repeatsInTimespan(QDateTime start, QDateTime end, QString repeat, QDateTime from,
                                  QDateTime till, QString* errorText = nullptr)
    {
        return KyRepeatRules::occursWithin(start, end, repeat, from, till, errorText);
    }
    static QString repeatWeekdayString(int weekdayIndex) { return KyRepeatRules::weekdayName(weekdayIndex); }
    static QString repeatMonthString(int monthIndex) { return KyRepeatRules::monthName(monthIndex); }
    static QString repeatDayString(int dayIndex) { return KyRepeatRules::dayName(dayIndex); }
};

#endif // KYHELPER_H
