#ifndef KYITEMSORTSETTING_H
#define KYITEMSORTSETTING_H

#include <QSettings>
#include <QString>

#include "models/tasklistparams.h"

// The order the task lists are sorted in, read by the Sort Order menu, the library's
// lists and the preferences page alike. The orders of TaskListParams are stored by
// number, the page's entries in their order.
namespace KyItemSortSetting {

// The order used while the settings hold none.
inline constexpr TaskListParams::SortOrder Default = TaskListParams::SortFlagged;

inline QString key()
{
    return QStringLiteral("itemSortOrder");
}

// The stored order, or the default. A number the page has no entry for is kept as
// it is: it marks no entry of the menu.
inline TaskListParams::SortOrder stored()
{
    return TaskListParams::SortOrder(QSettings().value(key(), Default).toInt());
}

} // namespace KyItemSortSetting

#endif // KYITEMSORTSETTING_H
