// The cloud token is one item of the shared test keyring.
// TEST_LOCKS: keyring
// TEST_TIMEOUT: 300
#include "cloudsyncrun.h"
#include "fakecloudservice.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "storage/kyclock.h"
#include "storage/kycredentialstore.h"
#include "storage/kydebug.h"
#include "storage/kysqlrunner.h"
#include "sync/kycloudservice.h"
#include "sync/kycloudsynccontroller.h"
#include "sync/kyreleasecheck.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kEmail = QStringLiteral("anna@example.org");
// The password holds characters with a meaning of their own in a form body: sent unencoded, the &
// would end the field and the + would be read as a space. The secrets test also looks for its
// percent-encoded form.
const QString kPassword = QStringLiteral("secret&=+word");
// The braces are part of the id. They have to be percent-encoded on the way out and come back
// whole, which the full push test checks on the raw body as well as on the decoded field.
const QString kDeviceA = QStringLiteral("{11111111-1111-1111-1111-111111111111}");
const QString kDeviceB = QStringLiteral("{22222222-2222-2222-2222-222222222222}");

// Writes through KySqlRunner inside a transaction and hands over the action, table and uid along
// with the SQL, as renameTask() and the deletes in the tests do. The tests count on a row written
// this way going to the cloud with the next run.
bool addTask(const QString& uid, const QString& name)
{
    KySqlRunner runner;
    return runner.transaction([&] {
        return runner.write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                            { uid, name, QStringLiteral("GLOBAL INBOX") }, QStringLiteral("INSERT"),
                            QStringLiteral("nuitems"), uid);
    });
}

bool renameTask(const QString& uid, const QString& name)
{
    return KySqlRunner().write(QStringLiteral("update nuitems set name = ? where uid = ?"), { name, uid },
                               QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid);
}

// Comparing the result with a non-empty name also proves that the row is there, since a missing
// row has no name to give.
QString taskName(const QString& uid)
{
    return KySqlRunner().value(QStringLiteral("select name from nuitems where uid = ?"), { uid }).toString();
}

// Sets which desktop the next run speaks for. The settings belong to the application and not to a
// database, so changing desktops before a run takes this call as well as switchMasterTo().
void useDevice(const QString& id)
{
    QSettings settings;
    settings.setValue(QStringLiteral("UUID"), id);
    settings.setValue(QStringLiteral("prefCloudEmail"), kEmail);
    settings.sync();
}

// Switches MASTER to another SQLite file: a second desktop on the same machine.
bool switchMasterTo(const QString& path)
{
    // The false fetches the connection without opening it. A new database name takes effect only
    // when the connection is next opened, hence the close before and the open after. The
    // connection keeps its name MASTER, so code that looks it up by that name gets the other file.
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("MASTER"), false);
    db.close();
    db.setDatabaseName(path);
    return db.open();
}

bool logIn()
{
    return CloudSyncRun::logIn(kEmail, kPassword);
}

// The stored text of the attachment that another device sent (the Base64 of its file).
const QByteArray kOtherFile = QByteArray("the other device's file").toBase64();

// One row of every synchronised table, as another device sent them to the cloud:
// a task in a project with a context, its links, its progress and an attachment.
QList<FakeCloudService::Row> anotherDevicesRows()
{
    // The uid has to stay the first value of each row: heldOfAnotherDevice() and
    // allOfAnotherDevice() read it with values.first(). The content of the attachment is handed
    // over separately by storeAnotherDevicesRows().
    return {
        { QStringLiteral("nucontexts"), { { "uid", "ctx-b" }, { "subject", "Phone calls" } } },
        { QStringLiteral("nuprojects"), { { "uid", "prj-b" }, { "name", "Garden" }, { "type", "P" } } },
        { QStringLiteral("nuitems"), { { "uid", "task-b" }, { "name", "Cut the hedge" }, { "nuprojects_uid", "prj-b" } } },
        { QStringLiteral("nuprojectcontext"), { { "uid", "pc-b" }, { "projectuid", "prj-b" }, { "contextuid", "ctx-b" } } },
        { QStringLiteral("nuitemcontext"), { { "uid", "ic-b" }, { "itemuid", "task-b" }, { "contextuid", "ctx-b" } } },
        { QStringLiteral("nuitempredecessors"), { { "uid", "pre-b" }, { "itemuid", "task-b" }, { "predecessoruid", "task-b" } } },
        { QStringLiteral("nuitemprogress"), { { "uid", "prog-b" }, { "results", "Half done" } } },
        { QStringLiteral("nuattachments"), { { "uid", "att-b" }, { "itemuid", "task-b" },
                                             { "link", "file:///home/b/Hedge%20plan.pdf" }, { "attachment", "#file" } } },
    };
}

// The uids of anotherDevicesRows() this desktop holds, as "table uid".
QStringList heldOfAnotherDevice()
{
    // Walks the rows in the same order as allOfAnotherDevice() and writes them in the same form,
    // for example "nuitems task-b", so that the tests can compare the two lists directly.
    QStringList held;
    for (const FakeCloudService::Row& row : anotherDevicesRows()) {
        const QString uid = row.values.first().second;
        // The table name is put in with arg() because an SQL placeholder can stand for a value but
        // not for a table. The uid is bound as usual.
        if (KySqlRunner().exists(QStringLiteral("select uid from %1 where uid = ?").arg(row.table), { uid }))
            held << row.table + QLatin1Char(' ') + uid;
    }
    return held;
}

// The expected counterpart of heldOfAnotherDevice(). The argument names tables, not uids: with
// nuitems left out, "nuitems task-b" is missing from the result. Without an argument the list
// holds every row.
QStringList allOfAnotherDevice(const QStringList& leftOut = {})
{
    QStringList all;
    for (const FakeCloudService::Row& row : anotherDevicesRows()) {
        if (!leftOut.contains(row.table))
            all << row.table + QLatin1Char(' ') + row.values.first().second;
    }
    return all;
}

QByteArray storedAttachment(const QString& uid)
{
    // Gives the Base64 text as stored, not the decoded file, so it is compared with kOtherFile or
    // with other encoded content. The tests take an empty result for a row whose content has not
    // arrived yet.
    return KySqlRunner().value(QStringLiteral("select attachment from nuattachments where uid = ?"), { uid }).toByteArray();
}

} // namespace

// Drives whole sync runs against a fake cloud service. Qt Test calls init() before and cleanup()
// after each data row, so each one starts with a new service, one account and device A. A test
// opens its database, gets a token, runs the controller through CloudSyncRun::of() and then
// compares what the database holds, what the service received and what the settings or the error
// text say. A slot ending in _data supplies the rows for the test of the same name.
class TestCloudSync : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The settings are cleared first because useInSettings() and useDevice() write to them
        // below; cleared later, the service address and the device id would be lost.
        TestEnvironment::clearSettings();
        // Both limits are static and outlive a test. Some tests lower them, and a failed check
        // leaves a test before it puts them back, so they are set here each time: 256 MiB, which
        // is 268,435,456 bytes, and one minute.
        KyCloudService::setMaxReplySize(256LL * 1024 * 1024);
        KyCloudService::setTransferTimeoutMs(60000);
        m_service = std::make_unique<FakeCloudService>();
        QVERIFY(m_service->start());
        m_service->useInSettings();
        m_service->addAccount(kEmail, kPassword);
        useDevice(kDeviceA);
    }

    void cleanup()
    {
        // The token lies in the keyring and not in the settings, so clearing the settings in
        // init() does not remove it. Left behind, it would make the next test start logged in.
        KyCredentialStore::deleteSecret(KyCloudService::tokenKey());
        // The application proxy holds for the whole process. The test about secrets points it at
        // the fake service, and that test can end early on a failed check, so it is put back here.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::DefaultProxy);
        // The violations are copied before the service goes. The check on them comes last because
        // a failed QVERIFY2 returns at once and would skip any cleaning up placed after it.
        const QStringList violations = m_service->violations();
        m_service.reset();
        // Every request of a run was in a form of the service's table.
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    void progressOfANormalRunAndAFullPush_data() { TestDatabase::addDriverColumn(); }
    void progressOfANormalRunAndAFullPush()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(logIn());
        QVERIFY(addTask(QStringLiteral("task-1"), QStringLiteral("Call the bank")));
        KyCloudSyncController controller;
        CloudSyncRun run = CloudSyncRun::of(controller);
        QVERIFY2(run.completed, qPrintable(controller.lastErrorText()));
        // After 5 and 10 a normal run reports eight steps of two, from 12 to 26, which matches the
        // eight update list requests counted below, one for each table. This run, which has only
        // its own task to send, ends at 65.
        QCOMPARE(run.progress, QList<int>({ 5, 10, 12, 14, 16, 18, 20, 22, 24, 26, 40, 50, 60, 65 }));
        QVERIFY(!controller.isSyncInProgress());
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-1"), QStringLiteral("name")),
                 QStringLiteral("Call the bank"));
        QVERIFY(!QSettings().value(QStringLiteral("lastCloudSync")).toString().isEmpty());
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/getupdatelist.php")).size(), 8);

        // Without this the eight requests of the first run would still be counted and the check
        // for zero below would fail.
        m_service->clearRequests();
        run = CloudSyncRun::of(controller, true);
        QVERIFY(run.completed);
        // A full push asks for no table, so the steps from 12 to 26 are missing and the progress
        // goes from 10 straight to 40.
        QCOMPARE(run.progress, QList<int>({ 5, 10, 40, 50, 60, 65 }));
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/getupdatelist.php")).size(), 0);
        // The device id travels with its braces, percent-encoded in queries and read back whole.
        const auto upload = m_service->requestsTo(QStringLiteral("/cloud/postupdatelist.php")).last();
        QCOMPARE(upload.fields.value(QStringLiteral("device")), kDeviceA);
        QVERIFY(upload.body.contains("device=%7B11111111-1111-1111-1111-111111111111%7D"));
    }

    void twoDesktopsEndWithTheSameRows()
    {
        // Runs on sqlite only, because a desktop is a database file here: two files take turns
        // behind the one MASTER connection.
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        const QString pathA = tdb.sqliteFilePath();
        // The copy is made before any task is written. Desktop B therefore starts without the rows
        // of A, and whatever it holds of them later can only have come through the cloud.
        const QString pathB = TestEnvironment::instance()->makeFolder(QStringLiteral("desktopB")) + "/b.mvl";
        // A second desktop: the same fresh database, as a file of its own.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("vacuum into ?"), { pathB }));
        QVERIFY(logIn());
        KyCloudSyncController controller;

        QVERIFY(addTask(QStringLiteral("task-a"), QStringLiteral("Written on A")));
        QVERIFY(addTask(QStringLiteral("task-gone"), QStringLiteral("Deleted on B")));
        // These 14 bytes become 20 Base64 characters, the last of them an = of padding. The check
        // on desktop B compares the whole text, so a padding sign lost on the way would show.
        const QByteArray content = QByteArray("file+/content=").toBase64();
        QVERIFY(TestSql::insertRow(tdb.db(), QStringLiteral("nuattachments"),
                                   { { QStringLiteral("uid"), QStringLiteral("att-1") },
                                     { QStringLiteral("itemuid"), QStringLiteral("task-a") },
                                     { QStringLiteral("attachment"), content } }));
        QVERIFY(CloudSyncRun::of(controller).completed);
        QVERIFY(m_service->holdsAttachmentContent(kEmail, QStringLiteral("att-1")));

        // From here on the same controller acts as desktop B, with the other file and the other
        // device id. No second login is needed, as the token is in the keyring and both desktops
        // use the same account.
        QVERIFY(switchMasterTo(pathB));
        useDevice(kDeviceB);
        CloudSyncRun run = CloudSyncRun::of(controller);
        QVERIFY2(run.completed, qPrintable(controller.lastErrorText()));
        QCOMPARE(taskName(QStringLiteral("task-a")), QStringLiteral("Written on A"));
        QCOMPARE(storedAttachment(QStringLiteral("att-1")), content);
        // A run that brings in rows and an attachment goes on to 100, unlike the run that only
        // sends, which ends at 65 in the progress test.
        QCOMPARE(run.progress.last(), 100);
        // Desktop B now makes one change of each kind, an edit, a deletion and a new task, and a
        // single run has to carry all three.
        QVERIFY(renameTask(QStringLiteral("task-a"), QStringLiteral("Edited on B")));
        // After the delete nothing is left in nuitems that a run could find. The action and the
        // uid given along with the SQL are what is left to tell of it.
        QVERIFY(KySqlRunner().write(QStringLiteral("delete from nuitems where uid = ?"), { QStringLiteral("task-gone") },
                                    QStringLiteral("DELETE"), QStringLiteral("nuitems"), QStringLiteral("task-gone")));
        QVERIFY(addTask(QStringLiteral("task-b"), QStringLiteral("Written on B")));
        QVERIFY(CloudSyncRun::of(controller).completed);

        QVERIFY(switchMasterTo(pathA));
        useDevice(kDeviceA);
        QVERIFY(CloudSyncRun::of(controller).completed);
        // The order is fixed because the two lists are compared position by position, and without
        // it SQL promises no order at all.
        const QString rows = QStringLiteral("select uid, name from nuitems order by uid");
        const QList<QVariantList> onA = TestSql::rows(QSqlDatabase::database(QStringLiteral("MASTER")), rows);
        // Only the database is switched here and not the device id. That is enough for reading, as
        // no run follows.
        QVERIFY(switchMasterTo(pathB));
        const QList<QVariantList> onB = TestSql::rows(QSqlDatabase::database(QStringLiteral("MASTER")), rows);
        QCOMPARE(onA, onB);
        // Equal tables alone would also result if both desktops had lost the changes of B in the
        // same way, so the edit, the new task and the deletion are looked up on A one by one.
        QVERIFY(switchMasterTo(pathA));
        QCOMPARE(taskName(QStringLiteral("task-a")), QStringLiteral("Edited on B"));
        QCOMPARE(taskName(QStringLiteral("task-b")), QStringLiteral("Written on B"));
        QVERIFY(!KySqlRunner().exists(QStringLiteral("select uid from nuitems where uid = ?"), { QStringLiteral("task-gone") }));
    }

    void aChangeMadeDuringARunGoesWithTheNext()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(logIn());
        KyCloudSyncController controller;
        // The task is written while the run reports 50, and it is expected to stay out of that
        // run. The result of addTask() is not checked here; the last check of the test would fail
        // if the insert had not worked.
        connect(&controller, &KyCloudSyncController::cloudSyncStatusUpdate, this, [](int progress) {
            if (progress == 50)
                addTask(QStringLiteral("task-late"), QStringLiteral("Typed while syncing"));
        });
        QVERIFY(CloudSyncRun::of(controller).completed);
        QVERIFY(!m_service->uids(kEmail, QStringLiteral("nuitems")).contains(QStringLiteral("task-late")));
        // The next run reports 50 as well. Still connected, the lambda would try to insert the
        // same uid a second time.
        disconnect(&controller, nullptr, this, nullptr);
        QVERIFY(CloudSyncRun::of(controller).completed);
        QVERIFY(m_service->uids(kEmail, QStringLiteral("nuitems")).contains(QStringLiteral("task-late")));
    }

    void aFailingServiceIsReportedAndLosesNothing_data()
    {
        // An empty path means that the failure is not tied to one address, so it already hits the
        // first request, the one for the token. The words are looked for in the error text, and
        // two of them also choose a limit in the test body.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("words");
        // The -1 is no mode of the fake service: the body takes any negative mode as the order to
        // stop the service altogether.
        QTest::newRow("stopped") << -1 << QString() << int(KyCloudSyncController::ServiceUnreachable)
                                 << QStringLiteral("cannot be reached");
        QTest::newRow("silent") << int(FakeCloudService::Silent) << QString()
                                << int(KyCloudSyncController::ServiceUnreachable) << QStringLiteral("in time");
        QTest::newRow("http error on the token") << int(FakeCloudService::HttpError) << QString()
                                                 << int(KyCloudSyncController::ServiceFailed) << QStringLiteral("HTTP 500");
        // The same unreadable reply leads to two different codes: on the token it counts as an
        // invalid token, on the update list in the next row as a failure of the service.
        QTest::newRow("garbage on the token") << int(FakeCloudService::Garbage) << QString()
                                              << int(KyCloudSyncController::TokenInvalid) << QStringLiteral("Token invalid");
        QTest::newRow("garbage update list") << int(FakeCloudService::Garbage) << QStringLiteral("/cloud/getupdatelist.php")
                                             << int(KyCloudSyncController::ServiceFailed) << QStringLiteral("could not be read");
        QTest::newRow("failed upload") << int(FakeCloudService::HttpError) << QStringLiteral("/cloud/postupdatelist.php")
                                       << int(KyCloudSyncController::ServiceFailed) << QStringLiteral("could not be sent");
        // The service behaves normally in this row. The failure comes from the limit of 100 bytes
        // that the body sets for these words.
        QTest::newRow("reply too large") << int(FakeCloudService::Normal) << QString()
                                         << int(KyCloudSyncController::ServiceFailed) << QStringLiteral("larger than");
    }
    void aFailingServiceIsReportedAndLosesNothing()
    {
        QFETCH(int, mode);
        QFETCH(QString, path);
        QFETCH(int, code);
        QFETCH(QString, words);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(logIn());
        QVERIFY(addTask(QStringLiteral("task-1"), QStringLiteral("Keep me")));
        KyCloudSyncController controller;
        if (mode < 0)
            m_service->stop();
        else
            m_service->setMode(FakeCloudService::Mode(mode));
        m_service->setFailingPath(path);
        // The words double as a switch here and below. Whoever rewords these two data rows has to
        // change the comparisons too, or the limit stays at its normal value and the run no longer
        // fails in the way the row describes. The 300 ms keep the silent row from waiting a full
        // minute.
        if (words == QLatin1String("in time"))
            KyCloudService::setTransferTimeoutMs(300);
        if (words == QLatin1String("larger than"))
            KyCloudService::setMaxReplySize(100);

        const CloudSyncRun run = CloudSyncRun::of(controller);
        QCOMPARE(run.failure, code);
        QVERIFY2(controller.lastErrorText().contains(words), qPrintable(controller.lastErrorText()));
        QVERIFY(!controller.isSyncInProgress());
        // Null means that the setting was never written, as init() cleared it. An empty text would
        // not be enough, since a time stored and emptied again would pass as well.
        QVERIFY(QSettings().value(QStringLiteral("lastCloudSync")).isNull());
        QCOMPARE(taskName(QStringLiteral("task-1")), QStringLiteral("Keep me"));
        // A row for the cloud in nusync would mean that something counted as exchanged. There must
        // be none after a failure, so that the task is still picked up by the run at the end of
        // this test.
        QVERIFY(!KySqlRunner().exists(QStringLiteral("select syncpartner from nusync where syncpartner = ?"),
                                      { KyCloudService::partnerName() }));

        // Once the service is well again, the change still goes.
        m_service->setMode(FakeCloudService::Normal);
        // The path, the size limit and the timeout are put back for every data row, whichever of
        // them that row had changed, so that the second run meets normal conditions.
        m_service->setFailingPath(QString());
        KyCloudService::setMaxReplySize(256LL * 1024 * 1024);
        KyCloudService::setTransferTimeoutMs(60000);
        // Also called where the service was never stopped, so start() has to succeed on a running
        // service. In the stopped row it must come back at its old address, because the settings
        // are not written again.
        QVERIFY(m_service->start());
        const CloudSyncRun again = CloudSyncRun::of(controller);
        QVERIFY2(again.completed, qPrintable(controller.lastErrorText()));
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-1"), QStringLiteral("name")),
                 QStringLiteral("Keep me"));
    }

    // One table's download fails: what the service sent whole before it is stored
    // (it counts as delivered), the tables after it are not asked for, and nothing
    // that refers to a row not stored arrives without it. A reply the service sent
    // but that could not be used may count as delivered: the next run asks for
    // everything again. After one clean run every row is here.
    void aFailedDownloadLosesNoRow_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("table");
        // Each driver is paired with five failures, and each failure hits a different table, so
        // the run breaks off at different points of the download. The table has to be a name from
        // syncedTables(), as the body looks up its position there.
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s, HTTP 500 on projects", qPrintable(driver))
                << driver << int(FakeCloudService::HttpError) << QStringLiteral("nuprojects");
            QTest::addRow("%s, tasks cut short", qPrintable(driver))
                << driver << int(FakeCloudService::CutShort) << QStringLiteral("nuitems");
            QTest::addRow("%s, tasks with a zero byte", qPrintable(driver))
                << driver << int(FakeCloudService::ZeroByte) << QStringLiteral("nuitems");
            QTest::addRow("%s, connection closed on task contexts", qPrintable(driver))
                << driver << int(FakeCloudService::CloseAfterReading) << QStringLiteral("nuitemcontext");
            QTest::addRow("%s, unreadable attachments", qPrintable(driver))
                << driver << int(FakeCloudService::Garbage) << QStringLiteral("nuattachments");
        }
    }
    void aFailedDownloadLosesNoRow()
    {
        QFETCH(int, mode);
        QFETCH(QString, table);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(logIn());
        storeAnotherDevicesRows();
        KyCloudSyncController controller;
        m_service->setMode(FakeCloudService::Mode(mode));
        // Mode, path and table work together: only the update list request for this one table
        // fails, and the requests for other tables and other addresses are answered normally.
        m_service->setFailingPath(QStringLiteral("/cloud/getupdatelist.php"));
        m_service->setFailingTable(table);

        const CloudSyncRun failed = CloudSyncRun::of(controller);
        QVERIFY(failed.failure != 0);
        const QStringList tables = KyCloudSyncController::syncedTables();
        // Splits the list at the failing table. If that is the fourth table, before holds the
        // first three, and the rest from the fourth on is what allOfAnotherDevice() leaves out of
        // the expected rows.
        const QStringList before = tables.mid(0, tables.indexOf(table));
        // Only the tables before the failed one are stored: none of them refers to a row of it or after it.
        QCOMPARE(heldOfAnotherDevice(), allOfAnotherDevice(tables.mid(before.size())));
        // Collects each table once, in the order of its first request, so a table asked for more
        // than once does not disturb the comparison. The expected list ends with the failing
        // table, which proves that the download stopped there.
        QStringList asked;
        for (const auto& request : m_service->requestsTo(QStringLiteral("/cloud/getupdatelist.php"))) {
            if (!asked.contains(request.fields.value(QStringLiteral("TABLE"))))
                asked << request.fields.value(QStringLiteral("TABLE"));
        }
        QCOMPARE(asked, before + QStringList { table });
        const QString told = controller.lastErrorText();
        QVERIFY2(told.contains(QStringLiteral("come with the next sync. Nothing of this device was sent.")),
                 qPrintable(told));
        // The download comes before the upload, so a failed download ends the run before anything
        // of this device goes out. The time of the last sync must not be set either.
        QVERIFY(m_service->requestsTo(QStringLiteral("/cloud/postupdatelist.php")).isEmpty());
        QVERIFY(QSettings().value(QStringLiteral("lastCloudSync")).isNull());

        m_service->setMode(FakeCloudService::Normal);
        // Cleared so that the number of reset requests below belongs to the clean run alone and
        // not to the failed one.
        m_service->clearRequests();
        const CloudSyncRun clean = CloudSyncRun::of(controller);
        QVERIFY2(clean.completed, qPrintable(controller.lastErrorText()));
        QCOMPARE(heldOfAnotherDevice(), allOfAnotherDevice());
        QCOMPARE(storedAttachment(QStringLiteral("att-b")), kOtherFile);
        // The service was asked for everything again only where it sent what could not be used.
        const bool sentUnused = mode == FakeCloudService::CutShort || mode == FakeCloudService::ZeroByte
            || mode == FakeCloudService::Garbage;
        // The failed run only announces the reset and the next run carries it out. For a cut short
        // reply, a zero byte or garbage there is one request and the message speaks of it; for
        // HTTP 500 or a closed connection there is neither.
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/resetsync.php")).size(), sentUnused ? 1 : 0);
        QCOMPARE(told.contains(QStringLiteral("asks the cloud to send all its data again")), sentUnused);
        // One more run shows that the wish for all data is forgotten once it has been met;
        // otherwise each later run would load everything again.
        m_service->clearRequests();
        QVERIFY(CloudSyncRun::of(controller).completed);
        QVERIFY(m_service->requestsTo(QStringLiteral("/cloud/resetsync.php")).isEmpty());
    }

    // The content of an attachment could not be fetched (the service failed, or
    // dropped the connection) after its row was stored, which the cloud counts as
    // delivered: the next run fetches it, and the run after that fetches nothing.
    void anAttachmentNotFetchedComesWithTheNextRun_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("mode");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s, HTTP 500", qPrintable(driver)) << driver << int(FakeCloudService::HttpError);
            QTest::addRow("%s, connection closed", qPrintable(driver))
                << driver << int(FakeCloudService::CloseAfterReading);
            QTest::addRow("%s, unreadable", qPrintable(driver)) << driver << int(FakeCloudService::Garbage);
        }
    }
    void anAttachmentNotFetchedComesWithTheNextRun()
    {
        QFETCH(int, mode);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(logIn());
        storeAnotherDevicesRows();
        KyCloudSyncController controller;
        m_service->setMode(FakeCloudService::Mode(mode));
        // Only the requests for attachment content fail. The update lists arrive as usual, so all
        // the rows can be stored before the run fails.
        m_service->setFailingPath(QStringLiteral("/cloud/getattachment.php"));

        const CloudSyncRun failed = CloudSyncRun::of(controller);
        QVERIFY(failed.failure != 0);
        // Proves that the run got as far as asking for the content and did not fail somewhere
        // earlier.
        QVERIFY(!m_service->requestsTo(QStringLiteral("/cloud/getattachment.php")).isEmpty());
        // Unlike a failed update list, a failed content request costs no rows: all eight are here,
        // and only the content of the attachment is still empty.
        QCOMPARE(heldOfAnotherDevice(), allOfAnotherDevice());
        QVERIFY(storedAttachment(QStringLiteral("att-b")).isEmpty());
        const QString told = controller.lastErrorText();
        QVERIFY2(told.contains(QStringLiteral("The attachment \"Hedge plan.pdf\" could not be fetched.")),
                 qPrintable(told));
        QVERIFY2(told.endsWith(QStringLiteral("The next sync fetches it again.")), qPrintable(told));
        // A fetch is no upload: nothing of this device's is said to go again.
        QVERIFY2(!told.contains(QStringLiteral("upload")), qPrintable(told));

        m_service->setMode(FakeCloudService::Normal);
        m_service->clearRequests();
        const CloudSyncRun again = CloudSyncRun::of(controller);
        QVERIFY2(again.completed, qPrintable(controller.lastErrorText()));
        QCOMPARE(storedAttachment(QStringLiteral("att-b")), kOtherFile);
        // Exactly one request: the content is fetched although the cloud does not send the row
        // again, and it is not fetched twice.
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/getattachment.php")).size(), 1);
        m_service->clearRequests();
        QVERIFY(CloudSyncRun::of(controller).completed);
        // Once the content is stored, nothing marks the attachment as unfinished any more, so a
        // further run asks for no content.
        QVERIFY(m_service->requestsTo(QStringLiteral("/cloud/getattachment.php")).isEmpty());
    }

    // The database refuses an attachment's content: the message names the attachment
    // and says what can help, since fetching it again meets the same refusal; once
    // the database takes it, the next run fetches it.
    void anAttachmentTheDatabaseRefusesIsToldWithWhatHelps_data() { TestDatabase::addDriverColumn(); }
    void anAttachmentTheDatabaseRefusesIsToldWithWhatHelps()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(logIn());
        storeAnotherDevicesRows();
        KyCloudSyncController controller;
        // A first run stores the rows; only the content is still to come.
        m_service->setMode(FakeCloudService::HttpError);
        m_service->setFailingPath(QStringLiteral("/cloud/getattachment.php"));
        QVERIFY(CloudSyncRun::of(controller).failure != 0);
        QCOMPARE(heldOfAnotherDevice(), allOfAnotherDevice());
        m_service->setMode(FakeCloudService::Normal);
        // The refusal is set up only after the first run has stored the row. Set earlier, it would
        // hit the row itself and not just the content that is still to come.
        QVERIFY(TestSql::refuseWrites(tdb.db(), QStringLiteral("nuattachments")));

        const CloudSyncRun refused = CloudSyncRun::of(controller);
        // The service did its part this time, so the failure is reported as a local one and not as
        // one of the service.
        QCOMPARE(refused.failure, int(KyCloudSyncController::LocalFailure));
        const QString told = controller.lastErrorText();
        // The checks for the first and last sentence tie down where the message begins and ends,
        // while the parts between may stand in any order. The user needs both the cause and what
        // to do about it.
        QVERIFY2(told.startsWith(QStringLiteral("The attachment \"Hedge plan.pdf\" from the cloud could not be stored."))
                     && told.contains(QStringLiteral("refused"))
                     && told.contains(QStringLiteral("Syncing again cannot help until the database takes it"))
                     && told.contains(QStringLiteral("free space"))
                     && told.contains(QStringLiteral("the database file (or the database server) may be written to"))
                     && told.endsWith(QStringLiteral("Once the database takes it, the next sync fetches it again.")),
                 qPrintable(told));
        QVERIFY(storedAttachment(QStringLiteral("att-b")).isEmpty());

        QVERIFY(TestSql::allowWrites(tdb.db(), QStringLiteral("nuattachments")));
        const CloudSyncRun again = CloudSyncRun::of(controller);
        QVERIFY2(again.completed, qPrintable(controller.lastErrorText()));
        QCOMPARE(storedAttachment(QStringLiteral("att-b")), kOtherFile);
    }

    // The cloud sends all it holds again after a reply that could not be used: a row
    // changed or deleted here and not yet sent keeps that change, which goes to the
    // cloud with the same run; a row nobody changed here takes the cloud's copy.
    void aRowSentAgainKeepsAChangeNotYetSent_data() { TestDatabase::addDriverColumn(); }
    void aRowSentAgainKeepsAChangeNotYetSent()
    {
        MERIVON_TEST_DATABASE(tdb);
        // Each step is logged seconds after the one before, so that the first run's
        // selection is after the rows it sent and before the changes made later.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC));
        // A failed QVERIFY leaves the function at once. The guard still runs then and gives the
        // real clock back by setting a null time, so that later tests do not run on 10:00 of a
        // fixed day.
        const auto realClock = qScopeGuard([] { KyClock::setFixedDateTime(QDateTime()); });
        QVERIFY(logIn());
        QVERIFY(addTask(QStringLiteral("task-edited"), QStringLiteral("As first sent")));
        QVERIFY(addTask(QStringLiteral("task-deleted"), QStringLiteral("Deleted here later")));
        QVERIFY(addTask(QStringLiteral("task-other"), QStringLiteral("Untouched here")));
        // The three tasks are logged at 10:00:00 and the first run takes place at 10:00:05. After
        // the second step below, the edit and the deletion are logged at 10:00:10, clearly later
        // than what that run selected.
        KyClock::advanceMSecs(5000);
        KyCloudSyncController controller;
        QVERIFY(CloudSyncRun::of(controller).completed);
        // Another device changes one of them meanwhile.
        m_service->storeFromDevice(kEmail, kDeviceB, FakeCloudService::changeDocument(
            { { QStringLiteral("nuitems"), { { "uid", "task-other" }, { "name", "Renamed on B" },
                                             { "nuprojects_uid", "GLOBAL INBOX" } } } }));
        KyClock::advanceMSecs(5000);
        QVERIFY(renameTask(QStringLiteral("task-edited"), QStringLiteral("Edited here")));
        QVERIFY(KySqlRunner().write(QStringLiteral("delete from nuitems where uid = ?"), { QStringLiteral("task-deleted") },
                                    QStringLiteral("DELETE"), QStringLiteral("nuitems"), QStringLiteral("task-deleted")));

        // The zero byte is one of the failures after which the next run asks for everything again.
        // That makes the cloud send its old copies of the edited and the deleted task, which is
        // the case under test.
        m_service->setMode(FakeCloudService::ZeroByte);
        m_service->setFailingPath(QStringLiteral("/cloud/getupdatelist.php"));
        m_service->setFailingTable(QStringLiteral("nuitems"));
        QVERIFY(CloudSyncRun::of(controller).failure != 0);
        m_service->setMode(FakeCloudService::Normal);
        QVERIFY2(CloudSyncRun::of(controller).completed, qPrintable(controller.lastErrorText()));

        // The old copy from the cloud must neither undo the edit nor bring the deleted task back,
        // while the task nobody touched here takes the new name from device B.
        QCOMPARE(taskName(QStringLiteral("task-edited")), QStringLiteral("Edited here"));
        QVERIFY(!KySqlRunner().exists(QStringLiteral("select uid from nuitems where uid = ?"), { QStringLiteral("task-deleted") }));
        QCOMPARE(taskName(QStringLiteral("task-other")), QStringLiteral("Renamed on B"));
        // The local changes also have to reach the cloud in this same run, so the service is
        // checked for the new name and for the missing task.
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-edited"), QStringLiteral("name")),
                 QStringLiteral("Edited here"));
        QVERIFY(!m_service->uids(kEmail, QStringLiteral("nuitems")).contains(QStringLiteral("task-deleted")));
    }

    void oneRunAtATimeAndTheTokenLength()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        KyCloudSyncController controller;
        // The token is written straight into the keyring without a login. Nine characters count as
        // not logged in, and the run does not even start.
        QVERIFY(KyCredentialStore::writeSecret(KyCloudService::tokenKey(), QStringLiteral("123456789")));
        CloudSyncRun run = CloudSyncRun::of(controller);
        QCOMPARE(run.failure, int(KyCloudSyncController::NotLoggedIn));
        QVERIFY(!run.started);
        QCOMPARE(KyCloudSyncController::failureText(run.failure), QStringLiteral("User not logged in."));

        QVERIFY(KyCredentialStore::writeSecret(KyCloudService::tokenKey(), QStringLiteral("1234567890")));
        run = CloudSyncRun::of(controller);
        // With ten characters the run does start. The made-up token is then turned down, so the
        // failure is now an invalid token and no longer a missing login.
        QVERIFY(run.started);
        QCOMPARE(run.failure, int(KyCloudSyncController::TokenInvalid));

        // Asked for again while a run is under way, runs wait and follow one by one:
        // a second normal run once, then the full push.
        QVERIFY(logIn());
        m_service->clearRequests();
        QStringList events;
        // The context object of both connections. It is declared after events and therefore
        // destroyed before it, which cuts the connections while the list they write to still
        // exists.
        QObject listening;
        connect(&controller, &KyCloudSyncController::cloudSyncStarted, &listening,
                [&] { events << QStringLiteral("start %1").arg(int(controller.syncMode())); });
        connect(&controller, &KyCloudSyncController::cloudSyncCompleted, &listening,
                [&] { events << QStringLiteral("end"); });
        controller.requestSyncWithCloud();
        controller.requestSyncWithCloud();
        controller.requestSyncWithCloud();
        controller.requestFullPushSyncWithCloud();
        // Four requests make three runs, because the second and the third normal request are
        // merged into one. With a start and an end for each run that gives six events.
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 6, 20000);
        // The number after start is the sync mode as an integer, 1 for the normal runs and 0 for
        // the full push, which comes last although a normal run was still waiting when it was
        // asked for.
        QCOMPARE(events, QStringList({ "start 1", "end", "start 1", "end", "start 0", "end" }));
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/gettokenconfirmation.php")).size(), 3);
    }

    // A full push asked for during a run against a slow service is carried out whole
    // after it: everything of this device reaches the cloud, nothing is dropped.
    void aFullPushAskedForDuringARunFollowsIt()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(logIn());
        QVERIFY(addTask(QStringLiteral("task-1"), QStringLiteral("Before the first run")));
        KyCloudSyncController controller;
        QVERIFY(CloudSyncRun::of(controller).completed);
        // The cloud loses everything (another device wiped it).
        m_service->wipe(kEmail);
        QVERIFY(m_service->uids(kEmail, QStringLiteral("nuitems")).isEmpty());

        // The delay keeps the first run going long enough for the second request to arrive in the
        // middle of it.
        m_service->setDelayMs(150);
        QSignalSpy busy(&controller, &KyCloudSyncController::cloudBusyChanged);
        QSignalSpy done(&controller, &KyCloudSyncController::cloudSyncCompleted);
        QSignalSpy started(&controller, &KyCloudSyncController::cloudSyncStarted);
        controller.requestSyncWithCloud();
        QVERIFY(controller.isBusy());
        QVERIFY(!controller.beginResync(this));   // no re-sync while a run is under way
        // Waits until the run has really made progress, so that the full push is asked for during
        // the run and not just before it.
        QTRY_VERIFY(controller.syncProgress() >= 10);
        controller.requestFullPushSyncWithCloud();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 20000);
        QCOMPARE(started.count(), 2);
        QCOMPARE(controller.syncMode(), KyCloudSyncController::FullPush);
        // The task was already sent before the cloud was wiped and has not changed since, so it is
        // the full push that brings it back.
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-1"), QStringLiteral("name")),
                 QStringLiteral("Before the first run"));
        QVERIFY(!controller.isBusy());
        QCOMPARE(busy.first().at(0).toBool(), true);
        QCOMPARE(busy.last().at(0).toBool(), false);
    }

    // While a re-sync operation holds the cloud no run starts; a run asked for meanwhile follows the hold.
    void aHeldCloudKeepsRunsWaiting()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(logIn());
        // The login has already sent requests to the service. They are cleared so that the check
        // for no requests during the hold can work.
        m_service->clearRequests();
        KyCloudSyncController controller;
        QObject holder;
        QSignalSpy busy(&controller, &KyCloudSyncController::cloudBusyChanged);
        QSignalSpy started(&controller, &KyCloudSyncController::cloudSyncStarted);
        QSignalSpy done(&controller, &KyCloudSyncController::cloudSyncCompleted);
        QVERIFY(controller.beginResync(&holder));
        // A hold belongs to the object that asked for it. A second object is refused, and the
        // refusal sends no further busy signal, hence the count of one.
        QVERIFY(!controller.beginResync(this));
        QCOMPARE(busy.count(), 1);
        controller.requestSyncWithCloud();
        // Runs the event loop for a while, so that a run started by mistake would have time to
        // show itself.
        QTest::qWait(200);
        QCOMPARE(started.count(), 0);
        QVERIFY(m_service->requests().isEmpty());
        controller.endResync(this);   // only the holder ends its hold
        QVERIFY(controller.isBusy());
        controller.endResync(&holder);
        // Nobody asks again: ending the hold lets the waiting run start by itself. The wait only
        // sees a signal sent after it begins, which works because the run needs the event loop to
        // finish.
        QVERIFY(done.wait(10000));
        QCOMPARE(started.count(), 1);
        QCOMPARE(busy.count(), 4);   // held, free, run, free
    }

    // Secrets go only over https or to this computer: with a plain http address elsewhere
    // a run stops with a message and sends nothing, while the release query may go.
    void secretsGoOnlyOverHttpsOrToThisComputer()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        // The login takes place while the address still points to this computer. The run below
        // then has a token and is stopped because of the address and not for a missing login.
        QVERIFY(logIn());
        // Whatever is sent to the address elsewhere reaches the fake service as the proxy.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                                         m_service->address().port()));
        QSettings settings;
        // The address is from a range reserved for documentation, so no real machine is meant by
        // it.
        settings.setValue(KyCloudService::addressKey(), QStringLiteral("http://192.0.2.10:8080"));
        settings.sync();
        m_service->clearRequests();
        KyCloudSyncController controller;
        const CloudSyncRun run = CloudSyncRun::of(controller);
        // The run is turned down before it starts, and as a local failure: no service was asked.
        QCOMPARE(run.failure, int(KyCloudSyncController::LocalFailure));
        QVERIFY(!run.started);
        QVERIFY2(controller.lastErrorText().contains(QStringLiteral("plain http on another computer")),
                 qPrintable(controller.lastErrorText()));

        QNetworkAccessManager manager;
        QNetworkReply* release = KyReleaseCheck::send(&manager);
        QVERIFY(release);
        QSignalSpy finished(release, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(KyReleaseCheck::read(release).release, QStringLiteral("1.0.0"));
        // The requests were cleared before the run, so this single one is the release query, and
        // the run itself sent nothing. The host below is still the address elsewhere, which shows
        // that the request came in through the proxy.
        QCOMPARE(m_service->requests().size(), 1);
        QCOMPARE(m_service->requests().first().host, QStringLiteral("192.0.2.10:8080"));
        QCOMPARE(m_service->requests().first().path, QStringLiteral("/cloud/check/latestversion.php"));

        // The same service on this computer gets the secrets in the clear: it is not on the network.
        settings.setValue(KyCloudService::addressKey(), QStringLiteral("http://localhost:%1").arg(m_service->address().port()));
        settings.sync();
        // The proxy has to go before the run, which is meant to reach the service directly. The
        // token from the first login is still in the keyring and is used again.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QVERIFY(CloudSyncRun::of(controller).completed);
    }

    // With the trace switched on, neither the password nor the token is written.
    void secretsAreNeverTraced()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        // Static, because a message handler is a plain function pointer and the lambda can
        // therefore capture nothing. A static list keeps its content between calls, so it is
        // cleared first.
        static QStringList messages;
        messages.clear();
        QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            messages << text;
        });
        KyDebug::setGloballyEnabled(true);
        const bool loggedIn = logIn();
        QVERIFY(addTask(QStringLiteral("task-1"), QStringLiteral("Traced run")));
        KyCloudSyncController controller;
        const CloudSyncRun run = CloudSyncRun::of(controller);
        // The second run fails on purpose, so that the messages about an unreachable service are
        // searched for secrets too.
        m_service->stop();
        const CloudSyncRun failed = CloudSyncRun::of(controller);
        KyDebug::setGloballyEnabled(false);
        // The old handler is back before the results are checked, as a failed check returns at
        // once and would leave the collecting handler in place. That is why the results are kept
        // in variables until here.
        qInstallMessageHandler(previous);
        QVERIFY(loggedIn);
        QVERIFY(run.completed);
        QCOMPARE(failed.failure, int(KyCloudSyncController::ServiceUnreachable));
        const QString all = messages.join(QLatin1Char('\n'));
        QVERIFY(all.contains(QStringLiteral("SETTING LAST CLOUD SYNC TO:")));   // the switch was on
        const QString token = m_service->tokenFor(kEmail);
        // An empty text is contained in every other text, so an empty token would make the search
        // below fail for the wrong reason.
        QVERIFY(!token.isEmpty());
        // The password is looked for in two forms, as typed and as it stands in a form body:
        // secret%26%3D%2Bword. A trace of the encoded body would slip past a search for the typed
        // form alone.
        for (const QString& secret : { token, kPassword, QString::fromLatin1(QUrl::toPercentEncoding(kPassword)) })
            QVERIFY2(!all.contains(secret), qPrintable(secret));
        QVERIFY(!controller.lastErrorText().contains(token));
    }

    // An upload the service refuses (413, or closing the connection before reading the
    // body) is told with its size; nothing of it counts as sent, so the next run sends it.
    void aRefusedUploadIsToldWithItsSize_data()
    {
        // Two ways to refuse the same upload: one service answers with a status, the other just
        // closes the connection, so the message has to find its words without any reply.
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("words");
        QTest::newRow("413") << int(FakeCloudService::TooLarge413) << QStringLiteral("HTTP 413");
        QTest::newRow("closed unread") << int(FakeCloudService::CloseUnread)
                                       << QStringLiteral("closed the connection before reading");
    }
    void aRefusedUploadIsToldWithItsSize()
    {
        QFETCH(int, refusal);
        QFETCH(QString, words);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(logIn());
        QVERIFY(addTask(QStringLiteral("task-a"), QStringLiteral("With a large file")));
        // Far more than the socket buffers take, so the service closes while the body is still on its way.
        QByteArray file(12 * 1024 * 1024, Qt::Uninitialized);
        // The fixed seed gives the same bytes in each run. The range is filled in 32-bit words,
        // 12,582,912 bytes making 3,145,728 of them, so the size has to stay a multiple of four or
        // the last bytes would be left unset.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(file.data()), file.size() / 4);
        QVERIFY(TestSql::insertRow(tdb.db(), QStringLiteral("nuattachments"),
                                   { { QStringLiteral("uid"), QStringLiteral("att-big") },
                                     { QStringLiteral("itemuid"), QStringLiteral("task-a") },
                                     { QStringLiteral("attachment"), file.toBase64() } }));
        // In Base64 the file grows by a third to 16,777,216 characters, sixteen times this limit
        // of 1,048,576 bytes, so the upload is sure to be refused.
        m_service->setUploadLimit(1024 * 1024, FakeCloudService::UploadRefusal(refusal));
        KyCloudSyncController controller;
        // Tens of megabytes go through the fake service: time enough on a busy machine.
        const CloudSyncRun run = CloudSyncRun::of(controller, false, 90000);
        QCOMPARE(run.failure, int(KyCloudSyncController::ServiceFailed));
        // An upload of this size goes to an address of its own and not to the one for ordinary
        // update lists, so the requests are looked up there.
        const auto refused = m_service->requestsTo(QStringLiteral("/cloud/postlargeupdatelist.php"));
        QVERIFY(!refused.isEmpty());
        const QString text = controller.lastErrorText();
        // The size in the message has to be that of the request body as the service saw it, and
        // not the size of the file. Both sides use the default locale, so the number is written
        // the same way.
        QVERIFY2(text.contains(QStringLiteral("refused the upload of %1").arg(QLocale().formattedDataSize(refused.last().bodySize))),
                 qPrintable(text));
        QVERIFY2(text.contains(words), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Nothing of it was counted as sent")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Unknown error")));
        // The same check as after other failures: without an entry for the cloud nothing counts as
        // sent, and the next run has to take the attachment again.
        QVERIFY(!KySqlRunner().exists(QStringLiteral("select syncpartner from nusync where syncpartner = ?"),
                                      { KyCloudService::partnerName() }));

        // A limit of 0 lifts the limit, as the same large upload now goes through.
        m_service->setUploadLimit(0, FakeCloudService::TooLarge413);
        const CloudSyncRun again = CloudSyncRun::of(controller, false, 90000);
        QVERIFY2(again.completed, qPrintable(controller.lastErrorText()));
        QVERIFY(m_service->holdsAttachmentContent(kEmail, QStringLiteral("att-big")));
    }

private:
    // anotherDevicesRows() and the attachment's content, as another device sent them to the cloud.
    void storeAnotherDevicesRows()
    {
        // The rows are stored under device B, so that a run as device A receives them. The content
        // is Base64 text already and is encoded once more here; the tests find it encoded once in
        // the database, so one layer comes off on the way.
        m_service->storeFromDevice(kEmail, kDeviceB, FakeCloudService::changeDocument(anotherDevicesRows()),
                                   QString::fromLatin1(kOtherFile.toBase64()));
    }

    // Made anew in init() and given up in cleanup(), so rows, accounts and recorded requests never
    // pass from one test to the next.
    std::unique_ptr<FakeCloudService> m_service;
};

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the generated moc code
// has to be included below it; without that the program would not link.
MERIVON_TEST_MAIN(TestCloudSync)
#include "tst_cloudsync.moc"
