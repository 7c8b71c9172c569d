#ifndef FIXEDCLOCK_H
#define FIXEDCLOCK_H

#include <QDateTime>

// init() and cleanup() of list tests that run at a fixed time.
namespace FixedClock {
// Clears the settings and stops the clock at `now`.
void start(const QDateTime& now);
// Lets the list pool finish, so no loading outlives the test, then lets the clock run.
void stop();
} // namespace FixedClock

#endif // FIXEDCLOCK_H
