#ifndef KYDAYBREAKTIMER_H
#define KYDAYBREAKTIMER_H

#include <QObject>

class MainWindow;
class QTimer;

// Fires at each local midnight: the date bar, the review lists and the badge move
// on to the new day, and the timer is armed again for the next midnight.
class KyDayBreakTimer : public QObject
{
    Q_OBJECT
public:
    explicit KyDayBreakTimer(MainWindow* window);

    // The timer armed now; one at a time.
    QTimer* timer() const { return m_timer; }

public slots:
    void setNextDaybreakTimer();
    void dayBreakUpdate();

private:
    MainWindow* m_window;
    QTimer* m_timer = nullptr;
};

#endif // KYDAYBREAKTIMER_H
