// Repeat rules arrive from sync partners with the start, due and window dates of
// any value; a rule is read, described and stepped through without fault.
#include "storage/kyrepeatrules.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return 0;
}

namespace {

// Minutes from 2000-01-01 (some thousand years either way), or no date.
QDateTime dateFrom(const uint8_t* bytes, bool valid)
{
    if (!valid)
        return QDateTime();
    int32_t minutes;
    std::memcpy(&minutes, bytes, sizeof minutes);
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(minutes) * 60);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One byte saying which of the four dates exist, four dates, then the rule.
    if (size < 17)
        return 0;
    const uint8_t present = data[0];
    const QDateTime start = dateFrom(data + 1, present & 1);
    const QDateTime end = dateFrom(data + 5, present & 2);
    const QDateTime from = dateFrom(data + 9, present & 4);
    const QDateTime till = dateFrom(data + 13, present & 8);
    const QString rule = QString::fromLatin1(reinterpret_cast<const char*>(data + 17), qsizetype(size - 17));

    QString error;
    KyRepeatRules::describe(rule, &error);
    const bool readable = error.isEmpty() && rule.size() >= 3;
    QString stepError;
    const bool occurs = KyRepeatRules::occursWithin(start, end, rule, from, till, &stepError);
    // An occurrence is found only for a rule that reads, with nothing to report.
    if (occurs && (!readable || !stepError.isEmpty()))
        __builtin_trap();
    // A rule that does not read says so here as well.
    if (!readable && rule.size() >= 3 && stepError.isEmpty())
        __builtin_trap();

    const QString startText = start.isValid() ? start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")) : QString();
    const QString dueText = end.isValid() ? end.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")) : QString();
    KyRepeatRules::summary(startText, rule, dueText);
    return 0;
}
