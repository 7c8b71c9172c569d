#include "shell/kydaybreaktimer.h"

#include "shell/kybadgecounter.h"
#include "shell/kydaybreak.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "tasklist/nuactiondockwidget.h"

#include <QTimer>

#include <limits>

KyDayBreakTimer::KyDayBreakTimer(MainWindow* window)
    : m_window(window)
{
}

void KyDayBreakTimer::setNextDaybreakTimer()
{
    // Midnight may not exist on the day the clocks go forward; the day then
    // begins at the first local time that does.
    const qint64 interval = KyDayBreak::msecsToNextMidnight(KyClock::currentDateTime());
    m_timer = new QTimer(m_window);
    connect(m_timer, &QTimer::timeout, this, &KyDayBreakTimer::dayBreakUpdate);
    m_timer->start(int(qMin<qint64>(interval, std::numeric_limits<int>::max())));
}

void KyDayBreakTimer::dayBreakUpdate()
{
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    m_window->actionDock()->dayBreakUpdate(true);
    setNextDaybreakTimer();
    m_window->badgeCounter()->updateAppBadge();
}
