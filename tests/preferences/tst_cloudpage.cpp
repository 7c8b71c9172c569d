// The cloud token is one item of the shared test keyring.
// TEST_LOCKS: keyring
#include "dialogdriver.h"
#include "fakecloudservice.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "preferences/cloudpage.h"
#include "preferences/preferencesdialog.h"
#include "preferences/updatepage.h"
#include "shell/mainwindow.h"
#include "storage/kycredentialstore.h"
#include "storage/kysqlrunner.h"
#include "sync/kycloudservice.h"
#include "sync/kycloudsynccontroller.h"
#include "widgets/kymessagebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

const QString kEmail = QStringLiteral("Berta.Cloud@example.org");
const QString kPassword = QStringLiteral("pass&word=1");

// Answers every message box the program opens, in order, and notes what each said.
class BoxAnswerer : public QObject
{
public:
    struct Seen
    {
        QString title;
        QString text;
    };

    explicit BoxAnswerer(const char* button = "confirmButton")
        : m_button(button)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<KyMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == m_last)
                return;
            m_last = box;
            seen << Seen { box->findChild<QLabel*>(QStringLiteral("titleLabel"))->text(),
                           box->findChild<QLabel*>(QStringLiteral("informativeTextLabel"))->text() };
            if (onBox)
                onBox(seen.last());
            auto* pick = box->findChild<QPushButton*>(QString::fromLatin1(m_button));
            if (!pick || !pick->isVisible())
                pick = box->findChild<QPushButton*>(QStringLiteral("confirmButton"));
            pick->click();
        });
        m_timer.start(10);
    }
    void answerWith(const char* button) { m_button = button; }

    QList<Seen> seen;
    std::function<void(const Seen&)> onBox;

private:
    QTimer m_timer;
    const char* m_button;
    QPointer<KyMessageBox> m_last;
};

template <typename T>
T* child(QWidget* page, const char* name)
{
    return page->findChild<T*>(QString::fromLatin1(name));
}

int taskCount()
{
    return KySqlRunner().value(QStringLiteral("select count(*) from nuitems where uid = ?"),
                               { QStringLiteral("task-1") }).toInt();
}

} // namespace

// The cloud account page inside the running program, against a cloud service on 127.0.0.1.
class TestCloudPage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
        QSettings settings;
        settings.setValue(QStringLiteral("updateCheckFrequency"), 0);
        settings.setValue(QStringLiteral("UUID"), QStringLiteral("{33333333-3333-3333-3333-333333333333}"));
        m_service = std::make_unique<FakeCloudService>();
        QVERIFY(m_service->start());
        m_service->useInSettings();
        KyCredentialStore::deleteSecret(KyCloudService::tokenKey());
    }
    void cleanup()
    {
        KyCredentialStore::deleteSecret(KyCloudService::tokenKey());
        m_service.reset();
    }

    void signUpLogInSyncAndLogOut()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.show();
        window.preferences(2);
        CloudPage* page = window.databaseHooks()->preferencesDialog()->cloudPage();
        auto* status = child<QLabel>(page, "cloudStatus");
        QCOMPARE(status->text(), QStringLiteral("Enter Email and Password to Login or Sign Up."));
        QVERIFY(!child<QPushButton>(page, "cloudSyncNow")->isEnabled());

        // Too short a password sends nothing.
        child<QLineEdit>(page, "cloudEmail")->setText(kEmail);
        child<QLineEdit>(page, "cloudPassword")->setText(QStringLiteral("12345"));
        child<QPushButton>(page, "cloudSignUp")->click();
        QCOMPARE(status->text(), QStringLiteral("Enter valid email address and a password with at least 6 characters."));
        QVERIFY(m_service->requests().isEmpty());

        child<QLineEdit>(page, "cloudPassword")->setText(kPassword);
        child<QPushButton>(page, "cloudSignUp")->click();
        QTRY_COMPARE(status->text(), kEmail + QStringLiteral(" logged in."));
        QVERIFY(m_service->hasAccount(kEmail));
        QCOMPARE(QSettings().value(QStringLiteral("prefCloudEmail")).toString(), kEmail);
        for (const auto& request : m_service->requests())
            QVERIFY2(!request.target.contains("PASSWORD") && !request.target.contains('?'), request.target.constData());

        // The token is in the keyring, nowhere in the settings.
        const QString token = m_service->tokenFor(kEmail);
        QString stored;
        QCOMPARE(KyCredentialStore::readSecret(KyCloudService::tokenKey(), &stored), KyCredentialStore::Found);
        QCOMPARE(stored, token);
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"), { QStringLiteral("search"), QStringLiteral("--all"),
                                                    QStringLiteral("user"), KyCloudService::tokenKey() });
        QVERIFY2(tool.waitForFinished(10000), "secret-tool (libsecret-tools) is needed for this test");
        const QString listed = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        QVERIFY2(listed.contains(QStringLiteral("secret = ") + token), qPrintable(listed));
        QSettings settings;
        for (const QString& key : settings.allKeys())
            QVERIFY2(!settings.value(key).toString().contains(token), qPrintable(key));

        // A sync shows its progress, then the time it ended.
        QVERIFY(KySqlRunner().write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                                    { QStringLiteral("task-1"), QStringLiteral("To the cloud"), QStringLiteral("GLOBAL INBOX") },
                                    QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("task-1")));
        auto* progress = child<QProgressBar>(page, "cloudProgress");
        QList<int> shown;
        connect(window.cloudSyncController(), &KyCloudSyncController::cloudSyncStatusUpdate, progress, [&] {
            if (progress->isVisible())
                shown << progress->value();
        });
        QSignalSpy done(window.cloudSyncController(), &KyCloudSyncController::cloudSyncCompleted);
        child<QPushButton>(page, "cloudSyncNow")->click();
        QVERIFY(done.wait(10000));
        QVERIFY(shown.contains(40) && shown.contains(65));
        QVERIFY(!progress->isVisible());
        QVERIFY(child<QLabel>(page, "cloudLastSync")->text().startsWith(QStringLiteral("Last Sync with Cloud: ")));
        QVERIFY(!child<QLabel>(page, "cloudLastSync")->text().endsWith(QStringLiteral("Never")));
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-1"), QStringLiteral("name")),
                 QStringLiteral("To the cloud"));

        // Log-out removes the token and keeps the e-mail.
        BoxAnswerer answers;
        child<QPushButton>(page, "cloudLogout")->click();
        QCOMPARE(answers.seen.size(), 1);
        QCOMPARE(answers.seen.first().title, QStringLiteral("Logout from Cloud"));
        QCOMPARE(KyCredentialStore::readSecret(KyCloudService::tokenKey(), &stored), KyCredentialStore::NotFound);
        QCOMPARE(status->text(), QStringLiteral("Enter Email and Password to Login or Sign Up."));
        QCOMPARE(child<QLineEdit>(page, "cloudEmail")->text(), kEmail);
        QCOMPARE(QSettings().value(QStringLiteral("prefCloudEmail")).toString(), kEmail);
        window.close();
    }

    void aRefusedOrUnreachableLoginIsToldAndStoresNothing()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        m_service->addAccount(kEmail, kPassword);
        CloudPage page;
        auto* status = child<QLabel>(&page, "cloudStatus");
        child<QLineEdit>(&page, "cloudEmail")->setText(kEmail);
        child<QLineEdit>(&page, "cloudPassword")->setText(QStringLiteral("wrong password"));
        child<QPushButton>(&page, "cloudLogin")->click();
        QTRY_COMPARE(status->text(), QStringLiteral("Login failed. Please verify your login credentials."));
        QVERIFY(!QSettings().contains(QStringLiteral("prefCloudEmail")));

        m_service->stop();
        child<QLineEdit>(&page, "cloudPassword")->setText(kPassword);
        child<QPushButton>(&page, "cloudLogin")->click();
        QTRY_VERIFY(status->text().contains(QStringLiteral("cannot be reached")));
        QVERIFY(!QSettings().contains(QStringLiteral("prefCloudEmail")));
        QString stored;
        QCOMPARE(KyCredentialStore::readSecret(KyCloudService::tokenKey(), &stored), KyCredentialStore::NotFound);
    }

    void aFailedRunIsShownWithItsReason()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(KyCredentialStore::writeSecret(KyCloudService::tokenKey(), QStringLiteral("0123456789abcdef")));
        QSettings().setValue(QStringLiteral("prefCloudEmail"), kEmail);
        CloudPage page;
        KyCloudSyncController controller;
        page.setCloudSyncController(&controller);
        m_service->stop();
        QSignalSpy failed(&controller, &KyCloudSyncController::cloudSyncFailed);
        controller.requestSyncWithCloud();
        QVERIFY(failed.wait(10000));
        auto* label = child<QLabel>(&page, "cloudLastSync");
        QVERIFY2(label->text().startsWith(QStringLiteral("Cloud Sync Error: The cloud service cannot be reached")),
                 qPrintable(label->text()));
        QCOMPARE(label->styleSheet(), QStringLiteral("color: red"));
        QVERIFY(!child<QProgressBar>(&page, "cloudProgress")->isVisible());

        // The service answers, but does not know the token.
        QVERIFY(m_service->start());
        controller.requestSyncWithCloud();
        QVERIFY(failed.wait(10000));
        QCOMPARE(label->text(), QStringLiteral("Cloud Sync Error: Token invalid. Logout and Login again."));
    }

    void reSyncOperations()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        m_service->addAccount(kEmail, kPassword);
        MainWindow window;
        window.show();
        window.preferences(2);
        CloudPage* page = window.databaseHooks()->preferencesDialog()->cloudPage();
        child<QLineEdit>(page, "cloudEmail")->setText(kEmail);
        child<QLineEdit>(page, "cloudPassword")->setText(kPassword);
        child<QPushButton>(page, "cloudLogin")->click();
        QTRY_COMPARE(child<QLabel>(page, "cloudStatus")->text(), kEmail + QStringLiteral(" logged in."));
        QVERIFY(KySqlRunner().write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                                    { QStringLiteral("task-1"), QStringLiteral("Local"), QStringLiteral("GLOBAL INBOX") },
                                    QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("task-1")));
        QSignalSpy done(window.cloudSyncController(), &KyCloudSyncController::cloudSyncCompleted);
        window.cloudSyncController()->requestSyncWithCloud();
        QVERIFY(done.wait(10000));
        const QString partner = QStringLiteral("CLOUD.MERIVON.APP:") + kEmail.toUpper();
        QVERIFY(KySqlRunner().exists(QStringLiteral("select syncpartner from nusync where syncpartner = ?"), { partner }));

        // Cancelled: nothing is sent.
        {
            BoxAnswerer answers("cancelButton");
            m_service->clearRequests();
            child<QPushButton>(page, "cloudReplaceLocal")->click();
            QCOMPARE(answers.seen.size(), 1);
            QTest::qWait(100);
            QVERIFY(m_service->requests().isEmpty());
        }

        // Replace Local, refused by the service: nothing is emptied.
        {
            BoxAnswerer answers;
            m_service->setMode(FakeCloudService::HttpError);
            child<QPushButton>(page, "cloudReplaceLocal")->click();
            QTRY_COMPARE(answers.seen.size(), 2);
            QCOMPARE(answers.seen.at(1).title, QStringLiteral("Application Sync Reset Failed"));
            QCOMPARE(taskCount(), 1);
            m_service->setMode(FakeCloudService::Normal);
        }

        // Pull Everything: the box only.
        {
            BoxAnswerer answers;
            child<QPushButton>(page, "cloudPullEverything")->click();
            QTRY_COMPARE(answers.seen.size(), 2);
            QCOMPARE(answers.seen.at(0).title, QStringLiteral("Re-Sync with Cloud: Pull Everything"));
            QCOMPARE(answers.seen.at(1).title, QStringLiteral("Application Sync Reset Completed"));
            QCOMPARE(taskCount(), 1);
            QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/resetsync.php")).last().fields.value(QStringLiteral("DEVICE")),
                     QStringLiteral("{33333333-3333-3333-3333-333333333333}"));
        }

        // Push Modified: the cloud's sync time is forgotten, nothing is sent.
        {
            BoxAnswerer answers;
            m_service->clearRequests();
            child<QPushButton>(page, "cloudPushModified")->click();
            QTRY_COMPARE(answers.seen.size(), 2);
            QCOMPARE(answers.seen.at(1).title, QStringLiteral("Application Sync Reset Completed"));
            QVERIFY(!KySqlRunner().exists(QStringLiteral("select syncpartner from nusync where syncpartner = ?"), { partner }));
            QVERIFY(m_service->requests().isEmpty());
        }

        // Replace Local: the tables are empty before the outcome box opens; then the next sync brings the row back.
        {
            BoxAnswerer answers;
            int countAtBox = -1;
            answers.onBox = [&](const BoxAnswerer::Seen& seen) {
                if (seen.title == QLatin1String("Application Sync Reset Completed"))
                    countAtBox = taskCount();
            };
            child<QPushButton>(page, "cloudReplaceLocal")->click();
            QTRY_COMPARE(answers.seen.size(), 2);
            QCOMPARE(countAtBox, 0);
            QVERIFY(!window.cloudSyncController()->isSyncInProgress());
            window.cloudSyncController()->requestSyncWithCloud();
            QVERIFY(done.wait(10000));
            QCOMPARE(taskCount(), 1);
        }

        // Replace Cloud: wipes the cloud, then a full push starts once the box is closed.
        {
            BoxAnswerer answers;
            bool boxClosedFirst = false;
            QSignalSpy started(window.cloudSyncController(), &KyCloudSyncController::cloudSyncStarted);
            answers.onBox = [&](const BoxAnswerer::Seen& seen) {
                if (seen.title == QLatin1String("Application Sync Reset Completed"))
                    boxClosedFirst = started.isEmpty();
            };
            m_service->clearRequests();
            child<QPushButton>(page, "cloudReplaceCloud")->click();
            QVERIFY(done.wait(10000));
            QVERIFY(boxClosedFirst);
            QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/resetsync.php")).first().fields.value(QStringLiteral("WIPE")),
                     QStringLiteral("YES"));
            QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/getupdatelist.php")).size(), 0);
            QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-1"), QStringLiteral("name")),
                     QStringLiteral("Local"));
        }
        window.close();
    }

    void updatePageReportsANewerRelease()
    {
        m_service->setReleaseReply(QStringLiteral("<release=1.0.10><beta=1.1.0>"));
        UpdatePage page;
        page.show();
        BoxAnswerer answers("cancelButton");
        child<QPushButton>(&page, "updateCheckNow")->click();
        QTRY_COMPARE(answers.seen.size(), 1);
        QCOMPARE(answers.seen.first().title, QStringLiteral("Newer release available"));
        QVERIFY(answers.seen.first().text.contains(QStringLiteral("1.0.10")));
        QTRY_VERIFY(!child<QLabel>(&page, "updateLastCheck")->text().endsWith(QStringLiteral("Never")));

        m_service->stop();
        child<QPushButton>(&page, "updateCheckNow")->click();
        QTRY_VERIFY(child<QLabel>(&page, "updateLastCheck")->text().startsWith(
            QStringLiteral("No valid version information received. Please check your network connection.")));
        QCOMPARE(answers.seen.size(), 1);
    }

private:
    std::unique_ptr<FakeCloudService> m_service;
};

MERIVON_TEST_MAIN(TestCloudPage)
#include "tst_cloudpage.moc"
