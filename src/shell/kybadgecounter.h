#ifndef KYBADGECOUNTER_H
#define KYBADGECOUNTER_H

#include <QList>
#include <QObject>

class KyAppBadge;
class ListCountsBeside;
class NuProjectDockWidget;

// Puts on the dock badge the count the setting chooses (KyAppBadgeSetting): tasks to
// review today, overdue tasks or the Inbox's open tasks; NoBadge hides the badge, and
// any other value leaves it as it is.
// The review counts are taken beside the window, so a command's click does not wait
// for them; the badge shows the last number until the new one is in.
class KyBadgeCounter : public QObject
{
    Q_OBJECT
public:
    // The library's Inbox row gives the Inbox count.
    KyBadgeCounter(KyAppBadge* badge, NuProjectDockWidget* library);

    // A review count runs or waits beside the window.
    bool isCounting() const;

public slots:
    // Counts afresh, reading every repeating task again.
    void updateAppBadge();

private:
    void countBadge();
    void showCounted(const QList<int>& numbers);

    KyAppBadge* m_badge;
    NuProjectDockWidget* m_library;
    // Keeps the repeating series between counts and follows the change feed, so a
    // recount after a command reads only its tasks' series.
    ListCountsBeside* m_counts;
    // Whether the badge still waits for the review count asked for last; a count that
    // ends after the setting has turned to another choice is not shown.
    bool m_showsCount = false;
};

#endif // KYBADGECOUNTER_H
