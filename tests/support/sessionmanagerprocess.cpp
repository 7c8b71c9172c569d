/*
 * Runs the session manager as a child process and talks to it in lines over two pipes, one to its
 * input and one from its output. The first line it writes is the address that start puts into the
 * environment, where Qt looks when the application object is made. From then on send writes
 * commands and waitFor reads the answers, until the destructor closes both pipes and reaps the
 * child.
 */
#include "sessionmanagerprocess.h"

#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool SessionManagerProcess::start(const QByteArray& program)
{
    int in[2];
    int out[2];
    // Close-on-exec leaves the child only the copies dup2 makes below. Were it to keep the write
    // end of its own input, closing m_toManager would not bring it an end of file.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        fprintf(stderr, "FAIL: no pipes for the session manager: %s\n", strerror(errno));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char* argv[] = { const_cast<char*>(program.constData()), nullptr };
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    m_toManager = in[1];
    m_fromManager = out[0];
    if (failed) {
        fprintf(stderr, "FAIL: the session manager %s did not start: %s\n", program.constData(), strerror(failed));
        return false;
    }
    m_pid = pid;
    // Before the application exists: its address is the first line.
    const QByteArray address = readLine(10000);
    if (address.isEmpty()) {
        fprintf(stderr, "FAIL: the session manager %s gave no address\n", program.constData());
        return false;
    }
    qputenv("SESSION_MANAGER", address);
    return true;
}

SessionManagerProcess::~SessionManagerProcess()
{
    // Its input closed, the manager ends.
    if (m_toManager >= 0)
        close(m_toManager);
    if (m_fromManager >= 0)
        close(m_fromManager);
    if (m_pid > 0) {
        // 100 checks 20 ms apart give it about two seconds. Once one has reaped it, the next
        // waitpid returns -1 and not 0, so no signal goes to a pid already gone.
        for (int i = 0; i < 100 && waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
            usleep(20000);
        if (waitpid(m_pid, nullptr, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
}

bool SessionManagerProcess::send(const QByteArray& command)
{
    const QByteArray line = command + '\n';
    return m_toManager >= 0 && write(m_toManager, line.constData(), size_t(line.size())) == line.size();
}

QByteArray SessionManagerProcess::readLine(int timeoutMs)
{
    for (;;) {
        const int end = m_buffer.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            return line;
        }
        // The timeout starts anew for each chunk, and an unfinished line stays in m_buffer for the
        // next call.
        pollfd fd { m_fromManager, POLLIN, 0 };
        if (m_fromManager < 0 || poll(&fd, 1, timeoutMs) <= 0)
            return QByteArray();
        char chunk[512];
        const ssize_t got = read(m_fromManager, chunk, sizeof chunk);
        if (got <= 0)
            return QByteArray();
        m_buffer.append(chunk, got);
    }
}

// Lines other than the wanted one are taken and dropped, so answers have to be awaited in the
// order they come.
bool SessionManagerProcess::waitFor(const QByteArray& line, int timeoutMs)
{
    // The program answers the manager from its event loop, which must run meanwhile.
    return QTest::qWaitFor([this, &line] { return readLine(0) == line; }, timeoutMs);
}
