#include "kyrepeatwindow.h"

#include "kystoreddates.h"

#include <ctime>

namespace {

// 2037-12-31 23:59:59 UTC: Qt converts later times on its own.
constexpr qint64 kLastPlainSecond = 2145916799;

// The day number of 1970-01-01.
constexpr qint64 kEpochDay = 2440588;

// The moment of a UTC date and time.
KyRepeatRules::Instant utcInstant(const QDate& date, const QTime& time)
{
    const qint64 msecs = (date.toJulianDay() - kEpochDay) * 86400000 + time.msecsSinceStartOfDay();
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
    return KyRepeatRules::instantOf(QDateTime(date, time, Qt::UTC));
}

// The moment of a stored date text; invalid for empty text or one that does not read.
KyRepeatRules::Instant storedInstant(const QString& stored)
{
    const QDateTime utc = KyStoredDates::readUtc(stored);
    if (!utc.isValid())
        return KyRepeatRules::Instant();
    return utcInstant(utc.date(), utc.time());
}

// The same for stored bytes: the database's own form, "yyyy-MM-dd HH:mm:ss +0000", is
// read here as day and time numbers; any other form as the text reads.
KyRepeatRules::Instant storedInstant(QByteArrayView stored)
{
    static constexpr char form[] = "dddd-dd-dd dd:dd:dd +0000";
    constexpr qsizetype formSize = sizeof(form) - 1;
    if (stored.size() == formSize) {
        int digits[14];
        int n = 0;
        bool plain = true;
        for (qsizetype i = 0; i < formSize && plain; ++i) {
            const char c = stored.at(i);
            if (form[i] != 'd')
                plain = c == form[i];
            else if (c < '0' || c > '9')
                plain = false;
            else
                digits[n++] = c - '0';
        }
        if (plain) {
            const auto number = [&digits](int first, int count) {
                int value = 0;
                for (int i = first; i < first + count; ++i)
                    value = value * 10 + digits[i];
                return value;
            };
            const QDate date(number(0, 4), number(4, 2), number(6, 2));
            const QTime time(number(8, 2), number(10, 2), number(12, 2));
            if (!date.isValid() || !time.isValid())
                return KyRepeatRules::Instant();
            return utcInstant(date, time);
        }
    }
    return storedInstant(QString::fromUtf8(stored));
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

bool KyRepeatWindow::occurs(QByteArrayView storedStart, QByteArrayView storedDue, QByteArrayView rule)
{
    // Looked up without a copy of the bytes; a rule is kept once, whatever its text.
    const QByteArray key = QByteArray::fromRawData(rule.data(), rule.size());
    auto found = m_rulesBytes.constFind(key);
    if (found == m_rulesBytes.constEnd()) {
        const QString text = QString::fromUtf8(rule);
        // Too short to be a rule: no occurrence, as the text form answers.
        found = m_rulesBytes.insert(QByteArray(rule.data(), rule.size()),
                                    text.size() < 3 ? KyRepeatRules::Rule() : KyRepeatRules::readRule(text));
    }
    if (!found->ok)
        return false;
    return KyRepeatRules::occursWithin(read(storedStart), read(storedDue), *found, m_from, m_till, m_localInstant);
}

KyRepeatRules::Instant KyRepeatWindow::read(QByteArrayView stored)
{
    if (stored.isEmpty())
        return KyRepeatRules::Instant();
    const QByteArray key = QByteArray::fromRawData(stored.data(), stored.size());
    auto found = m_readBytes.constFind(key);
    if (found == m_readBytes.constEnd())
        found = m_readBytes.insert(QByteArray(stored.data(), stored.size()), storedInstant(stored));
    return *found;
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
