#include "kyrepeatwindow.h"

#include "kystoreddates.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>
#include <cstring>
#include <optional>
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

// The moment of a local wall time from the C library's tables, where the zone keeps one
// offset from a day before it to a day after it: there the wall time occurs exactly once
// (no offset differs by more than a day), as Qt makes it too. Invalid elsewhere (a change
// of offset near it, a gap or a doubled hour, a year beyond the plain ones): Qt decides.
KyRepeatRules::Instant plainLocalInstant(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid() || date.year() < 1971 || date.year() > 2037)
        return KyRepeatRules::Instant();
    const int msecsOfDay = time.msecsSinceStartOfDay();
    const qint64 wall = (date.toJulianDay() - kEpochDay) * 86400 + msecsOfDay / 1000;
    tm wallTime = {};
    const auto offsetAt = [&wallTime](qint64 seconds) {
        const time_t at = time_t(seconds);
        return localtime_r(&at, &wallTime) ? std::optional<qint64>(wallTime.tm_gmtoff) : std::nullopt;
    };
    const std::optional<qint64> offset = offsetAt(wall);
    if (!offset)
        return KyRepeatRules::Instant();
    const qint64 seconds = wall - *offset;
    if (offsetAt(seconds) != offset || offsetAt(seconds - 86400) != offset || offsetAt(seconds + 86400) != offset)
        return KyRepeatRules::Instant();
    return { seconds * 1000 + msecsOfDay % 1000, date, time };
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
    QDate date;
    QTime time;
    if (KyStoredDates::readUtcForm(stored, &date, &time))
        return utcInstant(date, time);
    return storedInstant(QString::fromUtf8(stored));
}

// A series as its answer is kept: start and due as UTC seconds of the database's own
// form (or none), and the rule's bytes.
struct SeriesKey
{
    qint64 start = 0;
    qint64 due = 0;
    char rule[12] = {};
    quint8 ruleSize = 0;
    bool hasStart = false;
    bool hasDue = false;
    bool operator==(const SeriesKey& other) const
    {
        return start == other.start && due == other.due && ruleSize == other.ruleSize
            && hasStart == other.hasStart && hasDue == other.hasDue
            && std::memcmp(rule, other.rule, ruleSize) == 0;
    }
};

size_t qHash(const SeriesKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.start, key.due, QByteArrayView(key.rule, key.ruleSize), key.hasStart, key.hasDue);
}

// The UTC seconds of "yyyy-MM-dd HH:mm:ss +0000" with a valid day and time; false for
// any other text.
bool plainUtcSeconds(QByteArrayView stored, qint64* seconds)
{
    // Every series of a list is asked by this form: the fixed characters are tested in
    // place and the digits read by their positions.
    static constexpr char suffix[] = " +0000";
    static constexpr qsizetype at[14] = { 0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18 };
    if (stored.size() != 25)
        return false;
    const char* text = stored.data();
    if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':'
        || std::memcmp(text + 19, suffix, sizeof(suffix) - 1) != 0)
        return false;
    int digits[14];
    for (int i = 0; i < 14; ++i) {
        const unsigned digit = unsigned(uchar(text[at[i]])) - unsigned('0');
        if (digit > 9)
            return false;
        digits[i] = int(digit);
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5];
    const int day = digits[6] * 10 + digits[7];
    const int hour = digits[8] * 10 + digits[9];
    const int minute = digits[10] * 10 + digits[11];
    const int second = digits[12] * 10 + digits[13];
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return false;
    // Days from the civil date, as a day number counts them.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const qint64 days = qint64(era) * 146097 + dayOfEra - 719468;
    *seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

// The part of a series' key one stored date gives; false where the text is not empty
// and not of the database's own form.
bool keyDate(QByteArrayView stored, qint64* seconds, bool* has)
{
    *has = !stored.isEmpty();
    return !*has || plainUtcSeconds(stored, seconds);
}

// The zone the local times come from, as the C library has it after tzset().
QByteArray zoneKey()
{
    const char* tz = std::getenv("TZ");
    return QByteArray(tz ? tz : "-") + '\n' + tzname[0] + '\n' + tzname[1] + '\n'
        + QByteArray::number(qint64(timezone)) + '\n' + QByteArray::number(daylight);
}

struct KeptWindows
{
    QMutex mutex;
    QHash<QByteArray, std::shared_ptr<KyRepeatWindow::Answers>> windows;
    QList<QByteArray> order; // oldest first
};

KeptWindows& keptWindows()
{
    static KeptWindows kept;
    return kept;
}

} // namespace

struct KyRepeatWindow::Answers
{
    QMutex mutex;
    QHash<SeriesKey, bool> answers;
};

namespace {

// The answers kept for a window, new and empty the first time; the oldest windows
// go when there are too many of them or of their answers.
std::shared_ptr<KyRepeatWindow::Answers> answersFor(const QByteArray& window)
{
    KeptWindows& kept = keptWindows();
    QMutexLocker lock(&kept.mutex);
    auto found = kept.windows.constFind(window);
    if (found != kept.windows.constEnd())
        return *found;
    qsizetype answers = 0;
    for (const auto& w : std::as_const(kept.windows)) {
        QMutexLocker answersLock(&w->mutex);
        answers += w->answers.size();
    }
    while (!kept.order.isEmpty()
           && (kept.order.size() >= KyRepeatWindow::WindowsKept || answers > KyRepeatWindow::AnswersKept)) {
        const auto gone = kept.windows.take(kept.order.takeFirst());
        QMutexLocker answersLock(&gone->mutex);
        answers -= gone->answers.size();
    }
    auto made = std::make_shared<KyRepeatWindow::Answers>();
    kept.windows.insert(window, made);
    kept.order.append(window);
    return made;
}

} // namespace

void KyRepeatWindow::forgetAnswers()
{
    KeptWindows& kept = keptWindows();
    QMutexLocker lock(&kept.mutex);
    kept.windows.clear();
    kept.order.clear();
}

KyRepeatWindow::KyRepeatWindow(const QDateTime& from, const QDateTime& till)
    : m_from(KyRepeatRules::instantOf(from)),
      m_till(KyRepeatRules::instantOf(till))
{
    // The zone as it is now, for every conversion of this window.
    tzset();
    m_localInstant = [this](const QDate& date, const QTime& time) { return localInstant(date, time); };
    const auto bound = [](const KyRepeatRules::Instant& instant) {
        return instant.isValid() ? QByteArray::number(instant.msecs) + ' ' + instant.date.toString(Qt::ISODate).toLatin1()
                                 : QByteArray("-");
    };
    m_answers = answersFor(bound(m_from) + '\n' + bound(m_till) + '\n' + zoneKey());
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
    const auto same = [](const std::string& held, QByteArrayView asked) {
        return qsizetype(held.size()) == asked.size()
            && (asked.isEmpty() || std::memcmp(held.data(), asked.data(), size_t(asked.size())) == 0);
    };
    if (m_hasLast && same(m_lastStart, storedStart) && same(m_lastDue, storedDue) && same(m_lastRule, rule))
        return m_lastAnswer;
    const bool answer = keptAnswer(storedStart, storedDue, rule);
    const auto hold = [](std::string* held, QByteArrayView asked) {
        if (asked.isEmpty())
            held->clear();
        else
            held->assign(asked.data(), size_t(asked.size()));
    };
    hold(&m_lastStart, storedStart);
    hold(&m_lastDue, storedDue);
    hold(&m_lastRule, rule);
    m_lastAnswer = answer;
    m_hasLast = true;
    return answer;
}

bool KyRepeatWindow::keptAnswer(QByteArrayView storedStart, QByteArrayView storedDue, QByteArrayView rule)
{
    SeriesKey key;
    const bool kept = rule.size() <= qsizetype(sizeof(key.rule)) && keyDate(storedStart, &key.start, &key.hasStart)
        && keyDate(storedDue, &key.due, &key.hasDue);
    if (!kept)
        return answerFor(rule, read(storedStart), read(storedDue));
    key.ruleSize = quint8(rule.size());
    // An empty rule's data may be null, which memcpy may not be given even for no bytes.
    if (!rule.isEmpty())
        std::memcpy(key.rule, rule.data(), size_t(rule.size()));
    {
        QMutexLocker lock(&m_answers->mutex);
        const auto answer = m_answers->answers.constFind(key);
        if (answer != m_answers->answers.constEnd())
            return *answer;
    }
    // The dates were read as seconds for the key already: their moments are found by them.
    const KyRepeatRules::Instant start = key.hasStart ? readUtcSeconds(key.start) : KyRepeatRules::Instant();
    const KyRepeatRules::Instant due = key.hasDue ? readUtcSeconds(key.due) : KyRepeatRules::Instant();
    const bool answer = answerFor(rule, start, due);
    QMutexLocker lock(&m_answers->mutex);
    m_answers->answers.insert(key, answer);
    return answer;
}

bool KyRepeatWindow::answerFor(QByteArrayView rule, const KyRepeatRules::Instant& start,
                               const KyRepeatRules::Instant& due)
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
    return KyRepeatRules::occursWithin(start, due, *found, m_from, m_till, m_localInstant);
}

KyRepeatRules::Instant KyRepeatWindow::readUtcSeconds(qint64 seconds)
{
    auto found = m_readSeconds.constFind(seconds);
    if (found == m_readSeconds.constEnd()) {
        // Whole days before 1970 count down: the day is the floor of the quotient.
        qint64 days = seconds / 86400;
        if (seconds % 86400 < 0)
            --days;
        const qint64 ofDay = seconds - days * 86400;
        found = m_readSeconds.insert(seconds, utcInstant(QDate::fromJulianDay(kEpochDay + days),
                                                          QTime::fromMSecsSinceStartOfDay(int(ofDay * 1000))));
    }
    return *found;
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
    if (found == m_local.constEnd()) {
        // Qt reads the zone again for every conversion; a window's candidates need hundreds.
        KyRepeatRules::Instant instant = plainLocalInstant(date, time);
        if (!instant.isValid())
            instant = KyRepeatRules::instantOf(KyStoredDates::localDateTime(date, time));
        found = m_local.insert(key, instant);
    }
    return *found;
}
