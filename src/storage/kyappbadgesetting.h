#ifndef KYAPPBADGESETTING_H
#define KYAPPBADGESETTING_H

#include <QSettings>
#include <QString>

// What the launcher badge counts, read by the badge counter and the preferences
// page alike. The counts are stored by number, in the order of the page's entries.
namespace KyAppBadgeSetting {

enum Count : int {
    NoBadge = 0,
    ReviewToday = 1,   // open tasks of Review Next Steps to review today
    Overdue = 2,       // open tasks of Review Next Steps whose review date has passed
    InboxTasks = 3     // the library Inbox row's open-task count
};

// The count shown while the settings hold none.
inline constexpr Count Default = ReviewToday;

inline QString key()
{
    return QStringLiteral("appIconBadge");
}

// The stored count, or the default. A number the page has no entry for is kept as
// it is: the badge is left as it is.
inline Count stored()
{
    return Count(QSettings().value(key(), Default).toInt());
}

} // namespace KyAppBadgeSetting

#endif // KYAPPBADGESETTING_H
