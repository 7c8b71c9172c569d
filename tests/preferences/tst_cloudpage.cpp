// The cloud token is one item of the shared test keyring.
// TEST_LOCKS: keyring
#include "cloudsyncrun.h"
#include "dialogdriver.h"
#include "fakecloudservice.h"
#include "glyphcontrast.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "urlcatcher.h"

#include "library/nuprojectdockwidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "preferences/cloudpage.h"
#include "preferences/preferencesdialog.h"
#include "preferences/updatepage.h"
#include "shell/mainwindow.h"
#include "storage/kycredentialstore.h"
#include "storage/kysqlrunner.h"
#include "sync/kycloudservice.h"
#include "sync/kycloudsynccontroller.h"
#include "sync/kysyncpartners.h"
#include "tasklist/nuactiondockwidget.h"
#include "widgets/kymessagebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Drives the cloud page and the update page through their own fields and buttons, against a fake
// service on this machine. The checks look at the texts on the page and in the message boxes, at
// the requests the service received, and at what the keyring, settings and database hold
// afterwards. A message box runs its own event loop, so a BoxAnswerer has to exist before the
// press that opens one. LoggedInWindow does the common start: account, window, login and one task.
// Tests of failures change the service's mode or stop it, and several then let it work again to
// check the next run.
const QString kEmail = QStringLiteral("Berta.Cloud@example.org");
// The & and the = would break up a query string if they went out unescaped; the sign-up test reads
// the password back whole from the request.
const QString kPassword = QStringLiteral("pass&word=1");
// The device under whose name tests put rows into the cloud. It has to differ from the UUID that
// init() writes, so that those rows count as coming from elsewhere.
const QString kOtherDevice = QStringLiteral("{44444444-4444-4444-4444-444444444444}");

// Answers every message box the program opens, in order, and notes what each said.
class BoxAnswerer : public QObject
{
public:
    // Copies of a box's texts, which stay readable after the box has been closed and destroyed.
    struct Seen
    {
        QString title;
        QString text;
    };

    // Takes the object name of the button to press. Polling starts at once, so the answerer works
    // from its construction to the end of its scope; two alive at the same time would both answer
    // the same box.
    explicit BoxAnswerer(const char* button = "confirmButton")
        : m_button(button)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<KyMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == m_last)
                return;
            // Set before anything else happens to the box, because onBox may run the event loop:
            // the timer would then find the same box again and answer it twice. The QPointer turns
            // null when the box is destroyed, so a later box at the same address still counts as
            // new.
            m_last = box;
            // Both labels are used without a null check, so a KyMessageBox has to keep these two
            // object names.
            seen << Seen { box->findChild<QLabel*>(QStringLiteral("titleLabel"))->text(),
                           box->findChild<QLabel*>(QStringLiteral("informativeTextLabel"))->text() };
            // Runs while the box is still open and before it is answered. Tests use this to start
            // a run under an open question or to look at the database at that moment.
            if (onBox)
                onBox(seen.last());
            // A box that lacks the wanted button, or hides it, is confirmed instead. With
            // "cancelButton" a plain notice is thus closed too, and does not keep its event loop
            // running for good.
            auto* pick = box->findChild<QPushButton*>(QString::fromLatin1(m_button));
            if (!pick || !pick->isVisible())
                pick = box->findChild<QPushButton*>(QStringLiteral("confirmButton"));
            pick->click();
        });
        m_timer.start(10);
    }
    void answerWith(const char* button) { m_button = button; }

    // Boxes in the order they opened. For a re-sync operation the entry at index 0 is the question
    // and the one at index 1 the outcome, which the tests rely on when they read by index.
    QList<Seen> seen;
    std::function<void(const Seen&)> onBox;

private:
    QTimer m_timer;
    // The pointer is kept and the text is not copied, so the string has to outlive this object, as
    // a literal does.
    const char* m_button;
    QPointer<KyMessageBox> m_last;
};

// Finds a descendant by object name and type, and gives null if either does not match. Callers use
// the result without a check, so renaming a widget on the page means changing the name here as
// well.
template <typename T>
T* child(QWidget* page, const char* name)
{
    return page->findChild<T*>(QString::fromLatin1(name));
}

// Looks for "task-1" alone, the row that addTask() writes, so rows that came from another device
// do not change the result: 1 while the row is there, 0 once the table has been emptied.
int taskCount()
{
    return KySqlRunner().value(QStringLiteral("select count(*) from nuitems where uid = ?"),
                               { QStringLiteral("task-1") }).toInt();
}

// Logs in through the page's own fields and button.
bool logInOnPage(CloudPage* page)
{
    child<QLineEdit>(page, "cloudEmail")->setText(kEmail);
    child<QLineEdit>(page, "cloudPassword")->setText(kPassword);
    child<QPushButton>(page, "cloudLogin")->click();
    // The reply comes over the network, so the page's own text serves as the sign that the login
    // is through. A failure comes back as false after 10 seconds, because a QVERIFY in here could
    // only leave this helper and not the test.
    return QTest::qWaitFor([page] {
        return child<QLabel>(page, "cloudStatus")->text() == kEmail + QStringLiteral(" logged in.");
    }, 10000);
}

// Puts one row into the inbox. Its name, "Local", is what later checks look for at the service to
// see that this device's data has arrived. Success is returned for the caller to check.
bool addTask()
{
    return KySqlRunner().write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                               { QStringLiteral("task-1"), QStringLiteral("Local"), QStringLiteral("GLOBAL INBOX") },
                               QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("task-1"));
}

// Which of "Synchronize now" and the re-sync buttons are on.
QStringList enabledRunControls(CloudPage* page)
{
    // Names come out in the fixed order of the loop, so an empty list means that all five controls
    // are off and a size of five that all are on.
    QStringList enabled;
    for (const char* name : { "cloudSyncNow", "cloudPullEverything", "cloudReplaceLocal", "cloudPushModified",
                              "cloudReplaceCloud" }) {
        if (child<QPushButton>(page, name)->isEnabled())
            enabled << QString::fromLatin1(name);
    }
    return enabled;
}

// Which of the named buttons are on.
QStringList enabledButtons(CloudPage* page, const QStringList& names)
{
    // Keeps the order of the given names, so comparing the result with that same list asks whether
    // all of them are on.
    QStringList enabled;
    for (const QString& name : names) {
        if (page->findChild<QPushButton*>(name)->isEnabled())
            enabled << name;
    }
    return enabled;
}

// The program's window with its Cloud Sync page, logged in to the service, one task in the database.
struct LoggedInWindow
{
    explicit LoggedInWindow(FakeCloudService* service)
    {
        // The account has to exist at the service before the page tries to log in further down.
        service->addAccount(kEmail, kPassword);
        window.show();
        window.preferences(2);
        page = window.databaseHooks()->preferencesDialog()->cloudPage();
        // The outcome is kept in a field since QVERIFY cannot end a test from within a
        // constructor; each user checks ready first. The && leaves the task out when the login
        // failed.
        ready = logInOnPage(page) && addTask();
    }
    KyCloudSyncController* controller() const { return window.cloudSyncController(); }

    MainWindow window;
    // Belongs to the window's preferences dialog, so it is valid as long as the window is. It
    // stays null until the constructor has opened the preferences.
    CloudPage* page = nullptr;
    bool ready = false;
};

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
        // The device's own identifier. The service receives it in the DEVICE field, where
        // reSyncOperations() looks for exactly this value.
        settings.setValue(QStringLiteral("UUID"), QStringLiteral("{33333333-3333-3333-3333-333333333333}"));
        // A new service for each test, so that accounts, recorded requests, delay and mode start
        // afresh. It has to be started before its address is put into the settings.
        m_service = std::make_unique<FakeCloudService>();
        QVERIFY(m_service->start());
        m_service->useInSettings();
        // The keyring outlives the test program, so a token left by a run that was broken off
        // would make the next page start out logged in.
        KyCredentialStore::deleteSecret(KyCloudService::tokenKey());
    }
    void cleanup()
    {
        KyCredentialStore::deleteSecret(KyCloudService::tokenKey());
        // withoutAServiceNothingIsSent() sets a proxy for the whole application. It is undone here
        // because a test that fails returns before its own last lines.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::DefaultProxy);
        // Copied out before the service goes, and checked last: QVERIFY2 returns on failure, and
        // by then the clean-up has to be finished.
        const QStringList violations = m_service->violations();
        m_service.reset();
        // Every request was in a form of the service's table.
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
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
        // The wheel button has nothing to open, so it cannot be clicked.
        QVERIFY(!child<QPushButton>(page, "cloudAdvancedSettings")->isEnabled());

        // Too short a password sends nothing.
        child<QLineEdit>(page, "cloudEmail")->setText(kEmail);
        // Five characters, one fewer than the least the page accepts.
        child<QLineEdit>(page, "cloudPassword")->setText(QStringLiteral("12345"));
        child<QPushButton>(page, "cloudSignUp")->click();
        QCOMPARE(status->text(), QStringLiteral("Enter valid email address and a password with at least 6 characters."));
        // Read directly after the click, together with the message: the page refuses the password
        // by itself and leaves the service out of it.
        QVERIFY(m_service->requests().isEmpty());

        child<QLineEdit>(page, "cloudPassword")->setText(kPassword);
        child<QPushButton>(page, "cloudSignUp")->click();
        // Signing up logs in as well without a second press, which is why one request to each of
        // the two addresses is expected below.
        QTRY_COMPARE(status->text(), kEmail + QStringLiteral(" logged in."));
        QVERIFY(m_service->hasAccount(kEmail));
        QCOMPARE(QSettings().value(QStringLiteral("prefCloudEmail")).toString(), kEmail);
        // Sign-up and login as the service's table has them: GET, the fields in the query.
        const auto signUp = m_service->requestsTo(QStringLiteral("/cloud/createuser.php"));
        // One press gives one request; a second sign-up for the same e-mail would be a request for
        // an account that exists already.
        QCOMPARE(signUp.size(), 1);
        QCOMPARE(signUp.first().method, QStringLiteral("GET"));
        QCOMPARE(signUp.first().fields.value(QStringLiteral("PASSWORD")), kPassword);
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/loginuser.php")).size(), 1);

        // The token is in the keyring, nowhere in the settings.
        const QString token = m_service->tokenFor(kEmail);
        QString stored;
        QCOMPARE(KyCredentialStore::readSecret(KyCloudService::tokenKey(), &stored), KyCredentialStore::Found);
        QCOMPARE(stored, token);
        // Asks the keyring from outside the program, so the check does not rest on
        // KyCredentialStore reading back what it wrote itself. The two output channels are joined
        // because the tool may spread its listing over both.
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"), { QStringLiteral("search"), QStringLiteral("--all"),
                                                    QStringLiteral("user"), KyCloudService::tokenKey() });
        QVERIFY2(tool.waitForFinished(10000), "secret-tool (libsecret-tools) is needed for this test");
        const QString listed = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        QVERIFY2(listed.contains(QStringLiteral("secret = ") + token), qPrintable(listed));
        // Goes through all keys and not just the likely ones, so that a token copied into the
        // settings under whatever name is found.
        QSettings settings;
        for (const QString& key : settings.allKeys())
            QVERIFY2(!settings.value(key).toString().contains(token), qPrintable(key));

        // A sync shows its progress, then the time it ended.
        QVERIFY(KySqlRunner().write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                                    { QStringLiteral("task-1"), QStringLiteral("To the cloud"), QStringLiteral("GLOBAL INBOX") },
                                    QStringLiteral("INSERT"), QStringLiteral("nuitems"), QStringLiteral("task-1")));
        auto* progress = child<QProgressBar>(page, "cloudProgress");
        QList<int> shown;
        // Takes a sample at each status signal, and only while the bar can be seen, so the list
        // holds what a user could have watched. The bar is also the context object, which ends the
        // connection when the bar goes.
        connect(window.cloudSyncController(), &KyCloudSyncController::cloudSyncStatusUpdate, progress, [&] {
            if (progress->isVisible())
                shown << progress->value();
        });
        // Created before the click, so that a completion cannot slip by between the press and the
        // wait.
        QSignalSpy done(window.cloudSyncController(), &KyCloudSyncController::cloudSyncCompleted);
        child<QPushButton>(page, "cloudSyncNow")->click();
        QVERIFY(done.wait(10000));
        // Two values from the middle of the run have to be among the samples; others may come as
        // well, and their order is not checked.
        QVERIFY(shown.contains(40) && shown.contains(65));
        QVERIFY(!progress->isVisible());
        QVERIFY(child<QLabel>(page, "cloudLastSync")->text().startsWith(QStringLiteral("Last Sync with Cloud: ")));
        // "Never" is what the label ends with before the first sync, so its absence shows that a
        // time has been filled in.
        QVERIFY(!child<QLabel>(page, "cloudLastSync")->text().endsWith(QStringLiteral("Never")));
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-1"), QStringLiteral("name")),
                 QStringLiteral("To the cloud"));

        // Log-out removes the token and keeps the e-mail.
        BoxAnswerer answers;
        child<QPushButton>(page, "cloudLogout")->click();
        // No waiting is needed: the question is modal, so click() returns after it has been
        // answered. A single entry also shows that a logout without a hitch opens no second box.
        QCOMPARE(answers.seen.size(), 1);
        QCOMPARE(answers.seen.first().title, QStringLiteral("Logout from Cloud"));
        // NotFound is a different answer from an error while reading, so this shows that the entry
        // has really been removed.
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
        // The page alone, without a main window or a sync controller: logging in has to work
        // without either.
        CloudPage page;
        auto* status = child<QLabel>(&page, "cloudStatus");
        child<QLineEdit>(&page, "cloudEmail")->setText(kEmail);
        child<QLineEdit>(&page, "cloudPassword")->setText(QStringLiteral("wrong password"));
        child<QPushButton>(&page, "cloudLogin")->click();
        QTRY_COMPARE(status->text(), QStringLiteral("Login failed. Please verify your login credentials."));
        // The e-mail is stored once a login has succeeded, so a refused one must not leave it in
        // the settings.
        QVERIFY(!QSettings().contains(QStringLiteral("prefCloudEmail")));
        // A password that did not log in is not kept in its field.
        QCOMPARE(child<QLineEdit>(&page, "cloudPassword")->text(), QString());
        QCOMPARE(child<QLineEdit>(&page, "cloudEmail")->text(), kEmail);

        // From here on the connection itself fails. The page has to tell this apart from a
        // refusal, or the user would go looking for a typing mistake in the password.
        m_service->stop();
        child<QLineEdit>(&page, "cloudPassword")->setText(kPassword);
        child<QPushButton>(&page, "cloudLogin")->click();
        QTRY_VERIFY(status->text().contains(QStringLiteral("cannot be reached")));
        QVERIFY(!QSettings().contains(QStringLiteral("prefCloudEmail")));
        QCOMPARE(child<QLineEdit>(&page, "cloudPassword")->text(), QString());
        QString stored;
        // Covers both attempts at once: neither the refused nor the unreachable login may have put
        // a token into the keyring.
        QCOMPARE(KyCredentialStore::readSecret(KyCloudService::tokenKey(), &stored), KyCredentialStore::NotFound);
    }

    // A login with another e-mail that fails leaves the account logged in before
    // as the one in use, and the page shows that account, not the e-mail tried.
    void aFailedLoginShowsTheAccountStillInUse_data()
    {
        // How the second login goes wrong: "refused" leaves the service running with a wrong
        // password, "unreachable" stops it before the press.
        QTest::addColumn<QString>("how");
        QTest::newRow("refused") << "refused";
        QTest::newRow("unreachable") << "unreachable";
    }
    void aFailedLoginShowsTheAccountStillInUse()
    {
        QFETCH(QString, how);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        const QString other = QStringLiteral("Other.Person@example.org");
        m_service->addAccount(kEmail, kPassword);
        m_service->addAccount(other, QStringLiteral("other password"));
        CloudPage page;
        QVERIFY(logInOnPage(&page));
        // Remembered from the successful login, to be compared with what the keyring holds after
        // the failed one.
        const QString token = m_service->tokenFor(kEmail);
        auto* status = child<QLabel>(&page, "cloudStatus");
        auto* email = child<QLineEdit>(&page, "cloudEmail");

        email->setText(other);
        child<QLineEdit>(&page, "cloudPassword")->setText(QStringLiteral("wrong password"));
        if (how == QLatin1String("unreachable"))
            m_service->stop();
        // The wait below ends at any change of the text, and the text is judged afterwards. A
        // wrong message is thus printed in the failure instead of ending in a bare timeout.
        const QString before = status->text();
        child<QPushButton>(&page, "cloudLogin")->click();
        QTRY_VERIFY_WITH_TIMEOUT(status->text() != before, 10000);
        const QString expected = how == QLatin1String("refused")
            ? QStringLiteral("Login failed. Please verify your login credentials.")
            : QStringLiteral("The cloud service cannot be reached");
        QVERIFY2(status->text().startsWith(expected), qPrintable(status->text()));
        // The message has two parts: it begins with the reason for the failure and ends with the
        // account that remains. The beginning differs between the two rows of data, the ending
        // does not.
        QVERIFY2(status->text().endsWith(kEmail + QStringLiteral(" is still logged in.")), qPrintable(status->text()));
        QVERIFY(!status->text().contains(other));
        QCOMPARE(email->text(), kEmail);
        QCOMPARE(child<QLineEdit>(&page, "cloudPassword")->text(), QString());
        QCOMPARE(QSettings().value(QStringLiteral("prefCloudEmail")).toString(), kEmail);
        QString stored;
        QCOMPARE(KyCredentialStore::readSecret(KyCloudService::tokenKey(), &stored), KyCredentialStore::Found);
        // The same token and not merely some token: an attempt that fails may neither remove nor
        // replace the one in use.
        QCOMPARE(stored, token);
        QVERIFY(child<QPushButton>(&page, "cloudLogout")->isEnabled());

        // Shown again later, the page names the same account.
        page.verifySettings();
        // The failure is told once. Reading the settings again brings back the plain login state,
        // since the stored e-mail and token were left alone.
        QCOMPARE(status->text(), kEmail + QStringLiteral(" logged in."));
        QCOMPARE(email->text(), kEmail);
    }

    void aFailedRunIsShownWithItsReason()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        // With a token in the keyring and an e-mail in the settings the page counts as logged in,
        // with no login request. The service did not issue this token, which the second half of
        // the test uses.
        QVERIFY(KyCredentialStore::writeSecret(KyCloudService::tokenKey(), QStringLiteral("0123456789abcdef")));
        QSettings().setValue(QStringLiteral("prefCloudEmail"), kEmail);
        CloudPage page;
        KyCloudSyncController controller;
        page.setCloudSyncController(&controller);
        m_service->stop();
        // Serves both runs: each wait() asks for a further signal, so the first failure cannot
        // satisfy the second wait.
        QSignalSpy failed(&controller, &KyCloudSyncController::cloudSyncFailed);
        controller.requestSyncWithCloud();
        QVERIFY(failed.wait(10000));
        auto* label = child<QLabel>(&page, "cloudLastSync");
        QVERIFY2(label->text().startsWith(QStringLiteral("Cloud Sync Error: The cloud service cannot be reached")),
                 qPrintable(label->text()));
        // Set apart by colour because the same label shows the time of the last sync when a run
        // has gone well.
        QCOMPARE(label->styleSheet(), QStringLiteral("color: red"));
        QVERIFY(!child<QProgressBar>(&page, "cloudProgress")->isVisible());

        // The service answers, but does not know the token.
        QVERIFY(m_service->start());
        controller.requestSyncWithCloud();
        QVERIFY(failed.wait(10000));
        // The connection works now, so the reason has to change from the unreachable service to
        // the token and say what the user can do about it.
        QCOMPARE(label->text(), QStringLiteral("Cloud Sync Error: Token invalid. Logout and Login again."));
    }

    void reSyncOperations()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        LoggedInWindow shown(m_service.get());
        QVERIFY(shown.ready);
        MainWindow& window = shown.window;
        CloudPage* page = shown.page;
        QSignalSpy done(window.cloudSyncController(), &KyCloudSyncController::cloudSyncCompleted);
        // This first run creates the nusync row of the cloud, which the Push Modified step later
        // expects to see removed.
        window.cloudSyncController()->requestSyncWithCloud();
        QVERIFY(done.wait(10000));
        // The cloud's partner name: the service's host and the e-mail, in upper case.
        const QString partner = QStringLiteral("127.0.0.1:") + kEmail.toUpper();
        QVERIFY(KySqlRunner().exists(QStringLiteral("select syncpartner from nusync where syncpartner = ?"), { partner }));

        // Cancelled: nothing is sent.
        {
            BoxAnswerer answers("cancelButton");
            m_service->clearRequests();
            child<QPushButton>(page, "cloudReplaceLocal")->click();
            QCOMPARE(answers.seen.size(), 1);
            // A request would leave from the event loop, so looking at once could miss it. The 100
            // ms give it the chance to show up.
            QTest::qWait(100);
            QVERIFY(m_service->requests().isEmpty());
        }

        // Replace Local, refused by the service: nothing is emptied.
        {
            BoxAnswerer answers;
            m_service->setMode(FakeCloudService::HttpError);
            child<QPushButton>(page, "cloudReplaceLocal")->click();
            // The question and then the outcome. The second box waits for the service's answer, so
            // the click has returned long before and the test has to wait.
            QTRY_COMPARE(answers.seen.size(), 2);
            QCOMPARE(answers.seen.at(1).title, QStringLiteral("Application Sync Reset Failed"));
            // The tables may be emptied only after the service has agreed to the reset; otherwise
            // a refusal would cost the local data and bring nothing back.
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
            // Unlike Replace Local, this operation leaves the local rows where they are.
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
            // Removing this row is the whole operation, which is why it works without a request to
            // the service.
            QVERIFY(!KySqlRunner().exists(QStringLiteral("select syncpartner from nusync where syncpartner = ?"), { partner }));
            QVERIFY(m_service->requests().isEmpty());
        }

        // Replace Local: the tables are empty before the outcome box opens; then the next sync brings the row back.
        // A paired phone stays paired.
        {
            QVERIFY(KySyncPartners(tdb.db()).storePairing(QStringLiteral("Anna's phone")));
            BoxAnswerer answers;
            // A value that no count can have, so that a box which did not open is not mistaken for
            // an empty table.
            int countAtBox = -1;
            answers.onBox = [&](const BoxAnswerer::Seen& seen) {
                if (seen.title == QLatin1String("Application Sync Reset Completed"))
                    countAtBox = taskCount();
            };
            child<QPushButton>(page, "cloudReplaceLocal")->click();
            QTRY_COMPARE(answers.seen.size(), 2);
            // Counted while the outcome box was open: the box reports the reset as done, so the
            // tables have to be empty by then and not just after it is closed.
            QCOMPARE(countAtBox, 0);
            QVERIFY(KySyncPartners(tdb.db()).isPaired(QStringLiteral("Anna's phone")));
            // Replace Local starts no run of its own. The table stays empty until a sync is
            // requested, as the next line does.
            QVERIFY(!window.cloudSyncController()->isSyncInProgress());
            window.cloudSyncController()->requestSyncWithCloud();
            QVERIFY(done.wait(10000));
            QCOMPARE(taskCount(), 1);
        }

        // Replace Cloud: wipes the cloud, and the full push follows at once: the
        // box that tells of the wipe does not hold it, so the cloud holds this
        // device's data while the box is still up.
        {
            BoxAnswerer answers;
            bool pushedUnderTheBox = false;
            // A spy of its own, as the one above has already counted earlier runs. Its size of 1
            // further down means that the wipe was followed by exactly one push.
            QSignalSpy pushed(window.cloudSyncController(), &KyCloudSyncController::cloudSyncCompleted);
            answers.onBox = [&](const BoxAnswerer::Seen& seen) {
                // Waits inside the box's hook, and the box is clicked when the hook returns. If
                // the push waited for the box to close, this would run out after 10 seconds and
                // leave the flag false.
                if (seen.title == QLatin1String("Application Sync Reset Completed"))
                    pushedUnderTheBox = QTest::qWaitFor([&] { return !pushed.isEmpty(); }, 10000)
                        && m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-1"),
                                            QStringLiteral("name")) == QLatin1String("Local");
            };
            m_service->clearRequests();
            child<QPushButton>(page, "cloudReplaceCloud")->click();
            // Longer than the 10 seconds the hook may take, so that a push which does not come is
            // reported by the flag and not by this wait.
            QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 2, 15000);
            QCOMPARE(answers.seen.at(1).title, QStringLiteral("Application Sync Reset Completed"));
            QVERIFY(pushedUnderTheBox);
            // The box tells what happens: the data goes now, not with some later sync.
            QVERIFY2(!answers.seen.at(1).text.contains(QStringLiteral("next sync with this Application will re-transfer")),
                     qPrintable(answers.seen.at(1).text));
            QVERIFY2(answers.seen.at(1).text.contains(QStringLiteral("the data in the Cloud has been deleted. All data "
                                                                     "of this device is being sent to the Cloud now")),
                     qPrintable(answers.seen.at(1).text));
            QCOMPARE(pushed.size(), 1);
            QCOMPARE(window.cloudSyncController()->syncMode(), KyCloudSyncController::FullPush);
            QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/resetsync.php")).first().fields.value(QStringLiteral("WIPE")),
                     QStringLiteral("YES"));
            // A full push asks the cloud for nothing: after the wipe there is nothing to fetch,
            // and this device's rows are the ones that count.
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
        // Answers with Cancel, so that whatever the box offers about the newer release is not
        // taken up.
        BoxAnswerer answers("cancelButton");
        child<QPushButton>(&page, "updateCheckNow")->click();
        QTRY_COMPARE(answers.seen.size(), 1);
        QCOMPARE(answers.seen.first().title, QStringLiteral("Newer release available"));
        QVERIFY(answers.seen.first().text.contains(QStringLiteral("1.0.10")));
        QTRY_VERIFY(!child<QLabel>(&page, "updateLastCheck")->text().endsWith(QStringLiteral("Never")));

        // A reply without a release says the sentence once; a service out of reach adds why.
        const QString sentence = QStringLiteral("No valid version information received. Please check your network "
                                                "connection.");
        m_service->setReleaseReply(QStringLiteral("<beta=1.1.0>"));
        child<QPushButton>(&page, "updateCheckNow")->click();
        // The beta alone is no answer to the question for a release, so the page reports it as
        // missing information and opens no box.
        QTRY_COMPARE(child<QLabel>(&page, "updateLastCheck")->text(), sentence);
        m_service->stop();
        child<QPushButton>(&page, "updateCheckNow")->click();
        // The text changes from the bare sentence to the sentence with a reason, so the wait looks
        // for a difference and the exact wording is checked after it.
        QTRY_VERIFY(child<QLabel>(&page, "updateLastCheck")->text() != sentence);
        const QString text = child<QLabel>(&page, "updateLastCheck")->text();
        QVERIFY2(text.startsWith(sentence + QStringLiteral(" The cloud service cannot be reached")), qPrintable(text));
        // The reason is added to the sentence and must not bring a second copy of it along.
        QCOMPARE(text.count(QStringLiteral("No valid version information received.")), 1);
        // Still the box from the first check: failures are told on the page and not in a box.
        QCOMPARE(answers.seen.size(), 1);
    }

    // While a run is under way neither "Synchronize now" nor a re-sync operation can start;
    // Replace Cloud afterwards wipes the cloud and its full push follows, against a slow service.
    void replaceCloudWaitsForARunningSync()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        LoggedInWindow shown(m_service.get());
        QVERIFY(shown.ready);
        CloudPage* page = shown.page;
        KyCloudSyncController* controller = shown.controller();
        // One line for each signal, with the mode as its number: a run started by "Synchronize
        // now" appears as "start 1", the full push after a wipe as "start 0".
        QStringList events;
        // The controller outlives the test (every window shares it): the listening ends here.
        QObject listening;
        connect(controller, &KyCloudSyncController::cloudSyncStarted, &listening,
                [&] { events << QStringLiteral("start %1").arg(int(controller->syncMode())); });
        connect(controller, &KyCloudSyncController::cloudSyncCompleted, &listening,
                [&] { events << QStringLiteral("end"); });
        connect(controller, &KyCloudSyncController::cloudSyncFailed, &listening,
                [&] { events << QStringLiteral("failed"); });
        // Slow enough that the run is still under way when the boxes below have been answered.
        m_service->setDelayMs(400);

        // The run counts as under way as soon as the press returns, before the service has
        // answered, so there is no moment in which a second press could get through.
        child<QPushButton>(page, "cloudSyncNow")->click();
        QVERIFY(controller->isSyncInProgress());
        QCOMPARE(enabledRunControls(page), QStringList());
        {
            // A press that slipped through is refused and changes nothing.
            BoxAnswerer answers;
            // The slot is called directly because the button is switched off and click() would do
            // nothing.
            page->cloudReplaceEverythingInCloudPressed();
            QCOMPARE(answers.seen.size(), 2);
            // The question still comes first. The refusal follows the answer, so the check for a
            // run is made after the user has confirmed.
            QCOMPARE(answers.seen.at(0).title, QStringLiteral("Re-Sync with Cloud: Replace Cloud"));
            QCOMPARE(answers.seen.at(1).title, QStringLiteral("Cloud Sync Under Way"));
        }
        // Two entries and no more: the refused press neither broke off the run nor lined up
        // another one.
        QTRY_COMPARE_WITH_TIMEOUT(events, QStringList({ "start 1", "end" }), 15000);
        QVERIFY(m_service->requestsTo(QStringLiteral("/cloud/resetsync.php")).isEmpty());
        QVERIFY(child<QPushButton>(page, "cloudReplaceCloud")->isEnabled());
        QVERIFY(child<QPushButton>(page, "cloudSyncNow")->isEnabled());
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-1"), QStringLiteral("name")),
                 QStringLiteral("Local"));

        {
            BoxAnswerer answers;
            child<QPushButton>(page, "cloudReplaceCloud")->click();
            // The wipe is out: nothing may run until its full push has started.
            QTRY_COMPARE(m_service->requestsTo(QStringLiteral("/cloud/resetsync.php")).size(), 1);
            // No run is in progress between the wipe request and the start of its push, so the
            // controls have to be held off by the pending wipe itself.
            QCOMPARE(enabledRunControls(page), QStringList());
            controller->requestSyncWithCloud();   // such a request waits
            // Still the two entries of the first run, as the request made just above has not
            // started anything.
            QCOMPARE(events.size(), 2);
            // Two entries from before, two from the full push and two from the request that
            // waited, which makes six.
            QTRY_COMPARE_WITH_TIMEOUT(events.size(), 6, 20000);
            // The order is the point: the full push goes before the waiting request. The other way
            // round, an ordinary run would meet a wiped cloud before this device's data was back
            // in it.
            QCOMPARE(events, QStringList({ "start 1", "end", "start 0", "end", "start 1", "end" }));
            QCOMPARE(answers.seen.size(), 2);
            QCOMPARE(answers.seen.at(1).title, QStringLiteral("Application Sync Reset Completed"));
        }
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/resetsync.php")).first().fields.value(QStringLiteral("WIPE")),
                 QStringLiteral("YES"));
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-1"), QStringLiteral("name")),
                 QStringLiteral("Local"));
        shown.window.close();
    }

    // The account does not change under a run, which goes on with the token it read:
    // Logout, Login and Instant Sign Up are off while it is under way, and a logout
    // confirmed after a run has started meanwhile is refused.
    void theAccountStaysWhileARunIsUnderWay()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        LoggedInWindow shown(m_service.get());
        QVERIFY(shown.ready);
        CloudPage* page = shown.page;
        KyCloudSyncController* controller = shown.controller();
        const QString token = m_service->tokenFor(kEmail);
        // The controls that would change the account or its token. They form a group apart from
        // the sync controls, which enabledRunControls() covers.
        const QStringList account { QStringLiteral("cloudLogout"), QStringLiteral("cloudLogin"),
                                    QStringLiteral("cloudSignUp") };
        QCOMPARE(enabledButtons(page, account), account);
        // Slow enough that the run is still under way when the boxes have been answered.
        m_service->setDelayMs(400);
        QSignalSpy done(controller, &KyCloudSyncController::cloudSyncCompleted);
        {
            BoxAnswerer answers;
            // Has the run start between the question and its answer, which the switched-off
            // buttons cannot prevent. click() works on the page's button although the box is
            // modal, since it is a call and no mouse event.
            answers.onBox = [page](const BoxAnswerer::Seen& seen) {
                // While the question is open, a run starts.
                if (seen.title == QLatin1String("Logout from Cloud"))
                    child<QPushButton>(page, "cloudSyncNow")->click();
            };
            child<QPushButton>(page, "cloudLogout")->click();
            // The question and then the refusal. The logout was confirmed, but the state is looked
            // at again after the answer.
            QTRY_COMPARE(answers.seen.size(), 2);
            QCOMPARE(answers.seen.at(1).title, QStringLiteral("Cloud Sync Under Way"));
        }
        QVERIFY(controller->isSyncInProgress());
        QString stored;
        QCOMPARE(KyCredentialStore::readSecret(KyCloudService::tokenKey(), &stored), KyCredentialStore::Found);
        // The refused logout has to leave the keyring as it was, because the run under way belongs
        // to this account.
        QCOMPARE(stored, token);
        QCOMPARE(enabledButtons(page, account), QStringList());

        QVERIFY(done.wait(15000));
        // The buttons come back with the end of the run, without the page being shown anew.
        QCOMPARE(enabledButtons(page, account), account);
        // Now the logout goes through.
        BoxAnswerer answers;
        // The earlier answerer went out of scope with its block, so this box is answered by one
        // object and the count starts at zero.
        child<QPushButton>(page, "cloudLogout")->click();
        QCOMPARE(answers.seen.size(), 1);
        QCOMPARE(KyCredentialStore::readSecret(KyCloudService::tokenKey(), &stored), KyCredentialStore::NotFound);
        shown.window.close();
    }

    // A connection the service closes after reading the whole upload is told as that,
    // and the text wraps whole on the page as the window shows it.
    void anUnansweredUploadIsToldWhole()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        LoggedInWindow shown(m_service.get());
        QVERIFY(shown.ready);
        PreferencesDialog* dialog = shown.window.databaseHooks()->preferencesDialog();
        // clippedTexts() compares real sizes and skips hidden widgets, so it says something only
        // once the dialog has been shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Taken before the failure: whatever is clipped later is then due to the long message and
        // not to the page as such.
        QVERIFY(clippedTexts(dialog).isEmpty());
        m_service->setMode(FakeCloudService::CloseAfterReading);
        // Limits the failing mode to the upload. The other requests of the run are answered
        // normally, so the run gets as far as sending its changes.
        m_service->setFailingPath(QStringLiteral("/cloud/postupdatelist.php"));
        QSignalSpy failed(shown.controller(), &KyCloudSyncController::cloudSyncFailed);
        child<QPushButton>(shown.page, "cloudSyncNow")->click();
        QVERIFY(failed.wait(15000));
        const auto uploads = m_service->requestsTo(QStringLiteral("/cloud/postupdatelist.php"));
        QVERIFY(!uploads.isEmpty());
        // The whole body arrived.
        QCOMPARE(uploads.last().body.size(), uploads.last().bodySize);
        auto* label = child<QLabel>(shown.page, "cloudLastSync");
        // The size in the message is the number of bytes the service counted, formatted for the
        // locale, so the page has to name the upload's real size.
        QCOMPARE(label->text(),
                 QStringLiteral("Cloud Sync Error: The local changes could not be sent. The cloud service closed the "
                                "connection without answering the upload of %1. Nothing of it was counted as sent; it "
                                "goes again with the next sync.")
                     .arg(QLocale().formattedDataSize(uploads.last().bodySize)));
        // The layout makes room for the wrapped text in a later turn of the event loop, so this
        // check is repeated until it holds.
        QTRY_VERIFY2(clippedTexts(dialog).isEmpty(), qPrintable(clippedTexts(dialog).join(QStringLiteral("; "))));
        // The label can have its full height and still be cut off by a parent. visibleRegion()
        // takes that into account, while clippedTexts() looks at the widget's own size.
        QVERIFY(label->visibleRegion().boundingRect().height() >= label->heightForWidth(label->width()));
        shown.window.close();
    }

    // A Replace Cloud whose request the service reads and leaves unanswered may have
    // wiped the cloud: the box says so, and the next sync is the full push of every
    // row of this device, although nothing changed here.
    void anUnansweredReplaceCloudStaysOwed()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        LoggedInWindow shown(m_service.get());
        QVERIFY(shown.ready);
        CloudPage* page = shown.page;
        QSignalSpy done(shown.controller(), &KyCloudSyncController::cloudSyncCompleted);
        child<QPushButton>(page, "cloudSyncNow")->click();
        // After this run the cloud has the task already. When it comes back later it cannot be as
        // a pending change, only as part of a full push.
        QVERIFY(done.wait(10000));

        m_service->setMode(FakeCloudService::CloseAfterReading);
        m_service->setFailingPath(QStringLiteral("/cloud/resetsync.php"));
        BoxAnswerer answers;
        child<QPushButton>(page, "cloudReplaceCloud")->click();
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 2, 15000);
        // The service did not confirm anything, so the box speaks of a failure and adds what may
        // have happened all the same.
        QCOMPARE(answers.seen.at(1).title, QStringLiteral("Application Sync Reset Failed"));
        QVERIFY2(answers.seen.at(1).text.endsWith(QStringLiteral("The Cloud may have deleted its data all the same: "
                                                                 "the next sync sends all data of this device to the "
                                                                 "Cloud.")),
                 qPrintable(answers.seen.at(1).text));
        // As if it had wiped before it closed the connection.
        m_service->wipe(kEmail);
        m_service->setMode(FakeCloudService::Normal);
        m_service->setFailingPath(QString());
        child<QPushButton>(page, "cloudSyncNow")->click();
        QVERIFY(done.wait(10000));
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-1"), QStringLiteral("name")),
                 QStringLiteral("Local"));
        // Shows that the row came back through the full push that was owed. An ordinary run would
        // have had nothing to send.
        QCOMPARE(shown.controller()->syncMode(), KyCloudSyncController::FullPush);
        // Paying off what was owed goes without a further box; the two are the question and the
        // failure.
        QCOMPARE(answers.seen.size(), 2);
        shown.window.close();
    }

    // A Pull Everything or Replace Local left unanswered may have reset the cloud:
    // the box says that the cloud's copies then replace those here, and promises
    // nothing kept; nothing is owed, and nothing here is emptied.
    void anUnansweredResetSaysTheCloudsCopiesReplace_data()
    {
        // Holds the object name of the button to press. Both operations send their reset to the
        // same address, and so share the failure and its message.
        QTest::addColumn<QString>("button");
        QTest::newRow("Pull Everything") << QStringLiteral("cloudPullEverything");
        QTest::newRow("Replace Local") << QStringLiteral("cloudReplaceLocal");
    }
    void anUnansweredResetSaysTheCloudsCopiesReplace()
    {
        QFETCH(QString, button);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        LoggedInWindow shown(m_service.get());
        QVERIFY(shown.ready);
        CloudPage* page = shown.page;
        QSignalSpy done(shown.controller(), &KyCloudSyncController::cloudSyncCompleted);
        child<QPushButton>(page, "cloudSyncNow")->click();
        QVERIFY(done.wait(10000));

        m_service->setMode(FakeCloudService::CloseAfterReading);
        m_service->setFailingPath(QStringLiteral("/cloud/resetsync.php"));
        BoxAnswerer answers;
        child<QPushButton>(page, qPrintable(button))->click();
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 2, 15000);
        QCOMPARE(answers.seen.at(1).title, QStringLiteral("Application Sync Reset Failed"));
        QVERIFY2(answers.seen.at(1).text.endsWith(QStringLiteral("The Cloud may have reset this device's sync data all "
                                                                 "the same: then the next sync re-transfers all data "
                                                                 "from the Cloud, and the Cloud's copies replace those "
                                                                 "on this device.")),
                 qPrintable(answers.seen.at(1).text));
        // Neither kind of debt is recorded. A full push in particular would send this device's
        // rows to the cloud, the opposite of what the user asked for.
        QVERIFY(!KyCloudSyncController::redeliveryOwed());
        QVERIFY(!KyCloudSyncController::fullPushOwed());
        // Replace Local empties the tables after a confirmed reset, and this one was not
        // confirmed.
        QCOMPARE(taskCount(), 1);
        m_service->setMode(FakeCloudService::Normal);
        m_service->setFailingPath(QString());
        shown.window.close();
    }

    // A wipe whose full push fails tells the user that the cloud is empty now, and the
    // next sync sends everything of this device although nothing changed here.
    void aWipeWithoutItsPushSaysTheCloudIsEmpty()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        LoggedInWindow shown(m_service.get());
        QVERIFY(shown.ready);
        CloudPage* page = shown.page;
        QSignalSpy done(shown.controller(), &KyCloudSyncController::cloudSyncCompleted);
        child<QPushButton>(page, "cloudSyncNow")->click();
        QVERIFY(done.wait(10000));

        m_service->setMode(FakeCloudService::HttpError);
        // The upload alone fails, so the wipe goes through and its push does not, which leaves the
        // cloud empty.
        m_service->setFailingPath(QStringLiteral("/cloud/postupdatelist.php"));
        BoxAnswerer answers;
        child<QPushButton>(page, "cloudReplaceCloud")->click();
        // Three boxes this time: the question, the completed wipe, and then the push that failed.
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 3, 15000);
        QCOMPARE(answers.seen.at(1).title, QStringLiteral("Application Sync Reset Completed"));
        QCOMPARE(answers.seen.at(2).title, QStringLiteral("Replace Cloud: Data Not Sent"));
        QVERIFY2(answers.seen.at(2).text.contains(QStringLiteral("The Cloud holds none of your data now.")),
                 qPrintable(answers.seen.at(2).text));
        // The box passes on the reason of the failed run, here the status that the service's
        // HttpError mode answers with.
        QVERIFY(answers.seen.at(2).text.contains(QStringLiteral("HTTP 500")));
        QVERIFY(m_service->uids(kEmail, QStringLiteral("nuitems")).isEmpty());
        // With the push failed there is no completed sync to record, so the cloud must not be
        // listed as a partner that is up to date.
        QVERIFY(!KySqlRunner().exists(QStringLiteral("select syncpartner from nusync where syncpartner = ?"),
                                      { KyCloudService::partnerName() }));

        m_service->setMode(FakeCloudService::Normal);
        m_service->setFailingPath(QString());
        child<QPushButton>(page, "cloudSyncNow")->click();
        QVERIFY(done.wait(10000));
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-1"), QStringLiteral("name")),
                 QStringLiteral("Local"));
        // The push that goes through is not announced by another box.
        QCOMPARE(answers.seen.size(), 3);
        shown.window.close();
    }

    // A Replace Cloud whose push fails owes the cloud a full push until one has
    // ended, also after a restart: it holds every row and attachment of this
    // device, those that came from the cloud as well.
    void aFailedReplaceCloudStaysOwedWithEveryRow_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("restart");
        for (const QString& driver : TestDatabase::drivers()) {
            // Two rows for each database driver: one goes on with the button in the same program,
            // the other with a new controller.
            QTest::addRow("%s, Synchronize now", qPrintable(driver)) << driver << false;
            QTest::addRow("%s, after a restart", qPrintable(driver)) << driver << true;
        }
    }
    void aFailedReplaceCloudStaysOwedWithEveryRow()
    {
        // Only the restart flag is fetched here; the driver column is left to the database macro
        // in the next line.
        QFETCH(bool, restart);
        MERIVON_TEST_DATABASE(tdb);
        LoggedInWindow shown(m_service.get());
        QVERIFY(shown.ready);
        CloudPage* page = shown.page;
        // Two tasks and an attachment came from another device through the cloud.
        const QByteArray file = QByteArray("a file from B").toBase64();
        m_service->storeFromDevice(
            kEmail, kOtherDevice,
            FakeCloudService::changeDocument(
                { { QStringLiteral("nuitems"),
                    { { "uid", "task-b" }, { "name", "From B" }, { "nuprojects_uid", "GLOBAL INBOX" } } },
                  { QStringLiteral("nuitems"),
                    { { "uid", "task-c" }, { "name", "Also from B" }, { "nuprojects_uid", "GLOBAL INBOX" } } },
                  { QStringLiteral("nuattachments"),
                    { { "uid", "att-b" }, { "itemuid", "task-b" }, { "attachment", "#file" } } } }),
            QString::fromLatin1(file.toBase64()));
        QSignalSpy done(shown.controller(), &KyCloudSyncController::cloudSyncCompleted);
        child<QPushButton>(page, "cloudSyncNow")->click();
        QVERIFY(done.wait(10000));
        // The attachment has to be here before the wipe, because afterwards this device has the
        // one remaining copy.
        QCOMPARE(KySqlRunner().value(QStringLiteral("select attachment from nuattachments where uid = ?"),
                                     { QStringLiteral("att-b") }).toByteArray(), file);

        m_service->setMode(FakeCloudService::HttpError);
        m_service->setFailingPath(QStringLiteral("/cloud/postupdatelist.php"));
        BoxAnswerer answers;
        child<QPushButton>(page, "cloudReplaceCloud")->click();
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 3, 15000);
        QCOMPARE(answers.seen.at(2).title, QStringLiteral("Replace Cloud: Data Not Sent"));
        QVERIFY2(answers.seen.at(2).text.contains(QStringLiteral("Press \"Synchronize now\" to send all data")),
                 qPrintable(answers.seen.at(2).text));
        // The wipe has gone through and the upload has not, so from here on the cloud's rows can
        // come from this device alone.
        QVERIFY(m_service->uids(kEmail, QStringLiteral("nuitems")).isEmpty());

        m_service->setMode(FakeCloudService::Normal);
        m_service->setFailingPath(QString());
        if (restart) {
            // A new start of the program asks for a sync of its own.
            KyCloudSyncController restarted;
            const CloudSyncRun run = CloudSyncRun::of(restarted);
            QVERIFY2(run.completed, qPrintable(restarted.lastErrorText()));
        } else {
            child<QPushButton>(page, "cloudSyncNow")->click();
            QVERIFY(done.wait(10000));
        }
        // task-1 was made here, the other two came from the cloud. A push of local changes would
        // leave those two out, and the wiped cloud would have lost them.
        QCOMPARE(m_service->uids(kEmail, QStringLiteral("nuitems")),
                 QStringList({ "task-1", "task-b", "task-c" }));
        QCOMPARE(m_service->uids(kEmail, QStringLiteral("nuattachments")), QStringList({ "att-b" }));
        // The attachment has to return with the link to its task, and the next check looks for its
        // content too.
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuattachments"), QStringLiteral("att-b"), QStringLiteral("itemuid")),
                 QStringLiteral("task-b"));
        QVERIFY(m_service->holdsAttachmentContent(kEmail, QStringLiteral("att-b")));

        // Once it has gone, runs are two-way again.
        m_service->clearRequests();
        child<QPushButton>(page, "cloudSyncNow")->click();
        QVERIFY(done.wait(10000));
        // A full push sends no such request, as reSyncOperations() checks, so requests to this
        // address show that the debt is settled and the run reads from the cloud again.
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/getupdatelist.php")).size(), 8);
        QCOMPARE(answers.seen.size(), 3);
        shown.window.close();
    }

    // A Replace Cloud whose page goes while its request is out (its window closed):
    // the cloud stays held until the answer is in, and the wipe it tells of is
    // recorded all the same, so that the next run is the full push of every row.
    void aWipeIsRecordedAfterItsPageWent_data() { TestDatabase::addDriverColumn(); }
    void aWipeIsRecordedAfterItsPageWent()
    {
        MERIVON_TEST_DATABASE(tdb);
        m_service->addAccount(kEmail, kPassword);
        // A controller of the test's own, without a main window, so that the page can be destroyed
        // while the controller lives on.
        KyCloudSyncController controller;
        auto page = std::make_unique<CloudPage>();
        page->setCloudSyncController(&controller);
        page->show();
        QVERIFY(logInOnPage(page.get()));
        QVERIFY(addTask());
        QVERIFY(CloudSyncRun::of(controller).completed);
        // The answer comes long after the page has gone.
        m_service->clearRequests();
        // Set after the first sync, so that the answer to the wipe alone is slow enough for the
        // page to go in the meantime.
        m_service->setDelayMs(2000);
        {
            BoxAnswerer answers;
            child<QPushButton>(page.get(), "cloudReplaceCloud")->click();
            // Just the question: the outcome box belongs to an answer that has not come yet.
            QCOMPARE(answers.seen.size(), 1);
        }
        // Waits until the request has reached the service. A page destroyed earlier might take an
        // unsent request with it, and there would be no wipe to record.
        QTRY_COMPARE(m_service->requestsTo(QStringLiteral("/cloud/resetsync.php")).size(), 1);
        page.reset();
        // Busy although no run is going on: the pending wipe holds the cloud, and that hold must
        // not end with the page that asked for it.
        QVERIFY(controller.isBusy());
        QSignalSpy started(&controller, &KyCloudSyncController::cloudSyncStarted);
        QSignalSpy done(&controller, &KyCloudSyncController::cloudSyncCompleted);
        controller.requestSyncWithCloud();
        // The request is accepted but waits, as a run started now could put rows into a cloud that
        // is about to be wiped.
        QCOMPARE(started.count(), 0);
        QVERIFY(done.wait(20000));
        QCOMPARE(started.count(), 1);
        // The run that the waiting request leads to is the full push. As an ordinary run it would
        // have found nothing changed here and left the cloud empty.
        QCOMPARE(controller.syncMode(), KyCloudSyncController::FullPush);
        QVERIFY(m_service->requestsTo(QStringLiteral("/cloud/getupdatelist.php")).isEmpty());
        QCOMPARE(m_service->value(kEmail, QStringLiteral("nuitems"), QStringLiteral("task-1"), QStringLiteral("name")),
                 QStringLiteral("Local"));
        // The debt is cleared by the push that completed, so later runs are not turned into full
        // pushes again.
        QVERIFY(!KyCloudSyncController::fullPushOwed());
    }

    // A run that fails after it stored what the cloud sent (here the upload gets an
    // HTTP 500) shows those rows: the library and the list are loaded anew.
    void aFailedRunShowsWhatItStored_data() { TestDatabase::addDriverColumn(); }
    void aFailedRunShowsWhatItStored()
    {
        MERIVON_TEST_DATABASE(tdb);
        LoggedInWindow shown(m_service.get());
        QVERIFY(shown.ready);
        MainWindow& window = shown.window;
        m_service->storeFromDevice(
            kEmail, kOtherDevice,
            FakeCloudService::changeDocument(
                { { QStringLiteral("nuprojects"),
                    { { "uid", "prj-b" }, { "name", "Garden from B" }, { "type", "P" }, { "deleted_flag", "0" },
                      { "category", "0" }, { "runstatus", "0" }, { "status", "0" }, { "protectionlevel", "0" } } },
                  { QStringLiteral("nuitems"),
                    { { "uid", "task-b" }, { "name", "From B" }, { "nuprojects_uid", "GLOBAL INBOX" },
                      { "deleted_flag", "0" } } } }));
        auto* dock = window.findChild<NuProjectDockWidget*>();
        QVERIFY(dock);
        // The starting point: the row is in the cloud and not yet in the list, so its appearance
        // below is the work of the failed run.
        QVERIFY(!window.actionDock()->actionModel()->indexForUID(QStringLiteral("task-b")).isValid());
        m_service->setMode(FakeCloudService::HttpError);
        m_service->setFailingPath(QStringLiteral("/cloud/postupdatelist.php"));
        QSignalSpy failed(shown.controller(), &KyCloudSyncController::cloudSyncFailed);
        child<QPushButton>(shown.page, "cloudSyncNow")->click();
        QVERIFY(failed.wait(15000));
        // What the run stored before the upload failed stays in the database and is not rolled
        // back.
        QVERIFY(KySqlRunner().exists(QStringLiteral("select uid from nuitems where uid = ?"), { QStringLiteral("task-b") }));
        // The models are loaded anew from the event loop, so the test waits for the rows to show.
        // The library and the list are checked apart because each has a model of its own.
        QTRY_VERIFY(window.actionDock()->actionModel()->indexForUID(QStringLiteral("task-b")).isValid());
        QTRY_VERIFY(dock->projectModel()->indexForUID(QStringLiteral("prj-b")).isValid());
        shown.window.close();
    }

    // Without a service address nothing is offered that could only fail, nothing is sent,
    // and the page says why; once an address is set, the page offers it all.
    void withoutAServiceNothingIsSent()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSettings settings;
        settings.remove(KyCloudService::addressKey());
        settings.setValue(QStringLiteral("prefCloudEmail"), kEmail);
        settings.sync();
        // With both e-mail and token present the missing address is the single thing that stands
        // in the way, so the messages below have to name it.
        QVERIFY(KyCredentialStore::writeSecret(KyCloudService::tokenKey(), QStringLiteral("0123456789abcdef")));
        // Anything sent at all would reach the fake service as the proxy.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                                         m_service->address().port()));
        CloudPage page;
        KyCloudSyncController controller;
        page.setCloudSyncController(&controller);
        page.show();
        auto* status = child<QLabel>(&page, "cloudStatus");
        QVERIFY2(status->text().startsWith(QStringLiteral("No cloud service is set up")), qPrintable(status->text()));
        for (const char* name : { "cloudSignUp", "cloudLogin", "cloudSyncNow", "cloudPullEverything", "cloudReplaceLocal",
                                  "cloudPushModified", "cloudReplaceCloud", "cloudInfo", "cloudForgot",
                                  "cloudManageAccount" })
            QVERIFY2(!child<QPushButton>(&page, name)->isEnabled(), name);
        QVERIFY(child<QPushButton>(&page, "cloudLogout")->isEnabled());   // logging out stays local

        // Catches web addresses of both schemes, so that a page opened by mistake is recorded here
        // and not handed to a browser.
        UrlCatcher web;
        web.catchScheme(QStringLiteral("https"));
        UrlCatcher plainWeb;
        plainWeb.catchScheme(QStringLiteral("http"));
        child<QLineEdit>(&page, "cloudPassword")->setText(kPassword);
        // The slots are called directly, past the switched-off buttons: each has to notice by
        // itself that there is no service.
        page.signUpPressed();
        page.logInPressed();
        page.infoPressed();
        page.forgotPressed();
        page.manageAccountPressed();
        QSignalSpy failed(&controller, &KyCloudSyncController::cloudSyncFailed);
        controller.requestSyncWithCloud();
        // Counted right after the request, without waiting: the missing address is noticed before
        // anything is sent, so the failure comes within the call.
        QCOMPARE(failed.count(), 1);
        QVERIFY(child<QLabel>(&page, "cloudLastSync")->text().startsWith(
            QStringLiteral("Cloud Sync Error: No cloud service is set up")));
        QVERIFY(web.opened.isEmpty() && plainWeb.opened.isEmpty());

        UpdatePage updates;
        updates.show();
        QVERIFY(!child<QPushButton>(&updates, "updateCheckNow")->isEnabled());
        QVERIFY(child<QLabel>(&updates, "updateNoService")->isVisible());
        // Gives a request that starts late the time to reach the fake service, where it would be
        // recorded.
        QTest::qWait(200);
        QVERIFY(m_service->requests().isEmpty());

        // The address set while the program runs counts from the next showing.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_service->useInSettings();
        // Being shown is what makes a page read the address again, so both are hidden first; a
        // show() on a visible widget would change nothing.
        page.hide();
        page.show();
        updates.hide();
        updates.show();
        QCOMPARE(status->text(), kEmail + QStringLiteral(" logged in."));
        QCOMPARE(enabledRunControls(&page).size(), 5);
        QVERIFY(child<QPushButton>(&updates, "updateCheckNow")->isEnabled());
        QVERIFY(!child<QLabel>(&updates, "updateNoService")->isVisible());
        page.infoPressed();
        page.forgotPressed();
        page.manageAccountPressed();
        const QString site = m_service->address().toString();
        // The addresses in the order of the three calls above. The two that concern an account
        // carry the stored e-mail along, the support page does not.
        QCOMPARE(plainWeb.opened, QList<QUrl>({ QUrl(site + QStringLiteral("/support")),
                                                QUrl(site + QStringLiteral("/cloud/reset?EMAIL=") + kEmail),
                                                QUrl(site + QStringLiteral("/cloud/account/?EMAIL=") + kEmail) }));
    }

private:
    // The page's grey notes (the login state, the last sync) lie on its ground, which follows
    // the palette: on a light one they stay the grey they are drawn in, on a dark one they
    // are lighter, and read on either.
    void greyNotesReadOnThePagesGround_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("kept");
        QTest::newRow("light") << QColor(239, 239, 239) << true;
        QTest::newRow("dark") << QColor(53, 53, 53) << false;
    }
    void greyNotesReadOnThePagesGround()
    {
        QFETCH(QColor, window);
        QFETCH(bool, kept);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        const QPalette before = QApplication::palette();
        QPalette palette = before;
        palette.setColor(QPalette::Window, window);
        QApplication::setPalette(palette);
        {
            CloudPage page;
            page.resize(600, 500);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            for (const char* name : { "cloudStatus", "cloudLastSync" }) {
                auto* label = child<QLabel>(&page, name);
                QVERIFY2(!label->text().isEmpty(), name);
                const GlyphContrast::Reading reading =
                    GlyphContrast::ofText(label->grab().toImage(), label->contentsRect(), label->font(),
                                          int(label->alignment()) | Qt::TextWordWrap, label->text());
                QVERIFY2(reading.glyphPixels > 0 && reading.ratio >= 4.5,
                         qPrintable(QString::fromLatin1(name) + QStringLiteral(": ") + reading.describe()));
                QCOMPARE(GlyphContrast::contrast(reading.ink, QColor(100, 100, 100)) < 1.2, kept);
            }
        }
        QApplication::setPalette(before);
    }

    // Made in init() and destroyed in cleanup(), so it is set while a test runs and null in
    // between. LoggedInWindow uses the plain pointer during its construction and does not keep it.
    std::unique_ptr<FakeCloudService> m_service;
};

MERIVON_TEST_MAIN(TestCloudPage)
#include "tst_cloudpage.moc"
