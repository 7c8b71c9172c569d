// TEST_TIMEOUT: 300
#include "processlocks.h"
#include "sqliteshell.h"
#include "testenvironment.h"
#include "testdatabase.h"
#include "testmounts.h"
#include "testsql.h"

#include "storage/dbhandler.h"
#include "storage/kydberrornotifier.h"
#include "storage/kyschema.h"
#include "storage/kysqlitetuning.h"
#include "storage/kysqlrunner.h"
#include "storage/preferencesdbhandlerlocal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>

#include <atomic>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Settings are how the tests choose the file that DBHandler opens. The path goes under both the
// address and the name key, and sync() writes it out before a handler reads it. A test calls this
// again whenever another file is to be the master database.
void writeSQLiteSettings(const QString& path)
{
    QSettings settings;
    settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
    settings.setValue(QStringLiteral("prefDBServerAddress"), path);
    settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
    settings.sync();
}

// The handler lives just for this call, but the connection stays registered with Qt under
// masterConnectionName(), so a test can use it afterwards and closeConnection() has to end it.
// error must point to a string; it is overwritten on success as well as on failure.
bool openMaster(QString* error)
{
    DBHandler handler;
    const bool ok = handler.createAndOpenMasterDBConnection();
    *error = handler.lastErrorText();
    return ok;
}

// A name that is not registered is left alone, so cleanup() may call this after a test has already
// closed the connection itself.
void closeConnection(const QString& name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        // The handle lives in its own block because Qt wants no QSqlDatabase copy left when
        // removeDatabase() runs; otherwise it warns that the connection is still in use and its
        // queries stop working. The false keeps the lookup from opening a closed connection again.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A file that cannot be opened gives the same empty array as an empty file. Two such readings
// would compare equal, so a test that relies on the comparison should first check that the earlier
// reading holds something.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the suffixes of the side files that exist, in a fixed order, so an empty list means that
// neither a rollback journal nor a write-ahead log is left. SQLite removes the log and its shared
// memory file when the last connection closes normally, so ask after closing.
QStringList companions(const QString& path)
{
    QStringList found;
    for (const char* suffix : { "-journal", "-wal", "-shm" }) {
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            found << QLatin1String(suffix);
    }
    return found;
}

// A plain SQLite connection of "another program" on a file.
class RawSQLite
{
public:
    // The counter gives RAW_1, RAW_2 and so on, since addDatabase() with a name already in use
    // would replace the earlier connection. A failed open is just remembered, so callers ask
    // isOpen() or check their first statement.
    explicit RawSQLite(const QString& path)
        : m_name(QStringLiteral("RAW_%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        m_open = db.open();
    }
    // Closing by name works as long as no handle taken from db() outlives this object.
    ~RawSQLite() { closeConnection(m_name); }
    bool isOpen() const { return m_open; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool exec(const QString& sql) { return TestSql::exec(db(), sql); }
    QVariant value(const QString& sql) { return TestSql::value(db(), sql); }

private:
    static int s_count;
    QString m_name;
    bool m_open = false;
};
int RawSQLite::s_count = 0;

// A Merivon database made by the program itself, closed again; tasks with long
// names spread it over many pages.
bool makeMerivonFile(const QString& path, int tasks, QString* error)
{
    // The settings still point at this path after the function returns.
    writeSQLiteSettings(path);
    if (!openMaster(error))
        return false;
    bool ok = true;
    {
        // The runner works on the master connection, so it has its own block and is gone before
        // closeConnection() removes that connection.
        KySqlRunner runner;
        // One transaction spares a commit for each row, which matters with 3000 tasks. The loop
        // stops at the first insert that fails.
        ok = runner.transaction([&] {
            for (int i = 0; i < tasks; ++i) {
                // Uids run from t0 upwards, so the pattern t% counts them. The name is one letter
                // repeated 400 times, starting again at 'a' for task 26; 200 tasks thus hold
                // 80,000 characters of names, more than 16 pages of 4096 bytes, which are 65,536.
                if (!runner.run(QStringLiteral("insert into nuitems (uid, name) values (?, ?)"),
                                { QStringLiteral("t%1").arg(i), QString(400, QLatin1Char('a' + i % 26)) }))
                    return false;
            }
            return true;
        });
        if (!ok)
            *error = runner.lastErrorText();
    }
    // With the last connection closed, SQLite moves the log into the main file and deletes it. The
    // file is then complete on its own, so tests may compare its bytes or damage it directly.
    closeConnection(DBHandler::masterConnectionName());
    return ok;
}

// Overwrites the root page of table, or pages 2 to 12 without one, with noise.
bool overwritePages(const QString& path, const QString& table)
{
    int pageSize = 0;
    // SQLite numbers pages from 1. Page 1 holds the file header and the start of the schema and is
    // kept out of the range, so the file still looks like a proper database and the damage shows
    // when later pages are read.
    int first = 2;
    int last = 12;
    {
        // The connection is closed at the end of this block, before the bytes are overwritten, so
        // SQLite neither holds the file nor writes to it meanwhile.
        RawSQLite raw(path);
        if (!raw.isOpen())
            return false;
        pageSize = raw.value(QStringLiteral("pragma page_size")).toInt();
        if (!table.isEmpty()) {
            // An unknown table gives no value, which toInt() turns into 0; the check for first < 2
            // below then refuses it instead of writing at a wrong place.
            first = last = TestSql::value(raw.db(), QStringLiteral("select rootpage from sqlite_master where name = ?"),
                                          { table })
                               .toInt();
        }
    }
    QFile file(path);
    // Page n starts at (n - 1) * pageSize: with pages of 4096 bytes, page 2 starts at byte 4096.
    // The cast to qint64 comes before the multiplication, so a large file does not overflow an
    // int.
    if (pageSize <= 0 || first < 2 || !file.open(QIODevice::ReadWrite) || !file.seek(qint64(first - 1) * pageSize))
        return false;
    // Pages 2 to 12 are 11 pages, or 45,056 bytes at 4096 each. The file has to be longer than
    // that, or the write would make it grow instead of damaging it.
    const QByteArray noise(pageSize * (last - first + 1), '\xa5');
    return file.write(noise) == noise.size();
}

// A failed query gives -1, which no real count equals, so a comparison with the expected number
// fails instead of passing for an empty table.
int taskCount(const QSqlDatabase& db, const QString& uidPattern)
{
    bool ok = false;
    const QVariant count = KySqlRunner(db).value(QStringLiteral("select count(*) from nuitems where uid like ?"),
                                                 { uidPattern }, &ok);
    return ok ? count.toInt() : -1;
}

// The order makes two lists from the same database directly comparable, whatever order the server
// would return the rows in.
QStringList pgIndexNames(const QSqlDatabase& db)
{
    return TestSql::column(db, QStringLiteral("select indexname from pg_indexes where schemaname = current_schema() order by 1"));
}

// Makes a FIFO's reader go on after a while, should an open block on it.
class FifoUnblocker
{
public:
    explicit FifoUnblocker(const QString& path)
        : m_path(QFile::encodeName(path))
        , m_thread([this] {
            // 300 waits of 10 ms give about 3 seconds before the thread steps in. That is longer
            // than the 2 seconds the test allows, so an open that blocks on the FIFO ends as a
            // failed check and not as a test that hangs.
            for (int i = 0; i < 300 && !m_done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (!m_done) {
                // Without O_NONBLOCK this open would itself wait for a reader. With it, the call
                // fails at once while nobody reads; when a reader is waiting in its own open, both
                // succeed, and closing this end gives the reader an end of file. It repeats
                // because more than one open may block.
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        })
    {
    }
    ~FifoUnblocker()
    {
        // The flag has to be set before the join, as both loops run until they see it. The thread
        // looks at it between sleeps of 10 ms, so the join ends soon after.
        m_done = true;
        m_thread.join();
    }

private:
    QByteArray m_path;
    std::atomic<bool> m_done{false};
    // Declared last on purpose: members are initialised in this order, and the thread uses m_path
    // and m_done as soon as it starts.
    std::thread m_thread;
};

// bind() creates the socket's entry in the file system, and closing the descriptor does not remove
// it. The path therefore stays a socket that nobody listens on.
bool makeSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The comparison is >= so that one byte is left for the terminating zero, which the zeroed
    // address already supplies. On Linux, where sun_path has 108 bytes, 107 is the longest path
    // taken.
    if (native.size() >= static_cast<int>(sizeof address.sun_path)) {
        ::close(fd);
        return false;
    }
    std::memcpy(address.sun_path, native.constData(), native.size());
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// Tests how the program opens, checks, refuses and keeps database files. Most tests prepare a file
// or server database, point the settings at it, try to open it as the master connection, and then
// compare the error text and the state of the database with what was there before. Qt Test runs
// each private slot as a test, once for each row of the matching _data slot, with init() before
// and cleanup() after every run.
class TestDatabaseFiles : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }
    // This runs even when a failed check has returned early from the test, so an open master
    // connection does not reach the next one.
    void cleanup() { closeConnection(DBHandler::masterConnectionName()); }

    void nonRegularPathIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        // The word the error has to contain, so that the user learns what kind of thing the path
        // is.
        QTest::addColumn<QString>("named");
        QTest::newRow("fifo") << "fifo" << "FIFO";
        QTest::newRow("folder") << "folder" << "folder";
        QTest::newRow("device") << "device" << "device";
        QTest::newRow("socket") << "socket" << "socket";
    }
    void nonRegularPathIsRefusedAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, named);
        // Short: a socket path may hold about 100 bytes.
        const QString folder = QDir::tempPath() + QStringLiteral("/mv-nr-%1").arg(::getpid());
        // Clears what an earlier process with the same id may have left; mkfifo() and bind() fail
        // on a path that already exists.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const auto removeFolder = qScopeGuard([&] { QDir(folder).removeRecursively(); });
        QString path = folder + QStringLiteral("/db.mvl");
        if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("device"))
            path = QStringLiteral("/dev/null");
        else
            QVERIFY(makeSocket(path));
        struct stat before;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);

        writeSQLiteSettings(path);
        QElapsedTimer timer;
        timer.start();
        {
            // The block ends before the time is read, so the measured time includes the join of
            // the helper thread.
            FifoUnblocker unblocker(path);
            QString error;
            QVERIFY(!openMaster(&error));
            QVERIFY2(error.contains(named) && error.contains(QStringLiteral("not a regular file")),
                     qPrintable(error));
            PreferencesDBHandlerLocal local;
            // The Storage page's own check has to refuse the path as well, so both ways to a
            // database are tried on the same node.
            QVERIFY(!local.createDatabaseWithPath(path));
            QVERIFY2(local.lastErrorText().contains(named), qPrintable(local.lastErrorText()));
        }
        QVERIFY2(timer.elapsed() < 2000, "the open waited on the path");
        struct stat after;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &after) == 0);
        // The same type, permissions and inode show that the node was neither changed nor replaced
        // by a new file of the same name.
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QVERIFY(!QSqlDatabase::database(DBHandler::masterConnectionName(), false).isOpen());
        if (kind != QLatin1String("device"))
            QCOMPARE(companions(path), QStringList());
    }

    void foreignSQLiteFileIsLeftAlone_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("other program") << QStringList {
            QStringLiteral("create table notes (id integer primary key, body text)"),
            QStringLiteral("insert into notes (body) values ('keep me')"),
        };
        // One table shares its name with a table of the program, which must not be enough to take
        // the file for a Merivon database.
        QTest::newRow("table called nusync") << QStringList {
            QStringLiteral("create table nusync (id integer primary key, device text, token blob)"),
            QStringLiteral("create table settings (k text, v text)"),
            QStringLiteral("insert into nusync (device) values ('phone')"),
        };
        // This file has no table at all, yet its schema is not empty, so it must not count as a
        // new file to be filled.
        QTest::newRow("a view only") << QStringList { QStringLiteral("create view answer as select 42") };
    }
    void foreignSQLiteFileIsLeftAlone()
    {
        QFETCH(QStringList, statements);
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("foreign"))
            + QStringLiteral("/other.db");
        {
            RawSQLite raw(path);
            QVERIFY(raw.isOpen());
            for (const QString& statement : statements)
                QVERIFY(raw.exec(statement));
        }
        const QByteArray before = fileBytes(path);
        QVERIFY(!before.isEmpty());

        writeSQLiteSettings(path);
        QString error;
        QVERIFY(!openMaster(&error));
        QVERIFY2(error.contains(QStringLiteral("another program")), qPrintable(error));
        PreferencesDBHandlerLocal local;
        QVERIFY(!local.createDatabaseWithPath(path));
        QVERIFY2(local.lastErrorText().contains(QStringLiteral("another program")),
                 qPrintable(local.lastErrorText()));

        // Comparing every byte also catches changes that no query would show, such as a new
        // journal mode in the header.
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(companions(path), QStringList());
        QVERIFY(!QSqlDatabase::database(DBHandler::masterConnectionName(), false).isOpen());
    }

    // An SQLite file that holds nothing yet is as good as an empty one.
    void sqliteFileWithoutTablesBecomesDatabase()
    {
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("notables"))
            + QStringLiteral("/n.mvl");
        {
            RawSQLite raw(path);
            // SQLite leaves a new file at zero bytes until the first write. Setting user_version
            // forces that write, so the file gets a valid header while its schema stays empty.
            QVERIFY(raw.exec(QStringLiteral("pragma user_version = 7")));
        }
        QVERIFY(fileBytes(path).startsWith("SQLite format 3"));
        writeSQLiteSettings(path);
        QString error;
        QVERIFY2(openMaster(&error), qPrintable(error));
        KySqlRunner runner;
        // The three projects come from the program's own set-up, so they show that the file was
        // filled as a new database and not merely opened.
        QCOMPARE(runner.value(QStringLiteral("select count(*) from nuprojects")).toInt(), 3);
    }

    void incompleteDatabaseIsRefused_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("named");
        for (const char* driver : { "sqlite", "postgres" }) {
            const QByteArray d(driver);
            QTest::newRow(d + " table missing") << QString::fromLatin1(driver)
                                                << QStringList { QStringLiteral("drop table nureminders") }
                                                << QStringList { QStringLiteral("table nureminders") };
            // SQLite refuses to drop a column that an index uses, so the index goes first.
            // PostgreSQL would drop it along with the column.
            QTest::newRow(d + " column missing")
                << QString::fromLatin1(driver)
                << QStringList { QStringLiteral("drop index if exists nuitems_super_uid_uid"),
                                 QStringLiteral("alter table nuitems drop column super_uid") }
                << QStringList { QStringLiteral("column nuitems.super_uid") };
            // Three parts are missing at once, and the error has to name them all, not stop at the
            // first.
            QTest::newRow(d + " several") << QString::fromLatin1(driver)
                                          << QStringList { QStringLiteral("alter table nuprojects drop column status"),
                                                           QStringLiteral("alter table nucontexts drop column flagged"),
                                                           QStringLiteral("drop table nusync") }
                                          << QStringList { QStringLiteral("column nuprojects.status"),
                                                           QStringLiteral("column nucontexts.flagged"),
                                                           QStringLiteral("table nusync") };
        }
    }
    void incompleteDatabaseIsRefused()
    {
        QFETCH(QString, driver);
        QFETCH(QStringList, statements);
        QFETCH(QStringList, named);
        MERIVON_TEST_DATABASE(tdb);
        for (const QString& statement : statements)
            QVERIFY(TestSql::exec(tdb.db(), statement));
        const bool sqlite = driver == QLatin1String("sqlite");
        QStringList indexesBefore;
        QByteArray bytesBefore;
        if (sqlite) {
            // Closing moves the log into the file, so the bytes read next already contain the
            // dropped tables and columns.
            closeConnection(DBHandler::masterConnectionName());
            bytesBefore = fileBytes(tdb.sqliteFilePath());
        } else {
            // A server database has no file to compare. Its index names serve instead: an open
            // that created indexes before it refused the database would change the list.
            indexesBefore = pgIndexNames(tdb.db());
        }

        DBHandler handler;
        QVERIFY(!handler.createAndOpenMasterDBConnection());
        const QString error = handler.lastErrorText();
        QVERIFY2(error.contains(QStringLiteral("incomplete")), qPrintable(error));
        for (const QString& item : named)
            QVERIFY2(error.contains(item), qPrintable(error));
        QVERIFY(!QSqlDatabase::database(DBHandler::masterConnectionName(), false).isOpen());

        // Nothing was created in it.
        if (sqlite) {
            QCOMPARE(fileBytes(tdb.sqliteFilePath()), bytesBefore);
            QCOMPARE(companions(tdb.sqliteFilePath()), QStringList());
        } else {
            // The refused open leaves no usable master connection, so the indexes are read through
            // a separate one.
            QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("PGCHECK"));
            check.setHostName(qEnvironmentVariable("PGHOST"));
            check.setUserName(qEnvironmentVariable("PGUSER"));
            check.setDatabaseName(tdb.postgresDatabaseName());
            QVERIFY(check.open());
            QCOMPARE(pgIndexNames(check), indexesBefore);
            check.close();
            // Assigning an empty handle lets go of the connection, which Qt requires before
            // removeDatabase().
            check = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("PGCHECK"));
        }
    }

    void extraTablesAndColumnsAreFine_data() { TestDatabase::addDriverColumn(); }
    void extraTablesAndColumnsAreFine()
    {
        MERIVON_TEST_DATABASE(tdb);
        // The check asks whether the parts the program needs are there, not whether the schema is
        // exactly its own, so additions by others must not stop the open.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter table nuitems add column colour text")));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("create table plugin_notes (body text)")));
        DBHandler handler;
        QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
    }

    void damagedFileShowsTheDatabaseText_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("text");
        QTest::newRow("truncated") << "truncated" << "database disk image is malformed";
        QTest::newRow("broken header") << "header" << "file is not a database";
        QTest::newRow("locked") << "locked" << "another program holds its write lock";
        // Damage beyond the first page, which the schema alone does not show.
        QTest::newRow("task table's root page") << "root nuitems" << "database disk image is malformed";
        QTest::newRow("change log's root page") << "root nusynclog" << "database disk image is malformed";
        QTest::newRow("pages 2 to 12") << "pages" << "database disk image is malformed";
    }
    void damagedFileShowsTheDatabaseText()
    {
        QFETCH(QString, damage);
        QFETCH(QString, text);
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("damaged"))
            + QStringLiteral("/d.mvl");
        QString error;
        QVERIFY2(makeMerivonFile(path, 200, &error), qPrintable(error));
        // More than 16 pages of 4096 bytes make sure that cutting the file after its first page
        // loses data, and that pages 2 to 12 lie inside it.
        QVERIFY(QFileInfo(path).size() > 16 * 4096);

        std::unique_ptr<RawSQLite> holder;
        if (damage == QLatin1String("truncated")) {
            // The first page stays, with its header and the start of the schema, but the pages it
            // refers to are gone.
            QVERIFY(QFile::resize(path, 4096));
        } else if (damage == QLatin1String("header")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Bytes 16 and 17 of the header hold the page size, high byte first. SQLite takes
            // powers of two from 512 up, so 3 makes it reject the file although the signature
            // before it is intact.
            QVERIFY(file.seek(16));
            QCOMPARE(file.write("\x00\x03", 2), qint64(2));   // a page size of 3 bytes
        } else if (damage.startsWith(QLatin1String("root ")) || damage == QLatin1String("pages")) {
            // For "root nuitems", mid(5) skips "root " and leaves the table name nuitems.
            QVERIFY(overwritePages(path, damage == QLatin1String("pages") ? QString() : damage.mid(5)));
        } else {
            // An older file in rollback mode, held by another program's write.
            holder = std::make_unique<RawSQLite>(path);
            QCOMPARE(holder->value(QStringLiteral("pragma journal_mode = delete")).toString(),
                     QStringLiteral("delete"));
            QVERIFY(holder->exec(QStringLiteral("begin exclusive")));
        }

        writeSQLiteSettings(path);
        const QByteArray before = fileBytes(path);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!openMaster(&error));
        QVERIFY2(error.contains(text), qPrintable(error));
        QVERIFY2(error.contains(path), qPrintable(error));
        // Qt reports a parameter count mismatch when values are bound to a statement that failed
        // to prepare. That text would hide the real reason from the user.
        QVERIFY2(!error.contains(QStringLiteral("Parameter count")), qPrintable(error));
        QVERIFY(!QSqlDatabase::database(DBHandler::masterConnectionName(), false).isOpen());
        if (holder) {
            // The open has to wait for the lock about as long as the busy timeout before it gives
            // up; 500 ms are allowed for imprecise timing.
            QVERIFY(timer.elapsed() >= KySQLiteTuning::BusyTimeoutMs - 500);
            holder->exec(QStringLiteral("rollback"));
        } else {
            // Left as it was: not a byte written, no journal left beside it.
            QCOMPARE(fileBytes(path), before);
            QCOMPARE(companions(path), QStringList());
        }
    }

    // An intact file beside the write-ahead log of another database (left by some
    // other tool's crash) reads as damaged and is refused, naming the log as what stops
    // it. The file and the log stay byte for byte as they were: without the stray log
    // the file is whole again.
    void foreignLogIsLeftAsItWas()
    {
        const QString folder = TestEnvironment::instance()->makeFolder(QStringLiteral("foreignlog"));
        const QString path = folder + QStringLiteral("/f.mvl");
        const QString log = path + QStringLiteral("-wal");
        QString error;
        QVERIFY2(makeMerivonFile(path, 200, &error), qPrintable(error));
        QCOMPARE(companions(path), QStringList());
        {
            // Another database's log: its file written through, then changed in the log alone.
            const QString other = folder + QStringLiteral("/other.db");
            RawSQLite raw(other);
            QVERIFY(raw.isOpen());
            QCOMPARE(raw.value(QStringLiteral("pragma journal_mode = wal")).toString(), QStringLiteral("wal"));
            QVERIFY(raw.exec(QStringLiteral("create table other (id integer primary key, body text)")));
            for (int i = 0; i < 400; ++i)
                QVERIFY(raw.exec(QStringLiteral("insert into other (body) values ('%1')").arg(QString(300, QLatin1Char('o')))));
            // The checkpoint writes everything into the other database's file and cuts its log to
            // zero length. The log then holds just the update that follows, which touches the 57
            // rows whose id divides by 7.
            QVERIFY(raw.exec(QStringLiteral("pragma wal_checkpoint(truncate)")));
            QVERIFY(raw.exec(QStringLiteral("update other set body = 'changed' where id % 7 = 0")));
            // The copy is made while the connection is open, because closing it would empty and
            // delete the log.
            QVERIFY(QFile::copy(other + QStringLiteral("-wal"), log));
        }
        const QByteArray file = fileBytes(path);
        const QByteArray logBytes = fileBytes(log);
        QVERIFY(!logBytes.isEmpty());

        writeSQLiteSettings(path);
        QVERIFY(!openMaster(&error));
        QVERIFY2(error.contains(log), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("Move")), qPrintable(error));
        // This asks for more than a closed connection: its name must be gone from Qt's list too.
        QVERIFY(!QSqlDatabase::contains(DBHandler::masterConnectionName()));
        QCOMPARE(fileBytes(path), file);
        QCOMPARE(fileBytes(log), logBytes);

        QVERIFY(QFile::remove(log));
        // The shared memory file may or may not exist, so the result is not checked. It belongs to
        // the log just removed.
        QFile::remove(path + QStringLiteral("-shm"));
        QVERIFY2(openMaster(&error), qPrintable(error));
        QCOMPARE(taskCount(QSqlDatabase::database(DBHandler::masterConnectionName()), QStringLiteral("t%")), 200);
    }

    // The Storage page checks a file before it is used; the file in use, chosen again, is
    // read by SQLite alone, so the program keeps its locks on it: another program that
    // opens and closes it leaves the log, and a later change is in what it reads.
    void theFileInUseIsCheckedWithItsLocksKept()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        const QString path = tdb.sqliteFilePath();
        // Without a lock held at the start, the same check after createDatabaseWithPath() would
        // prove nothing.
        QVERIFY(ProcessLocks::heldOn(path) > 0);

        PreferencesDBHandlerLocal check;
        // POSIX locks belong to the process: closing any descriptor of the file drops them all,
        // even those SQLite took through another one. A check that opened the file itself would
        // lose them here.
        QVERIFY2(check.createDatabaseWithPath(path), qPrintable(check.lastErrorText()));
        QVERIFY2(ProcessLocks::heldOn(path) > 0, "the locks on the file went with its check");
        QString output;
        QVERIFY2(SQLiteShell::run(path, QStringLiteral("select count(*) from nuitems;"), &output), qPrintable(output));
        // The last connection to close removes the log, and SQLite tells by the locks whether it
        // is the last. Had the program's locks gone, the shell would have deleted a log still in
        // use.
        QVERIFY2(QFileInfo::exists(path + QStringLiteral("-wal")), "the other program removed the log");
        QVERIFY(TestSql::insertRow(tdb.db(), QStringLiteral("nuitems"),
                                   { { "uid", "T1" }, { "name", "Mend the fence" }, { "nuprojects_uid", "GLOBAL INBOX" } }));
        // If the log had been deleted, the insert would have gone into a file without a name, and
        // the shell would not find the row.
        QVERIFY2(SQLiteShell::run(path, QStringLiteral("select name from nuitems where uid = 'T1';"), &output),
                 qPrintable(output));
        QCOMPARE(output, QStringLiteral("Mend the fence"));
    }

    // Start-up checks the pages while the window is made and shown: the file opens
    // and reads, every write waits for the verdict, and damage refuses the write and
    // the file. The end of the check is told without a write asking for it, so the
    // window takes the verdict as soon as it is there.
    void backgroundCheckHoldsWritesUntilItsVerdict_data()
    {
        QTest::addColumn<QString>("damagedTable");
        // False lets the insert run into the unfinished check and wait for it; true waits for the
        // signal first, so the verdict is there before any write.
        QTest::addColumn<bool>("told");
        QTest::newRow("sound, taken by a write") << QString() << false;
        QTest::newRow("task table's root page, taken by a write") << "nuitems" << false;
        QTest::newRow("change log's root page, taken by a write") << "nusynclog" << false;
        QTest::newRow("sound, told") << QString() << true;
        QTest::newRow("task table's root page, told") << "nuitems" << true;
        QTest::newRow("change log's root page, told") << "nusynclog" << true;
    }
    void backgroundCheckHoldsWritesUntilItsVerdict()
    {
        QFETCH(QString, damagedTable);
        QFETCH(bool, told);
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("checked"))
            + QStringLiteral("/c.mvl");
        QString error;
        QVERIFY2(makeMerivonFile(path, 200, &error), qPrintable(error));
        if (!damagedTable.isEmpty())
            QVERIFY(overwritePages(path, damagedTable));
        writeSQLiteSettings(path);
        const QByteArray before = fileBytes(path);

        DBHandler handler;
        // The spy is connected before the open starts the check, so the signal cannot come too
        // early for it.
        QSignalSpy ended(&handler, &DBHandler::masterIntegrityChecked);
        handler.setIntegrityCheckInBackground(true);
        QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
        // The runner holds the connection: it goes before the refused file is closed.
        {
            KySqlRunner runner;
            if (told) {
                bool read = false;
                // Reading has to work whatever the verdict will be, and nucontexts is not one of
                // the damaged tables.
                runner.value(QStringLiteral("select count(*) from nucontexts"), {}, &read);
                QVERIFY2(read, qPrintable(runner.lastErrorText()));
                QVERIFY(ended.wait(20000));
                QCOMPARE(ended.count(), 1);
                QCOMPARE(handler.confirmMasterIntegrity(), damagedTable.isEmpty());
            }
            // The insert goes to a table whose own root page is intact, so a refusal comes from
            // the check of the whole file and not from meeting a bad page.
            const bool written = runner.run(QStringLiteral("insert into nucontexts (uid, subject) values (?, ?)"),
                                            { QStringLiteral("c-new"), QStringLiteral("Written") });
            if (damagedTable.isEmpty()) {
                QVERIFY2(written, qPrintable(runner.lastErrorText()));
                QVERIFY(handler.confirmMasterIntegrity());
                QCOMPARE(runner.value(QStringLiteral("select subject from nucontexts where uid = ?"), { QStringLiteral("c-new") })
                             .toString(),
                         QStringLiteral("Written"));
                // Sound files are done here; what follows is about refused ones.
                return;
            }
            QVERIFY(!written);
            if (!told) {
                QVERIFY2(runner.lastErrorText().contains(QStringLiteral("database disk image is malformed")),
                         qPrintable(runner.lastErrorText()));
            }
            QVERIFY(!handler.confirmMasterIntegrity());
            QVERIFY2(handler.lastErrorText().contains(QStringLiteral("database disk image is malformed")),
                     qPrintable(handler.lastErrorText()));
            QVERIFY2(handler.lastErrorText().contains(path), qPrintable(handler.lastErrorText()));
            // A later write is refused too, without waiting for anything.
            QVERIFY(!runner.run(QStringLiteral("delete from nucontexts")));
        }
        // The runner's block has ended by now, so no handle is left and the name can be removed.
        handler.closeMasterDBConnection();
        QVERIFY(!QSqlDatabase::contains(DBHandler::masterConnectionName()));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(companions(path), QStringList());
    }

    // One instance reads a long list while another writes: the write goes through.
    void readerDoesNotBlockWriter()
    {
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("wal")) + QStringLiteral("/w.mvl");
        QString error;
        QVERIFY2(makeMerivonFile(path, 3000, &error), qPrintable(error));
        writeSQLiteSettings(path);
        QVERIFY2(openMaster(&error), qPrintable(error));
        const QString other = QStringLiteral("OTHER_INSTANCE");
        // Declared before the reader, so it runs after the reader is destroyed, also when a check
        // returns early.
        const auto closeOther = qScopeGuard([&] { closeConnection(other); });
        DBHandler second;
        QVERIFY2(second.openSQLiteDatabase(other, path), qPrintable(second.lastErrorText()));

        KySqlRunner reader(QSqlDatabase::database(other));
        // A plain begin takes no snapshot yet; the first row read below does. That is why the
        // write has to come after rows.next().
        QVERIFY(reader.select(QStringLiteral("begin")).ok());
        {
            KySqlRows rows = reader.select(QStringLiteral("select uid, name from nuitems order by id"));
            QVERIFY(rows.next());   // the read is under way and holds its snapshot

            KySqlRunner writer;
            QElapsedTimer timer;
            timer.start();
            QVERIFY2(writer.write(QStringLiteral("update nuitems set name = ? where uid = ?"),
                                  { QStringLiteral("changed"), QStringLiteral("t7") }, QStringLiteral("UPDATE"),
                                  QStringLiteral("nuitems"), QStringLiteral("t7")),
                     qPrintable(writer.lastErrorText()));
            // The reader moves on only after this write returns, so a write that needed the reader
            // to finish would wait in vain until its timeout.
            QVERIFY(timer.elapsed() < 3000);
            // Starts at 1 for the row already fetched. The update changes a name and adds no row,
            // so the total is the 3000 tasks made above.
            int read = 1;
            while (rows.next())
                ++read;
            QCOMPARE(read, 3000);
        }
        // The rows object is gone, so no statement is still running. Ending the transaction gives
        // up the old snapshot, and the next read sees the changed name.
        QVERIFY(reader.select(QStringLiteral("commit")).ok());
        QCOMPARE(reader.value(QStringLiteral("select name from nuitems where uid = 't7'")).toString(),
                 QStringLiteral("changed"));

        for (const QString& name : { DBHandler::masterConnectionName(), other }) {
            KySqlRunner runner(QSqlDatabase::database(name));
            QCOMPARE(runner.value(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
            // The journal mode is stored in the file, but synchronous belongs to each connection,
            // so both connections have to be asked.
            QCOMPARE(runner.value(QStringLiteral("pragma synchronous")).toInt(), 2);   // full
        }
    }

    void readOnlySQLiteIsRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("named");
        QTest::newRow("read-only mount of the file") << "bind" << "database file";
        QTest::newRow("immutable file") << "immutable file" << "database file";
        // The file itself stays writable here, but SQLite cannot create a journal or log beside
        // it, so the error has to name the folder.
        QTest::newRow("immutable folder") << "immutable folder" << "folder";
        QTest::newRow("read-only file system") << "rofs" << "database file";
    }
    void readOnlySQLiteIsRefused()
    {
        QFETCH(QString, how);
        QFETCH(QString, named);
        QVERIFY2(TestMounts::available(), qPrintable(TestMounts::unavailableReason()));
        const QString folder = TestEnvironment::instance()->makeFolder(QStringLiteral("readonly"));
        const QString path = folder + QStringLiteral("/r.mvl");
        QString error;
        // The file system is mounted before the database is made, so that the file lies on it and
        // not hidden beneath it.
        if (how == QLatin1String("rofs"))
            QVERIFY2(TestMounts::mountTmpfs(folder, 4096, &error), qPrintable(error));
        // Set up before the restriction, so that a check that fails later still lifts it; an
        // immutable file or a leftover mount would stop the folder from being deleted. Errors are
        // ignored, as the restriction may not have been applied yet.
        const auto undo = qScopeGuard([&] {
            QString ignored;
            if (how == QLatin1String("bind"))
                TestMounts::unmount(path, &ignored);
            else if (how == QLatin1String("immutable file"))
                TestMounts::setImmutable(path, false, &ignored);
            else if (how == QLatin1String("immutable folder"))
                TestMounts::setImmutable(folder, false, &ignored);
            else
                TestMounts::unmount(folder, &ignored);
        });
        QVERIFY2(makeMerivonFile(path, 10, &error), qPrintable(error));
        QCOMPARE(companions(path), QStringList());

        // The restriction follows after the database is made and closed, since making it needs
        // write access.
        bool restricted = false;
        if (how == QLatin1String("bind"))
            restricted = TestMounts::bindReadOnly(path, &error);
        else if (how == QLatin1String("immutable file"))
            restricted = TestMounts::setImmutable(path, true, &error);
        else if (how == QLatin1String("immutable folder"))
            restricted = TestMounts::setImmutable(folder, true, &error);
        else
            restricted = TestMounts::remountReadOnly(folder, &error);
        QVERIFY2(restricted, qPrintable(error));
        const QByteArray before = fileBytes(path);

        writeSQLiteSettings(path);
        QVERIFY(!openMaster(&error));
        QVERIFY2(error.contains(QStringLiteral("read-only")) && error.contains(named), qPrintable(error));
        QVERIFY(!QSqlDatabase::database(DBHandler::masterConnectionName(), false).isOpen());
        QCOMPARE(fileBytes(path), before);
    }

    void readOnlyPostgresIsRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("named");
        QTest::newRow("read-only database") << "database" << "read-only";
        QTest::newRow("user who may only read") << "user" << "nuitems";
    }
    void readOnlyPostgresIsRefused()
    {
        QFETCH(QString, how);
        QFETCH(QString, named);
        MERIVON_TEST_DATABASE_ON(tdb, "postgres");
        const QString database = tdb.postgresDatabaseName();
        // Roles belong to the whole server and not to one database, so the process id keeps test
        // runs at the same time apart.
        const QString role = QStringLiteral("merivon_reader_%1").arg(QCoreApplication::applicationPid());
        if (how == QLatin1String("database")) {
            // The server applies this default to new sessions, so the present connection stays
            // writable. It is closed further down, and the handler's new one starts read-only.
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter database %1 set default_transaction_read_only = on")
                                                .arg(database)));
        } else {
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("create role %1 login").arg(role)));
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("grant select on all tables in schema public to %1").arg(role)));
            QSettings settings;
            settings.setValue(QStringLiteral("prefDBLoginUser"), role);
        }
        closeConnection(DBHandler::masterConnectionName());

        DBHandler handler;
        // The result and the error are kept, and the role is dropped, before anything is checked:
        // a failed QVERIFY returns at once and would leave the role on the server.
        const bool opened = handler.createAndOpenMasterDBConnection();
        const QString error = handler.lastErrorText();
        closeConnection(DBHandler::masterConnectionName());
        if (how == QLatin1String("user"))
            tdb.dropRole(role);
        QVERIFY(!opened);
        QVERIFY2(error.contains(QStringLiteral("read-only")) && error.contains(named), qPrintable(error));
    }

    // A write that finds the disk full says so, once and as a write (the rollback
    // after it, which SQLite may have done itself, adds nothing); what was saved
    // before stays.
    void fullDiskKeepsEarlierChanges()
    {
        QVERIFY2(TestMounts::available(), qPrintable(TestMounts::unavailableReason()));
        const QString folder = TestEnvironment::instance()->makeFolder(QStringLiteral("small"));
        QString error;
        QVERIFY2(TestMounts::mountTmpfs(folder, 1024, &error), qPrintable(error));
        // The connection is closed here and not left to cleanup(), which runs after this guard: an
        // open file would keep the file system busy and the unmount would fail.
        const auto unmount = qScopeGuard([&] {
            closeConnection(DBHandler::masterConnectionName());
            QString ignored;
            TestMounts::unmount(folder, &ignored);
        });
        const QString path = folder + QStringLiteral("/full.mvl");
        writeSQLiteSettings(path);
        QVERIFY2(openMaster(&error), qPrintable(error));

        int stored = 0;
        QString failure;
        const QString big(16 * 1024, QLatin1Char('x'));
        // The notifier is shared by the whole program, so the spies count from here on and take in
        // just this test's failures.
        QSignalSpy writesRefused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QSignalSpy readsFailed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::readFailed);
        // The loop ends at the first refused write. The limit of 1000 rounds, about 16 million
        // characters of comments, keeps it from running on if the disk never fills.
        for (int i = 0; i < 1000 && failure.isEmpty(); ++i) {
            KySqlRunner runner;
            const QString uid = QStringLiteral("big%1").arg(i);
            if (runner.write(QStringLiteral("insert into nuitems (uid, name, comment) values (?, ?, ?)"),
                             { uid, QStringLiteral("Task %1").arg(i), big }, QStringLiteral("INSERT"),
                             QStringLiteral("nuitems"), uid))
                ++stored;
            else
                failure = runner.lastErrorText();
        }
        // At least one write must have succeeded, or there would be no earlier changes whose
        // survival could be checked.
        QVERIFY2(stored > 0, qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("database or disk is full")), qPrintable(failure));
        QVERIFY2(KyDBErrorNotifier::instance()->lastMessage().contains(QStringLiteral("database or disk is full")),
                 qPrintable(KyDBErrorNotifier::instance()->lastMessage()));
        QCOMPARE(writesRefused.count(), 1);
        QCOMPARE(readsFailed.count(), 0);

        // Every earlier change is there, with its change-log row, now and after a reopen.
        const auto check = [&] {
            KySqlRunner runner;
            QCOMPARE(taskCount(runner.database(), QStringLiteral("big%")), stored);
            // One log row for each stored task shows that the refused write left neither its task
            // nor its log row behind.
            QCOMPARE(runner.value(QStringLiteral("select count(*) from nusynclog where uid like 'big%'")).toInt(),
                     stored);
        };
        check();
        // Reopening makes the second check read what reached the disk, not what the first
        // connection still held in memory.
        closeConnection(DBHandler::masterConnectionName());
        QVERIFY2(openMaster(&error), qPrintable(error));
        check();
    }
};

int main(int argc, char** argv)
{
    // Comes before anything that could start a thread: on Linux a new namespace applies to the
    // calling thread and those it starts later. Folders and mounts made from here on then belong
    // to it.
    TestMounts::enterPrivateNamespace();
    // Created before the application and the test object, so it is destroyed after both.
    TestEnvironment merivonTestEnv;
    QApplication app(argc, argv);
    // QSettings without arguments finds its store by the organisation and application names, so
    // they have to be set before a test reads or writes settings.
    TestEnvironment::applyApplicationNames();
    TestDatabaseFiles tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_databasefiles.moc"
