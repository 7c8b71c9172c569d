#ifndef CLOUDPAGE_H
#define CLOUDPAGE_H

#include <QPointer>
#include <QWidget>

class KyCloudSyncController;
class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;

// The Cloud Sync page of the preferences: sign up, log in and out, the
// auto-sync choice, "Synchronize now" with the progress of a run, and the
// re-sync operations. The account e-mail lives in the settings, the token only
// in the credential store.
class CloudPage : public QWidget
{
    Q_OBJECT
public:
    explicit CloudPage(QWidget* parent = nullptr);

    void setCloudSyncController(KyCloudSyncController* controller);
    KyCloudSyncController* cloudSyncController() const;

    void verifySettings();
    void verifyLastSyncLabel();

    // Web pages of the maker (the e-mail may be appended).
    static QString supportPage() { return QStringLiteral("https://www.merivon.app/support"); }
    static QString passwordResetPage() { return QStringLiteral("https://www.merivon.app/cloud/reset"); }
    static QString accountPage() { return QStringLiteral("https://www.merivon.app/cloud/account"); }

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
    void replyCloudPullEverythingRequestFinished(QNetworkReply* pReply);
    void replyCloudReplaceEverythingOnLocalDeviceRequestFinished(QNetworkReply* pReply);
    void replyCloudReplaceEverythingInCloudRequestFinished(QNetworkReply* pReply);
    void deleteAccountPressed();
    void deleteAccountDeviceRequestFinished(QNetworkReply* pReply);

signals:
    void resetAllTablesRequested();
    void resetSyncWithPartnerRequested(QString syncPartnerUID, QWidget* confirmDialogAttachedTo);
    void fullPushSyncWithCloudRequested();
    void syncNowWithCloudRequested();

private:
    bool credentialsValid();
    QString storedToken(QString* errorText = nullptr) const;
    void showStatus(const QString& text, bool error);
    int ask(const QString& title, const QString& text, const QString& confirm);
    void inform(const QString& title, const QString& text);
    void sendReset(bool wipe, void (CloudPage::*slot)(QNetworkReply*));
    // Reads a reset reply; shows the failure box itself.
    bool resetSucceeded(QNetworkReply* reply, const QString& successText);
    QNetworkAccessManager* newManager(void (CloudPage::*slot)(QNetworkReply*));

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
    KyCloudSyncController* m_controller = nullptr;   // the main window's, alive as long as it
};

#endif // CLOUDPAGE_H
