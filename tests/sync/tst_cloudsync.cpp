// The cloud token is one item of the shared test keyring.
// TEST_LOCKS: keyring
#include "fakecloudservice.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "storage/kycredentialstore.h"
#include "storage/kysqlrunner.h"
#include "sync/kycloudservice.h"
#include "sync/kycloudsynccontroller.h"

#include <QApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kEmail = QStringLiteral("anna@example.org");
const QString kPassword = QStringLiteral("secret&=+word");
const QString kDeviceA = QStringLiteral("{11111111-1111-1111-1111-111111111111}");
const QString kDeviceB = QStringLiteral("{22222222-2222-2222-2222-222222222222}");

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

QString taskName(const QString& uid)
{
    return KySqlRunner().value(QStringLiteral("select name from nuitems where uid = ?"), { uid }).toString();
}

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
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("MASTER"), false);
    db.close();
    db.setDatabaseName(path);
    return db.open();
}

struct Run
{
    QList<int> progress;
    int failure = 0;
    bool completed = false;
    bool started = false;
    bool finished = false;   // exactly one outcome signal
};

Run runSync(KyCloudSyncController& controller, bool fullPush = false)
{
    Run run;
    QSignalSpy done(&controller, &KyCloudSyncController::cloudSyncCompleted);
    QSignalSpy failed(&controller, &KyCloudSyncController::cloudSyncFailed);
    QSignalSpy started(&controller, &KyCloudSyncController::cloudSyncStarted);
    QSignalSpy progress(&controller, &KyCloudSyncController::cloudSyncStatusUpdate);
    if (fullPush)
        controller.requestFullPushSyncWithCloud();
    else
        controller.requestSyncWithCloud();
    QTest::qWaitFor([&] { return done.count() + failed.count() > 0; }, 20000);
    for (const auto& args : progress)
        run.progress << args.at(0).toInt();
    run.completed = done.count() == 1;
    run.failure = failed.isEmpty() ? 0 : failed.first().at(0).toInt();
    run.started = started.count() == 1;
    run.finished = done.count() + failed.count() == 1;
    return run;
}

} // namespace

class TestCloudSync : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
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
        KyCredentialStore::deleteSecret(KyCloudService::tokenKey());
        m_service.reset();
    }

    bool logIn()
    {
        // A token as a login reply would give it.
        QNetworkAccessManager manager;
        QNetworkReply* reply = KyCloudService::post(&manager, QStringLiteral("/cloud/loginuser.php"),
                                                    { { QStringLiteral("EMAIL"), kEmail },
                                                      { QStringLiteral("PASSWORD"), kPassword } });
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(5000))
            return false;
        const KyCloudService::Reply read = KyCloudService::read(reply);
        delete reply;
        if (!KyCloudService::hasTag(read.text, QStringLiteral("<token=")))
            return false;
        return KyCredentialStore::writeSecret(KyCloudService::tokenKey(), KyCloudService::tagValue(read.text));
    }

    void progressOfANormalRunAndAFullPush_data() { TestDatabase::addDriverColumn(); }
    void progressOfANormalRunAndAFullPush()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(logIn());
        QVERIFY(addTask(QStringLiteral("task-1"), QStringLiteral("Call the bank")));
        KyCloudSyncController controller;
        Run run = runSync(controller);
        QVERIFY2(run.completed, qPrintable(controller.lastErrorText()));
        QCOMPARE(run.progress, QList<int>({ 5, 10, 12, 14, 16, 18, 20, 22, 24, 26, 40, 50, 60, 65 }));
        QVERIFY(!controller.isSyncInProgress());
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-1"), QStringLiteral("name")),
                 QStringLiteral("Call the bank"));
        QVERIFY(!QSettings().value(QStringLiteral("lastCloudSync")).toString().isEmpty());
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/getupdatelist.php")).size(), 8);

        m_service->clearRequests();
        run = runSync(controller, true);
        QVERIFY(run.completed);
        QCOMPARE(run.progress, QList<int>({ 5, 10, 40, 50, 60, 65 }));
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/getupdatelist.php")).size(), 0);
        // Secrets travel in bodies only.
        for (const auto& request : m_service->requests()) {
            QCOMPARE(request.method, QStringLiteral("POST"));
            QVERIFY2(!request.target.contains('?'), request.target.constData());
        }
    }

    void twoDesktopsEndWithTheSameRows()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        const QString pathA = tdb.sqliteFilePath();
        const QString pathB = TestEnvironment::instance()->makeFolder(QStringLiteral("desktopB")) + "/b.mvl";
        // A second desktop: the same fresh database, as a file of its own.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("vacuum into ?"), { pathB }));
        QVERIFY(logIn());
        KyCloudSyncController controller;

        QVERIFY(addTask(QStringLiteral("task-a"), QStringLiteral("Written on A")));
        QVERIFY(addTask(QStringLiteral("task-gone"), QStringLiteral("Deleted on B")));
        const QByteArray content = QByteArray("file+/content=").toBase64();
        QVERIFY(TestSql::insertRow(tdb.db(), QStringLiteral("nuattachments"),
                                   { { QStringLiteral("uid"), QStringLiteral("att-1") },
                                     { QStringLiteral("itemuid"), QStringLiteral("task-a") },
                                     { QStringLiteral("attachment"), content } }));
        QVERIFY(runSync(controller).completed);
        QVERIFY(m_service->holdsAttachmentContent(kEmail, QStringLiteral("att-1")));

        QVERIFY(switchMasterTo(pathB));
        useDevice(kDeviceB);
        Run run = runSync(controller);
        QVERIFY2(run.completed, qPrintable(controller.lastErrorText()));
        QCOMPARE(taskName(QStringLiteral("task-a")), QStringLiteral("Written on A"));
        QCOMPARE(KySqlRunner().value(QStringLiteral("select attachment from nuattachments where uid = ?"),
                                     { QStringLiteral("att-1") }).toByteArray(), content);
        QCOMPARE(run.progress.last(), 100);
        QVERIFY(renameTask(QStringLiteral("task-a"), QStringLiteral("Edited on B")));
        QVERIFY(KySqlRunner().write(QStringLiteral("delete from nuitems where uid = ?"), { QStringLiteral("task-gone") },
                                    QStringLiteral("DELETE"), QStringLiteral("nuitems"), QStringLiteral("task-gone")));
        QVERIFY(addTask(QStringLiteral("task-b"), QStringLiteral("Written on B")));
        QVERIFY(runSync(controller).completed);

        QVERIFY(switchMasterTo(pathA));
        useDevice(kDeviceA);
        QVERIFY(runSync(controller).completed);
        const QString rows = QStringLiteral("select uid, name from nuitems order by uid");
        const QList<QVariantList> onA = TestSql::rows(QSqlDatabase::database(QStringLiteral("MASTER")), rows);
        QVERIFY(switchMasterTo(pathB));
        const QList<QVariantList> onB = TestSql::rows(QSqlDatabase::database(QStringLiteral("MASTER")), rows);
        QCOMPARE(onA, onB);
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
        connect(&controller, &KyCloudSyncController::cloudSyncStatusUpdate, this, [](int progress) {
            if (progress == 50)
                addTask(QStringLiteral("task-late"), QStringLiteral("Typed while syncing"));
        });
        QVERIFY(runSync(controller).completed);
        QVERIFY(!m_service->uids(kEmail, QStringLiteral("nuitems")).contains(QStringLiteral("task-late")));
        disconnect(&controller, nullptr, this, nullptr);
        QVERIFY(runSync(controller).completed);
        QVERIFY(m_service->uids(kEmail, QStringLiteral("nuitems")).contains(QStringLiteral("task-late")));
    }

    void aFailingServiceIsReportedAndLosesNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("words");
        QTest::newRow("stopped") << -1 << QString() << int(KyCloudSyncController::ServiceUnreachable)
                                 << QStringLiteral("cannot be reached");
        QTest::newRow("silent") << int(FakeCloudService::Silent) << QString()
                                << int(KyCloudSyncController::ServiceUnreachable) << QStringLiteral("in time");
        QTest::newRow("http error on the token") << int(FakeCloudService::HttpError) << QString()
                                                 << int(KyCloudSyncController::ServiceFailed) << QStringLiteral("HTTP 500");
        QTest::newRow("garbage on the token") << int(FakeCloudService::Garbage) << QString()
                                              << int(KyCloudSyncController::TokenInvalid) << QStringLiteral("Token invalid");
        QTest::newRow("garbage update list") << int(FakeCloudService::Garbage) << QStringLiteral("/cloud/getupdatelist.php")
                                             << int(KyCloudSyncController::ServiceFailed) << QStringLiteral("could not be read");
        QTest::newRow("failed upload") << int(FakeCloudService::HttpError) << QStringLiteral("/cloud/postupdatelist.php")
                                       << int(KyCloudSyncController::ServiceFailed) << QStringLiteral("could not be sent");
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
        if (words == QLatin1String("in time"))
            KyCloudService::setTransferTimeoutMs(300);
        if (words == QLatin1String("larger than"))
            KyCloudService::setMaxReplySize(100);

        const Run run = runSync(controller);
        QCOMPARE(run.failure, code);
        QVERIFY2(controller.lastErrorText().contains(words), qPrintable(controller.lastErrorText()));
        QVERIFY(!controller.isSyncInProgress());
        QVERIFY(QSettings().value(QStringLiteral("lastCloudSync")).isNull());
        QCOMPARE(taskName(QStringLiteral("task-1")), QStringLiteral("Keep me"));
        QVERIFY(!KySqlRunner().exists(QStringLiteral("select syncpartner from nusync where syncpartner = ?"),
                                      { KyCloudService::partnerName() }));

        // Once the service is well again, the change still goes.
        m_service->setMode(FakeCloudService::Normal);
        m_service->setFailingPath(QString());
        KyCloudService::setMaxReplySize(256LL * 1024 * 1024);
        KyCloudService::setTransferTimeoutMs(60000);
        QVERIFY(m_service->start());
        const Run again = runSync(controller);
        QVERIFY2(again.completed, qPrintable(controller.lastErrorText()));
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-1"), QStringLiteral("name")),
                 QStringLiteral("Keep me"));
    }

    void oneRunAtATimeAndTheTokenLength()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        KyCloudSyncController controller;
        QVERIFY(KyCredentialStore::writeSecret(KyCloudService::tokenKey(), QStringLiteral("123456789")));
        Run run = runSync(controller);
        QCOMPARE(run.failure, int(KyCloudSyncController::NotLoggedIn));
        QVERIFY(!run.started);
        QCOMPARE(KyCloudSyncController::failureText(run.failure), QStringLiteral("User not logged in."));

        QVERIFY(KyCredentialStore::writeSecret(KyCloudService::tokenKey(), QStringLiteral("1234567890")));
        run = runSync(controller);
        QVERIFY(run.started);
        QCOMPARE(run.failure, int(KyCloudSyncController::TokenInvalid));

        QVERIFY(logIn());
        m_service->clearRequests();
        QSignalSpy started(&controller, &KyCloudSyncController::cloudSyncStarted);
        QSignalSpy done(&controller, &KyCloudSyncController::cloudSyncCompleted);
        controller.requestSyncWithCloud();
        controller.requestSyncWithCloud();
        controller.requestFullPushSyncWithCloud();
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(started.count(), 1);
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/gettokenconfirmation.php")).size(), 1);
    }

private:
    std::unique_ptr<FakeCloudService> m_service;
};

MERIVON_TEST_MAIN(TestCloudSync)
#include "tst_cloudsync.moc"
