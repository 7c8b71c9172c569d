#include "shell/kyterminationsignals.h"

#include "storage/kydebug.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int kSignals[] = { SIGTERM, SIGHUP, SIGINT };

// The write end of the pipe of the one live KyTerminationSignals; -1 otherwise.
volatile sig_atomic_t s_writeEnd = -1;

extern "C" void onTerminationSignal(int number)
{
    // Only what is safe in a handler: write(), and errno kept for the code it interrupted.
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    const int fd = s_writeEnd;
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

KyTerminationSignals::KyTerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (s_writeEnd >= 0) {
        kyDebug() << "KyTerminationSignals: the signals are caught already";
        return;
    }
    // Non-blocking: a handler never waits on a full pipe, and a burst of signals is one.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        kyDebug() << "KyTerminationSignals: no pipe:" << errno;
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    s_writeEnd = m_pipe[1];
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction previous = {};
        if (::sigaction(kSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        // Interrupted system calls go on; the program ends through its event loop.
        action.sa_flags = SA_RESTART;
        if (::sigaction(kSignals[i], &action, &m_previous[i]) == 0)
            m_caught[i] = true;
    }
    if (QCoreApplication::instance())
        listen();
}

void KyTerminationSignals::listen()
{
    if (m_notifier || m_pipe[0] < 0)
        return;
    // A signal that came before is in the pipe: the notifier reports it at the first turn of the event loop.
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &KyTerminationSignals::readPipe);
}

KyTerminationSignals::~KyTerminationSignals()
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (m_caught[i])
            ::sigaction(kSignals[i], &m_previous[i], nullptr);
    }
    if (m_pipe[0] >= 0) {
        s_writeEnd = -1;
        delete m_notifier;
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
}

void KyTerminationSignals::readPipe()
{
    int last = 0;
    char bytes[16];
    for (;;) {
        const ssize_t got = ::read(m_pipe[0], bytes, sizeof bytes);
        if (got > 0) {
            last = bytes[got - 1];
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    if (last == 0)
        return;
    kyDebug() << "KyTerminationSignals: signal" << last;
    emit received(last);
}
