// What the user reads when the database cannot be used or written: each message
// says what stops it and what to do, in words that fit what happened.

#include "otherconnection.h"
#include "passthroughvfs.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "storage/dbhandler.h"
#include "storage/kydberrornotifier.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlError>

#include <sqlite3.h>

#include <atomic>

namespace {

// The file layer of this process's SQLite connections, as the system's own but for
// reads of database files at and beyond an offset, which fail as a failing disk's do.
class FailingDisk
{
public:
    // Must run before the first connection is opened, since SQLite ties a connection to its file
    // layer at opening; initTestCase() sees to that.
    static void install() { PassThroughVfs::install("failing-disk", &FailingDisk::passRead); }
    // -1: every read succeeds.
    static void failReadsFrom(qint64 offset) { s_failFrom = offset; }

private:
    // Fails a read that touches any byte at or beyond the offset, also one that begins before it.
    // With the offset at 3000, 1000 bytes read from 2000 end just before it and succeed, while the
    // same amount from 2001 fails. The offset is copied once, so both comparisons use one value
    // even if it is changed meanwhile.
    static int passRead(qint64 offset, int amount)
    {
        const qint64 from = s_failFrom;
        return from >= 0 && offset + amount > from ? SQLITE_IOERR_READ : SQLITE_OK;
    }

    // One value for the whole process, so it outlives the test that set it; cleanup() puts it back
    // to -1.
    static inline std::atomic<qint64> s_failFrom { -1 };
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Chooses the database for the next DBHandler, which is given no path by its caller, so this has
// to come before createAndOpenMasterDBConnection(). Selection 0 goes with a file; the server test
// below sets 1.
void useFile(const QString& path)
{
    QSettings settings;
    settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
    settings.setValue(QStringLiteral("prefDBServerAddress"), path);
    settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
    settings.sync();
}

// A plain SQLite connection of "another program" on a file.
class RawSQLite
{
public:
    // Each object takes a new connection name, RAW_1, RAW_2 and so on, because addDatabase() with
    // a name in use would replace the connection that holds it.
    explicit RawSQLite(const QString& path)
        : m_name(QStringLiteral("RAW_%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        m_open = db.open();
    }
    // The inner block lets the QSqlDatabase go before removeDatabase(), which expects that no copy
    // of the connection is left. For the same reason a copy got from db() must not outlive this
    // object.
    ~RawSQLite()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    // The false keeps the lookup from opening a closed connection, which QSqlDatabase::database()
    // would otherwise do by itself.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool exec(const QString& sql) { return TestSql::exec(db(), sql); }

private:
    static inline int s_count = 0;
    QString m_name;
    bool m_open = false;
};

// A Merivon file made by the program, with tasks whose long names spread it over many
// pages, closed again with every page in the file and none in its log.
bool makeMerivonFile(const QString& path, QString* error)
{
    useFile(path);
    DBHandler handler;
    if (!handler.createAndOpenMasterDBConnection()) {
        *error = handler.lastErrorText();
        return false;
    }
    bool ok = false;
    {
        // The copy of the connection lives in its own block, so that it is gone when the handler
        // closes the connection below.
        const QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName());
        // The recursive query counts i from 1 to 2000, one task for each. hex(zeroblob(200)) gives
        // 400 zeros, of which 380 are kept, so the names alone come to more than 760,000
        // characters. The checkpoint has to follow the insert: it moves the pages from the log
        // into the file and cuts the log to nothing, and the tests that damage or fail the file
        // itself rely on finding the pages there.
        ok = TestSql::exec(
                 db, QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) "
                                    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                                    "select 't' || i, 'task ' || i || substr(hex(zeroblob(200)), 1, 380), 'GLOBAL INBOX' from n"))
            && TestSql::exec(db, QStringLiteral("pragma wal_checkpoint(truncate)"));
    }
    // Closed whether or not the tasks were written, so the caller can open the file afresh with a
    // handler of its own.
    handler.closeMasterDBConnection();
    if (!ok)
        *error = QStringLiteral("the tasks could not be written");
    return ok;
}

// The write-ahead log of another database, whose first page (the list of its tables) is
// in the log: beside a Merivon file it hides Merivon's tables.
bool writeOtherDatabasesLog(const QString& folder, const QString& log)
{
    const QString other = folder + QStringLiteral("/other.db");
    RawSQLite raw(other);
    if (!raw.isOpen() || TestSql::value(raw.db(), QStringLiteral("pragma journal_mode = wal")).toString() != QLatin1String("wal")
        || !raw.exec(QStringLiteral("create table other (id integer primary key, body text)"))
        || !raw.exec(QStringLiteral("pragma wal_checkpoint(truncate)"))
        || !raw.exec(QStringLiteral("create table more (id integer primary key, body text)"))
        || !raw.exec(QStringLiteral("insert into other (body) values ('other')")))
        return false;
    // Copied while raw is still open, since the last connection to close normally moves the log
    // into its database and deletes it. QFile::copy() does not overwrite, so no file may lie at
    // the target yet.
    return QFile::copy(other + QStringLiteral("-wal"), log);
}

// Noise over the root page of the task table, in the file alone.
bool damageTaskTable(const QString& path)
{
    int pageSize = 0;
    int root = 0;
    {
        // A failed query gives 0 for the page size or the root, which the check below turns into a
        // false result. The block closes this connection before the file is written to directly.
        RawSQLite raw(path);
        pageSize = TestSql::value(raw.db(), QStringLiteral("pragma page_size")).toInt();
        root = TestSql::value(raw.db(), QStringLiteral("select rootpage from sqlite_master where name = 'nuitems'")).toInt();
    }
    QFile file(path);
    // Pages are numbered from 1, so root 5 with pages of 4096 bytes begins at 4 * 4096 = 16384.
    // Page 1 holds the list of tables, hence a root below 2 cannot belong to the task table. The
    // file is opened for reading and writing because WriteOnly alone would empty it.
    if (pageSize <= 0 || root < 2 || !file.open(QIODevice::ReadWrite) || !file.seek(qint64(root - 1) * pageSize))
        return false;
    // A table page begins with a byte that tells its kind, and 0xa5 is none of the kinds SQLite
    // knows, so the page is rejected as malformed when it is read.
    const QByteArray noise(pageSize, '\xa5');
    return file.write(noise) == noise.size();
}

// Ends db's session from other and waits until the server has let it go.
bool endSession(const QSqlDatabase& db, const QSqlDatabase& other)
{
    // The process id is asked of the session itself while it still lives; afterwards it could no
    // longer answer.
    const QVariant pid = TestSql::value(db, QStringLiteral("select pg_backend_pid()"));
    if (!pid.isValid()
        || !TestSql::value(other, QStringLiteral("select pg_terminate_backend(?)"), { pid }).toBool())
        return false;
    // pg_terminate_backend() only sends the signal and returns before the session is gone. The
    // loop asks every 10 ms whether the server still lists the process, and gives up after 30
    // seconds, so a caller that gets true can count on the next statement meeting a dead session.
    const QDeadlineTimer deadline(30000);
    while (TestSql::value(other, QStringLiteral("select count(*) from pg_stat_activity where pid = ?"), { pid })
               .toInt()
           > 0) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace

// Each test brings about a failure, takes the text the program would show and compares it with
// what its data row expects. Failures at opening are read from DBHandler, failed writes from the
// writeFailed signal, and a failed read from the runner's lastErrorText().
class TestStorageMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FailingDisk::install(); }
    void init() { TestEnvironment::clearSettings(); }
    // Runs after each data row, also when a check has ended the row early. Reads are let through
    // again first, so that closing does not meet the failing disk. A fresh DBHandler can close the
    // connection because it is found by its name, not through the handler that opened it.
    void cleanup()
    {
        FailingDisk::failReadsFrom(-1);
        if (QSqlDatabase::contains(DBHandler::masterConnectionName()))
            DBHandler().closeMasterDBConnection();
    }

    // Each case: the words the user gets must hold every text of `says` and none of
    // `saysNot`.
    void messageFitsWhatHappened_data()
    {
        // The kind selects the branch of the test below and, for the SQLite cases, also names the
        // folder of the row, so a renamed kind has to be changed in both functions.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<QStringList>("saysNot");
        QTest::newRow("another database's log beside a whole file")
            << "stray log" << QStringList { "-wal", "is whole", "Move" }
            << QStringList { "another program's database", "choose another file" };
        // This row and the next share one branch, found by the common beginning "damaged page".
        // Here the text is that of the failed read; in the next row it is that of the change tried
        // afterwards, which must still speak of damage and not of a database that is read-only.
        QTest::newRow("a damaged page met by a read")
            << "damaged page read" << QStringList { "is damaged", "malformed", "backup", ".recover" }
            << QStringList { "readonly", "read-only" };
        QTest::newRow("a damaged page met by a read, then a change")
            << "damaged page" << QStringList { "is damaged", "backup", ".recover" }
            << QStringList { "readonly", "read-only" };
        QTest::newRow("a full disk under the file")
            << "full disk" << QStringList { "no room left", "Free some space", "database or disk is full" }
            << QStringList {};
        // 53100 is PostgreSQL's code for a full disk and P0001 the one for a plain raise
        // exception. Such codes, severity labels and line breaks are for programs and logs, not
        // for the user's message.
        QTest::newRow("a full disk on the server")
            << "server disk full" << QStringList { "no room left", "Free some space", "PostgreSQL database" }
            << QStringList { "ERROR:", "P0001", "53100", "\t", "\n" };
        // The bytes of the file are whole here and only reading them fails, so the message must
        // not call the file damaged.
        QTest::newRow("a disk that fails reads of a whole file")
            << "disk failure" << QStringList { "the disk reported an error", "disk I/O error" }
            << QStringList { "malformed", "is damaged" };
        QTest::newRow("the server ended the session")
            << "session ended" << QStringList { "connection to the database server was lost", "try again" }
            << QStringList { "\t", "\n", "()", "server closed the connection" };
        // Only the sentence raised by the trigger is meant for the user, without the server's
        // label, code or context lines around it.
        QTest::newRow("the server refused a change")
            << "server refusal" << QStringList { "no tasks today" }
            << QStringList { "ERROR:", "CONTEXT", "PL/pgSQL", "\t", "\n", "P0001" };
    }
    // Every branch provokes one kind of failure and leaves the words in text; the two loops at the
    // end hold them against the row. The server cases work on a PostgreSQL test database, the
    // others on a new Merivon file that was made and closed beforehand.
    void messageFitsWhatHappened()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, says);
        QFETCH(QStringList, saysNot);
        QString text;
        if (kind == QLatin1String("server disk full")) {
            MERIVON_TEST_DATABASE_ON(tdb, "postgres");
            QSqlDatabase db = tdb.db();
            // The server's own code for a full disk, as it gives it when a table cannot grow.
            QVERIFY(TestSql::exec(db, QStringLiteral("create function disk_full() returns trigger language plpgsql as "
                                                     "$$ begin raise exception using errcode = 'disk_full', message = "
                                                     "'could not extend file: No space left on device'; end $$")));
            // The trigger runs before the row is stored, so the insert fails with the disk-full
            // code while the real disk has room.
            QVERIFY(TestSql::exec(db, QStringLiteral("create trigger disk_full before insert on nuitems "
                                                     "for each row execute function disk_full()")));
            KySqlRunner runner(db);
            // The spy records only signals sent while it exists, so it has to be made before the
            // write.
            QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
            QVERIFY(!runner.write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                                  { QStringLiteral("t"), QStringLiteral("t"), QString(KyListIds::Inbox) },
                                  QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("t")));
            // One failed write must be reported once, and the signal and the runner must carry the
            // same words, so that the window and the calling code do not tell different stories.
            QCOMPARE(failed.count(), 1);
            text = failed.first().first().toString();
            QCOMPARE(runner.lastErrorText(), text);
            QVERIFY2(text.contains(db.databaseName()), qPrintable(text));
        } else if (kind == QLatin1String("server refusal")) {
            MERIVON_TEST_DATABASE_ON(tdb, "postgres");
            QSqlDatabase db = tdb.db();
            // Without an errcode the exception gets PostgreSQL's general code P0001, which marks
            // it as a refusal by the database's own rules rather than a technical failure.
            QVERIFY(TestSql::exec(db, QStringLiteral("create function refuse_tasks() returns trigger language plpgsql as "
                                                     "$$ begin raise exception 'no tasks today'; end $$")));
            QVERIFY(TestSql::exec(db, QStringLiteral("create trigger refuse_tasks before insert on nuitems "
                                                     "for each row execute function refuse_tasks()")));
            KySqlRunner runner(db);
            QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
            QVERIFY(!runner.write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                                  { QStringLiteral("t"), QStringLiteral("t"), QString(KyListIds::Inbox) },
                                  QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("t")));
            QCOMPARE(failed.count(), 1);
            // The window's message and the text callers pass on (a sync's refused row).
            text = failed.first().first().toString() + QStringLiteral(" | ") + runner.lastErrorText();
        } else if (kind == QLatin1String("session ended")) {
            MERIVON_TEST_DATABASE_ON(tdb, "postgres");
            QSqlDatabase db = tdb.db();
            // A second session is needed because it must outlive the first, to end it and then
            // watch it disappear.
            OtherConnection other(tdb, QStringLiteral("administrator"));
            QVERIFY2(other.isOpen(), qPrintable(other.errorText()));
            KySqlRunner runner(db);
            QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
            bool ended = false;
            // The session dies inside an open transaction, and the write is tried only once it is
            // gone. The transaction also returns false when endSession() fails, so ended is kept
            // outside the lambda to tell that case from the failed write that is wanted.
            QVERIFY(!runner.transaction([&] {
                ended = endSession(db, other.db());
                return ended
                    && runner.write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                                    { QStringLiteral("t"), QStringLiteral("t"), QString(KyListIds::Inbox) },
                                    QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("t"));
            }));
            QVERIFY(ended);
            // The transaction cannot be finished on the dead session either, yet the user must get
            // one message and not a second for the aftermath.
            QCOMPARE(failed.count(), 1);
            text = failed.first().first().toString();
        } else {
            // "stray log" becomes the folder "stray-log", so the files of one row do not meet
            // those of another.
            const QString folder = TestEnvironment::instance()->makeFolder(kind.simplified().replace(QLatin1Char(' '), QLatin1Char('-')));
            const QString path = folder + QStringLiteral("/m.mvl");
            // SQLite looks for the log under this very name, the database's path followed by
            // "-wal"; a file placed there is taken for the database's own.
            const QString log = path + QStringLiteral("-wal");
            QString error;
            QVERIFY2(makeMerivonFile(path, &error), qPrintable(error));
            useFile(path);
            DBHandler handler;
            if (kind == QLatin1String("stray log")) {
                QVERIFY(writeOtherDatabasesLog(folder, log));
                // Both files are read before the opening is tried, since SQLite may write a log's
                // pages into the database or remove the log when it opens and closes a file.
                const QByteArray fileBefore = fileBytes(path);
                const QByteArray logBefore = fileBytes(log);
                QVERIFY(!handler.createAndOpenMasterDBConnection());
                text = handler.lastErrorText();
                QVERIFY2(text.contains(log), qPrintable(text));
                // Left byte for byte; without the log the file is whole again.
                QCOMPARE(fileBytes(path), fileBefore);
                QCOMPARE(fileBytes(log), logBefore);
                QVERIFY(QFile::remove(log));
                // The same handler must be able to open the file after its failed try, and all
                // 2000 tasks must be there, which shows that the message was right to call the
                // file whole.
                QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
                QCOMPARE(TestSql::value(QSqlDatabase::database(DBHandler::masterConnectionName()),
                                        QStringLiteral("select count(*) from nuitems"))
                             .toInt(),
                         2000);
            } else if (kind == QLatin1String("full disk")) {
                QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
                QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName());
                // The file may not grow by another page: SQLite answers as on a full disk.
                const int pages = TestSql::value(db, QStringLiteral("pragma page_count")).toInt();
                QVERIFY(pages > 0);
                QCOMPARE(TestSql::value(db, QStringLiteral("pragma max_page_count = %1").arg(pages)).toInt(), pages);
                KySqlRunner runner(db);
                QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
                // With pages of 4096 bytes this text needs some 16 of them, far more than the free
                // space left inside the pages of the table could take.
                const QString big(64 * 1024, QLatin1Char('x'));
                QVERIFY(!runner.write(QStringLiteral("insert into nuitems (uid, name, comment, nuprojects_uid) "
                                                     "values (?, ?, ?, ?)"),
                                      { QStringLiteral("big"), QStringLiteral("Big"), big, QString(KyListIds::Inbox) },
                                      QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("big")));
                QCOMPARE(failed.count(), 1);
                text = failed.first().first().toString();
                QCOMPARE(runner.lastErrorText(), text);
                QVERIFY2(text.contains(path), qPrintable(text));
            } else if (kind.startsWith(QLatin1String("damaged page"))) {
                QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
                QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName());
                // The damage comes after the opening, so that it is a later read that meets it and
                // not the start of the program.
                QVERIFY(damageTaskTable(path));
                // Another program's change makes the connection read its pages anew.
                {
                    RawSQLite raw(path);
                    // The row goes into nucontexts, whose pages are untouched, so this insert
                    // succeeds although the task table is already damaged.
                    QVERIFY(raw.exec(QStringLiteral("insert into nucontexts (uid, subject) values ('c', 'Other')")));
                }
                KySqlRunner runner(db);
                bool read = true;
                // The flag tells failure from a result: no task has a name beginning with x, so a
                // successful count would be 0 and the value alone would say little.
                runner.value(QStringLiteral("select count(*) from nuitems where name like 'x%'"), {}, &read);
                QVERIFY(!read);
                if (kind == QLatin1String("damaged page read")) {
                    // Taken at once, because the change below fails too and sets the runner's last
                    // error anew.
                    text = runner.lastErrorText();
                    QVERIFY2(text.contains(path), qPrintable(text));
                }
                // Made only after the read, so the count below covers the change alone.
                QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
                // The change is aimed at a table that is not damaged and must fail all the same,
                // because the runner has met damage on this connection before.
                QVERIFY(!runner.run(QStringLiteral("insert into nucontexts (uid, subject) values (?, ?)"),
                                    { QStringLiteral("c2"), QStringLiteral("Mine") }));
                QCOMPARE(failed.count(), 1);
                if (kind == QLatin1String("damaged page")) {
                    text = failed.first().first().toString();
                    QCOMPARE(runner.lastErrorText(), text);
                    QVERIFY2(text.contains(path), qPrintable(text));
                }
            } else {
                // The last quarter: the list of tables lies before it.
                FailingDisk::failReadsFrom(QFileInfo(path).size() / 4 * 3);
                QVERIFY(!handler.createAndOpenMasterDBConnection());
                text = handler.lastErrorText();
                QVERIFY2(text.contains(path), qPrintable(text));
            }
        }
        // A failed check prints the missing part together with the whole message, since the row's
        // name alone would not show what was said instead.
        for (const QString& part : std::as_const(says))
            QVERIFY2(text.contains(part), qPrintable(QStringLiteral("\"%1\" not in: %2").arg(part, text)));
        for (const QString& part : std::as_const(saysNot))
            QVERIFY2(!text.contains(part), qPrintable(QStringLiteral("\"%1\" in: %2").arg(part, text)));
    }

    // The database server cannot be reached, or has no such database, when the program
    // opens it: our sentence, then the client library's lines, each a sentence of its own
    // on one line, without the server's severity label or the driver's own words, then
    // what to check.
    void serverThatCannotBeOpenedAtStart_data()
    {
        // An empty host is a marker: the test replaces it with a new folder, which does not exist
        // yet when the rows are written.
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        // An empty folder: its socket leads to no server.
        QTest::newRow("no server at the socket's folder") << QString() << "merivon";
        // Nothing listens there: the test's server takes no network connections.
        QTest::newRow("no server on the host's port") << "127.0.0.1" << "merivon";
        QTest::newRow("a database the server does not have")
            << qEnvironmentVariable("PGHOST") << "merivon_no_such_database";
    }
    void serverThatCannotBeOpenedAtStart()
    {
        QFETCH(QString, host);
        QFETCH(QString, database);
        // Without a server the test fails rather than being skipped, so a wrongly set up run does
        // not look like a success.
        QVERIFY2(!qEnvironmentVariableIsEmpty("PGHOST"), "PGHOST names no PostgreSQL server (scripts/test starts one)");
        // PostgreSQL's client library takes a host that begins with a slash for the folder of a
        // local socket, so a path can stand where a host name is expected.
        if (host.isEmpty())
            host = TestEnvironment::instance()->makeFolder(QStringLiteral("nosocket"));
        const QString user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
        {
            QSettings settings;
            settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 1);
            settings.setValue(QStringLiteral("prefDBServerAddress"), host);
            settings.setValue(QStringLiteral("prefDBDatabaseName"), database);
            settings.setValue(QStringLiteral("prefDBLoginUser"), user);
            settings.sync();
        }
        DBHandler handler;
        QVERIFY(!handler.createAndOpenMasterDBConnection());
        const QString text = handler.lastErrorText();

        // What the client library says, line by line, to a connection of the same kind.
        QStringList lines;
        {
            // The expected lines are asked of the client library on the spot, because their
            // wording changes with its version, language and the kind of failure. Host, database
            // and user must equal those in the settings, or the two texts could differ.
            // databaseText() holds the library's lines without the driver's own "Unable to
            // connect".
            QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("probe"));
            probe.setHostName(host);
            probe.setDatabaseName(database);
            probe.setUserName(user);
            QVERIFY(!probe.open());
            for (const QString& line : probe.lastError().databaseText().split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty())
                    lines << line.simplified();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
        // With no lines the loop below would check nothing of what the library said.
        QVERIFY2(!lines.isEmpty(), "the client library said nothing");

        // The space at the end is part of the sentence, so its size is the index where the next
        // one must begin.
        const QString ours = QStringLiteral("The PostgreSQL database \"%1\" on \"%2\" cannot be opened. ").arg(database, host);
        QVERIFY2(text.startsWith(ours), qPrintable(text));
        for (const char* raw : { "\n", "\t", "FATAL", "ERROR:", "Unable to connect" })
            QVERIFY2(!text.contains(QLatin1String(raw)), qPrintable(QStringLiteral("\"%1\" in: %2").arg(QLatin1String(raw), text)));
        // Each line follows ours as a sentence: begun with a capital, ended with a stop.
        static const QRegularExpression severity(QStringLiteral("(?:FATAL|ERROR):\\s+"));
        // On each pass from is the index in text where the next sentence has to start. Searching
        // onward from there keeps the lines in order and lets nothing stand between them.
        qsizetype from = ours.size();
        for (QString line : std::as_const(lines)) {
            line = line.remove(severity).simplified();
            // The first letter is left out of the search, since the message may have changed it to
            // a capital, and is compared by itself below. For "connection refused" with from at
            // 60, the rest must be found at 61; any later place, or -1, fails.
            const qsizetype at = text.indexOf(line.mid(1), from);
            QVERIFY2(at == from + 1, qPrintable(QStringLiteral("\"%1\" not next in: %2").arg(line, text)));
            QCOMPARE(text.at(from), line.at(0).toUpper());
            // The index just after the line: with at 61 and a line of 18 characters it is 61 + 18
            // - 1 = 78. There a stop must follow, unless the line brings its own stop or question
            // mark.
            const qsizetype end = at + line.size() - 1;
            const bool ended = line.endsWith(QLatin1Char('.')) || line.endsWith(QLatin1Char('?'))
                || (end < text.size() && text.at(end) == QLatin1Char('.'));
            QVERIFY2(ended, qPrintable(QStringLiteral("\"%1\" runs on in: %2").arg(line, text)));
            // Steps over the added stop, if there is one, and the space. From 78 that gives 80
            // with an added stop and 79 without. After the last line from points at the closing
            // advice, which must then be the entire rest of the text.
            from = end + (line.endsWith(QLatin1Char('.')) || line.endsWith(QLatin1Char('?')) ? 0 : 1) + 1;
        }
        // Then what to check, in our words.
        QCOMPARE(text.mid(from), QStringLiteral("Check that the database server is running and can be reached, and "
                                                "that the database and the user exist on it."));
    }
};

MERIVON_TEST_MAIN(TestStorageMessages)
#include "tst_storagemessages.moc"
