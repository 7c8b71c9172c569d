#ifndef KYBADGECOUNTER_H
#define KYBADGECOUNTER_H

#include <QObject>

class MainWindow;

// Puts on the dock badge the count the "appIconBadge" setting chooses: tasks to
// review today, overdue tasks or the Inbox's open tasks; 0 hides the badge.
class KyBadgeCounter : public QObject
{
    Q_OBJECT
public:
    explicit KyBadgeCounter(MainWindow* window);

public slots:
    void updateAppBadge();

private:
    MainWindow* m_window;
};

#endif // KYBADGECOUNTER_H
