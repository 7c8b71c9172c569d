// The cloud token is one item of the shared test keyring.
// TEST_LOCKS: keyring
// TEST_TIMEOUT: 300
#include "cloudsyncrun.h"
#include "fakecloudservice.h"
#include "syncpeerrun.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "storage/kyclock.h"
#include "storage/kycredentialstore.h"
#include "storage/kysqlrunner.h"
#include "sync/kycloudservice.h"
#include "sync/kycloudsynccontroller.h"
#include "sync/kysyncdocument.h"
#include "sync/kysyncdocumentreader.h"
#include "sync/kysyncpartners.h"
#include "sync/syncserver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kEmail = QStringLiteral("anna@example.org");
const QString kPassword = QStringLiteral("relay-password");
const QString kDesktop = QStringLiteral("{11111111-1111-1111-1111-111111111111}");
const QString kWebApp = QStringLiteral("{33333333-3333-3333-3333-333333333333}");
const QString kPhone = QStringLiteral("Anna's Phone");
const QDateTime kStart(QDate(2026, 6, 1), QTime(9, 0, 0), Qt::UTC);

bool addTask(const QString& uid, const QString& name)
{
    KySqlRunner runner;
    return runner.write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                        { uid, name, QStringLiteral("GLOBAL INBOX") }, QStringLiteral("INSERT"),
                        QStringLiteral("nuitems"), uid);
}

bool hasTask(const QString& uid)
{
    return KySqlRunner().exists(QStringLiteral("select 1 from nuitems where uid = ?"), { uid });
}

QString taskName(const QString& uid)
{
    return KySqlRunner().value(QStringLiteral("select name from nuitems where uid = ?"), { uid }).toString();
}

// The tasks a change document carries, its deletions marked with "-", sorted.
QStringList taskChanges(const QString& text)
{
    const KySyncDocumentContent doc = KySyncDocumentReader::read(text);
    const bool cloud = doc.version == QLatin1String("1.1");
    QStringList uids;
    for (const KySyncDocumentContent::TableBlock& block : doc.blocks) {
        if (block.elementName != QLatin1String("nuitems"))
            continue;
        for (const KySyncDocumentContent::Record& record : block.records) {
            const QString uid = record.value(QStringLiteral("uid"));
            if (block.kind == KySyncDocumentContent::Delete)
                uids << QLatin1Char('-') + uid;
            else
                uids << (cloud ? KySyncDocument::decodeValue(uid) : uid);
        }
    }
    uids.sort();
    return uids;
}

// A task posted by another device of the same account, in the cloud's document form.
QString cloudTaskDocument(const QString& uid, const QString& name)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE SYNC>\n"
                          "<SYNC Sender=\"ME\" Version=\"1.1\">\n <INSERT_UPDATE>\n  <nuitems>\n"
                          "   <RECORD uid=\"%1\" name=\"%2\" nuprojects_uid=\"%3\"/>\n"
                          "  </nuitems>\n </INSERT_UPDATE>\n <DELETE/>\n</SYNC>\n")
        .arg(KySyncDocument::encodeValue(uid), KySyncDocument::encodeValue(name),
             KySyncDocument::encodeValue(QStringLiteral("GLOBAL INBOX")));
}

// Pull Everything as the Cloud Sync page sends it: the service delivers all it holds again.
bool pullEverything()
{
    QString token;
    if (KyCredentialStore::readSecret(KyCloudService::tokenKey(), &token) != KyCredentialStore::Found)
        return false;
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reset(KyCloudService::get(&manager, QStringLiteral("/cloud/resetsync.php"),
                                                             { { QStringLiteral("TOKEN"), token },
                                                               { QStringLiteral("DEVICE"), kDesktop } },
                                                             nullptr));
    if (!reset)
        return false;
    QSignalSpy done(reset.get(), &QNetworkReply::finished);
    return done.wait(5000) && KyCloudService::read(reset.get()).ok();
}

QJsonObject newTask(const QString& uid, const QString& name)
{
    return QJsonObject { { "table", "nuitems" },
                         { "row", QJsonObject { { "uid", uid }, { "name", name }, { "nuprojects_uid", "GLOBAL INBOX" } } } };
}

} // namespace

// A change that reaches the desktop from one partner (the phone over WiFi, the
// cloud) goes on to the other with its next sync, and never back to the one it
// came from: after one sync each, all three hold the same tasks.
class TestSyncRelay : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        m_service = std::make_unique<FakeCloudService>();
        QVERIFY(m_service->start());
        m_service->useInSettings();
        m_service->addAccount(kEmail, kPassword);
        QSettings settings;
        settings.setValue(QStringLiteral("UUID"), kDesktop);
        settings.setValue(KyCloudService::emailKey(), kEmail);
        settings.sync();
        QVERIFY(CloudSyncRun::logIn(kEmail, kPassword));
    }

    void cleanup()
    {
        KyClock::setFixedDateTime(QDateTime());
        KyCredentialStore::deleteSecret(KyCloudService::tokenKey());
        const QStringList violations = m_service->violations();
        m_service.reset();
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    void phoneAndCloudAgreeAfterOneSyncEach_data() { TestDatabase::addDriverColumn(); }
    void phoneAndCloudAgreeAfterOneSyncEach()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        KyClock::setFixedDateTime(kStart.addSecs(-3600));
        QVERIFY(addTask(QStringLiteral("kept"), QStringLiteral("Water the plants")));
        QVERIFY(addTask(QStringLiteral("doomed"), QStringLiteral("Deleted on the phone")));
        QVERIFY(KySyncPartners(db).storePairing(kPhone));
        SyncServer server;
        QVERIFY(server.startServer(db));
        KyCloudSyncController cloud;

        KyClock::setFixedDateTime(kStart);
        QVERIFY(CloudSyncRun::of(cloud).completed);
        QCOMPARE(m_service->uids(kEmail, QStringLiteral("nuitems")).size(), 2);

        // On the phone: one task deleted, two added.
        KyClock::setFixedDateTime(kStart.addSecs(60));
        SyncPeerRun phone;
        const QJsonObject changes { { "afterPull", QJsonObject {
            { "set", QJsonArray { newTask("phone-1", "Call the dentist"), newTask("phone-2", "Buy stamps") } },
            { "delete", QJsonArray { QJsonArray { "nuitems", "doomed" } } } } } };
        phone.start(server.serverPort(), kPhone, changes);
        QVERIFY(phone.wait());
        QCOMPARE(phone.result(), QStringLiteral("ok"));
        QVERIFY(!hasTask(QStringLiteral("doomed")));
        QVERIFY(hasTask(QStringLiteral("phone-1")) && hasTask(QStringLiteral("phone-2")));

        // The desktop's next cloud sync takes all three on.
        KyClock::setFixedDateTime(kStart.addSecs(120));
        QVERIFY2(CloudSyncRun::of(cloud).completed, qPrintable(cloud.lastErrorText()));
        QCOMPARE(taskChanges(m_service->requestsTo(QStringLiteral("/cloud/postupdatelist.php")).last().fields.value(QStringLiteral("xml"))),
                 QStringList({ "-doomed", "phone-1", "phone-2" }));
        QStringList inCloud = m_service->uids(kEmail, QStringLiteral("nuitems"));
        inCloud.sort();
        QCOMPARE(inCloud, QStringList({ "kept", "phone-1", "phone-2" }));

        // A task added in the cloud by another device comes down, and is not sent back up.
        m_service->storeFromDevice(kEmail, kWebApp, cloudTaskDocument(QStringLiteral("web-1"), QStringLiteral("Renew the passport")));
        KyClock::setFixedDateTime(kStart.addSecs(180));
        QVERIFY2(CloudSyncRun::of(cloud).completed, qPrintable(cloud.lastErrorText()));
        QVERIFY(hasTask(QStringLiteral("web-1")));
        QCOMPARE(taskChanges(m_service->requestsTo(QStringLiteral("/cloud/postupdatelist.php")).last().fields.value(QStringLiteral("xml"))),
                 QStringList());

        // The phone's next sync brings it the cloud's task, and nothing of its own.
        KyClock::setFixedDateTime(kStart.addSecs(240));
        SyncPeerRun again;
        again.start(server.serverPort(), kPhone, QJsonObject { { "rows", phone.rows() } });
        QVERIFY(again.wait());
        QCOMPARE(again.result(), QStringLiteral("ok"));
        QCOMPARE(taskChanges(again.received()), QStringList { QStringLiteral("web-1") });
        QStringList onPhone = again.rows().value(QStringLiteral("nuitems")).toObject().keys();
        onPhone.sort();
        QCOMPARE(onPhone, QStringList({ "kept", "phone-1", "phone-2", "web-1" }));

        KyClock::setFixedDateTime(kStart.addSecs(300));
        QVERIFY2(CloudSyncRun::of(cloud).completed, qPrintable(cloud.lastErrorText()));
        QCOMPARE(taskChanges(m_service->requestsTo(QStringLiteral("/cloud/postupdatelist.php")).last().fields.value(QStringLiteral("xml"))),
                 QStringList());

        // Pull Everything: the cloud sends all it holds, and the deleted task is not among it.
        QVERIFY(pullEverything());
        KyClock::setFixedDateTime(kStart.addSecs(360));
        QVERIFY2(CloudSyncRun::of(cloud).completed, qPrintable(cloud.lastErrorText()));
        QCOMPARE(TestSql::column(db, QStringLiteral("select uid from nuitems where uid in "
                                                    "('kept', 'doomed', 'phone-1', 'phone-2', 'web-1') order by uid")),
                 QStringList({ "kept", "phone-1", "phone-2", "web-1" }));
    }

    // Another device's edit that reached the desktop through the cloud is never
    // uploaded again over that device's newer edit, whatever failed or coincided
    // in the run that brought it: after one clean run the cloud holds the newer
    // version, and so does the desktop.
    void anotherDevicesNewerEditStaysInTheCloud_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("meanwhile");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const char* meanwhile : { "the upload fails once",
                                           "a phone exchange applied within the cloud run's selection second" }) {
                QTest::newRow(qPrintable(driver + QStringLiteral(", ") + QLatin1String(meanwhile)))
                    << driver << QString::fromLatin1(meanwhile);
            }
        }
    }
    void anotherDevicesNewerEditStaysInTheCloud()
    {
        QFETCH(QString, meanwhile);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(KySyncPartners(db).storePairing(kPhone));
        SyncServer server;
        QVERIFY(server.startServer(db));
        KyCloudSyncController cloud;
        const QString uploads = QStringLiteral("/cloud/postupdatelist.php");

        // Both partners have synced once.
        KyClock::setFixedDateTime(kStart.addSecs(-600));
        QVERIFY(addTask(QStringLiteral("kept"), QStringLiteral("Water the plants")));
        QVERIFY2(CloudSyncRun::of(cloud).completed, qPrintable(cloud.lastErrorText()));
        SyncPeerRun first;
        first.start(server.serverPort(), kPhone, QJsonObject());
        QVERIFY(first.wait());
        QCOMPARE(first.result(), QStringLiteral("ok"));

        m_service->storeFromDevice(kEmail, kWebApp, cloudTaskDocument(QStringLiteral("shared"), QStringLiteral("v1")));
        KyClock::setFixedDateTime(kStart);
        SyncPeerRun phone;
        if (meanwhile == QLatin1String("the upload fails once")) {
            m_service->setMode(FakeCloudService::HttpError);
            m_service->setFailingPath(uploads);
            const CloudSyncRun failed = CloudSyncRun::of(cloud);
            QVERIFY(failed.finished && !failed.completed);
            m_service->setMode(FakeCloudService::Normal);
            m_service->setFailingPath(QString());
        } else {
            // The phone's changes come in once the cloud's have been selected, in the same second.
            QObject listening;
            connect(&cloud, &KyCloudSyncController::cloudSyncStatusUpdate, &listening, [&](int progress) {
                if (progress == 40 && phone.process.state() == QProcess::NotRunning)
                    phone.start(server.serverPort(), kPhone,
                                QJsonObject { { "rows", first.rows() },
                                              { "afterPull", QJsonObject { { "set", QJsonArray {
                                                    newTask("phone-1", "Call the dentist") } } } } });
            });
            m_service->setDelayMs(300);
            QVERIFY2(CloudSyncRun::of(cloud).completed, qPrintable(cloud.lastErrorText()));
            QVERIFY(phone.wait());
            QCOMPARE(phone.result(), QStringLiteral("ok"));
            m_service->setDelayMs(0);
        }
        // What the cloud sent is here, whatever happened to the upload.
        QCOMPARE(taskName(QStringLiteral("shared")), QStringLiteral("v1"));

        // The other device edits the task again; the desktop's next run is clean.
        m_service->storeFromDevice(kEmail, kWebApp, cloudTaskDocument(QStringLiteral("shared"), QStringLiteral("v2")));
        KyClock::setFixedDateTime(kStart.addSecs(60));
        QVERIFY2(CloudSyncRun::of(cloud).completed, qPrintable(cloud.lastErrorText()));
        QVERIFY(!taskChanges(m_service->requestsTo(uploads).last().fields.value(QStringLiteral("xml")))
                     .contains(QStringLiteral("shared")));
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("shared"), QStringLiteral("name")),
                 QStringLiteral("v2"));
        QCOMPARE(taskName(QStringLiteral("shared")), QStringLiteral("v2"));
        if (!phone.out.isEmpty()) {
            // The phone's task went up, and its next exchange brings it the newer version, not its own task.
            QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("phone-1"),
                                      QStringLiteral("name")),
                     QStringLiteral("Call the dentist"));
            SyncPeerRun again;
            again.start(server.serverPort(), kPhone, QJsonObject { { "rows", phone.rows() } });
            QVERIFY(again.wait());
            QCOMPARE(again.result(), QStringLiteral("ok"));
            QCOMPARE(taskChanges(again.received()), QStringList { QStringLiteral("shared") });
            QCOMPARE(again.row(QStringLiteral("nuitems"), QStringLiteral("shared")).value(QStringLiteral("name")).toString(),
                     QStringLiteral("v2"));
        }
    }

    // Changes from the cloud that the database refuses are not lost without a
    // word: the run says which row was refused and what can help, and sends
    // nothing of this device meanwhile; once the database takes them, the next
    // sync asks the cloud for them again and brings them, and what was typed
    // here goes up.
    void refusedChangesFromTheCloudAreToldAndFetchedAgain_data() { TestDatabase::addDriverColumn(); }
    void refusedChangesFromTheCloudAreToldAndFetchedAgain()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        KyCloudSyncController cloud;
        KyClock::setFixedDateTime(kStart);
        QVERIFY2(CloudSyncRun::of(cloud).completed, qPrintable(cloud.lastErrorText()));
        QVERIFY(addTask(QStringLiteral("typed"), QStringLiteral("Typed here")));
        m_service->storeFromDevice(kEmail, kWebApp, cloudTaskDocument(QStringLiteral("web-1"), QStringLiteral("From the web")));
        QVERIFY(TestSql::refuseWrites(db, QStringLiteral("nuitems")));
        const QString uploads = QStringLiteral("/cloud/postupdatelist.php");
        const int uploadsBefore = m_service->requestsTo(uploads).size();

        KyClock::setFixedDateTime(kStart.addSecs(60));
        const CloudSyncRun refused = CloudSyncRun::of(cloud);
        QCOMPARE(refused.failure, int(KyCloudSyncController::LocalFailure));
        const QString text = cloud.lastErrorText();
        // The row and the database's words are named, and what can help: pulling the
        // same rows again meets the same refusal until the database takes them.
        QVERIFY2(text.startsWith(QStringLiteral("The changes from the cloud could not be stored. The received task "
                                                "\"From the web\" could not be stored: "))
                     && text.contains(QStringLiteral("refused")) && text.contains(QStringLiteral("free space"))
                     && text.endsWith(QStringLiteral("the next sync asks the cloud to send them again."))
                     && !text.contains(QStringLiteral("Pull Everything")),
                 qPrintable(text));
        QVERIFY(!hasTask(QStringLiteral("web-1")));
        QCOMPARE(m_service->requestsTo(uploads).size(), uploadsBefore);

        QVERIFY(TestSql::allowWrites(db, QStringLiteral("nuitems")));
        // The next sync fetches them by itself.
        KyClock::setFixedDateTime(kStart.addSecs(120));
        QVERIFY2(CloudSyncRun::of(cloud).completed, qPrintable(cloud.lastErrorText()));
        QCOMPARE(taskName(QStringLiteral("web-1")), QStringLiteral("From the web"));
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("typed"), QStringLiteral("name")),
                 QStringLiteral("Typed here"));
    }

private:
    std::unique_ptr<FakeCloudService> m_service;
};

MERIVON_TEST_MAIN(TestSyncRelay)
#include "tst_syncrelay.moc"
