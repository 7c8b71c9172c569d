#ifndef PROGRAMONSCREEN_H
#define PROGRAMONSCREEN_H

#include <QByteArray>
#include <QProcess>
#include <QString>

// The built program on the test display (xcb), under the window manager the
// test script starts. It prints "first paint" once its window is painted with
// its first list, and "panels made" once the panels it makes after that are made.
class ProgramOnScreen
{
public:
    // Starts it with the test's own environment and extra on top, and waits until
    // it has painted its window. False, with why, when it does not come up; it is
    // stopped then.
    static bool start(QProcess& program, const QProcessEnvironment& extra, QString* why);
    // Waits until the program has printed the line (at any time since its start).
    // False, with why, when it ends or has not printed it within timeoutMs.
    static bool waitForLine(QProcess& program, const QByteArray& line, QString* why, int timeoutMs = 60000);
    // What it has printed so far (standard output and error together).
    static QByteArray output(QProcess& program);
};

#endif // PROGRAMONSCREEN_H
