#ifndef PGSESSIONPROXY_H
#define PGSESSIONPROXY_H

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

// A PostgreSQL server's unix socket as a proxy sees it: it listens as ".s.PGSQL.<port>"
// in a folder of its own (a connection's host) and passes every session on to the
// server's socket in serverDir, byte for byte, on a thread of its own, until told to cut
// the next COMMIT a client sends:
// - AnswerLost: the COMMIT reaches the server, whose answer is read to its end and then
//   dropped: the client's connection is closed instead, as when the server dies at once
//   after a commit;
// - NeverArrives: the COMMIT is not passed on and both connections are closed, so the
//   server ends the session with its transaction not committed.
// While sessions are refused, each new one is closed as soon as it comes.
class PgSessionProxy
{
public:
    enum class AtCommit { Pass, AnswerLost, NeverArrives };

    explicit PgSessionProxy(const QString& serverDir);
    ~PgSessionProxy();
    PgSessionProxy(const PgSessionProxy&) = delete;
    PgSessionProxy& operator=(const PgSessionProxy&) = delete;

    // Listens; false with the reason when it cannot.
    bool start(QString* error);
    // The folder to give a connection as its host.
    QString socketDir() const;

    // What the next COMMIT meets; every one after it passes again.
    void cutNextCommit(AtCommit what);
    // How many COMMITs were cut so far.
    int commitsCut() const { return m_cut.load(); }
    void setTakingSessions(bool taking) { m_taking.store(taking); }

private:
    struct Loop;
    void run();

    QString m_serverDir;
    std::unique_ptr<Loop> m_loop;
    std::thread m_thread;
    std::atomic<int> m_atCommit { int(AtCommit::Pass) };
    std::atomic<int> m_cut { 0 };
    std::atomic<bool> m_taking { true };
    std::atomic<bool> m_stop { false };
};

#endif // PGSESSIONPROXY_H
