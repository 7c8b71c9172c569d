/*
 * Builds the cloud preferences page and runs login, sign-up, logout and account deletion from it.
 * verifySettings() turns the stored token and e-mail into m_loggedIn, and updateControls()
 * combines that with the service's refusal and the controller's busy state to decide which buttons
 * are on. Login and sign-up take a hold on the cloud through m_resync before sending, and their
 * reply slots give it back. Sync runs are not done here: the page asks for them by signal or
 * through m_resync, and the controller's signals come back to move the progress bar and the
 * last-sync line.
 */
#include "preferences/cloudpage.h"

#include "preferences/kycloudresync.h"
#include "storage/kycredentialstore.h"
#include "storage/kydebug.h"
#include "storage/kyink.h"
#include "sync/kycloudservice.h"
#include "sync/kycloudsynccontroller.h"
#include "widgets/kymessagebox.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// Notes in grey on the page's ground, which follows the palette: a lighter grey on a dark one.
QString greyStyle(const QWidget* label)
{
    // The colour is worked out at the moment of the call, so a label keeps it until its style is
    // set again.
    return QStringLiteral("color: %1")
        .arg(KyInk::readable(QColor(100, 100, 100), label->palette().color(QPalette::Window)).name());
}

QLabel* smallLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(QFont(QStringLiteral("Helvetica"), 10, QFont::Normal));
    label->setWordWrap(true);   // error texts from the network can be long
    return label;
}

// A width of 0 leaves the size to the layout; a positive one is fixed.
QPushButton* button(const QString& text, const char* name, QWidget* parent, int width = 0)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (width > 0)
        b->setFixedWidth(width);
    return b;
}

// A group box whose contents are laid out in a grid.
QGridLayout* boxGrid(QGroupBox* box)
{
    // The box owns its outer layout, which takes the grid as a child, so the caller deletes
    // neither.
    auto* grid = new QGridLayout;
    (new QVBoxLayout(box))->addLayout(grid);
    return grid;
}

} // namespace

CloudPage::CloudPage(QWidget* parent)
    : QWidget(parent), m_resync(new KyCloudResync(this, &m_notices))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildAccountSetup());
    layout->addWidget(buildSynchronize());
    layout->addWidget(buildManageAccess());
    layout->addWidget(buildResync());
    layout->addStretch(1);
    // The order counts from here on: connectControls() needs the controls from all four builders,
    // and verifySettings() writes to the status label and switches the buttons, so it runs when
    // everything exists.
    connectControls();
    verifyLastSyncLabel();
    verifySettings();
}

QGroupBox* CloudPage::buildAccountSetup()
{
    auto* setup = new QGroupBox(tr("Cloud Sync Account Setup"), this);
    QGridLayout* grid = boxGrid(setup);
    grid->setColumnMinimumWidth(0, 100);
    grid->setColumnStretch(1, 100);
    grid->setColumnMinimumWidth(2, 22);
    // The field starts with the stored e-mail but is not tied to it: typing here changes nothing
    // in the settings until a login has succeeded.
    m_email = new QLineEdit(QSettings().value(KyCloudService::emailKey()).toString(), setup);
    m_email->setObjectName(QStringLiteral("cloudEmail"));
    m_password = new QLineEdit(setup);
    m_password->setObjectName(QStringLiteral("cloudPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_wheel = button(QString(), "cloudAdvancedSettings", setup);
    m_wheel->setFlat(true);
    m_wheel->setFixedSize(22, 22);
    m_wheel->setIcon(QIcon(QStringLiteral(":/Pictomill Desktop/build/StatusbarButtonWheel.png")));
    // There are no advanced settings to show yet: a button that answers nothing stays greyed.
    m_wheel->setEnabled(false);
    m_status = smallLabel(QString(), setup);
    m_status->setObjectName(QStringLiteral("cloudStatus"));
    grid->addWidget(new QLabel(tr("Email:"), setup), 0, 0, Qt::AlignRight);
    grid->addWidget(m_email, 0, 1);
    grid->addWidget(m_wheel, 0, 2, Qt::AlignRight);
    grid->addWidget(new QLabel(tr("Password:"), setup), 1, 0, Qt::AlignRight);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(m_status, 2, 1);
    auto* accountRow = new QHBoxLayout;
    m_info = button(tr("Info..."), "cloudInfo", setup);
    m_signUp = button(tr("Instant Sign Up"), "cloudSignUp", setup);
    m_login = button(tr("Login"), "cloudLogin", setup);
    m_forgot = button(tr("Forgot..."), "cloudForgot", setup);
    accountRow->addStretch(1);
    // The gap goes in front of each button but the first, so the row stays centred between its two
    // stretches.
    for (QPushButton* b : { m_info, m_signUp, m_login, m_forgot }) {
        if (b != m_info)
            accountRow->addSpacing(12);
        accountRow->addWidget(b);
    }
    accountRow->addStretch(1);
    grid->addLayout(accountRow, 3, 1);
    return setup;
}

QGroupBox* CloudPage::buildSynchronize()
{
    auto* sync = new QGroupBox(tr("Synchronize"), this);
    QGridLayout* grid = boxGrid(sync);
    grid->setColumnMinimumWidth(0, 100);
    grid->setColumnStretch(1, 100);
    m_autoSync = new QComboBox(sync);
    m_autoSync->setObjectName(QStringLiteral("cloudAutoSync"));
    // The position in this list is the stored value: 0 is manual, 1 is on startup. Reordering the
    // entries, or putting a new one in front, would change the meaning of settings already saved.
    m_autoSync->addItem(tr("Manually"));
    m_autoSync->addItem(tr("Auto-Sync on Startup"));
    // Set before its change is connected, so that building the page writes nothing.
    m_autoSync->setCurrentIndex(QSettings().value(QStringLiteral("cloudAutoSyncType"), 0).toInt());
    auto* autoRow = new QHBoxLayout;
    autoRow->addWidget(m_autoSync);
    autoRow->addStretch(1);
    m_lastSync = smallLabel(QString(), sync);
    m_lastSync->setObjectName(QStringLiteral("cloudLastSync"));
    m_syncNow = button(tr("Synchronize now"), "cloudSyncNow", sync, 175);
    m_progress = new QProgressBar(sync);
    m_progress->setObjectName(QStringLiteral("cloudProgress"));
    m_progress->setRange(0, 100);
    m_progress->setFixedWidth(160);
    // Hidden until a run starts, or until setCloudSyncController() finds one under way.
    m_progress->hide();
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(m_syncNow);
    runRow->addSpacing(21);
    runRow->addWidget(m_progress);
    runRow->addStretch(1);
    grid->addWidget(new QLabel(tr("Sync with Cloud:"), sync), 0, 0, Qt::AlignRight);
    grid->addLayout(autoRow, 0, 1);
    grid->addWidget(m_lastSync, 1, 1);
    grid->addLayout(runRow, 2, 1);
    return sync;
}

QGroupBox* CloudPage::buildManageAccess()
{
    auto* manage = new QGroupBox(tr("Manage Cloud Access"), this);
    QGridLayout* grid = boxGrid(manage);
    grid->setColumnMinimumWidth(0, 185);
    grid->setColumnStretch(1, 100);
    m_logout = button(tr("Logout from Cloud"), "cloudLogout", manage, 175);
    m_manageAccount = button(tr("Manage Cloud Account"), "cloudManageAccount", manage, 175);
    grid->addWidget(m_logout, 0, 0, Qt::AlignRight);
    grid->addWidget(new QLabel(tr("This will stop background cloud sync and manual\ncloud sync until you login again."), manage), 0, 1);
    grid->addWidget(m_manageAccount, 1, 0, Qt::AlignRight);
    grid->addWidget(new QLabel(tr("Change your password, delete data stored in the Cloud\nor close your account (Opens Web Page)"), manage), 1, 1);
    return manage;
}

QGroupBox* CloudPage::buildResync()
{
    auto* resync = new QGroupBox(tr("Re-Sync with Cloud"), this);
    auto* row = new QHBoxLayout(resync);
    row->addStretch(10);
    // connectControls() picks these buttons by index, 0 to 3, so their order here decides which
    // slot each one reaches. Swapping two would make a button do its neighbour's work.
    m_resyncButtons << button(tr("Pull Everything"), "cloudPullEverything", resync, 130)
                    << button(tr("Replace Local"), "cloudReplaceLocal", resync, 130)
                    << button(tr("Push Modified"), "cloudPushModified", resync, 130)
                    << button(tr("Replace Cloud"), "cloudReplaceCloud", resync, 130);
    for (QPushButton* b : std::as_const(m_resyncButtons))
        row->addWidget(b);
    row->addStretch(10);
    return resync;
}

void CloudPage::connectControls()
{
    connect(m_wheel, &QPushButton::clicked, this, &CloudPage::advancedSettingsPressed);
    connect(m_info, &QPushButton::clicked, this, &CloudPage::infoPressed);
    connect(m_signUp, &QPushButton::clicked, this, &CloudPage::signUpPressed);
    connect(m_login, &QPushButton::clicked, this, &CloudPage::logInPressed);
    connect(m_forgot, &QPushButton::clicked, this, &CloudPage::forgotPressed);
    connect(m_autoSync, &QComboBox::currentIndexChanged, this, &CloudPage::updateCloudAutoSync);
    connect(m_syncNow, &QPushButton::clicked, this, &CloudPage::syncNowPressed);
    connect(m_logout, &QPushButton::clicked, this, &CloudPage::logoutPressed);
    connect(m_manageAccount, &QPushButton::clicked, this, &CloudPage::manageAccountPressed);
    connect(m_resyncButtons.at(0), &QPushButton::clicked, this, &CloudPage::cloudPullEverythingPressed);
    connect(m_resyncButtons.at(1), &QPushButton::clicked, this, &CloudPage::cloudReplaceEverythingOnLocalDevicePressed);
    connect(m_resyncButtons.at(2), &QPushButton::clicked, this, &CloudPage::cloudPushModifiedPressed);
    connect(m_resyncButtons.at(3), &QPushButton::clicked, this, &CloudPage::cloudReplaceEverythingInCloudPressed);
    // These three go from signal to signal: the page passes the requests on to whoever is
    // connected to it and does nothing to the tables itself.
    connect(m_resync, &KyCloudResync::resetAllTablesRequested, this, &CloudPage::resetAllTablesRequested);
    connect(m_resync, &KyCloudResync::resetSyncWithPartnerRequested, this, &CloudPage::resetSyncWithPartnerRequested);
    connect(m_resync, &KyCloudResync::fullPushSyncWithCloudRequested, this, &CloudPage::fullPushSyncWithCloudRequested);
}

// The network managers are children of the page, so a login or sign-up answer still awaited will
// not reach its slot any more. The hold that slot would have given back is given back here
// instead.
CloudPage::~CloudPage()
{
    // While the page is whole: the controller's busy signal updates its controls.
    m_resync->releaseCloud();
}

// Each showing reads the settings and the credential store again and rewrites the status line, so
// a message left from an earlier attempt is replaced.
void CloudPage::showEvent(QShowEvent* event)
{
    // The service address may have been set since the page was built.
    verifySettings();
    QWidget::showEvent(event);
    makeRoomForTexts();
}

void CloudPage::setCloudSyncController(KyCloudSyncController* controller)
{
    // Without this the old controller would go on moving the bar and the label. It also keeps
    // connections single when the same controller is set twice.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    m_resync->setCloudSyncController(controller);
    if (!m_controller)
        return;
    connect(m_controller, &KyCloudSyncController::cloudSyncStarted, this, &CloudPage::cloudSyncStarted);
    connect(m_controller, &KyCloudSyncController::cloudSyncStatusUpdate, this, &CloudPage::cloudSyncStatusUpdate);
    connect(m_controller, &KyCloudSyncController::cloudSyncFailed, this, &CloudPage::cloudSyncFailed);
    connect(m_controller, &KyCloudSyncController::cloudSyncCompleted, this, &CloudPage::cloudSyncCompleted);
    connect(m_controller, &KyCloudSyncController::cloudBusyChanged, this, &CloudPage::updateControls);
    updateControls();
    // The page may be attached in the middle of a run whose cloudSyncStarted() it did not get, so
    // the bar takes its place from the controller instead of waiting for the next update.
    if (m_controller->isSyncInProgress()) {
        m_progress->setValue(m_controller->syncProgress());
        m_progress->show();
    } else {
        m_progress->hide();
    }
}

KyCloudSyncController* CloudPage::cloudSyncController() const
{
    return m_controller;
}

// The result of readSecret() is not handed on. Callers judge by the length of the token, and
// verifySettings() also passes errorText to tell an unreachable store from a missing login.
QString CloudPage::storedToken(QString* errorText) const
{
    QString token;
    KyCredentialStore::readSecret(KyCloudService::tokenKey(), &token, errorText);
    return token;
}

// Text and colour are set together, so the red of an earlier error does not stay on a plain note.
void CloudPage::showStatus(const QString& text, bool error)
{
    m_status->setText(text);
    m_status->setStyleSheet(error ? QStringLiteral("color: red") : greyStyle(m_status));
}

bool CloudPage::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Laid out anew, as after a text that wraps onto more lines.
    if (event->type() == QEvent::LayoutRequest)
        makeRoomForTexts();
    return handled;
}

void CloudPage::makeRoomForTexts()
{
    // The window does not grow by itself for a text that needs more lines; an error
    // from the network can take several.
    QWidget* top = window();
    // Nothing is done when the page is itself the window, or when it is hidden inside it, as on a
    // tab that is not in front: a page out of sight should not stretch the window.
    if (top == this || !isVisibleTo(top))
        return;
    // The window only grows. If the texts need 520 pixels at this width and the page has 480, the
    // window gets 40 more; if the page has 560, the result is -40 and the size stays. A layout
    // without a height for its width reports -1, which also ends in no change.
    const int missing = heightForWidth(width()) - height();
    if (missing > 0)
        top->resize(top->width(), top->height() + missing);
}

void CloudPage::verifySettings()
{
    const QString email = QSettings().value(KyCloudService::emailKey()).toString();
    QString storeError;
    const QString token = storedToken(&storeError);
    // Login is judged by what is stored, by length alone: a token of more than 10 characters and
    // an e-mail of more than 6. Nothing is asked of the service, so this also works offline.
    m_loggedIn = token.size() > 10 && email.size() > 6;
    updateControls();
    const QString refusal = KyCloudService::refusal(true);
    // The order goes from cause to effect. With an unreachable store the token comes back empty
    // and m_loggedIn is false, so the invitation to log in would hide the real reason if it were
    // tested first.
    if (!storeError.isEmpty())
        showStatus(tr("The credential store cannot be reached: %1").arg(storeError), true);
    else if (!refusal.isEmpty())
        showStatus(refusal, true);
    else
        showStatus(m_loggedIn ? email + tr(" logged in.") : tr("Enter Email and Password to Login or Sign Up."), false);
}

// Runs on every cloudBusyChanged() as well as from verifySettings(), so it works each state out
// afresh and remembers none. Without a controller the cloud counts as not busy.
void CloudPage::updateControls()
{
    // A control that could only fail is off; the status label says why.
    const bool canSend = KyCloudService::refusal(true).isEmpty();
    // An empty address means there is no web site to open, which matters only to the three buttons
    // that open a page. They depend neither on the login nor on a run.
    const bool hasSite = !KyCloudService::webPage(QString()).isEmpty();
    const bool busy = m_controller && m_controller->isBusy();
    // This only stores a preference, so unlike the buttons below it stays usable during a run.
    m_autoSync->setEnabled(m_loggedIn);
    // The account must not change under a run: it goes on with the token it read.
    m_logout->setEnabled(m_loggedIn && !busy);
    m_syncNow->setEnabled(m_loggedIn && canSend && !busy);
    for (QPushButton* b : std::as_const(m_resyncButtons))
        b->setEnabled(m_loggedIn && canSend && !busy);
    m_signUp->setEnabled(canSend && !busy);
    m_login->setEnabled(canSend && !busy);
    m_info->setEnabled(hasSite);
    m_forgot->setEnabled(hasSite);
    m_manageAccount->setEnabled(hasSite);
}

// Also takes back a red sync error: cloudSyncCompleted() calls it to restore both the text and the
// grey.
void CloudPage::verifyLastSyncLabel()
{
    m_lastSync->setText(tr("Last Sync with Cloud: ")
                        + QSettings().value(QStringLiteral("lastCloudSync"), QStringLiteral("Never")).toString());
    m_lastSync->setStyleSheet(greyStyle(m_lastSync));
}

// Checks lengths only, 6 characters or more in both fields; the form of the address is left to the
// service. On failure it has already told the user why, so callers just stop.
bool CloudPage::credentialsValid()
{
    if (m_email->text().size() >= 6 && m_password->text().size() >= 6)
        return true;
    kyDebug() << "Credentials not valid.";
    showStatus(QStringLiteral("Enter valid email address and a password with at least 6 characters."), true);
    return false;
}

bool CloudPage::sendRequest(const QString& path, const QList<QPair<QString, QString>>& query,
                            void (CloudPage::*slot)(QNetworkReply*), QString* refusal)
{
    // Each request gets a manager of its own, so finished() brings the one reply to the one slot
    // given. deleteLater() waits for the event loop, which leaves the reply readable while the
    // slot runs.
    auto* manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, slot);
    connect(manager, &QNetworkAccessManager::finished, manager, &QObject::deleteLater);
    if (KyCloudService::get(manager, path, query, refusal))
        return true;
    // Nothing was sent, so the deferred deletion above would not be triggered. The caller finds
    // the reason in refusal.
    delete manager;
    return false;
}

// Returns true only when a request is on its way; the slot must then call releaseCloud(). The
// fields are tested before the hold is taken, so bad input leaves nothing to undo, and a refused
// request gives the hold back here.
bool CloudPage::sendAccountRequest(const QString& path, void (CloudPage::*slot)(QNetworkReply*))
{
    // Held until the answer is in: a run asked for meanwhile waits for the new token.
    if (!credentialsValid() || !m_resync->holdCloud())
        return false;
    QString refusal;
    if (!sendRequest(path,
                     { { QStringLiteral("EMAIL"), m_email->text() }, { QStringLiteral("PASSWORD"), m_password->text() } },
                     slot, &refusal)) {
        m_resync->releaseCloud();
        showStatus(refusal, true);
        return false;
    }
    return true;
}

void CloudPage::signUpPressed()
{
    sendAccountRequest(QStringLiteral("/cloud/createuser.php"), &CloudPage::replySignUpRequestFinished);
}

void CloudPage::replySignUpRequestFinished(QNetworkReply* pReply)
{
    pReply->deleteLater();
    // Given back before anything else because logInPressed() below takes a hold of its own through
    // sendAccountRequest().
    m_resync->releaseCloud();
    const KyCloudService::Reply reply = KyCloudService::read(pReply);
    if (!reply.ok()) {
        showStatus(reply.errorText, true);
        return;
    }
    if (KyCloudService::hasTag(reply.text, QStringLiteral("<success>"))) {
        logInPressed();
        return;
    }
    kyDebug() << "Sign Up declined by remote.";
    showStatus(QStringLiteral("Error signing up. Please check your credentials."), true);
}

void CloudPage::logInPressed()
{
    // The address sent is kept apart from the field, which can be edited while the answer is under
    // way. The reply arrives through the event loop, so setting it after the send is early enough.
    // A request that was not sent leaves the earlier value alone.
    if (sendAccountRequest(QStringLiteral("/cloud/loginuser.php"), &CloudPage::replyLoginRequestFinished))
        m_pendingEmail = m_email->text();
}

void CloudPage::replyLoginRequestFinished(QNetworkReply* pReply)
{
    pReply->deleteLater();
    // Unlike after a sign-up, the hold lasts until the slot returns, whichever way it does. Given
    // back earlier, a waiting run could start before the new token is stored and read the old one.
    const auto release = qScopeGuard([this] { m_resync->releaseCloud(); });
    const KyCloudService::Reply reply = KyCloudService::read(pReply);
    if (!reply.ok()) {
        loginFailed(reply.errorText);
        return;
    }
    if (KyCloudService::hasTag(reply.text, QStringLiteral("<token="))) {
        QString storeError;
        // The token is written before the e-mail. If the store fails, the settings still name the
        // account that was in use, and the new address is not paired with an old token.
        if (!KyCredentialStore::writeSecret(KyCloudService::tokenKey(), KyCloudService::tagValue(reply.text),
                                            &storeError)) {
            showStatus(tr("Logged in, but the credential store could not keep the token: %1").arg(storeError), true);
            return;
        }
        QSettings settings;
        settings.setValue(KyCloudService::emailKey(), m_pendingEmail);
        settings.sync();
        m_password->clear();
        // Reads back what was just stored, which sets m_loggedIn, the buttons and the status line
        // in one go.
        verifySettings();
    } else if (KyCloudService::hasTag(reply.text, QStringLiteral("<error="))) {
        // The service's code goes to the log only; the user gets a general text.
        kyDebug() << "Login refused with the code" << KyCloudService::tagValue(reply.text);
        loginFailed(tr("Login failed. Please verify your login credentials."));
    } else {
        loginFailed(tr("The cloud service sent an answer that could not be read."));
    }
}

void CloudPage::loginFailed(const QString& why)
{
    // A password that did not log in is not kept, not even in its field.
    m_password->clear();
    // The account logged in before stays the one in use: the page shows it, not
    // the e-mail that was tried.
    if (m_loggedIn) {
        const QString email = QSettings().value(KyCloudService::emailKey()).toString();
        m_email->setText(email);
        showStatus(why + QLatin1Char(' ') + tr("%1 is still logged in.").arg(email), true);
        return;
    }
    // With nobody logged in, the e-mail typed stays in its field, ready to be corrected.
    showStatus(why, true);
}

void CloudPage::logoutPressed()
{
    if (m_notices.ask(QStringLiteral("Logout from Cloud"),
                      QStringLiteral("This will stop background Cloud sync and manual Cloud sync until you login "
                                     "again."),
                      QStringLiteral("Logout")) != KyMessageBox::Confirmed)
        return;
    kyDebug() << "LOGGING OUT FROM CLOUD";
    // A run started while the question was open would go on with the old token.
    if (!m_resync->holdCloud())
        return;
    // Set up only after holdCloud() has succeeded, so a hold that was refused is not given back by
    // mistake.
    const auto release = qScopeGuard([this] { m_resync->releaseCloud(); });
    if (storedToken().size() < 10) {
        kyDebug() << "SYNC ERROR: NOT LOGGED IN";
        return;
    }
    QString storeError;
    // Only the token goes. The e-mail stays in the settings and fills the field next time, and
    // verifySettings() still reports a logout because the token is now empty. If the deletion
    // fails, the page goes on showing the login.
    if (!KyCredentialStore::deleteSecret(KyCloudService::tokenKey(), &storeError)) {
        showStatus(tr("The token could not be removed from the credential store: %1").arg(storeError), true);
        return;
    }
    verifySettings();
}

void CloudPage::infoPressed()
{
    const QUrl page = KyCloudService::webPage(QStringLiteral("/support"));
    if (!page.isEmpty())
        QDesktopServices::openUrl(page);
}

void CloudPage::forgotPressed()
{
    openWithEmail(KyCloudService::webPage(QStringLiteral("/cloud/reset")));
}

void CloudPage::manageAccountPressed()
{
    openWithEmail(KyCloudService::webPage(QStringLiteral("/cloud/account/")));
}

// Takes the address by value so that it can add the e-mail for the web form. With fewer than 6
// characters in the field the page opens without it.
void CloudPage::openWithEmail(QUrl page)
{
    if (page.isEmpty())
        return;
    if (m_email->text().size() >= 6)
        page.setQuery(QUrlQuery({ { QStringLiteral("EMAIL"), m_email->text() } }));
    QDesktopServices::openUrl(page);
}

void CloudPage::advancedSettingsPressed()
{
    kyDebug() << "CloudPage::advancedSettingsPressed";
}

void CloudPage::updateCloudAutoSync(int index)
{
    QSettings settings;
    settings.setValue(QStringLiteral("cloudAutoSyncType"), index);
    settings.sync();
}

// Only asks for a run. The bar appears when the controller answers with cloudSyncStarted(), so a
// request nobody takes up leaves the page as it is.
void CloudPage::syncNowPressed()
{
    emit syncNowWithCloudRequested();
}

void CloudPage::cloudSyncStarted()
{
    m_progress->setValue(0);
    m_progress->show();
}

void CloudPage::cloudSyncStatusUpdate(int progress)
{
    kyDebug() << "CloudPage: progress" << progress;
    // The controller's own figure is preferred to the one in the signal, so the bar agrees with
    // what setCloudSyncController() reads. show() follows in case the start of the run was missed.
    m_progress->setValue(m_controller ? m_controller->syncProgress() : progress);
    m_progress->show();
}

void CloudPage::cloudSyncFailed(int errorCode)
{
    m_progress->hide();
    // The text for the code comes first; the controller's last error fills in when the code has
    // none. The label and m_resync then get the same words.
    QString why = KyCloudSyncController::failureText(errorCode);
    if (why.isEmpty() && m_controller)
        why = m_controller->lastErrorText();
    m_lastSync->setText(tr("Cloud Sync Error: ") + why);
    m_lastSync->setStyleSheet(QStringLiteral("color: red"));
    m_resync->runFailed(why);
}

void CloudPage::cloudSyncCompleted()
{
    m_progress->hide();
    // Reads the time from the settings, so whoever runs the sync must have stored it before the
    // signal arrives.
    verifyLastSyncLabel();
    m_resync->runCompleted();
}

// Like the three slots after it, this only logs and hands over to m_resync; the requests that
// object makes leave the page through the signals joined in connectControls().
void CloudPage::cloudPullEverythingPressed()
{
    kyDebug() << "CloudPage::cloudPullEverythingPressed";
    m_resync->pullEverything();
}

void CloudPage::cloudReplaceEverythingOnLocalDevicePressed()
{
    kyDebug() << "CloudPage::cloudReplaceEverythingOnLocalDevicePressed";
    m_resync->replaceLocal();
}

void CloudPage::cloudPushModifiedPressed()
{
    kyDebug() << "CloudPage::cloudPushModifiedPressed";
    m_resync->pushModified();
}

void CloudPage::cloudReplaceEverythingInCloudPressed()
{
    kyDebug() << "CloudPage::cloudReplaceEverythingInCloudPressed";
    m_resync->replaceCloud();
}

void CloudPage::deleteAccountPressed()
{
    if (m_notices.ask(QStringLiteral("Delete Cloud Account"),
                      QStringLiteral("This will cause all Merivon data on the Cloud to be removed immediately. This "
                                     "action cannot be undone."),
                      QStringLiteral("Delete Account")) != KyMessageBox::Confirmed)
        return;
    kyDebug() << "DELETING CLOUD ACCOUNT";
    // The stored token names the account, not the fields on the page, so an address typed but not
    // logged in has no part in this.
    const QString token = storedToken();
    if (token.size() < 10) {
        kyDebug() << "SYNC ERROR: NOT LOGGED IN";
        return;
    }
    QString refusal;
    // A refusal means no request went out and no reply slot will run, so the user is told here.
    if (!sendRequest(QStringLiteral("/cloud/deleteuserconfirm.php"), { { QStringLiteral("TOKEN"), token } },
                     &CloudPage::deleteAccountDeviceRequestFinished, &refusal))
        m_notices.inform(QStringLiteral("Account deletion Failed"), refusal);
}

void CloudPage::deleteAccountDeviceRequestFinished(QNetworkReply* pReply)
{
    pReply->deleteLater();
    const KyCloudService::Reply reply = KyCloudService::read(pReply);
    // Cut to 200 characters, so a long error page does not flood the log.
    kyDebug() << "NETWORK DELETE ACCOUNT REPLY:" << reply.text.left(200);
    if (!reply.ok() || !KyCloudService::hasTag(reply.text, QStringLiteral("<status="))) {
        m_notices.inform(QStringLiteral("Account deletion Failed"),
                         reply.ok() ? QStringLiteral("There has been an error deleting your account. Please check "
                                                     "your provided credentials.")
                                    : reply.errorText);
        return;
    }
    m_email->clear();
    m_password->clear();
    // The token is removed only after the service has answered with a status; on the failure path
    // above it stays and the login goes on. It must be gone before verifySettings(), which would
    // otherwise still find the account logged in.
    KyCredentialStore::deleteSecret(KyCloudService::tokenKey());
    verifySettings();
    m_notices.inform(QStringLiteral("Account Deleted"),
                     QStringLiteral("Your Merivon Cloud account has been deleted and all data stored in the Cloud "
                                    "has been removed. This does not affect your local installation. Whenever you "
                                    "want to use the Merivon Cloud again, just repeat the Sign Up steps."));
}
