#ifndef KYDROPFRAMESETTING_H
#define KYDROPFRAMESETTING_H

#include <QSettings>
#include <QString>

// Where the drop frame shows and the review times its two review areas give, read by
// the frame, the drops on it and the preferences page alike. Each is stored by
// number, in the order of the page's entries.
namespace KyDropFrameSetting {

// At the screen's left edge, at its right edge, or not shown.
enum Position : int { ShowLeft = 0, ShowRight = 1, Hidden = 2 };

// The position while the settings hold none.
inline constexpr Position DefaultPosition = ShowLeft;

inline QString positionKey()
{
    return QStringLiteral("dropFramePosition");
}

// The stored position, or the default. A number the page has no entry for is kept
// as it is: any but the two edges' hides the frame.
inline Position storedPosition()
{
    return Position(QSettings().value(positionKey(), DefaultPosition).toInt());
}

// Hours after the drop that a task dropped on Review Today, or on Review Tomorrow
// (a day later), is to be reviewed: none while the settings hold none.
inline constexpr int DefaultOffsetHours = 0;

inline QString todayOffsetKey()
{
    return QStringLiteral("dropFrameTimeOffsetToday");
}

inline QString tomorrowOffsetKey()
{
    return QStringLiteral("dropFrameTimeOffsetTomorrow");
}

inline int todayOffsetHours()
{
    return QSettings().value(todayOffsetKey(), DefaultOffsetHours).toInt();
}

inline int tomorrowOffsetHours()
{
    return QSettings().value(tomorrowOffsetKey(), DefaultOffsetHours).toInt();
}

} // namespace KyDropFrameSetting

#endif // KYDROPFRAMESETTING_H
