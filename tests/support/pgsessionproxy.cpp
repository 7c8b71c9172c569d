/*
 * Stands between PostgreSQL clients and the server on Unix sockets and can break a session at a
 * commit. start() opens a listening socket in a temporary folder and runs a single poll loop on
 * its own thread, which pairs each accepted client with a connection to the real server. Client
 * bytes are cut into protocol messages so that a commit can be recognised, while server bytes
 * normally pass through as they come. cutNextCommit() arms the loop through an atomic, and the
 * destructor wakes the thread with a pipe and joins it before closing anything.
 */
#include "pgsessionproxy.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString socketName()
{
    // Client and server side share this name, so a client reaches the proxy by changing just the
    // socket folder. Without PGPORT it is .s.PGSQL.5432.
    const QByteArray port = qgetenv("PGPORT");
    return QStringLiteral(".s.PGSQL.") + (port.isEmpty() ? QStringLiteral("5432") : QString::fromLatin1(port));
}

bool addressOf(const QString& path, sockaddr_un* address)
{
    const QByteArray bytes = path.toLocal8Bit();
    // The path must be shorter than sun_path, since the zeroed byte after it ends the string.
    if (size_t(bytes.size()) >= sizeof(address->sun_path))
        return false;
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, bytes.constData(), size_t(bytes.size()));
    return true;
}

int connectTo(const QString& path)
{
    sockaddr_un address;
    if (!addressOf(path, &address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        // send() may take just part of the data, hence the loop. MSG_NOSIGNAL turns a vanished
        // peer into an error instead of a SIGPIPE that would end the process.
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

quint32 bigEndian32(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// A simple query's text (up to its NUL) is a commit.
bool isCommit(const QByteArray& message)
{
    // Skips the type byte and the four length bytes. " COMMIT; " becomes "commit" and matches;
    // "commit; select 1" does not.
    QByteArray text = message.mid(5);
    const qsizetype end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    text = text.trimmed().toLower();
    if (text.endsWith(';'))
        text.chop(1);
    return text.trimmed() == "commit";
}

// Sessions are copied between vectors, so there is no destructor that closes the sockets: close()
// has to be called, and closes both together.
struct Session
{
    int client = -1;
    int server = -1;
    QByteArray fromClient; // bytes that are no whole message yet
    bool started = false;  // the startup message went on; typed messages follow
    // A commit went on whose answer is dropped: the server's bytes up to ReadyForQuery.
    bool droppingAnswer = false;
    QByteArray fromServer;
    bool closed = false;

    void close()
    {
        if (closed)
            return;
        ::close(client);
        ::close(server);
        closed = true;
    }
};

} // namespace

// Once the thread runs, this belongs to it; the destructor touches sessions and listener again
// only after joining.
struct PgSessionProxy::Loop
{
    QTemporaryDir dir;
    int listener = -1;
    int wake[2] = { -1, -1 };
    std::vector<Session> sessions;
};

PgSessionProxy::PgSessionProxy(const QString& serverDir)
    : m_serverDir(serverDir), m_loop(std::make_unique<Loop>())
{
}

PgSessionProxy::~PgSessionProxy()
{
    if (m_thread.joinable()) {
        // The flag is set before the byte is written, so the loop finds it when poll() wakes.
        // Without the byte the thread could sleep on and join() would not return.
        m_stop.store(true);
        const char byte = 0;
        while (::write(m_loop->wake[1], &byte, 1) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    for (Session& session : m_loop->sessions)
        session.close();
    for (int fd : { m_loop->listener, m_loop->wake[0], m_loop->wake[1] }) {
        // Descriptors still at -1 were never opened, as when start() failed or was not called.
        if (fd >= 0)
            ::close(fd);
    }
}

QString PgSessionProxy::socketDir() const
{
    return m_loop->dir.path();
}

bool PgSessionProxy::start(QString* error)
{
    if (m_serverDir.isEmpty()) {
        *error = QStringLiteral("no PostgreSQL socket folder (PGHOST) to pass sessions on to");
        return false;
    }
    if (!m_loop->dir.isValid()) {
        *error = QStringLiteral("no temporary folder for the proxy's socket");
        return false;
    }
    sockaddr_un address;
    const QString path = m_loop->dir.filePath(socketName());
    if (!addressOf(path, &address)) {
        *error = QStringLiteral("the proxy's socket path is too long: ") + path;
        return false;
    }
    m_loop->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_loop->listener < 0 || ::bind(m_loop->listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(m_loop->listener, 64) != 0 || ::pipe2(m_loop->wake, O_CLOEXEC) != 0) {
        *error = QStringLiteral("the proxy cannot listen at %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Started last, when the socket already listens, so a client may connect as soon as start()
    // returns.
    m_thread = std::thread([this] { run(); });
    return true;
}

void PgSessionProxy::cutNextCommit(AtCommit what)
{
    // Holds for one commit: the loop puts it back to Pass when it takes it.
    m_atCommit.store(int(what));
}

void PgSessionProxy::run()
{
    const QString serverPath = m_serverDir + QLatin1Char('/') + socketName();
    std::vector<Session>& sessions = m_loop->sessions;
    char buffer[65536];
    while (!m_stop.load()) {
        // Slots 0 and 1 are the wake pipe and the listener; session i has its client at 2 + 2i and
        // its server at 3 + 2i, so session 1 uses 4 and 5.
        std::vector<pollfd> polled { { m_loop->wake[0], POLLIN, 0 }, { m_loop->listener, POLLIN, 0 } };
        for (const Session& session : sessions) {
            polled.push_back({ session.client, POLLIN, 0 });
            polled.push_back({ session.server, POLLIN, 0 });
        }
        // Waits without a time limit, so an idle proxy costs nothing and stopping depends on the
        // wake pipe.
        if (::poll(polled.data(), nfds_t(polled.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (polled[0].revents)
            continue; // told to stop
        // The sessions as polled; one accepted now joins at the next pass.
        const size_t polledSessions = sessions.size();
        for (size_t i = 0; i < polledSessions; ++i) {
            Session& session = sessions[i];
            const short fromClient = polled[2 + 2 * i].revents;
            const short fromServer = polled[3 + 2 * i].revents;
            if (fromClient && !session.closed) {
                const ssize_t got = ::read(session.client, buffer, sizeof(buffer));
                // End of stream and errors on either side end the whole session, so each peer sees
                // the other's disconnect.
                if (got <= 0) {
                    session.close();
                } else {
                    session.fromClient.append(buffer, got);
                    // Whole messages go on one by one, so that a COMMIT is found on its own.
                    for (;;) {
                        QByteArray& bytes = session.fromClient;
                        qsizetype length = 0;
                        if (!session.started) {
                            // The first messages have no type byte: four bytes of length, which
                            // count themselves, then a four-byte code.
                            if (bytes.size() < 8)
                                break;
                            length = qsizetype(bigEndian32(bytes.constData()));
                        } else {
                            if (bytes.size() < 5)
                                break;
                            // The length leaves out the type byte. A query "commit" has 4 + 7 = 11
                            // with its NUL, so the message is 12 bytes long.
                            length = 1 + qsizetype(bigEndian32(bytes.constData() + 1));
                        }
                        // An incomplete message stays in fromClient until a later read brings the
                        // rest.
                        if (bytes.size() < length)
                            break;
                        const QByteArray message = bytes.left(length);
                        bytes.remove(0, length);
                        if (!session.started) {
                            // SSL and GSS requests are answered with one byte; the startup follows.
                            const quint32 code = bigEndian32(message.constData() + 4);
                            session.started = code != 80877103u && code != 80877104u;
                        } else if (message.at(0) == 'Q' && isCommit(message)) {
                            // Reading and resetting in one step means an order is spent on a
                            // single commit.
                            const auto what = AtCommit(m_atCommit.exchange(int(AtCommit::Pass)));
                            if (what != AtCommit::Pass)
                                ++m_cut;
                            if (what == AtCommit::NeverArrives) {
                                // The server gets a disconnect instead of the commit and rolls the
                                // open transaction back.
                                session.close();
                                break;
                            }
                            // The commit itself is still sent below; just the way back to the
                            // client is cut.
                            session.droppingAnswer = what == AtCommit::AnswerLost;
                        }
                        if (!sendAll(session.server, message.constData(), message.size())) {
                            session.close();
                            break;
                        }
                    }
                }
            }
            // The client half above may have closed both sockets in this same pass, so closed is
            // tested again.
            if (fromServer && !session.closed) {
                const ssize_t got = ::read(session.server, buffer, sizeof(buffer));
                if (got <= 0) {
                    session.close();
                } else if (!session.droppingAnswer) {
                    if (!sendAll(session.client, buffer, got))
                        session.close();
                } else {
                    // The answer is read to its end (ReadyForQuery), so that the commit is
                    // over on the server, and then the client's connection goes instead.
                    session.fromServer.append(buffer, got);
                    // The walk starts over at each read because fromServer keeps all bytes.
                    // Stepping by length avoids taking a 'Z' inside a message for a type byte:
                    // after a 12-byte command tag, ReadyForQuery is found at offset 12.
                    qsizetype at = 0;
                    while (session.fromServer.size() - at >= 5) {
                        const qsizetype length = 1 + qsizetype(bigEndian32(session.fromServer.constData() + at + 1));
                        if (session.fromServer.size() - at < length)
                            break;
                        if (session.fromServer.at(at) == 'Z') {
                            session.close();
                            break;
                        }
                        at += length;
                    }
                }
            }
        }
        if (polled[1].revents) {
            const int client = ::accept4(m_loop->listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                // With m_taking off, or the server out of reach, a client is accepted and closed
                // at once.
                const int server = m_taking.load() ? connectTo(serverPath) : -1;
                if (server < 0) {
                    ::close(client);
                } else {
                    Session session;
                    session.client = client;
                    session.server = server;
                    sessions.push_back(session);
                }
            }
        }
        // Closed sessions are dropped only here, since removing one earlier would shift the
        // indices that match sessions to their poll slots.
        std::vector<Session> open;
        for (Session& session : sessions) {
            if (!session.closed)
                open.push_back(session);
        }
        sessions.swap(open);
    }
}
