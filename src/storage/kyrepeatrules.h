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
    // A moment as the test compares it: the instant, and its wall date and time in the
    // local zone. Invalid without a date.
    struct Instant
    {
        qint64 msecs = 0; // since the epoch
        QDate date;
        QTime time;
        bool isValid() const { return date.isValid(); }
    };
    static Instant instantOf(const QDateTime& dateTime);
    // The moment of a local wall time on a day, as KyStoredDates::localDateTime makes it.
    using LocalInstant = std::function<Instant(const QDate&, const QTime&)>;
    // The same test on moments, with each candidate made by localInstant: a caller that
    // tests many series may remember the moments and so spare the zone look-ups.
    static bool occursWithin(const Instant& start, const Instant& end, const QString& rule, const Instant& from,
                             const Instant& till, const LocalInstant& localInstant, QString* errorText = nullptr);

    // A rule text as read once: a caller that tests many series of few rules reads each
    // rule once. ok false (with error) for a text that is no usable rule.
    struct Rule
    {
        QChar kind;
        int interval = 0;
        bool weekdays[7] = {false, false, false, false, false, false, false}; // Sunday first
        int ordinal = 0;      // 0 a day of the month, 1 to 5 the k-th weekday
        int dayOrWeekday = 0; // day index (ordinal 0) or weekday index
        int month = 0;        // yearly: month index 0 to 11
        bool ok = false;
        QString error;
    };
    static Rule readRule(const QString& rule);
    // occursWithin on a rule read by readRule.
    static bool occursWithin(const Instant& start, const Instant& end, const Rule& rule, const Instant& from,
                             const Instant& till, const LocalInstant& localInstant, QString* errorText = nullptr);

    static QString weekdayName(int weekdayIndex); // 0 Sunday
    static QString monthName(int monthIndex);     // 0 January
    static QString dayName(int dayIndex);         // 0 "1st"
};

#endif // KYREPEATRULES_H
