/*
 * Takes the sender column out of a fresh database's change log, opens the database again through
 * the program's own start-up path, and checks what became of the column, the rows and sync. One
 * test lets the column be added; the other logs in as a PostgreSQL role that may not add it and
 * follows the refusal from the database through the sync server to the device and the message box.
 * Both share the one master connection, so it has to be closed before each reopening, and handles
 * taken earlier must be fetched again.
 */
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "shell/kysyncfailurenotice.h"
#include "storage/dbhandler.h"
#include "storage/kyaddedcolumns.h"
#include "storage/kyclock.h"
#include "storage/kydberrornotifier.h"
#include "storage/kysqlrunner.h"
#include "sync/kysyncpartners.h"
#include "sync/syncserver.h"
#include "widgets/kymessagebox.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWidget>

namespace {

const QDateTime kWhen(QDate(2024, 3, 9), QTime(8, 15, 0), Qt::UTC);

// Does nothing if the connection does not exist, so it can run twice, as it does when both a scope
// guard and cleanup() call it.
void closeMaster()
{
    const QString name = DBHandler::masterConnectionName();
    if (!QSqlDatabase::contains(name))
        return;
    {
        // The handle lives in its own block because removeDatabase() requires that no copy of the
        // connection is left. The false argument keeps the lookup from opening a closed
        // connection.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool reopenMaster(QString* error)
{
    // Closes first, so that the open runs its start-up steps again and reads the login settings as
    // they are now. The connection stays registered after the handler is gone, and callers fetch
    // it by name.
    closeMaster();
    DBHandler handler;
    const bool ok = handler.createAndOpenMasterDBConnection();
    *error = handler.lastErrorText();
    return ok;
}

// The change log as an earlier version wrote it: no sender column.
bool makeEarlierChangeLog(QSqlDatabase db)
{
    // The rows go in before the column is dropped, so they are old entries that the upgrade has to
    // keep.
    for (const char* uid : { "task-a", "task-b", "task-c" }) {
        if (!TestSql::exec(db, QStringLiteral("insert into nusynclog (changetype, tablename, uid, dts) "
                                              "values ('UPDATE', 'nuitems', ?, '2023-11-02 10:00:00 +0000')"),
                           { QString::fromLatin1(uid) }))
            return false;
    }
    return TestSql::exec(db, QStringLiteral("alter table nusynclog drop column syncpartner"));
}

// Leaves the sender column out, so the same query works before and after the upgrade and its
// results can be compared directly. Rows come in id order, each as its fields joined by bars.
QStringList changeLogRows(QSqlDatabase db)
{
    QStringList rows;
    for (const QVariantList& row : TestSql::rows(db, QStringLiteral("select id, changetype, tablename, uid, dts "
                                                                    "from nusynclog order by id"))) {
        QStringList fields;
        for (const QVariant& value : row)
            fields << value.toString();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// The change log notes which partner sent a received change. A database of an
// earlier version, whose change log has no such column, still opens, gets the
// column and keeps every row; where its user may not add it, the program works
// and sync says why it does not run.
class TestAddedColumns : public QObject
{
    Q_OBJECT
private slots:
    void init() { KyClock::setFixedDateTime(kWhen); }
    void cleanup()
    {
        // An invalid date ends the fixed time set in init(), so it does not carry over to the next
        // test.
        KyClock::setFixedDateTime(QDateTime());
        closeMaster();
    }

    void anEarlierDatabaseGetsTheColumnAndKeepsItsLog_data() { TestDatabase::addDriverColumn(); }
    void anEarlierDatabaseGetsTheColumnAndKeepsItsLog()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(makeEarlierChangeLog(tdb.db()));
        // Makes sure the column is really gone; otherwise the test would pass without any upgrade.
        QVERIFY(!KyAddedColumns::present(tdb.db()));
        const QStringList before = changeLogRows(tdb.db());
        QCOMPARE(before.size(), 3);

        QString error;
        QVERIFY2(reopenMaster(&error), qPrintable(error));
        QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName());
        QVERIFY(KyAddedColumns::present(db));
        QCOMPARE(changeLogRows(db), before);
        QCOMPARE(TestSql::value(db, QStringLiteral("select count(*) from nusynclog where syncpartner is null")).toInt(), 3);
        QVERIFY(KySyncPartners(db).exchangeRefusal().isEmpty());

        // A received change names its sender; one made here names none.
        KySqlRunner runner(db);
        QVERIFY(runner.applyReceived(QStringLiteral("insert into nuitems (uid, name) values (?, ?)"),
                                     { QStringLiteral("from-phone"), QStringLiteral("Sent by the phone") },
                                     QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("from-phone"),
                                     QStringLiteral("Anna's Phone")));
        QVERIFY(runner.write(QStringLiteral("insert into nuitems (uid, name) values (?, ?)"),
                             { QStringLiteral("typed"), QStringLiteral("Typed here") }, QStringLiteral("INSERT"),
                             QStringLiteral("nuitems"), QStringLiteral("typed")));
        // A null sender is shown as "-", so a change made here can be told from a received one.
        // The order by id matches the order of the two writes.
        QCOMPARE(TestSql::column(db, QStringLiteral("select coalesce(syncpartner, '-') from nusynclog "
                                                    "where uid in ('from-phone', 'typed') order by id")),
                 QStringList({ "Anna's Phone", "-" }));

        // Opened again, nothing changes.
        QVERIFY2(reopenMaster(&error), qPrintable(error));
        // The reopening removed the connection that the old handle belonged to, so it has to be
        // fetched again.
        db = QSqlDatabase::database(DBHandler::masterConnectionName());
        QCOMPARE(changeLogRows(db).mid(0, 3), before);
        // The three old rows and the two written above.
        QCOMPARE(changeLogRows(db).size(), 5);
    }

    // A PostgreSQL user who may change rows but not the table opens the database
    // and works as before; a sync refuses with what is missing and how to add it.
    void aUserWhoMayNotAddTheColumnIsToldWhySyncWaits()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "postgres");
        QVERIFY(makeEarlierChangeLog(tdb.db()));
        QVERIFY(KySyncPartners(tdb.db()).storePairing(QStringLiteral("Anna's Phone")));
        // Roles belong to the whole PostgreSQL server and not to one database, so the process id
        // keeps runs at the same time from using the same name.
        const QString role = QStringLiteral("merivon_writer_%1").arg(QCoreApplication::applicationPid());
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("create role %1 login").arg(role)));
        // Runs even when a check below returns early. The connection logged in as the role is
        // closed before the role is dropped.
        const auto dropRole = qScopeGuard([&] {
            closeMaster();
            tdb.dropRole(role);
        });
        // Grants cover the rows only. PostgreSQL lets just the owner of a table alter it, so
        // adding the column must fail for this role.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("grant select, insert, update, delete on all tables in schema "
                                                       "public to %1").arg(role)));
        // Inserts draw their ids from sequences, which need a grant of their own.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("grant usage, select on all sequences in schema public to %1")
                                            .arg(role)));
        // The next opening of the master connection logs in as the restricted role.
        QSettings().setValue(QStringLiteral("prefDBLoginUser"), role);

        // Both spies start before the reopening, so they would also catch an announcement of the
        // failed attempt to add the column.
        QSignalSpy announced(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QSignalSpy announcedReads(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::readFailed);
        QString error;
        QVERIFY2(reopenMaster(&error), qPrintable(error));
        QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName());
        QVERIFY(!KyAddedColumns::present(db));
        QVERIFY(KySqlRunner(db).write(QStringLiteral("insert into nuitems (uid, name) values (?, ?)"),
                                      { QStringLiteral("typed"), QStringLiteral("Typed here") }, QStringLiteral("INSERT"),
                                      QStringLiteral("nuitems"), QStringLiteral("typed")));
        // The three old entries and the one just written: changes are still logged without the
        // column.
        QCOMPARE(TestSql::value(db, QStringLiteral("select count(*) from nusynclog")).toInt(), 4);

        const QString refusal = KySyncPartners(db).exchangeRefusal();
        QVERIFY2(refusal.startsWith(QStringLiteral("Nothing was synchronised")), qPrintable(refusal));
        QVERIFY2(refusal.contains(QStringLiteral("must be owner")), qPrintable(refusal));
        QVERIFY2(refusal.endsWith(QStringLiteral("alter table nusynclog add column syncpartner text")),
                 qPrintable(refusal));

        // The phone is told, and so is the user, with advice that fits: syncing
        // again cannot help until the database's owner has added the column.
        SyncServer server;
        QVERIFY(server.startServer(db));
        QSignalSpy failed(&server, &SyncServer::exchangeFailed);
        QWidget window;
        auto* notice = new KySyncFailureNotice(&window);
        connect(&server, &SyncServer::exchangeFailed, notice, &KySyncFailureNotice::showFailure);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("+GET SYNC Anna's Phone\n");
        QByteArray reply;
        // Waits for the server to close the connection. The server runs in this same thread, so
        // the wait has to keep the event loop going. Once disconnected, the whole reply can be
        // read at once.
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
        reply = socket.readAll();
        QVERIFY2(reply.startsWith("-SYNC ERROR Nothing was synchronised") && !reply.contains("<SYNC"), reply.constData());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), refusal);
        QVERIFY(notice->messageBox());
        const QString sheet = notice->messageBox()->informativeText();
        QVERIFY2(sheet.startsWith(refusal), qPrintable(sheet));
        QVERIFY2(sheet.contains(QStringLiteral("Ask the owner of the database to run that statement; once it has run, "
                                               "sync again from the device.")),
                 qPrintable(sheet));
        QVERIFY2(!sheet.contains(QStringLiteral("Nothing of what the device sent")), qPrintable(sheet));
        notice->messageBox()->close();
        // A refused sync must not be recorded as one that took place.
        QVERIFY(!KySyncPartners(db).lastSyncWithPartner(QStringLiteral("Anna's Phone")).isValid());
        // One failure, one message: nothing else was announced.
        QCOMPARE(announced.size(), 0);
        QCOMPARE(announcedReads.size(), 0);
    }
};

MERIVON_TEST_MAIN(TestAddedColumns)
#include "tst_addedcolumns.moc"
