#ifndef SESSIONMANAGERPROCESS_H
#define SESSIONMANAGERPROCESS_H

#include <QByteArray>
#include <QString>

// The test's own X session manager (tests/shell/sessionmanager.cpp), started before
// the application object so that Qt registers with it as a desktop program does with
// the desktop's session manager (SESSION_MANAGER). The test then asks the program,
// through it, to save for a logout or to end.
class SessionManagerProcess
{
public:
    // Starts the program and points SESSION_MANAGER at it; false, with a message on
    // stderr, when it could not be started.
    bool start(const QByteArray& program);
    ~SessionManagerProcess();

    // Sends one command ("save", "die"); no answer is waited for.
    bool send(const QByteArray& command);
    // Runs the event loop until the manager says `line`; false after timeoutMs.
    bool waitFor(const QByteArray& line, int timeoutMs = 10000);

private:
    // The next line the manager wrote, without its end; empty when none came in time.
    QByteArray readLine(int timeoutMs);

    int m_pid = -1;
    int m_toManager = -1;
    int m_fromManager = -1;
    QByteArray m_buffer;
};

#endif // SESSIONMANAGERPROCESS_H
