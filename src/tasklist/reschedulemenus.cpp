/*
 * Builds the hour, day, week and month menus, whose entries pair a readable text with the value a
 * handler later reads from the action. The three date menus share datesMenu and differ in count,
 * wording and the step function they pass.
 */
#include "tasklist/reschedulemenus.h"

#include "tasklist/rescheduledates.h"

#include <QAction>
#include <QLocale>
#include <QMenu>

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString shortDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

void addEntry(QMenu* menu, const QString& text, const QVariant& data)
{
    auto* action = new QAction(text, menu);
    action->setData(data);
    menu->addAction(action);
}

// n = 1 .. count: "+01 <one> - <date>", "+02 <many> - <date>", ...
QMenu* datesMenu(int count, const char* one, const char* many, const QDateTime& now,
                 QDateTime (*dateFor)(const QDateTime&, int), bool withDayName)
{
    auto* menu = new QMenu;
    for (int n = 1; n <= count; ++n) {
        // Each date is counted from now, not from the entry before, so month ends do not drift:
        // from 31 January, one month gives the end of February but two give 31 March.
        const QDateTime date = dateFor(now, n);
        QString when = shortDate(date.date());
        if (withDayName)
            when = QLocale().toString(date.date(), QStringLiteral("ddd")) + QLatin1Char(' ') + when;
        addEntry(menu,
                 QStringLiteral("+%1 %2 - %3").arg(twoDigits(n), QLatin1String(n == 1 ? one : many), when),
                 date);
    }
    return menu;
}

} // namespace

QMenu* RescheduleMenus::hoursMenu(int segment)
{
    auto* menu = new QMenu;
    for (int hour = 0; hour < 24; ++hour) {
        // Hours 0 and 12 both show as 12, told apart by AM and PM; 13 shows as 01 PM.
        const int onClock = hour % 12 == 0 ? 12 : hour % 12;
        const QString text = twoDigits(onClock) + (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
        // The data keeps the 24-hour value, so 01 PM on segment 2 carries "2:13".
        addEntry(menu, text, RescheduleDates::hourChoice(segment, hour));
    }
    return menu;
}

QMenu* RescheduleMenus::daysMenu(const QDateTime& now)
{
    return datesMenu(14, "Day", "Days", now, [](const QDateTime& from, int n) { return from.addDays(n); }, true);
}

QMenu* RescheduleMenus::weeksMenu(const QDateTime& now)
{
    return datesMenu(14, "Week", "Weeks", now, [](const QDateTime& from, int n) { return from.addDays(7 * n); },
                     false);
}

QMenu* RescheduleMenus::monthsMenu(const QDateTime& now)
{
    return datesMenu(12, "Month", "Months", now, [](const QDateTime& from, int n) { return from.addMonths(n); },
                     false);
}
