#ifndef CLOUDPAGE_H
#define CLOUDPAGE_H

#include <QList>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "preferences/kypagenotices.h"

class KyCloudResync;
class KyCloudSyncController;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;

// The Cloud Sync page of the preferences: sign up, log in and out, the
// auto-sync choice, "Synchronize now" with the progress of a run, and the
// re-sync operations (carried out by KyCloudResync). The account e-mail lives in
// the settings, the token only in the credential store. While a run, a re-sync
// operation or a login is under way, none of them can be started here, nor can
// the user log out.
class CloudPage : public QWidget
{
    Q_OBJECT
public:
    explicit CloudPage(QWidget* parent = nullptr);
    ~CloudPage() override;

    void setCloudSyncController(KyCloudSyncController* controller);
    KyCloudSyncController* cloudSyncController() const;

    void verifySettings();
    void verifyLastSyncLabel();

public slots:
    void updateCloudAutoSync(int index);
    void advancedSettingsPressed();
    void infoPressed();
    void signUpPressed();
    void logInPressed();
    void forgotPressed();
    void syncNowPressed();
    void logoutPressed();
    void manageAccountPressed();
    void replyLoginRequestFinished(QNetworkReply* pReply);
    void replySignUpRequestFinished(QNetworkReply* pReply);
    void cloudSyncStarted();
    void cloudSyncStatusUpdate(int progress);
    void cloudSyncFailed(int errorCode);
    void cloudSyncCompleted();

    void cloudPullEverythingPressed();
    void cloudReplaceEverythingOnLocalDevicePressed();
    void cloudPushModifiedPressed();
    void cloudReplaceEverythingInCloudPressed();
    void deleteAccountPressed();
    void deleteAccountDeviceRequestFinished(QNetworkReply* pReply);

signals:
    void resetAllTablesRequested();
    void resetSyncWithPartnerRequested(QString syncPartnerUID, QWidget* confirmDialogAttachedTo);
    void fullPushSyncWithCloudRequested();
    void syncNowWithCloudRequested();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Each builds one group of the page; connectControls wires them in the order they are shown.
    QGroupBox* buildAccountSetup();
    QGroupBox* buildSynchronize();
    QGroupBox* buildManageAccess();
    QGroupBox* buildResync();
    void connectControls();
    // Which controls can act now: the account state, the service address and
    // whether the cloud is busy.
    void updateControls();
    bool sendAccountRequest(const QString& path, void (CloudPage::*slot)(QNetworkReply*));
    bool credentialsValid();
    QString storedToken(QString* errorText = nullptr) const;
    void showStatus(const QString& text, bool error);
    // Grows the window when the page's texts need more lines than it has room for.
    void makeRoomForTexts();
    // Tells why a login failed; the account in use, if any, stays shown.
    void loginFailed(const QString& why);
    // Sends a request whose reply goes to slot; false with the refusal when nothing went out.
    bool sendRequest(const QString& path, const QList<QPair<QString, QString>>& query,
                     void (CloudPage::*slot)(QNetworkReply*), QString* refusal);
    // Opens a page of the service's site (none while no service is set up) with
    // the e-mail typed in, if any.
    void openWithEmail(QUrl page);

    QPushButton* m_wheel;   // advanced settings
    QPushButton* m_info;
    QPushButton* m_signUp;
    QPushButton* m_login;
    QPushButton* m_forgot;
    QLineEdit* m_email;
    QLineEdit* m_password;
    QLabel* m_status;
    QComboBox* m_autoSync;
    QPushButton* m_syncNow;
    QProgressBar* m_progress;
    QLabel* m_lastSync;
    QPushButton* m_logout;
    QPushButton* m_manageAccount;
    QList<QPushButton*> m_resyncButtons;
    QString m_pendingEmail;   // stored once its login has succeeded
    KyPageNotices m_notices { this };
    KyCloudResync* m_resync;
    bool m_loggedIn = false;
    // The main window's; a page kept longer than its controller must not call a gone one.
    QPointer<KyCloudSyncController> m_controller;
};

#endif // CLOUDPAGE_H
