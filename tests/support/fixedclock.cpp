/*
 * Brackets a list test: start() freezes the clock, stop() drains the pool before a null time
 * unfreezes it.
 */
#include "fixedclock.h"

#include "testenvironment.h"

#include "models/tasklistthreads.h"
#include "storage/kyclock.h"

#include <QThreadPool>

void FixedClock::start(const QDateTime& now)
{
    TestEnvironment::clearSettings();
    KyClock::setFixedDateTime(now);
}

void FixedClock::stop()
{
    TaskListThreads::pool()->waitForDone();
    KyClock::setFixedDateTime(QDateTime());
}
