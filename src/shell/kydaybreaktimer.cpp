#include "shell/kydaybreaktimer.h"

#include "shell/kydaybreak.h"
#include "storage/kyclock.h"
#include "tasklist/nuactiondockwidget.h"

#include <QTimer>

#include <limits>

KyDayBreakTimer::KyDayBreakTimer(NuActionDockWidget* pane)
    : m_pane(pane)
{
}

void KyDayBreakTimer::setNextDaybreakTimer()
{
    // Midnight may not exist on the day the clocks go forward; the day then
    // begins at the first local time that does.
    const qint64 interval = KyDayBreak::msecsToNextMidnight(KyClock::currentDateTime());
    m_timer = new QTimer(this);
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
    m_pane->dayBreakUpdate(true);
    setNextDaybreakTimer();
    emit dayBegan();
}
