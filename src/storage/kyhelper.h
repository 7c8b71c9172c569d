#ifndef KYHELPER_H
#define KYHELPER_H

#include <QDateTime>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

class QFont;
class QPainter;

// Shared static helpers: identifiers, escaping, pills, protection levels,
// context tokens, stored dates, durations and repeat rules.
class KyHelper : public QObject
{
    Q_OBJECT
public:
    explicit KyHelper(QObject* parent = nullptr);

    // ---- identifiers and escaping ----
    // A new record identifier: UTC "yyyy-MM-dd HH:mm:ss zzz +0000/" and the host
    // name. Unique within the process: a repeated time moves on by 1 ms.
    static QString createNewUID();
    // The context model's form without milliseconds; a repeated time moves on by 1 s.
    static QString createNewUIDWithoutMilliseconds();
    // Every single quote doubled, for text that must stand between quotes
    // (SQL values are bound, never pasted).
    static QString dbescapeString(const QString& text);

    // ---- end identifiers and escaping ----


    // ---- pills, protection levels, context tokens ----

    // Painting forwards to KyPaintHelper (widgets layer, which also defines them).
    static QSize drawPill(QPainter* painter, QFont font, QRect rect, QString roleLetter,
                          QString name, bool highlighted, bool selected, int scale = 1);
    static QSize pillSizeHint(QFont font, QRect rect, QString roleLetter, QString name,
                              int scale = 1);
    static void drawBarGround(QPainter* painter, QRect rect);

    // Translated name of a protection level; anything but 1 to 5 is "Unclassified".
    static QString descriptionForSecurityLevel(int level);

    // A context token is [context uid, role letter, context name]. Missing elements
    // count as empty text.
    static int contextTokenListContainsEntryAt(QList<QStringList> tokens, QStringList entry);
    static int contextTokenListContainsUIDAt(QList<QStringList> tokens, QString uid);

    // ---- end pills, protection levels, context tokens ----


    // ---- stored dates, durations, repeat rules ----

    // Stored date text: "yyyy-MM-dd HH:mm:ss +HHMM" (25 characters; +0000 for UTC,
    // otherwise the local offset in force at that date) or the bare 19-character wall
    // time, read as UTC. Empty text or NULL is no date. The readers answer an invalid
    // date-time or empty text for no date; for a text that is not a stored date they
    // also fill errorText (when given) with a message that can be shown.
    static QDateTime sqlDateToQDateTime(QString storedDate, QString* errorText = nullptr);
    static QString sqlDateToLocaleDate(QString storedDate, QString* errorText = nullptr);
    static QString sqlDateToLocaleAdjustedDate(QString storedDate, QString* errorText = nullptr);

    // A date as the user types it, optionally followed by a time, to stored date text
    // with the local offset in force at that date. Empty input gives empty text (no
    // date). Unreadable input gives empty text and fills errorText: callers must then
    // keep what is stored.
    static QString localeDateToSQLDate(QString typedDate, QString* errorText = nullptr);
    // "yyyy-MM-dd", or empty text when no date is recognised.
    static QString convertLocaleDateToSQLNotation(QString typedDate);
    // "HH:mm:ss" on a 24-hour clock, or empty text when no time is recognised.
    static QString convertLocaleTimeToSQLNotation(QString typedTime);
    // Offset of the local zone now, "+HHMM" / "-HHMM" (+0000, +0200, +0530, -0500).
    static QString getLocaleTimeZoneOffset();
    // Offset of the local zone at a local wall time "yyyy-MM-dd HH:mm:ss" as short text:
    // "+2", "0", "-5", "+5:30"; empty text when the wall time does not read.
    static QString getLocaleTimeZoneOffsetFromDateString(QString localWallTime);

    // Duration text "D:H:M" (also read: "H:M" and decimal hours "1,5" / "1.5").
    // Unreadable parts read as 0, a value too large for the readers makes the
    // whole duration 0; both fill errorText (when given) with a reason.
    static QString readableStringFromDurationString(QString duration, bool shortForm,
                                                    QString* errorText = nullptr);
    // What the user typed ("2d 03:30h", "3h", "45m", "1.5h") to "D:H:M". Unreadable
    // input gives empty text and fills errorText: callers must then keep what is stored.
    static QString durationStringFromReadableString(QString readable, QString* errorText = nullptr);
    static int daysFromDurationString(QString duration, QString* errorText = nullptr);
    static int hoursFromDurationString(QString duration, QString* errorText = nullptr);
    static int minutesFromDurationString(QString duration, QString* errorText = nullptr);

    // Repeat rule text: "d"/"w"/"m"/"y", a two-digit interval, then fixed positions.
    // A rule that does not read gives empty text / false and fills errorText.
    static QString readableStringFromRepeatString(QString repeat, QString* errorText = nullptr);
    static QString readableStringFromRepeatInfo(QString start, QString repeat, QString due);
    // True when the series that begins at start has an occurrence inside [from, till]
    // (till invalid: no upper bound). end is the task's due date, may be invalid.
    static bool repeatsInTimespan(QDateTime start, QDateTime end, QString repeat, QDateTime from,
                                  QDateTime till, QString* errorText = nullptr);
    static QString repeatWeekdayString(int weekdayIndex);
    static QString repeatMonthString(int monthIndex);
    static QString repeatDayString(int dayIndex);

    // ---- end stored dates, durations, repeat rules ----
};

#endif // KYHELPER_H
