#include "kyrepeatwindow.h"

#include "kystoreddates.h"

#include <ctime>

namespace {

// 2037-12-31 23:59:59 UTC: Qt converts later times on its own.
constexpr qint64 kLastPlainSecond = 2145916799;

// The moment of a stored date text; invalid for empty text or one that does not read.
KyRepeatRules::Instant storedInstant(const QString& stored)
{
    const QDateTime utc = KyStoredDates::readUtc(stored);
    if (!utc.isValid())
        return KyRepeatRules::Instant();
    const qint64 msecs = utc.toMSecsSinceEpoch();
    // Between 1970 and 2037 Qt's own local time is localtime_r's, which we ask
    // directly: Qt looks at the zone file again on each call.
    if (msecs >= 0 && msecs % 1000 == 0 && msecs / 1000 <= kLastPlainSecond) {
        const time_t seconds = time_t(msecs / 1000);
        tm wall = {};
        if (localtime_r(&seconds, &wall)) {
            const QDate date(wall.tm_year + 1900, wall.tm_mon + 1, wall.tm_mday);
            const QTime time(wall.tm_hour, wall.tm_min, wall.tm_sec);
            if (date.isValid() && time.isValid())
                return { msecs, date, time };
        }
    }
    return KyRepeatRules::instantOf(utc);
}

} // namespace

KyRepeatWindow::KyRepeatWindow(const QDateTime& from, const QDateTime& till)
    : m_from(KyRepeatRules::instantOf(from)),
      m_till(KyRepeatRules::instantOf(till))
{
    // The zone as it is now, for every conversion of this window.
    tzset();
    m_localInstant = [this](const QDate& date, const QTime& time) { return localInstant(date, time); };
}

bool KyRepeatWindow::occurs(const QString& storedStart, const QString& storedDue, const QString& rule)
{
    if (rule.size() < 3)
        return false;
    auto found = m_rules.constFind(rule);
    if (found == m_rules.constEnd())
        found = m_rules.insert(rule, KyRepeatRules::readRule(rule));
    return KyRepeatRules::occursWithin(read(storedStart), read(storedDue), *found, m_from, m_till, m_localInstant);
}

KyRepeatRules::Instant KyRepeatWindow::read(const QString& stored)
{
    if (stored.isEmpty())
        return KyRepeatRules::Instant();
    auto found = m_read.constFind(stored);
    if (found == m_read.constEnd())
        found = m_read.insert(stored, storedInstant(stored));
    return *found;
}

KyRepeatRules::Instant KyRepeatWindow::localInstant(const QDate& date, const QTime& time)
{
    if (!date.isValid())
        return KyRepeatRules::instantOf(KyStoredDates::localDateTime(date, time));
    // A day's milliseconds and one more for "no time" fit below the factor.
    constexpr qint64 perDay = 86400001;
    const qint64 key = date.toJulianDay() * perDay + (time.isValid() ? time.msecsSinceStartOfDay() + 1 : 0);
    auto found = m_local.constFind(key);
    if (found == m_local.constEnd())
        found = m_local.insert(key, KyRepeatRules::instantOf(KyStoredDates::localDateTime(date, time)));
    return *found;
}
