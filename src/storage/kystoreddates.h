#ifndef KYSTOREDDATES_H
#define KYSTOREDDATES_H

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDateTime>
#include <QString>

// Stored date text: "yyyy-MM-dd HH:mm:ss +HHMM" (25 characters; +0000 for UTC,
// otherwise the local offset in force at that date) or the bare 19-character wall
// time, read as UTC. Empty text or NULL is no date. The readers answer an invalid
// date-time or empty text for no date; for a text that is not a stored date they
// also fill errorText (when given) with a message that can be shown.
class KyStoredDates
{
    Q_DECLARE_TR_FUNCTIONS(KyStoredDates)
public:
    static QDateTime read(const QString& stored, QString* errorText = nullptr);
    // The same instant in UTC, without a look at the local zone.
    static QDateTime readUtc(const QString& stored, QString* errorText = nullptr);
    // In the locale's short date and time format.
    static QString toLocaleText(const QString& stored, QString* errorText = nullptr);
    // Local wall time "yyyy-MM-dd HH:mm:ss".
    static QString toLocalWallTime(const QString& stored, QString* errorText = nullptr);

    // A date as the user types it, optionally followed by a time, to stored date text
    // with the local offset in force at that date. Empty input gives empty text (no
    // date). Unreadable input gives empty text and fills errorText: callers must then
    // keep what is stored.
    static QString fromTyped(const QString& typed, QString* errorText = nullptr);
    // "yyyy-MM-dd", or empty text when no date is recognised.
    static QString typedDateToIso(const QString& typed);
    // "HH:mm:ss" on a 24-hour clock, or empty text when no time is recognised.
    static QString typedTimeToIso(const QString& typed);

    // Offset of the local zone now, "+HHMM" / "-HHMM" (+0000, +0200, +0530, -0500).
    static QString localOffsetNow();
    // Offset of the local zone at a local wall time "yyyy-MM-dd HH:mm:ss" as short text:
    // "+2", "0", "-5", "+5:30"; empty text when the wall time does not read.
    static QString localOffsetAt(const QString& wallTime);

    // The database's own form, "yyyy-MM-dd HH:mm:ss +0000", as a UTC date and time;
    // false for any other text or a date that does not exist.
    static bool readUtcForm(QStringView stored, QDate* date, QTime* time);
    static bool readUtcForm(QByteArrayView stored, QDate* date, QTime* time);

    // A local date-time for a wall time. A wall time that the zone skips (the hour
    // lost when daylight saving starts) moves on by the length of the gap, as a
    // clock that is put forward would show it.
    static QDateTime localDateTime(const QDate& date, const QTime& time);
};

#endif // KYSTOREDDATES_H
