// TEST_TIMEOUT: 300
// A PostgreSQL server stopped and started again under an open connection. The
// test runs a server of its own (the shared one serves the other tests), which
// needs the server programs (MERIVON_PGBIN, set by scripts/test) and root, to
// run them as the 'postgres' user.

#include "models/actionmodel.h"
#include "storage/kydberrornotifier.h"
#include "storage/kysqlrunner.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

namespace {

// A throwaway cluster listening on a unix socket in its own folder.
class PrivateServer
{
public:
    // The body runs before the members are destroyed, so the server has stopped before m_dir
    // removes the folder it works in. There is nobody left to report to here, hence the null
    // error.
    ~PrivateServer()
    {
        if (m_running)
            stop(nullptr);
    }

    // Prepares the cluster's files without starting the server. On false, *error holds the reason;
    // start() relies on the data folder that initdb makes here.
    bool create(QString* error)
    {
        m_bin = qEnvironmentVariable("MERIVON_PGBIN");
        if (m_bin.isEmpty() || geteuid() != 0) {
            *error = QStringLiteral("this test needs the PostgreSQL server programs (MERIVON_PGBIN) and root, "
                                    "to run them as 'postgres': run it through scripts/test");
            return false;
        }
        if (!m_dir.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        // The server runs as 'postgres' and keeps its socket and files here.
        if (!run(QStringLiteral("chown"), { QStringLiteral("postgres:postgres"), m_dir.path() }, error, false))
            return false;
        // initdb refuses to run as root, so it goes through run()'s default of 'postgres', who
        // owns the folder only since the chown above. With trust authentication the tests connect
        // without a password.
        return run(m_bin + QStringLiteral("/initdb"),
                   { QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QStringLiteral("postgres"),
                     QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                     QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync") },
                   error);
    }

    // pg_ctl's -w waits until the server accepts connections, so a caller may connect as soon as
    // this returns true. A failed start leaves m_running false, and init() will try again before
    // the next test.
    bool start(QString* error)
    {
        // With no listen address the server is reachable only through the socket in its own
        // folder, so it cannot collide with another server over a TCP port. fsync is off because
        // nothing here has to survive a machine crash.
        m_running = run(m_bin + QStringLiteral("/pg_ctl"),
                        { QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
                          QStringLiteral("-w"), QStringLiteral("-o"),
                          QStringLiteral("-c listen_addresses='' -c unix_socket_directories=%1 -c fsync=off")
                              .arg(socketDir()),
                          QStringLiteral("start") },
                        error);
        return m_running;
    }

    // Fast mode ends open sessions and rolls back their transactions. The tests depend on that:
    // they stop the server with connections still open, and a mode that waited for clients to
    // leave would hang on them. The error may be null.
    bool stop(QString* error)
    {
        // run() writes through its error pointer on failure without testing it, so a null one is
        // replaced by this local text.
        QString ignored;
        const bool ok = run(m_bin + QStringLiteral("/pg_ctl"),
                            { QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("fast"),
                              QStringLiteral("-w"), QStringLiteral("stop") },
                            error ? error : &ignored);
        // Cleared only on success: after a failed stop the destructor still sees a running server
        // and tries once more.
        if (ok)
            m_running = false;
        return ok;
    }

    QString socketDir() const { return m_dir.path(); }
    bool isRunning() const { return m_running; }

private:
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    // Runs one program to its end and returns true only when it finished in time, did not crash
    // and returned exit code 0. Otherwise *error gets the command, its output and Qt's own error
    // text, so the pointer must not be null.
    bool run(const QString& program, const QStringList& arguments, QString* error, bool asPostgres = true)
    {
        QProcess process;
        // Both output streams are read as one, so what a program writes to its error stream also
        // reaches the failure text.
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (asPostgres)
            process.start(QStringLiteral("runuser"),
                          QStringList { QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program }
                              + arguments);
        else
            process.start(program, arguments);
        // waitForFinished() is also false when the program could not be started, so that case
        // needs no check of its own. The limit is in milliseconds: 120000 is two minutes.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            *error = QStringLiteral("%1 %2 failed: %3")
                         .arg(program, arguments.join(QLatin1Char(' ')),
                              QString::fromLocal8Bit(process.readAll()) + process.errorString());
            return false;
        }
        return true;
    }

    QTemporaryDir m_dir;
    QString m_bin;
    // The outcome of the last successful pg_ctl call, not a look at the process itself.
    bool m_running = false;
};

} // namespace

// The tests share one server, but each opens a TestDatabase of its own. Since a test stops the
// server in the middle of its work, init() makes sure it runs again before the next one.
class TestServerRestart : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PrivateServer> m_server;
    QByteArray m_sharedHost;

    // The rows go in by plain SQL, and the logs the tests expect hold no entries for them, only
    // those of the changes made afterwards.
    bool openTasks(TestDatabase& tdb)
    {
        if (!tdb.open(QStringLiteral("postgres")))
            return false;
        return TestSql::exec(tdb.db(), QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values "
                                                      "('T1', 'One', 'GLOBAL INBOX'), ('T2', 'Two', 'GLOBAL INBOX'), "
                                                      "('T3', 'Three', 'GLOBAL INBOX')"));
    }

    // What the client library says, line by line, when it cannot reach the server of db.
    static QStringList clientWordsWhileAway(const QSqlDatabase& db)
    {
        QStringList lines;
        {
            // A clone under another name leaves the tested connection as it is. The inner block
            // ends the probe's life before removeDatabase(), which warns about a connection still
            // in use otherwise.
            QSqlDatabase probe = QSqlDatabase::cloneDatabase(db, QStringLiteral("probe"));
            if (!probe.open()) {
                // Blank lines are dropped and tabs folded to single spaces, because the lines are
                // later searched for in a message that must hold neither tabs nor line breaks. If
                // the probe does open, the list stays empty.
                for (const QString& line : probe.lastError().databaseText().split(QLatin1Char('\n')))
                    if (!line.trimmed().isEmpty())
                        lines << line.simplified();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
        return lines;
    }

    static QVariant completedOf(QSqlDatabase db, const QString& uid)
    {
        return TestSql::value(db, QStringLiteral("select completed_dt from nuitems where uid=?"), { uid });
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<PrivateServer>();
        QString error;
        QVERIFY2(m_server->create(&error), qPrintable(error));
        QVERIFY2(m_server->start(&error), qPrintable(error));
        // TestDatabase and the program reach the server named here.
        m_sharedHost = qgetenv("PGHOST");
        // The PostgreSQL client library takes a host that begins with a slash as the folder of a
        // unix socket, so the folder's path serves as the host name.
        qputenv("PGHOST", m_server->socketDir().toLocal8Bit());
    }
    void cleanupTestCase()
    {
        qputenv("PGHOST", m_sharedHost);
        // Destroying the object stops the server and then deletes its folder.
        m_server.reset();
    }
    void init()
    {
        TestEnvironment::clearSettings();
        // A test that failed halfway may have left the server stopped.
        QString error;
        if (!m_server->isRunning())
            QVERIFY2(m_server->start(&error), qPrintable(error));
    }

    // Restarted while the program was idle: the first change afterwards is saved, with its log row.
    void changeAfterRestartIsSaved()
    {
        TestDatabase tdb;
        QVERIFY2(openTasks(tdb), qPrintable(tdb.errorText()));
        TaskListParams inbox;
        inbox.listUID = QStringLiteral("GLOBAL INBOX");
        inbox.protectionLevel = 5;
        ActionModel model(tdb.db(), inbox);
        // The rows were read over the connection that the restart below cuts, so it was truly in
        // use before.
        QCOMPARE(model.rowCount(), 3);

        QString error;
        QVERIFY2(m_server->stop(&error), qPrintable(error));
        QVERIFY2(m_server->start(&error), qPrintable(error));

        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QVERIFY(model.checkAndMarkAsCompleted(QStringLiteral("T1")));
        QCOMPARE(failed.count(), 0);
        QVERIFY(!completedOf(tdb.db(), QStringLiteral("T1")).isNull());
        // Exactly one entry: a change lost with the old connection and made again must not be
        // logged twice.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ TestSql::logEntry("UPDATE", "nuitems", "T1") }));

        // Restarted again: a read is the first statement, and it reads.
        QVERIFY2(m_server->stop(&error), qPrintable(error));
        QVERIFY2(m_server->start(&error), qPrintable(error));
        model.reloadItems();
        // T1 is completed and has left the list, so 3 rows become 2.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(failed.count(), 0);
    }

    // While the server is away every change fails and says why, once each; after it is back the
    // next change is saved.
    void changeWhileServerIsAwayFailsWithReason()
    {
        TestDatabase tdb;
        QVERIFY2(openTasks(tdb), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        TaskListParams inbox;
        inbox.listUID = QStringLiteral("GLOBAL INBOX");
        inbox.protectionLevel = 5;
        ActionModel model(db, inbox);

        QString error;
        QVERIFY2(m_server->stop(&error), qPrintable(error));
        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QVERIFY(!model.checkAndMarkAsCompleted(QStringLiteral("T1")));
        QCOMPARE(failed.count(), 1);
        QVERIFY(!model.setData(model.index(model.indexForUID(QStringLiteral("T2")).row(), KyTaskColumns::ColName),
                               QStringLiteral("Renamed")));
        QCOMPARE(failed.count(), 2);
        // The second attempt tried the server again and names the server's reason: no socket.
        const QString text = failed.last().first().toString();
        QVERIFY2(text.contains(QStringLiteral("lost and could not be opened again")), qPrintable(text));
        QVERIFY2(text.contains(m_server->socketDir()), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("not open")));
        // The client library's lines (what failed, and what to check) follow ours on one
        // line, each as a sentence of its own rather than run into the next.
        QVERIFY2(!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')), qPrintable(text));
        const QStringList lines = clientWordsWhileAway(db);
        // Without this an empty list, as when the server can be reached after all, would let the
        // loop below pass without checking anything.
        QVERIFY2(lines.size() >= 2, qPrintable(lines.join(QLatin1Char('|'))));
        for (const QString& line : lines) {
            // The search leaves out the line's first character, whose case may differ inside the
            // message. So a match lies at least one character in, and at must be above 0.
            const qsizetype at = text.indexOf(line.mid(1));
            QVERIFY2(at > 0, qPrintable(QStringLiteral("\"%1\" not in: %2").arg(line, text)));
            // The index just past the line in the message. For a line of 10 characters whose
            // remaining 9 are found at 41, they fill 41 to 49 and end is 50.
            const qsizetype end = at + line.size() - 1;
            const QChar last = line.back();
            // A line either brings its own full stop or question mark, or the message puts a full
            // stop right behind it.
            const bool ended = last == QLatin1Char('.') || last == QLatin1Char('?')
                || (end < text.size() && text.at(end) == QLatin1Char('.'));
            QVERIFY2(ended, qPrintable(QStringLiteral("\"%1\" runs on in: %2").arg(line, text)));
        }

        QVERIFY2(m_server->start(&error), qPrintable(error));
        QVERIFY(model.checkAndMarkAsCompleted(QStringLiteral("T3")));
        QVERIFY(model.setData(model.index(model.indexForUID(QStringLiteral("T2")).row(), KyTaskColumns::ColName),
                              QStringLiteral("Renamed")));
        QCOMPARE(failed.count(), 2);
        // The change refused while the server was away stays undone; it is not kept and carried
        // out later.
        QVERIFY(completedOf(db, QStringLiteral("T1")).isNull());
        QVERIFY(!completedOf(db, QStringLiteral("T3")).isNull());
        QCOMPARE(TestSql::value(db, QStringLiteral("select name from nuitems where uid='T2'")).toString(),
                 QStringLiteral("Renamed"));
        // Entries come in the order of the two saved changes, and the two failed attempts left
        // none.
        QCOMPARE(TestSql::changeLog(db), QStringList({ TestSql::logEntry("UPDATE", "nuitems", "T3"),
                                                       TestSql::logEntry("UPDATE", "nuitems", "T2") }));
    }

    // A transaction that the server drops halfway is not half saved, and the next one is whole.
    void transactionCutByRestartIsNotHalfSaved()
    {
        TestDatabase tdb;
        QVERIFY2(openTasks(tdb), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        KySqlRunner runner(db);
        QString error;
        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        const bool saved = runner.transaction([&] {
            if (!runner.write(QStringLiteral("update nuitems set name='A' where uid='T1'"), {},
                              QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("T1")))
                return false;
            // Stopping the server rolls back the first update, which was not yet committed. A
            // restart that fails also returns false, which is why error is checked before saved
            // below.
            if (!m_server->stop(&error) || !m_server->start(&error))
                return false;
            // The server is back by now, so a write that simply reconnected would succeed and save
            // 'B' without 'A'. It has to fail instead.
            return runner.write(QStringLiteral("update nuitems set name='B' where uid='T2'"), {},
                                QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("T2"));
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!saved);
        // One report for the whole transaction, not one for each of its writes.
        QCOMPARE(failed.count(), 1);
        QVERIFY2(failed.first().first().toString().contains(QStringLiteral("connection to the database server was lost")),
                 qPrintable(failed.first().first().toString()));
        QCOMPARE(TestSql::value(db, QStringLiteral("select name from nuitems where uid='T1'")).toString(),
                 QStringLiteral("One"));
        QCOMPARE(TestSql::changeLog(db), QStringList());

        // The same runner is used again, so nothing left from the cut transaction may stand in the
        // way of a new one.
        QVERIFY(runner.transaction([&] {
            return runner.write(QStringLiteral("update nuitems set name='C' where uid='T1'"), {},
                                QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("T1"));
        }));
        QCOMPARE(TestSql::value(db, QStringLiteral("select name from nuitems where uid='T1'")).toString(),
                 QStringLiteral("C"));
        QCOMPARE(TestSql::changeLog(db), QStringList({ TestSql::logEntry("UPDATE", "nuitems", "T1") }));
    }
};

MERIVON_TEST_MAIN(TestServerRestart)
#include "tst_serverrestart.moc"
