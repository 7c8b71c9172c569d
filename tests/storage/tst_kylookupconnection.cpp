/*
 * Checks which connection KyLookupConnection::of() hands out for reading: a second one beside the
 * given connection, or the given one itself. The tests tell the two apart by connection name and
 * by the rows each can see. They run on the test database or on small SQLite files made by
 * plainFile(), whose task uids start with "look-" so that namesIn() finds them. Qt keeps
 * connections by name for the whole process, so each test that makes its own lets its handles go
 * out of scope, removes the name and then gives the event loop a turn.
 */
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "storage/kydriverhandle.h"
#include "storage/kylookupconnection.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

namespace {

QStringList namesIn(QSqlDatabase db)
{
    // The fixed order lets callers compare whole lists, and the prefix leaves out tasks the tests
    // did not add.
    return TestSql::column(db, QStringLiteral("select name from nuitems where uid like 'look-%' order by uid"));
}

bool addTask(QSqlDatabase db, const QString& uid, const QString& name)
{
    return TestSql::exec(db, QStringLiteral("insert into nuitems (uid, name) values (?, ?)"), { uid, name });
}

// A plain SQLite connection of this name on a file of its own, with one table and row.
QSqlDatabase plainFile(const QString& name, const QString& path, const QString& journal)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // A connection that failed to open is returned as it is, without the table; isOpen() tells the
    // caller.
    if (!db.open())
        return db;
    QSqlQuery query(db);
    // A database in memory keeps its own journal mode even when asked for the write-ahead log, so
    // the "memory" case can pass "wal" like the others.
    query.exec(QStringLiteral("pragma journal_mode = ") + journal);
    query.exec(QStringLiteral("create table nuitems (uid text, name text)"));
    query.exec(QStringLiteral("insert into nuitems values ('look-1', 'first')"));
    return db;
}

} // namespace

class TestKyLookupConnection : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    // Beside an open file in the write-ahead log: another connection, kept for the next
    // look-up, that reads every commit of the given one and writes nothing.
    void readsBesideWhatIsCommitted()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        QVERIFY(addTask(db, "look-1", "first"));
        QSqlDatabase beside = KyLookupConnection::of(db);
        QVERIFY(beside.isOpen());
        QVERIFY(beside.connectionName() != db.connectionName());
        QCOMPARE(beside.databaseName(), db.databaseName());
        QCOMPARE(namesIn(beside), QStringList({ "first" }));

        // Committed after the second connection was opened and first read. It must show up there
        // without reopening, since each select in the write-ahead log starts from the latest
        // commit.
        QVERIFY(addTask(db, "look-2", "second"));
        QCOMPARE(KyLookupConnection::of(db).connectionName(), beside.connectionName());
        QCOMPARE(namesIn(beside), QStringList({ "first", "second" }));
        // The insert has to fail on the second connection, and the read through the first one then
        // shows that no third row got in.
        QVERIFY(!TestSql::exec(beside, QStringLiteral("insert into nuitems (uid, name) values ('look-3', 'third')")));
        QCOMPARE(namesIn(db), QStringList({ "first", "second" }));
    }

    // Where another connection would not see what this one sees, or could not read beside
    // it, the look-ups stay on the given connection.
    void staysWhereOnlyItSees_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("a transaction open") << QStringLiteral("transaction");
        QTest::newRow("rollback journal") << QStringLiteral("delete");
        QTest::newRow("in memory") << QStringLiteral("memory");
        QTest::newRow("another thread") << QStringLiteral("thread");
        QTest::newRow("closed") << QStringLiteral("closed");
        QTest::newRow("PostgreSQL") << QStringLiteral("postgres");
    }
    void staysWhereOnlyItSees()
    {
        QFETCH(QString, where);
        // These two cases need the test database, one for its open transaction and one for its
        // server; the remaining ones get by with a plain file made further down.
        if (where == QLatin1String("transaction") || where == QLatin1String("postgres")) {
            TestDatabase tdb;
            QVERIFY2(tdb.open(where == QLatin1String("postgres") ? QStringLiteral("postgres") : QStringLiteral("sqlite")),
                     qPrintable(tdb.errorText()));
            QSqlDatabase db = tdb.db();
            QVERIFY(addTask(db, "look-1", "first"));
            if (where == QLatin1String("transaction")) {
                // Begun as plain SQL, so the open transaction has to be noticed without any call
                // to QSqlDatabase::transaction().
                QVERIFY(TestSql::exec(db, QStringLiteral("begin")));
                QVERIFY(addTask(db, "look-2", "not committed"));
            }
            const QSqlDatabase chosen = KyLookupConnection::of(db);
            QCOMPARE(chosen.connectionName(), db.connectionName());
            if (where == QLatin1String("transaction")) {
                // Seeing the uncommitted row proves that the reads really run on the given
                // connection, beyond its name being the same.
                QCOMPARE(namesIn(chosen), QStringList({ "first", "not committed" }));
                QVERIFY(TestSql::exec(db, QStringLiteral("rollback")));
                // Once it is over, the look-ups go beside again.
                QVERIFY(KyLookupConnection::of(db).connectionName() != db.connectionName());
            }
            return;
        }
        QTemporaryDir dir;
        const QString name = QStringLiteral("lookups-") + where;
        {
            // The inner block ends the life of this handle before removeDatabase(), which warns
            // and leaves queries unusable while a connection is still in use.
            QSqlDatabase db = plainFile(name,
                                        where == QLatin1String("memory") ? QStringLiteral(":memory:")
                                                                         : dir.filePath(QStringLiteral("plain.db")),
                                        where == QLatin1String("delete") ? QStringLiteral("delete")
                                                                         : QStringLiteral("wal"));
            QVERIFY(db.isOpen());
            if (where == QLatin1String("closed"))
                db.close();
            QString chosen;
            if (where == QLatin1String("thread")) {
                // The connection belongs to the thread that opened it, and here of() is called
                // from another. The result is read only after wait() has returned, so the two
                // threads do not touch it at once.
                QThread* thread = QThread::create([&] { chosen = KyLookupConnection::of(db).connectionName(); });
                thread->start();
                QVERIFY(thread->wait(10000));
                delete thread;
            } else {
                chosen = KyLookupConnection::of(db).connectionName();
            }
            // With the file in the write-ahead log, only being closed or asked from another thread
            // keeps the look-ups here; the other two cases differ in journal or storage.
            QCOMPARE(chosen, name);
        }
        QSqlDatabase::removeDatabase(name);
        QCoreApplication::processEvents();
    }

    // A list's look-ups come back to the same pages at its next load, more of them than
    // SQLite keeps by default (2 MB): the second read takes them from the connection's
    // cache, not from the file.
    void keepsItsPagesForTheNextRead()
    {
        QTemporaryDir dir;
        const QString name = QStringLiteral("lookups-pages");
        {
            QSqlDatabase db = plainFile(name, dir.filePath(QStringLiteral("pages.db")), QStringLiteral("wal"));
            QVERIFY(db.isOpen());
            // A row to a page, 6 MB in all.
            QVERIFY(TestSql::exec(db, QStringLiteral("create table pages (body blob)")));
            // With SQLite's usual 4096-byte pages, two bodies of 3000 bytes do not fit on one, so
            // 1500 rows take 1500 pages, about 6 MB. A 2 MB cache would hold only a third of them
            // and would have to read the file again.
            QVERIFY(TestSql::exec(db, QStringLiteral("insert into pages with recursive n(i) as (select 1 union all "
                                                     "select i + 1 from n where i < 1500) select zeroblob(3000) from n")));
            QSqlDatabase beside = KyLookupConnection::of(db);
            QVERIFY(beside.connectionName() != name);
            // A failed query gives -1, which can never equal the expected sum. The query ends with
            // the call, so no statement is left open between the two reads.
            const auto readAll = [&beside] {
                QSqlQuery query(beside);
                return query.exec(QStringLiteral("select sum(length(body)) from pages")) && query.next()
                    ? query.value(0).toLongLong()
                    : -1;
            };
            QCOMPARE(readAll(), 1500LL * 3000);
            sqlite3* handle = KyDriverHandle::sqlite(beside);
            QVERIFY(handle);
            int misses = 0;
            int highest = 0;
            // The last argument 1 sets the counter back to zero after reading it, so the next call
            // counts the second read alone.
            QCOMPARE(sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 1), SQLITE_OK);
            // Each row's page is missed once, and the pages of the tree above them come on top,
            // hence more than 1500.
            QVERIFY(misses > 1500);
            QCOMPARE(readAll(), 1500LL * 3000);
            QCOMPARE(sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0), SQLITE_OK);
            // Nothing writes to the file between the reads; a commit from elsewhere would make the
            // cached pages stale and bring misses back.
            QCOMPARE(misses, 0);
        }
        QSqlDatabase::removeDatabase(name);
        QCoreApplication::processEvents();
    }

    // A connection opened anew on another file reads beside it that file; the connection
    // beside one goes with it.
    void followsItsConnection()
    {
        QTemporaryDir dir;
        const QString name = QStringLiteral("lookups-follow");
        QString firstBeside;
        QString secondBeside;
        {
            QSqlDatabase db = plainFile(name, dir.filePath(QStringLiteral("one.db")), QStringLiteral("wal"));
            QVERIFY(db.isOpen());
            // Only the name is kept, not a handle, so that the test itself does not hold the
            // connection when it is to be removed.
            firstBeside = KyLookupConnection::of(db).connectionName();
            QVERIFY(firstBeside != name);
            // With false, database() does not open a closed connection, so this also shows that
            // of() left it open.
            QCOMPARE(namesIn(QSqlDatabase::database(firstBeside, false)), QStringList({ "first" }));
            db.close();

            {
                QSqlDatabase other = plainFile(name + "-maker", dir.filePath(QStringLiteral("two.db")),
                                               QStringLiteral("wal"));
                // Both files start with the same row. The new name tells them apart, so a read
                // that still went to one.db would show "first".
                QSqlQuery(other).exec(QStringLiteral("update nuitems set name = 'other file'"));
                other.close();
            }
            QSqlDatabase::removeDatabase(name + "-maker");
            // A new database name takes effect only at the next open(), which is why the
            // connection was closed above.
            db.setDatabaseName(dir.filePath(QStringLiteral("two.db")));
            QVERIFY(db.open());
            QSqlDatabase beside = KyLookupConnection::of(db);
            secondBeside = beside.connectionName();
            QVERIFY(secondBeside != name);
            // Same given connection, other file: the connection kept for one.db must not be handed
            // out again.
            QVERIFY(secondBeside != firstBeside);
            QCOMPARE(namesIn(beside), QStringList({ "other file" }));
        }
        // Removing the connection takes the one beside it along, once the event loop runs.
        QSqlDatabase::removeDatabase(name);
        QCoreApplication::processEvents();
        // The connection for the first file may have gone earlier, when it was replaced; the test
        // asks only that neither is left now.
        QVERIFY(!QSqlDatabase::contains(firstBeside));
        QVERIFY(!QSqlDatabase::contains(secondBeside));
    }
};

MERIVON_TEST_GUILESS_MAIN(TestKyLookupConnection)
#include "tst_kylookupconnection.moc"
