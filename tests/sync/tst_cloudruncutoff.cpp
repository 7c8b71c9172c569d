// The cloud token is one item of the shared test keyring.
// TEST_LOCKS: keyring
// TEST_TIMEOUT: 300
//
// A cloud run cut off while it downloads (its controller deleted, the program
// killed or ended) loses nothing: the service counts each table it sent as
// delivered, and the next run brings every row of the other device all the same,
// while a change made here and not yet sent keeps that change. A Replace Cloud
// cut off before its answer leaves the full push it owes, kept from before its
// request goes out and taken back only when the cloud says it did not wipe; a
// plain re-sync request owes nothing.
#include "cloudsyncrun.h"
#include "fakecloudservice.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testmounts.h"
#include "testsql.h"

#include "storage/dbhandler.h"
#include "storage/kyclock.h"
#include "storage/kycredentialstore.h"
#include "storage/kysqlrunner.h"
#include "sync/kycloudservice.h"
#include "sync/kycloudsynccontroller.h"
#include "sync/kysyncpartners.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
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

const QString kResetPath = QStringLiteral("/cloud/resetsync.php");

// Every row of the synchronised tables on this desktop and at the service, as "table uid".
QStringList localRows(const QSqlDatabase& db)
{
    QStringList rows;
    for (const QString& table : KyCloudSyncController::syncedTables()) {
        for (const QString& uid : TestSql::column(db, QStringLiteral("select uid from %1 order by uid").arg(table)))
            rows << table + QLatin1Char(' ') + uid;
    }
    return rows;
}

QStringList serviceRows(const FakeCloudService& service)
{
    QStringList rows;
    for (const QString& table : KyCloudSyncController::syncedTables()) {
        QStringList uids = service.uids(kEmail, table);
        uids.sort();
        for (const QString& uid : std::as_const(uids))
            rows << table + QLatin1Char(' ') + uid;
    }
    return rows;
}

// What the settings file on the disk holds, read as text: what outlasts the process.
QByteArray settingsOnDisk()
{
    QFile file(QSettings().fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

    // A Replace Cloud whose controller goes after the wipe request went and before
    // its answer (the service wiped the account's data or not, and holds the
    // answer back): the next run is the full push of every row and attachment of
    // this device, those that came from the cloud as well.
    void aWipeCutOffBeforeItsAnswerIsPushedAll_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("wiped");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s, wiped", qPrintable(driver)) << driver << true;
            QTest::addRow("%s, not wiped", qPrintable(driver)) << driver << false;
        }
    }
    void aWipeCutOffBeforeItsAnswerIsPushedAll()
    {
        QFETCH(bool, wiped);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(CloudSyncRun::logIn(kEmail, kPassword));
        storeOtherDevicesRows();
        QVERIFY(KySqlRunner().write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                                    { QStringLiteral("task-here"), QStringLiteral("Made here"),
                                      QStringLiteral("GLOBAL INBOX") },
                                    QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("task-here")));
        {
            KyCloudSyncController first;
            const CloudSyncRun run = CloudSyncRun::of(first);
            QVERIFY2(run.completed, qPrintable(first.lastErrorText()));
        }
        QCOMPARE(storedAttachment(QStringLiteral("att-o")), kOtherFile);

        m_service->setMode(wiped ? FakeCloudService::Unanswered : FakeCloudService::Silent);
        m_service->setFailingPath(kResetPath);
        m_service->clearRequests();
        auto cutOff = std::make_unique<KyCloudSyncController>();
        QObject holder;
        QVERIFY(cutOff->beginResync(&holder));
        QString refusal;
        QVERIFY2(cutOff->sendResync(&holder, true, &refusal), qPrintable(refusal));
        QTRY_COMPARE_WITH_TIMEOUT(m_service->requestsTo(kResetPath).size(), 1, 20000);
        QCOMPARE(m_service->requestsTo(kResetPath).first().fields.value(QStringLiteral("WIPE")), QStringLiteral("YES"));
        QCOMPARE(m_service->uids(kEmail, QStringLiteral("nuitems")).isEmpty(), wiped);
        // Kept where it outlasts the process, before any answer.
        QVERIFY(settingsOnDisk().contains("cloudFullPushOwed="));
        cutOff.reset();

        m_service->setMode(FakeCloudService::Normal);
        m_service->clearRequests();
        KyCloudSyncController next;
        const CloudSyncRun run = CloudSyncRun::of(next);
        QVERIFY2(run.completed, qPrintable(next.lastErrorText()));
        const QStringList here = localRows(tdb.db());
        QVERIFY(here.contains(QStringLiteral("nuitems task-here")));
        QCOMPARE(serviceRows(*m_service), here);
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-here"), QStringLiteral("name")),
                 QStringLiteral("Made here"));
        QVERIFY(m_service->holdsAttachmentContent(kEmail, QStringLiteral("att-o")));
        // Whether the cloud wiped or not cannot be told: all of it went.
        QCOMPARE(next.syncMode(), KyCloudSyncController::FullPush);
        QVERIFY(m_service->requestsTo(kUpdateList).isEmpty());
        // Once the push has ended, runs are two-way again.
        QVERIFY(!KyCloudSyncController::fullPushOwed());
        QVERIFY(CloudSyncRun::of(next).completed);
        QCOMPARE(next.syncMode(), KyCloudSyncController::TwoWay);
    }

    // The program killed after its wipe request went and before the answer (the
    // service wiped the account's data and holds the answer back): the next start
    // pushes every row of this device.
    void aWipeCutOffByAKillIsPushedAll_data() { TestDatabase::addDriverColumn(); }
    void aWipeCutOffByAKillIsPushedAll()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(CloudSyncRun::logIn(kEmail, kPassword));
        storeOtherDevicesRows();
        {
            KyCloudSyncController first;
            const CloudSyncRun run = CloudSyncRun::of(first);
            QVERIFY2(run.completed, qPrintable(first.lastErrorText()));
        }
        m_service->setMode(FakeCloudService::Unanswered);
        m_service->setFailingPath(kResetPath);
        m_service->clearRequests();

        QProcess killed;
        killed.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        connect(&killed, &QProcess::readyRead, this, [&] { output += killed.readAll(); });
        const QSqlDatabase db = tdb.db();
        killed.start(QCoreApplication::applicationFilePath(),
                     { QStringLiteral("--wipe-and-wait"), TestDatabase::currentDriver(), db.databaseName(),
                       db.hostName(), db.userName() });
        const auto stopped = qScopeGuard([&] {
            if (killed.state() != QProcess::NotRunning) {
                killed.kill();
                killed.waitForFinished(10000);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(!m_service->requestsTo(kResetPath).isEmpty() || killed.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(killed.state() == QProcess::Running,
                 qPrintable(QStringLiteral("ended with %1: %2").arg(killed.exitCode()).arg(QString::fromLocal8Bit(output))));
        QVERIFY(m_service->uids(kEmail, QStringLiteral("nuitems")).isEmpty());
        killed.kill();
        QVERIFY(killed.waitForFinished(30000));

        m_service->setMode(FakeCloudService::Normal);
        KyCloudSyncController next;
        const CloudSyncRun run = CloudSyncRun::of(next);
        QVERIFY2(run.completed, qPrintable(next.lastErrorText()));
        QCOMPARE(serviceRows(*m_service), localRows(tdb.db()));
        QVERIFY(m_service->holdsAttachmentContent(kEmail, QStringLiteral("att-o")));
        QCOMPARE(next.syncMode(), KyCloudSyncController::FullPush);
    }

    // A plain re-sync request (Pull Everything, Replace Local) cut off the same
    // way owes nothing: where the service reset what this device has received,
    // the next run brings all its rows again and the cloud's copies replace those
    // here, a change not yet sent included; where it did not, the next run is an
    // ordinary one that sends that change.
    void aResetCutOffBeforeItsAnswerOwesNothing_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("reset");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s, reset", qPrintable(driver)) << driver << true;
            QTest::addRow("%s, not reset", qPrintable(driver)) << driver << false;
        }
    }
    void aResetCutOffBeforeItsAnswerOwesNothing()
    {
        QFETCH(bool, reset);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(CloudSyncRun::logIn(kEmail, kPassword));
        storeOtherDevicesRows();
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
        {
            KyCloudSyncController first;
            const CloudSyncRun run = CloudSyncRun::of(first);
            QVERIFY2(run.completed, qPrintable(first.lastErrorText()));
        }
        KyClock::advanceMSecs(5000);
        QVERIFY(KySqlRunner().write(QStringLiteral("update nuitems set name = ? where uid = ?"),
                                    { QStringLiteral("Edited here"), QStringLiteral("task-o") },
                                    QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("task-o")));

        m_service->setMode(reset ? FakeCloudService::Unanswered : FakeCloudService::Silent);
        m_service->setFailingPath(kResetPath);
        m_service->clearRequests();
        auto cutOff = std::make_unique<KyCloudSyncController>();
        QObject holder;
        QVERIFY(cutOff->beginResync(&holder));
        QString refusal;
        QVERIFY2(cutOff->sendResync(&holder, false, &refusal), qPrintable(refusal));
        QTRY_COMPARE_WITH_TIMEOUT(m_service->requestsTo(kResetPath).size(), 1, 20000);
        QVERIFY(!m_service->requestsTo(kResetPath).first().fields.contains(QStringLiteral("WIPE")));
        cutOff.reset();
        QVERIFY(!KyCloudSyncController::redeliveryOwed());
        QVERIFY(!KyCloudSyncController::fullPushOwed());
        QVERIFY(!settingsOnDisk().contains("Owed="));

        m_service->setMode(FakeCloudService::Normal);
        m_service->clearRequests();
        KyCloudSyncController next;
        const CloudSyncRun run = CloudSyncRun::of(next);
        QVERIFY2(run.completed, qPrintable(next.lastErrorText()));
        QCOMPARE(next.syncMode(), KyCloudSyncController::TwoWay);
        QVERIFY(m_service->requestsTo(kResetPath).isEmpty());
        QCOMPARE(otherDevicesUids(true), otherDevicesUids(false));
        const QString expected = reset ? QStringLiteral("Pack books") : QStringLiteral("Edited here");
        QCOMPARE(taskName(QStringLiteral("task-o")), expected);
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-o"), QStringLiteral("name")),
                 expected);
        QVERIFY(!KyCloudSyncController::redeliveryOwed());
    }

    // A re-sync request the cloud answers without carrying it out, or that never
    // left this computer, leaves nothing owed: no full push, the last cloud sync
    // as it was, nothing asked for again.
    void aResyncNotCarriedOutLeavesNothingOwed_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("wipe");
        QTest::addColumn<bool>("unreachable");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const bool wipe : { true, false }) {
                const char* what = wipe ? "wipe" : "reset";
                QTest::addRow("%s, %s refused", qPrintable(driver), what) << driver << wipe << false;
                QTest::addRow("%s, %s unreachable", qPrintable(driver), what) << driver << wipe << true;
            }
        }
    }
    void aResyncNotCarriedOutLeavesNothingOwed()
    {
        QFETCH(bool, wipe);
        QFETCH(bool, unreachable);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(CloudSyncRun::logIn(kEmail, kPassword));
        storeOtherDevicesRows();
        KyCloudSyncController controller;
        QVERIFY(CloudSyncRun::of(controller).completed);
        const QString partner = KyCloudService::partnerName();
        const QDateTime lastSync = KySyncPartners(tdb.db()).lastSyncWithPartner(partner);
        QVERIFY(lastSync.isValid());

        if (unreachable) {
            m_service->stop();
        } else {
            // A 200 answer without "<status=": the service did not do it.
            m_service->setMode(FakeCloudService::Garbage);
            m_service->setFailingPath(kResetPath);
        }
        QObject holder;
        QSignalSpy answered(&controller, &KyCloudSyncController::resyncAnswered);
        QVERIFY(controller.beginResync(&holder));
        QString refusal;
        QVERIFY2(controller.sendResync(&holder, wipe, &refusal), qPrintable(refusal));
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
        QCOMPARE(answered.first().at(1).toInt(), int(unreachable ? KyCloudSyncController::ResyncUnreachable
                                                                 : KyCloudSyncController::ResyncRefused));
        controller.endResync(&holder);
        QVERIFY(!KyCloudSyncController::fullPushOwed());
        QVERIFY(!KyCloudSyncController::redeliveryOwed());
        QVERIFY(!settingsOnDisk().contains("Owed="));
        QCOMPARE(KySyncPartners(tdb.db()).lastSyncWithPartner(partner), lastSync);

        if (unreachable)
            QVERIFY(m_service->start());
        m_service->setMode(FakeCloudService::Normal);
        m_service->clearRequests();
        QVERIFY2(CloudSyncRun::of(controller).completed, qPrintable(controller.lastErrorText()));
        QCOMPARE(controller.syncMode(), KyCloudSyncController::TwoWay);
        QVERIFY(m_service->requestsTo(kResetPath).isEmpty());
        QCOMPARE(m_service->requestsTo(kUpdateList).size(), KyCloudSyncController::syncedTables().size());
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

// Run by the test as a process of the program's own to be killed: sends a
// Replace Cloud's wipe request on the database named by the arguments (driver,
// database, host, user) and waits for the answer.
int wipeAndWait(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestEnvironment::applyApplicationNames();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 6)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(args.at(2) == QLatin1String("sqlite") ? QStringLiteral("QSQLITE")
                                                                                       : QStringLiteral("QPSQL"),
                                                DBHandler::masterConnectionName());
    db.setDatabaseName(args.at(3));
    db.setHostName(args.at(4));
    db.setUserName(args.at(5));
    if (!db.open())
        return 3;
    KyCloudSyncController controller;
    QObject holder;
    QString refusal;
    if (!controller.beginResync(&holder) || !controller.sendResync(&holder, true, &refusal))
        return 4;
    return app.exec();
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--wipe-and-wait") == 0)
        return wipeAndWait(argc, argv);
    TestMounts::enterPrivateNamespace();
    TestEnvironment merivonTestEnv;
    QApplication app(argc, argv);
    TestEnvironment::applyApplicationNames();
    TestCloudRunCutOff tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_cloudruncutoff.moc"
