#ifndef RESCHEDULEMENUS_H
#define RESCHEDULEMENUS_H

#include <QDateTime>

class QMenu;

// The pop-up menus of the reschedule bar. Each is made without parent (the bar
// that takes it owns it); each entry is owned by its menu and carries its choice
// as data: "segment:hour" for the hour menus, the date-time for the others.
// The entry texts are not translated.
class RescheduleMenus
{
public:
    // "12 AM", "01 AM" ... "11 PM": the 24 hours of the day on a segment's day.
    static QMenu* hoursMenu(int segment);
    // "+01 Day - Thu 12/17/26" ... 14 days ahead of now.
    static QMenu* daysMenu(const QDateTime& now);
    // "+01 Week - 12/23/26" ... 14 weeks ahead of now.
    static QMenu* weeksMenu(const QDateTime& now);
    // "+01 Month - 1/16/27" ... 12 months ahead of now.
    static QMenu* monthsMenu(const QDateTime& now);
};

#endif // RESCHEDULEMENUS_H
