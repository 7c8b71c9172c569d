#ifndef KYCLOUDSYNCCONTROLLER_H
#define KYCLOUDSYNCCONTROLLER_H

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <memory>

class KySyncDocumentWriter;
class QNetworkAccessManager;
class QNetworkReply;

// One synchronisation run with the cloud service at a time: confirm the token,
// download the service's changes table by table, upload the local ones, apply
// the downloads in one transaction, then move attachment contents one by one.
// The cloud's sync time is the moment of the selection, recorded only when the
// whole run succeeded, so nothing changed meanwhile is skipped.
class KyCloudSyncController : public QObject
{
    Q_OBJECT
public:
    enum Failure {
        NotLoggedIn = -1,
        TokenInvalid = -2,
        ServiceUnreachable = -3,
        ServiceFailed = -4,
        LocalFailure = -5
    };

    explicit KyCloudSyncController(QObject* parent = nullptr);
    ~KyCloudSyncController() override;

    bool isSyncInProgress() const { return m_inProgress; }
    int syncProgress() const { return static_cast<int>(m_progress); }
    // What went wrong in the last failed run, fit for the user.
    QString lastErrorText() const { return m_errorText; }
    static QString failureText(int errorCode);

    static const QStringList& syncedTables();

public slots:
    void requestSyncWithCloud();
    void requestFullPushSyncWithCloud();
    void sendUpdatesFromLocalTables();

signals:
    void cloudSyncStarted();
    void cloudSyncStatusUpdate(int progress);
    void cloudSyncFailed(int errorCode);
    void cloudSyncCompleted();

private slots:
    void replyOnConfirmTokenFinished(QNetworkReply* pReply);
    void replyOnGetUpdatesForTableFinished(QNetworkReply* pReply);
    void replyOnSendUpdatesFromLocalTablesFinished(QNetworkReply* pReply);
    void replyOnPushAttachmentForUIDFinished(QNetworkReply* pReply);
    void replyOnPullAttachmentForUIDFinished(QNetworkReply* pReply);

private:
    enum Phase { Idle, ConfirmingToken, Downloading, Uploading, Pushing, Pulling };

    void startSyncWithCloud();
    void getUpdatesForTableUsingToken(const QString& table);
    void pushAttachments();
    void pushNextAttachment();
    void pushAttachmentForUID(const QString& uid);
    void pullAttachments();
    void pullNextAttachment();
    void pullAttachmentForUID(const QString& uid);
    void finishCloudSyncAndCleanUp();

    QNetworkAccessManager* newManager(void (KyCloudSyncController::*slot)(QNetworkReply*));
    // The reply belongs to this run and this phase; its manager is released either way.
    bool takeReply(QNetworkReply* reply, Phase phase);
    bool applyDownloadedDocuments();
    void setProgress(float progress);
    void fail(int errorCode, const QString& text = QString());
    bool readInstallationId();

    int m_syncMode = 1;
    bool m_inProgress = false;
    float m_progress = 0;
    float m_attachmentStep = 0;
    QString m_token;
    QString m_deviceId;
    QString m_errorText;
    Phase m_phase = Idle;
    quint64 m_run = 0;
    QDateTime m_selectedAt;
    std::unique_ptr<KySyncDocumentWriter> m_engine;
    int m_downloadsOut = 0;
    QStringList m_downloadedDocuments;
    QStringList m_serverAttachments;
    QStringList m_pullList;
    int m_pullPosition = 0;
    QStringList m_pushList;
    int m_pushPosition = 0;
};

#endif // KYCLOUDSYNCCONTROLLER_H
