#ifndef KYDAYBREAKTIMER_H
#define KYDAYBREAKTIMER_H

#include <QObject>

class NuActionDockWidget;
class QTimer;

// Fires at each local midnight: the date bar and the review lists move on to the new
// day, the timer is armed again for the next midnight, and whoever counts by the day
// (the badge) hears of it.
class KyDayBreakTimer : public QObject
{
    Q_OBJECT
public:
    explicit KyDayBreakTimer(NuActionDockWidget* pane);

    // The timer armed now; one at a time.
    QTimer* timer() const { return m_timer; }

public slots:
    void setNextDaybreakTimer();
    void dayBreakUpdate();

signals:
    void dayBegan();

private:
    NuActionDockWidget* m_pane;
    QTimer* m_timer = nullptr;
};

#endif // KYDAYBREAKTIMER_H
