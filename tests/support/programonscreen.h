#ifndef PROGRAMONSCREEN_H
#define PROGRAMONSCREEN_H

#include <QProcess>
#include <QString>

// The built program on the test display (xcb), under the window manager the
// test script starts.
class ProgramOnScreen
{
public:
    // Starts it with the test's own environment and extra on top, and waits until
    // it has painted its window and made the panels it makes after that. False,
    // with why, when it does not come up; it is stopped then.
    static bool start(QProcess& program, const QProcessEnvironment& extra, QString* why);
};

#endif // PROGRAMONSCREEN_H
