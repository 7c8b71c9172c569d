#ifndef KYREPEATRULES_H
#define KYREPEATRULES_H

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <functional>

// Repeat rule text: "d"/"w"/"m"/"y", a two-digit interval, then fixed positions.
// A rule that does not read gives empty text / false and fills errorText.
class KyRepeatRules
{
    Q_DECLARE_TR_FUNCTIONS(KyRepeatRules)
public:
    // "Every 2 weeks at Monday Friday", "Every month at the 3rd".
    static QString describe(const QString& rule, QString* errorText = nullptr);
    // Start, rule and due date (stored date texts) as one line; parts that do not
    // read are left out.
    static QString summary(const QString& start, const QString& rule, const QString& due);
    // True when the series that begins at start has an occurrence inside [from, till]
    // (till invalid: no upper bound). end is the task's due date, may be invalid.
    static bool occursWithin(QDateTime start, QDateTime end, const QString& rule, QDateTime from,
                             QDateTime till, QString* errorText = nullptr);
    // The local date-time of a wall time on a day, as KyStoredDates::localDateTime
    // makes it.
    using LocalDateTime = std::function<QDateTime(const QDate&, const QTime&)>;
    // The same, with each candidate's local date-time made by localDateTime (a caller
    // that tests many series may remember them).
    static bool occursWithin(QDateTime start, QDateTime end, const QString& rule, QDateTime from,
                             QDateTime till, const LocalDateTime& localDateTime, QString* errorText = nullptr);

    static QString weekdayName(int weekdayIndex); // 0 Sunday
    static QString monthName(int monthIndex);     // 0 January
    static QString dayName(int dayIndex);         // 0 "1st"
};

#endif // KYREPEATRULES_H
