// The cloud token is one item of the shared test keyring.
// TEST_LOCKS: keyring
// TEST_TIMEOUT: 300
//
// A cloud run cut off while it downloads (its controller deleted, the program
// killed or ended) loses nothing: the service counts each table it sent as
// delivered, and the next run brings every row of the other device all the same,
// while a change made here and not yet sent keeps that change.
#include "cloudsyncrun.h"
#include "fakecloudservice.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testmounts.h"

#include "storage/kyclock.h"
#include "storage/kycredentialstore.h"
#include "storage/kysqlrunner.h"
#include "sync/kycloudservice.h"
#include "sync/kycloudsynccontroller.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {

const QString kEmail = QStringLiteral("carla@example.org");
const QString kPassword = QStringLiteral("cut&off=word");
const QString kDevice = QStringLiteral("{55555555-5555-5555-5555-555555555555}");
const QString kOtherDevice = QStringLiteral("{66666666-6666-6666-6666-666666666666}");
const QString kUpdateList = QStringLiteral("/cloud/getupdatelist.php");

// One row of every synchronised table, as the other device sent them to the cloud.
QList<FakeCloudService::Row> otherDevicesRows()
{
    return {
        { QStringLiteral("nucontexts"), { { "uid", "ctx-o" }, { "subject", "Errands" } } },
        { QStringLiteral("nuprojects"), { { "uid", "prj-o" }, { "name", "Move house" }, { "type", "P" } } },
        { QStringLiteral("nuitems"), { { "uid", "task-o" }, { "name", "Pack books" }, { "nuprojects_uid", "prj-o" } } },
        { QStringLiteral("nuprojectcontext"), { { "uid", "pc-o" }, { "projectuid", "prj-o" }, { "contextuid", "ctx-o" } } },
        { QStringLiteral("nuitemcontext"), { { "uid", "ic-o" }, { "itemuid", "task-o" }, { "contextuid", "ctx-o" } } },
        { QStringLiteral("nuitempredecessors"), { { "uid", "pre-o" }, { "itemuid", "task-o" }, { "predecessoruid", "task-o" } } },
        { QStringLiteral("nuitemprogress"), { { "uid", "prog-o" }, { "results", "Two boxes" } } },
        { QStringLiteral("nuattachments"), { { "uid", "att-o" }, { "itemuid", "task-o" }, { "attachment", "#file" } } },
    };
}

// The other device's rows, as "table uid": all of them, or those this desktop holds.
QStringList otherDevicesUids(bool onlyHeld)
{
    QStringList uids;
    for (const FakeCloudService::Row& row : otherDevicesRows()) {
        const QString uid = row.values.first().second;
        if (!onlyHeld || KySqlRunner().exists(QStringLiteral("select uid from %1 where uid = ?").arg(row.table), { uid }))
            uids << row.table + QLatin1Char(' ') + uid;
    }
    return uids;
}

const QByteArray kOtherFile = QByteArray("the other device's file").toBase64();

QString taskName(const QString& uid)
{
    return KySqlRunner().value(QStringLiteral("select name from nuitems where uid = ?"), { uid }).toString();
}

QByteArray storedAttachment(const QString& uid)
{
    return KySqlRunner().value(QStringLiteral("select attachment from nuattachments where uid = ?"), { uid }).toByteArray();
}

} // namespace

class TestCloudRunCutOff : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
        m_service = std::make_unique<FakeCloudService>();
        QVERIFY(m_service->start());
        m_service->useInSettings();
        m_service->addAccount(kEmail, kPassword);
        QSettings settings;
        settings.setValue(QStringLiteral("UUID"), kDevice);
        settings.setValue(KyCloudService::emailKey(), kEmail);
        settings.setValue(QStringLiteral("updateCheckFrequency"), 0);
        settings.sync();
    }

    void cleanup()
    {
        KyClock::setFixedDateTime(QDateTime());
        KyCredentialStore::deleteSecret(KyCloudService::tokenKey());
        const QStringList violations = m_service->violations();
        m_service.reset();
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // The controller goes while the service holds back one table's reply, after it
    // sent those before it.
    void aControllerDeletedMidDownloadLosesNothing_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("heldBack");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const char* table : { "nuprojects", "nuprojectcontext", "nuattachments" })
                QTest::addRow("%s, %s held back", qPrintable(driver), table) << driver << QString::fromLatin1(table);
        }
    }
    void aControllerDeletedMidDownloadLosesNothing()
    {
        QFETCH(QString, heldBack);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(CloudSyncRun::logIn(kEmail, kPassword));
        // Each step seconds after the one before: the first run's selection falls
        // after the task it sent and before the change made to it later.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
        QVERIFY(KySqlRunner().write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                                    { QStringLiteral("task-here"), QStringLiteral("As first sent"),
                                      QStringLiteral("GLOBAL INBOX") },
                                    QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("task-here")));
        KyClock::advanceMSecs(5000);
        {
            KyCloudSyncController first;
            const CloudSyncRun run = CloudSyncRun::of(first);
            QVERIFY2(run.completed, qPrintable(first.lastErrorText()));
        }
        KyClock::advanceMSecs(5000);
        QVERIFY(KySqlRunner().write(QStringLiteral("update nuitems set name = ? where uid = ?"),
                                    { QStringLiteral("Edited here"), QStringLiteral("task-here") },
                                    QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("task-here")));
        storeOtherDevicesRows();

        m_service->setMode(FakeCloudService::Silent);
        m_service->setFailingPath(kUpdateList);
        m_service->setFailingTable(heldBack);
        m_service->clearRequests();
        auto cutOff = std::make_unique<KyCloudSyncController>();
        cutOff->requestSyncWithCloud();
        QTRY_VERIFY_WITH_TIMEOUT(asked(heldBack), 20000);
        QVERIFY(cutOff->isSyncInProgress());
        // The tables before it were sent, and counted as delivered.
        QCOMPARE(m_service->requestsTo(kUpdateList).size(),
                 KyCloudSyncController::syncedTables().indexOf(heldBack) + 1);
        cutOff.reset();

        m_service->setMode(FakeCloudService::Normal);
        m_service->clearRequests();
        KyCloudSyncController next;
        const CloudSyncRun run = CloudSyncRun::of(next);
        QVERIFY2(run.completed, qPrintable(next.lastErrorText()));
        QCOMPARE(otherDevicesUids(true), otherDevicesUids(false));
        QCOMPARE(storedAttachment(QStringLiteral("att-o")), kOtherFile);
        // The cloud's older copy, sent again, does not undo what was changed here.
        QCOMPARE(taskName(QStringLiteral("task-here")), QStringLiteral("Edited here"));
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-here"), QStringLiteral("name")),
                 QStringLiteral("Edited here"));
        // Once all is stored, the run after it asks for nothing again.
        m_service->clearRequests();
        QVERIFY(CloudSyncRun::of(next).completed);
        QVERIFY(m_service->requestsTo(QStringLiteral("/cloud/resetsync.php")).isEmpty());
    }

    // The program syncs as it starts and is killed, or ended as Quit ends it, while
    // the service holds back the tasks after sending contexts and projects.
    void theProgramEndedMidDownloadLosesNothing_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("killed");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s, killed", qPrintable(driver)) << driver << true;
            QTest::addRow("%s, ended as Quit ends it", qPrintable(driver)) << driver << false;
        }
    }
    void theProgramEndedMidDownloadLosesNothing()
    {
        QFETCH(bool, killed);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(CloudSyncRun::logIn(kEmail, kPassword));
        storeOtherDevicesRows();
        {
            QSettings settings;
            settings.setValue(QStringLiteral("cloudAutoSyncType"), 1);
            settings.sync();
        }
        m_service->setMode(FakeCloudService::Silent);
        m_service->setFailingPath(kUpdateList);
        m_service->setFailingTable(QStringLiteral("nuitems"));

        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/merivon");
        QVERIFY2(QFileInfo::exists(path), "the program is not built");
        QProcess program;
        program.setProcessEnvironment(TestEnvironment::programEnvironment());
        program.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        connect(&program, &QProcess::readyRead, this, [&] { output += program.readAll(); });
        program.start(path, {});
        const auto stopped = qScopeGuard([&] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(10000);
            }
        });
        // The start, with a database check and a window, takes long on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(asked(QStringLiteral("nuitems")) || program.state() == QProcess::NotRunning, 120000);
        QVERIFY2(asked(QStringLiteral("nuitems")) && program.state() == QProcess::Running,
                 qPrintable(QString::fromLocal8Bit(output)));
        if (killed) {
            program.kill();
            QVERIFY(program.waitForFinished(30000));
        } else {
            program.terminate();
            // Ended while a request is out: it ends at once, whole.
            QTRY_VERIFY_WITH_TIMEOUT(program.state() == QProcess::NotRunning, 60000);
            QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                     qPrintable(QString::fromLocal8Bit(output)));
        }

        m_service->setMode(FakeCloudService::Normal);
        m_service->clearRequests();
        KyCloudSyncController next;
        const CloudSyncRun run = CloudSyncRun::of(next);
        QVERIFY2(run.completed, qPrintable(next.lastErrorText()));
        QCOMPARE(otherDevicesUids(true), otherDevicesUids(false));
        QCOMPARE(storedAttachment(QStringLiteral("att-o")), kOtherFile);
        // The service was asked for all it holds again: it counted contexts and
        // projects as delivered to the program.
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/resetsync.php")).size(), 1);
    }

    // What is owed cannot be kept when the settings cannot be written: the run asks
    // the cloud for nothing and says why, and once they can be written the next
    // run brings everything.
    void aRunThatCannotKeepWhatIsOwedAsksForNothing()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY2(TestMounts::available(), qPrintable(TestMounts::unavailableReason()));
        QVERIFY(CloudSyncRun::logIn(kEmail, kPassword));
        storeOtherDevicesRows();
        const QString folder = QFileInfo(QSettings().fileName()).absolutePath();
        QString error;
        QVERIFY2(TestMounts::bindReadOnly(folder, &error), qPrintable(error));
        auto unbound = qScopeGuard([&] { TestMounts::unmount(folder, &error); });
        m_service->clearRequests();
        KyCloudSyncController controller;
        const CloudSyncRun refused = CloudSyncRun::of(controller);
        QCOMPARE(refused.failure, int(KyCloudSyncController::LocalFailure));
        const QString told = controller.lastErrorText();
        QVERIFY2(told.startsWith(QStringLiteral("Nothing was asked of the cloud: the settings file"))
                     && told.contains(QSettings().fileName()),
                 qPrintable(told));
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/gettokenconfirmation.php")).size(), 1);
        QVERIFY(m_service->requestsTo(kUpdateList).isEmpty());
        QVERIFY(m_service->requestsTo(QStringLiteral("/cloud/postupdatelist.php")).isEmpty());

        unbound.dismiss();
        QVERIFY2(TestMounts::unmount(folder, &error), qPrintable(error));
        const CloudSyncRun run = CloudSyncRun::of(controller);
        QVERIFY2(run.completed, qPrintable(controller.lastErrorText()));
        QCOMPARE(otherDevicesUids(true), otherDevicesUids(false));
    }

private:
    void storeOtherDevicesRows()
    {
        m_service->storeFromDevice(kEmail, kOtherDevice, FakeCloudService::changeDocument(otherDevicesRows()),
                                   QString::fromLatin1(kOtherFile.toBase64()));
    }

    // The service has been asked for the table's changes.
    bool asked(const QString& table) const
    {
        for (const FakeCloudService::Request& request : m_service->requestsTo(kUpdateList)) {
            if (request.fields.value(QStringLiteral("TABLE")) == table)
                return true;
        }
        return false;
    }

    std::unique_ptr<FakeCloudService> m_service;
};

int main(int argc, char** argv)
{
    TestMounts::enterPrivateNamespace();
    TestEnvironment merivonTestEnv;
    QApplication app(argc, argv);
    TestEnvironment::applyApplicationNames();
    TestCloudRunCutOff tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_cloudruncutoff.moc"
