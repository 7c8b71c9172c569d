#ifndef KYBADGECOUNTER_H
#define KYBADGECOUNTER_H

#include "models/repeatseriescache.h"

#include <QObject>

class MainWindow;

// Puts on the dock badge the count the "appIconBadge" setting chooses: tasks to
// review today, overdue tasks or the Inbox's open tasks; 0 hides the badge.
class KyBadgeCounter : public QObject
{
    Q_OBJECT
public:
    // What the "appIconBadge" setting asks the badge to show; any other value leaves it as it is.
    enum Count {
        NoBadge = 0,
        ReviewToday = 1,   // open tasks of Review Next Steps to review today
        Overdue = 2,       // open tasks of Review Next Steps whose review date has passed
        InboxTasks = 3     // the library Inbox row's open-task count
    };

    explicit KyBadgeCounter(MainWindow* window);

public slots:
    // Counts afresh, reading every repeating task again.
    void updateAppBadge();

private:
    void countBadge();

    MainWindow* m_window;
    // Follows the change feed, so a recount after a command reads only its tasks' series.
    RepeatSeriesCache m_series;
};

#endif // KYBADGECOUNTER_H
