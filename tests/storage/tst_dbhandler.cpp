/*
 * Checks how the storage layer opens, creates, fills and resets its database, on SQLite files and
 * on PostgreSQL. Tests of opening put a database choice into QSettings, let a DBHandler open the
 * master connection from it, and then look at the result through the connection, the file on disk
 * or the error text. Tests of preloading and resetting get a ready database from the test helpers
 * and run once for each driver. Settings and the named master connection are shared by the whole
 * process, so init clears the former and cleanup removes the latter around each test row.
 */
#include "testenvironment.h"
#include "testdatabase.h"
#include "testsql.h"

#include "storage/dbhandler.h"
#include "widgets/kysyncresetnotice.h"
#include "widgets/kymessagebox.h"
#include "storage/kyschema.h"
#include "storage/preferencesdbhandlerlocal.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace {

// Returns -1 for an unknown table or a failed query, so that a comparison with 0 cannot pass when
// nothing was counted. A table name cannot be bound as a query value and is pasted into the text,
// hence the check against the schema first.
int countRows(QSqlDatabase db, const QString& table)
{
    if (!KySchema::isTable(table))
        return -1;
    const QVariant rows = TestSql::value(db, QStringLiteral("select count(*) from %1").arg(table));
    return rows.isValid() ? rows.toInt() : -1;
}

// Ordered by id, because the tests compare the whole list and a query without an order may return
// rows in any sequence.
QStringList projectUids(QSqlDatabase db)
{
    return TestSql::column(db, QStringLiteral("select uid from nuprojects order by id"));
}

// For a file database the callers pass its path as the name and mostly as the server too; for
// PostgreSQL they pass host and database name. The login user is not set here, so a test that
// needs one adds it itself.
void writeStorageSettings(int selection, const QString& server, const QString& name)
{
    QSettings settings;
    settings.setValue(QStringLiteral("prefDBDatabaseSelection"), selection);
    settings.setValue(QStringLiteral("prefDBServerAddress"), server);
    settings.setValue(QStringLiteral("prefDBDatabaseName"), name);
    settings.sync();
}

// Gives an empty array both for an empty file and for one that cannot be read. Comparing the
// result with content known to be non-empty therefore also fails when the file has vanished.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One row in every table, so that a reset has something to remove.
bool fillEveryTable(QSqlDatabase db)
{
    for (const QString& table : KySchema::tableNames()) {
        // The row for nusync is made through its partner name, the rows of the other tables
        // through uid.
        const QString column = table == QLatin1String("nusync") ? QStringLiteral("syncpartner")
                                                                 : QStringLiteral("uid");
        if (!TestSql::insertRow(db, table, { { column, QStringLiteral("x") } }))
            return false;
    }
    return true;
}

} // namespace

class TestDbHandler : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }
    void cleanup()
    {
        // QSqlDatabase keeps named connections for the whole process. One left behind by a test
        // would still be registered when the next test row starts.
        if (QSqlDatabase::contains(DBHandler::masterConnectionName()))
            QSqlDatabase::removeDatabase(DBHandler::masterConnectionName());
    }

    void firstOpenWritesDefaultsAndCreatesPrivateFile()
    {
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
            + QStringLiteral("/merivon.mvl");
        // Guards the removal below: a failed QVERIFY leaves the function, so no file outside the
        // test home can be deleted.
        QVERIFY(expected.startsWith(TestEnvironment::instance()->homePath()));
        QFile::remove(expected);
        QCOMPARE(DBHandler::defaultPathForDatabaseFile(false), expected);

        DBHandler handler;
        QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
        QSettings settings;
        // init emptied the settings, so the values read from here on were written while the
        // connection was opened. Server address and database name both hold the file path.
        QCOMPARE(settings.value(QStringLiteral("prefDBDatabaseSelection")).toInt(), 0);
        QCOMPARE(settings.value(QStringLiteral("prefDBServerAddress")).toString(), expected);
        QCOMPARE(settings.value(QStringLiteral("prefDBDatabaseName")).toString(), expected);
        QCOMPARE(settings.value(QStringLiteral("prefDBLoginUser")).toString(), QStringLiteral("nu1"));
        QVERIFY(!settings.contains(QStringLiteral("prefDBLoginPassword")));
        QCOMPARE(handler.masterLocationText(), expected);

        const QFileInfo info(expected);
        QVERIFY(info.exists());
        // Masks out the read and write bits of group and others; an empty result means that only
        // the owner can read or write the file.
        QCOMPARE(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                       | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName());
        QCOMPARE(projectUids(db), QStringList({ QStringLiteral("GLOBAL INBOX"), QStringLiteral("GLOBAL COMPLETED"),
                                                QStringLiteral("GLOBAL DELETED") }));
        db.close();
    }

    void unusableSettingsFailWithReason_data()
    {
        // Each row names a kind of database, a path or database name, and a fragment that the
        // error text must contain. Kind 0 is a file, 1 is PostgreSQL, and 2 stands for a value
        // that is neither.
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown selection") << 2 << QString() << QStringLiteral("known database kind");
        QTest::newRow("missing folder") << 0 << QStringLiteral("/nonexistent-folder/x.mvl")
                                        << QStringLiteral("does not exist");
        // The folder /proc exists but takes no new files, not even from root, so the row also
        // works where tests run with full rights.
        QTest::newRow("folder without write rights") << 0 << QStringLiteral("/proc/merivon-test.mvl")
                                                     << QStringLiteral("cannot be created");
        QTest::newRow("folder as file") << 0 << QStringLiteral("/tmp") << QStringLiteral("folder");
        // The test passes a host that starts with a slash, which the PostgreSQL client takes as a
        // socket folder. As that folder does not exist, the attempt fails without any network.
        QTest::newRow("unreachable PostgreSQL") << 1 << QStringLiteral("merivon")
                                                << QStringLiteral("PostgreSQL database");
    }
    void unusableSettingsFailWithReason()
    {
        QFETCH(int, selection);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        writeStorageSettings(selection, QStringLiteral("/nonexistent-socket-folder"), name);
        DBHandler handler;
        QVERIFY(!handler.createAndOpenMasterDBConnection());
        QVERIFY2(handler.lastErrorText().contains(reason), qPrintable(handler.lastErrorText()));
        // The second argument stops database() from opening the connection itself, which would
        // hide the state the handler left it in.
        QVERIFY(!QSqlDatabase::database(DBHandler::masterConnectionName(), false).isOpen());
        // A refused path must not leave a new file behind. The row with /tmp is exempt because
        // that folder exists anyway, and for the other kinds the name is no path.
        if (selection == 0 && !QFileInfo(name).isDir())
            QVERIFY(!QFileInfo::exists(name));
    }

    void fileThatIsNoDatabaseStaysUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("my shopping list; drop table nuitems;\n");
        // Six bytes that agree with the start of a real SQLite header but end before it is
        // complete, so comparing only the bytes present would wrongly accept them.
        QTest::newRow("short") << QByteArray("SQLite");
        QTest::newRow("binary") << QByteArray(4096, '\x7f');
    }
    void fileThatIsNoDatabaseStaysUntouched()
    {
        QFETCH(QByteArray, content);
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("nodb")) + QStringLiteral("/a.mvl");
        {
            // The inner block closes the file, so its bytes are on disk before the handler looks
            // at it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        writeStorageSettings(0, path, path);
        DBHandler handler;
        QVERIFY(!handler.createAndOpenMasterDBConnection());
        QVERIFY2(handler.lastErrorText().contains(QStringLiteral("not an SQLite database")),
                 qPrintable(handler.lastErrorText()));
        QCOMPARE(fileBytes(path), content);

        // Creating a database at a chosen path is a second way to reach the same file and must
        // refuse it too, again without changing a byte.
        PreferencesDBHandlerLocal local;
        QVERIFY(!local.createDatabaseWithPath(path));
        QVERIFY(!local.lastErrorText().isEmpty());
        QCOMPARE(fileBytes(path), content);
    }

    void failedCreationLeavesNoFile()
    {
        const QString folder = TestEnvironment::instance()->makeFolder(QStringLiteral("blocked"));
        const QString path = folder + QStringLiteral("/new.mvl");
        // SQLite cannot write its journal where a folder of that name stands.
        QVERIFY(QDir().mkpath(path + QStringLiteral("-journal")));
        writeStorageSettings(0, path, path);
        DBHandler handler;
        QVERIFY(!handler.createAndOpenMasterDBConnection());
        QVERIFY(!handler.lastErrorText().isEmpty());
        QVERIFY(!QFileInfo::exists(path));
    }

    // A file of zero bytes is a valid empty database to SQLite. It must be filled with tables and
    // the three fixed projects, unlike a file with foreign content, which is refused.
    void emptyFileBecomesDatabase()
    {
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("empty")) + QStringLiteral("/e.mvl");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        writeStorageSettings(0, path, path);
        DBHandler handler;
        QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
        QCOMPARE(countRows(QSqlDatabase::database(DBHandler::masterConnectionName()), QStringLiteral("nuprojects")), 3);
    }

    void createDatabaseWithPathLeavesMasterAlone()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        // Quote, semicolon, percent sign, backslash and SQL text are all legal in a Unix file
        // name. They show whether the path is handled as plain data or ends up inside a statement
        // or a format string.
        const QString path = TestEnvironment::instance()->makeFolder(QStringLiteral("it's; 100% \\ created"))
            + QStringLiteral("/n'; drop table nuitems; --.mvl");
        PreferencesDBHandlerLocal local;
        QVERIFY2(local.createDatabaseWithPath(path), qPrintable(local.lastErrorText()));
        // The connection used for creating the file must be gone again, while the master
        // connection below stays open on its own file.
        QVERIFY(!QSqlDatabase::contains(DBHandler::setupConnectionName()));
        QCOMPARE(tdb.db().databaseName(), tdb.sqliteFilePath());
        QVERIFY(tdb.db().isOpen());

        {
            // The handle lives in its own block because removeDatabase may only be called once no
            // QSqlDatabase object for that connection exists.
            QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("CHECK"));
            check.setDatabaseName(path);
            QVERIFY(check.open());
            QCOMPARE(projectUids(check).size(), 3);
            QCOMPARE(check.tables().contains(QStringLiteral("nusynclog")), true);
            check.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("CHECK"));
        // A second call on the finished file changes nothing.
        const QByteArray before = fileBytes(path);
        QVERIFY(local.createDatabaseWithPath(path));
        QCOMPARE(fileBytes(path), before);
    }

    void postgresDatabaseWithoutTablesIsRefused()
    {
        const QString host = qEnvironmentVariable("PGHOST");
        QVERIFY2(!host.isEmpty(), "PostgreSQL is not available: PGHOST is not set");
        // The process id keeps test runs that share one server from creating the same database.
        const QString name = QStringLiteral("merivon_empty_%1").arg(QCoreApplication::applicationPid());
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("ADMIN"));
            admin.setHostName(host);
            admin.setUserName(qEnvironmentVariable("PGUSER"));
            // A database is created and dropped from a connection to another one, so the admin
            // connection uses the standard postgres database.
            admin.setDatabaseName(QStringLiteral("postgres"));
            QVERIFY2(admin.open(), qPrintable(QStringLiteral("PostgreSQL: ") + admin.lastError().text()));
            QSqlQuery query(admin);
            QVERIFY(query.exec(QStringLiteral("create database %1").arg(name)));
        }
        writeStorageSettings(1, host, name);
        {
            QSettings settings;
            settings.setValue(QStringLiteral("prefDBLoginUser"), qEnvironmentVariable("PGUSER"));
        }
        DBHandler handler;
        // Result and message are only stored here and checked after the drop. A QVERIFY that
        // failed at this point would return at once and leave the database on the server.
        const bool opened = handler.createAndOpenMasterDBConnection();
        const QString error = handler.lastErrorText();
        {
            QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("ADMIN"));
            QSqlQuery query(admin);
            // With force, the server ends sessions still connected to the database; otherwise one
            // left open by the handler would make the drop fail.
            query.exec(QStringLiteral("drop database %1 with (force)").arg(name));
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ADMIN"));
        QVERIFY(!opened);
        QVERIFY2(error.contains(QStringLiteral("holds no Merivon tables")), qPrintable(error));
    }

    void preloadInsertsEachFixedRowOnce_data() { TestDatabase::addDriverColumn(); }
    void preloadInsertsEachFixedRowOnce()
    {
        MERIVON_TEST_DATABASE(tdb);
        // One fixed row is renamed and another deleted before preloading twice. The deleted row
        // must come back, the new name must survive, and the second run must add no duplicates, so
        // the list ends at exactly three uids.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("update nuprojects set name = 'Eingang' where id = -1")));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("delete from nuprojects where id = 65534")));
        DBHandler handler;
        QVERIFY(handler.preloadTablesOnConnection(tdb.db()));
        QVERIFY(handler.preloadTablesOnConnection(tdb.db()));
        QCOMPARE(projectUids(tdb.db()), QStringList({ QStringLiteral("GLOBAL INBOX"), QStringLiteral("GLOBAL COMPLETED"),
                                                      QStringLiteral("GLOBAL DELETED") }));
        QCOMPARE(TestSql::column(tdb.db(), QStringLiteral("select name from nuprojects where id = -1")),
                 QStringList({ QStringLiteral("Eingang") }));
    }

    void resetLeavesOnlyFixedRows_data() { TestDatabase::addDriverColumn(); }
    void resetLeavesOnlyFixedRows()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(fillEveryTable(db));
        const QVariant highest = TestSql::value(db, QStringLiteral("select max(id) from nuitems"));
        QVERIFY(highest.isValid());
        // Has to be read before the reset, which removes the rows it comes from.
        const int highestTaskId = highest.toInt();

        DBHandler handler;
        QVERIFY2(handler.resetAllTables(db), qPrintable(handler.lastErrorText()));
        for (const QString& table : KySchema::tableNames())
            QCOMPARE(countRows(db, table), table == QLatin1String("nuprojects") ? 3 : 0);
        QCOMPARE(projectUids(db), QStringList({ QStringLiteral("GLOBAL INBOX"), QStringLiteral("GLOBAL COMPLETED"),
                                                QStringLiteral("GLOBAL DELETED") }));
        // Ids are not given out twice after a reset.
        QVERIFY(TestSql::exec(db, QStringLiteral("insert into nuitems (uid) values ('after')")));
        const QVariant after = TestSql::value(db, QStringLiteral("select id from nuitems where uid = 'after'"));
        QVERIFY(after.isValid());
        // If the highest id was 7 before the reset, the new task must get 8 or more; starting
        // again at 1 would fail.
        QVERIFY(after.toInt() > highestTaskId);
    }

    void resetSyncForgetsExactlyThatPartner_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("partner");
        for (const char* driver : { "sqlite", "postgres" }) {
            QTest::newRow(QByteArray(driver).append(" plain").constData()) << driver << QStringLiteral("Cloud");
            QTest::newRow(QByteArray(driver).append(" quote").constData()) << driver << QStringLiteral("Ann's iPhone");
            // Pasted unescaped between quotes, this name would turn the condition into one that is
            // true for every row, and all four partners would be deleted instead of one.
            QTest::newRow(QByteArray(driver).append(" sql").constData())
                << driver << QStringLiteral("x' or '1'='1");
            // A partner without a row is no error: the call still returns true and all four rows
            // stay.
            QTest::newRow(QByteArray(driver).append(" missing").constData()) << driver << QStringLiteral("nobody");
        }
    }
    void resetSyncForgetsExactlyThatPartner()
    {
        QFETCH(QString, partner);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // The plain Ann is there to catch a match that is too wide or cut off at the quote in
        // Ann's iPhone. The names are bound as values below, so they are stored exactly as
        // written.
        const QStringList partners = { QStringLiteral("Cloud"), QStringLiteral("Ann's iPhone"),
                                       QStringLiteral("x' or '1'='1"), QStringLiteral("Ann") };
        for (const QString& name : partners) {
            QVERIFY(TestSql::exec(db, QStringLiteral("insert into nusync (syncpartner, lastsync, success) values (?, ?, 'YES')"),
                                  { name, QStringLiteral("2026-01-02 10:00:00 +0000") }));
        }
        DBHandler handler;
        QVERIFY(handler.resetSyncWithPartner(db, partner, nullptr));
        const QStringList left = TestSql::column(db, QStringLiteral("select syncpartner from nusync order by id"));
        QStringList expected = partners;
        expected.removeAll(partner);
        QCOMPARE(left, expected);
        QCOMPARE(countRows(db, QStringLiteral("nusynclog")), 0);
    }

    void resetSyncReportsInBox_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("breakTable");
        QTest::addColumn<QString>("title");
        for (const char* driver : { "sqlite", "postgres" }) {
            QTest::newRow(QByteArray(driver).append(" done").constData())
                << driver << false << QStringLiteral("Application Sync Reset Completed");
            QTest::newRow(QByteArray(driver).append(" failed").constData())
                << driver << true << QStringLiteral("Application Sync Reset Failed");
        }
    }
    void resetSyncReportsInBox()
    {
        QFETCH(bool, breakTable);
        QFETCH(QString, title);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("insert into nusync (syncpartner) values ('Cloud')")));
        // Without its table the reset cannot succeed, which forces the failure message.
        if (breakTable)
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("drop table nusync")));

        QWidget window;
        window.show();
        QString shownTitle;
        QString shownText;
        QWidget* shownParent = nullptr;
        QTimer poll;
        poll.setInterval(20);
        // The reset does not return while its modal box is open, so the box is read and accepted
        // from a timer that runs in the box's own event loop. If no box appears, the stored
        // strings stay empty and the comparisons below fail.
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            auto* box = qobject_cast<KyMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shownTitle = box->text();
            shownText = box->informativeText();
            shownParent = box->owner();
            box->accept();
        });
        poll.start();
        // After ten seconds a modal window that the poll did not accept, such as one of another
        // type, is closed, so that the test fails instead of hanging.
        QTimer::singleShot(10000, &window, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        // As the main window installs it.
        DBHandler::setSyncResetReporter(&KySyncResetNotice::show);
        DBHandler handler;
        QCOMPARE(handler.resetSyncWithPartner(tdb.db(), QStringLiteral("Cloud"), &window), !breakTable);
        poll.stop();
        QCOMPARE(shownTitle, title);
        QVERIFY(shownText.startsWith(breakTable ? QStringLiteral("There has been an error")
                                                : QStringLiteral("Your Application's sync status")));
        QCOMPARE(shownParent, &window);
        // Counted only where the table still exists; after the drop countRows could give nothing
        // but -1.
        if (!breakTable)
            QCOMPARE(countRows(tdb.db(), QStringLiteral("nusync")), 0);
    }

    void escapeStringDoublesQuotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("one") << QStringLiteral("Ann's") << QStringLiteral("Ann''s");
        // Every quote is doubled on its own, so a pair that already looks escaped becomes four.
        QTest::newRow("two adjacent") << QStringLiteral("a''b") << QStringLiteral("a''''b");
        // Backslash, double quote, semicolon and percent sign must pass through unchanged; only
        // the single quote is doubled.
        QTest::newRow("none") << QStringLiteral("plain \\ \" ; %") << QStringLiteral("plain \\ \" ; %");
        QTest::newRow("empty") << QString() << QString();
    }
    void escapeStringDoublesQuotes()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(DBHandler::escapeString(text), escaped);
    }
};

MERIVON_TEST_MAIN(TestDbHandler)
#include "tst_dbhandler.moc"
