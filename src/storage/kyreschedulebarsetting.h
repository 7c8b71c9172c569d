#ifndef KYRESCHEDULEBARSETTING_H
#define KYRESCHEDULEBARSETTING_H

#include <QSettings>
#include <QString>

// The reschedule bar the preferences choose, read by the task pane, the View menu
// and the preferences page alike. The kinds are stored by number, in the order of
// the page's entries.
namespace KyRescheduleBarSetting {

// None, dates at the fixed time of day of the settings ("rescheduleToHour",
// "rescheduleToMinute"), or dates with an hour menu per segment.
enum Type : int { NoBar = 0, AtFixedTime = 1, WithHourMenus = 2 };

// The kind shown while the settings hold none.
inline constexpr Type Default = WithHourMenus;

inline QString key()
{
    return QStringLiteral("rescheduleReview");
}

// The stored kind, or the default. A number the page has no entry for is kept as
// it is: the pane shows a bar without hour menus for it, checked in the View menu
// when the number is above NoBar's.
inline Type stored()
{
    return Type(QSettings().value(key(), Default).toInt());
}

} // namespace KyRescheduleBarSetting

#endif // KYRESCHEDULEBARSETTING_H
