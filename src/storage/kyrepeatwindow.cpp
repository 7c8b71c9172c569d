#include "kyrepeatwindow.h"

#include "kyrepeatrules.h"
#include "kystoreddates.h"

KyRepeatWindow::KyRepeatWindow(const QDateTime& from, const QDateTime& till)
    : m_from(from),
      m_till(till)
{
}

bool KyRepeatWindow::occurs(const QString& storedStart, const QString& storedDue, const QString& rule)
{
    const auto local = [this](const QDate& date, const QTime& time) { return localDateTime(date, time); };
    return KyRepeatRules::occursWithin(read(storedStart), read(storedDue), rule, m_from, m_till, local);
}

QDateTime KyRepeatWindow::read(const QString& stored)
{
    if (stored.isEmpty())
        return QDateTime();
    auto found = m_read.constFind(stored);
    if (found == m_read.constEnd())
        found = m_read.insert(stored, KyStoredDates::read(stored));
    return *found;
}

QDateTime KyRepeatWindow::localDateTime(const QDate& date, const QTime& time)
{
    const QPair<qint64, int> key(date.toJulianDay(), time.isValid() ? time.msecsSinceStartOfDay() : -1);
    auto found = m_local.constFind(key);
    if (found == m_local.constEnd())
        found = m_local.insert(key, KyStoredDates::localDateTime(date, time));
    return *found;
}
