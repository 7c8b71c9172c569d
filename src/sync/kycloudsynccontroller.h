#ifndef KYCLOUDSYNCCONTROLLER_H
#define KYCLOUDSYNCCONTROLLER_H

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class KySyncDocumentWriter;
class QNetworkAccessManager;
class QNetworkReply;

// One synchronisation run with the cloud service at a time: confirm the token,
// download the service's changes table after table, apply them in one
// transaction (when a download fails, those that came before it), then select
// and upload the local ones (never what the cloud sent), then move attachment
// contents one by one. The cloud's sync time is the
// moment of the selection, recorded only when the whole run succeeded, so
// nothing changed meanwhile is skipped. A run asked for
// while the cloud is busy (a run, or a re-sync operation of the Cloud page
// holding it) waits and is carried out whole afterwards.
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
    // The values are those the controller has always used for the two kinds of run.
    enum SyncMode { FullPush = 0, TwoWay = 1 };
    // The run under way, else the last one asked for.
    SyncMode syncMode() const { return m_syncMode; }
    bool isBusy() const { return m_inProgress || m_starting || m_holder; }
    // A re-sync operation holds the cloud while its request is out, so that no
    // run reads or writes what it resets; false when the cloud is busy. The
    // holder ends the hold with endResync (a destroyed holder holds nothing).
    bool beginResync(QObject* holder);
    void endResync(QObject* holder);
    // The last run stored rows the cloud sent, also when it failed afterwards.
    bool storedReceivedRows() const { return m_storedReceivedRows; }
    // What went wrong in the last failed run, fit for the user.
    QString lastErrorText() const { return m_errorText; }
    static QString failureText(int errorCode);

    static const QStringList& syncedTables();
    // Forgets when this device last synchronised with the cloud, so that the
    // next run sends every row; false with the reason when the database refused.
    static bool forgetLastCloudSync(QString* errorText = nullptr);
    // After the cloud of the account logged in was emptied: every run is a full
    // push, of every row of this device, until one has ended; kept in the
    // settings, so also after a restart. False when the settings could not keep it.
    static bool oweFullPush();
    static bool fullPushOwed();
    // A reply of the cloud's that may count as delivered could not be used: the
    // next run asks the cloud to send all it holds again, and keeps the changes
    // made here that it has not sent yet.
    static bool redeliveryOwed();

public slots:
    void requestSyncWithCloud();
    void requestFullPushSyncWithCloud();
    void sendUpdatesFromLocalTables();

signals:
    void cloudSyncStarted();
    void cloudSyncStatusUpdate(int progress);
    void cloudSyncFailed(int errorCode);
    void cloudSyncCompleted();
    // A run or a re-sync operation began or ended.
    void cloudBusyChanged(bool busy);

private slots:
    void replyOnConfirmTokenFinished(QNetworkReply* pReply);
    void replyOnRedeliveryFinished(QNetworkReply* pReply);
    void replyOnGetUpdatesForTableFinished(QNetworkReply* pReply);
    void replyOnSendUpdatesFromLocalTablesFinished(QNetworkReply* pReply);
    void replyOnPushAttachmentForUIDFinished(QNetworkReply* pReply);
    void replyOnPullAttachmentForUIDFinished(QNetworkReply* pReply);

private:
    enum Phase { Idle, ConfirmingToken, Resetting, Downloading, ReadyToUpload, Uploading, Pushing, Pulling };

    void requestRun(SyncMode mode);
    void startSyncWithCloud();
    void startQueuedRun();
    void setInProgress(bool inProgress);
    void busyStateChanged(bool wasBusy);
    void getUpdatesForTableUsingToken(const QString& table);
    // answered: the service sent the reply (counting it as delivered, perhaps) but it could not be used.
    void downloadFailed(int errorCode, const QString& why, bool answered);
    static QString tableWords(const QString& table);
    void pushAttachments();
    void pushNextAttachment();
    void pushAttachmentForUID(const QString& uid);
    void pullAttachments();
    void pullNextAttachment();
    void pullAttachmentForUID(const QString& uid);
    // The content of the attachment uid did not arrive; why: the service's failure.
    void attachmentNotFetched(int errorCode, const QString& uid, const QString& why);
    // "The attachment" with its name, or "An attachment" when its name is not known.
    static QString attachmentSubject(const QString& uid);
    // What to do when the database refuses what the cloud sent: them and thatOne name it.
    static QString refusalAdvice(const QString& them, const QString& thatOne);
    void finishCloudSyncAndCleanUp();
    void startDownloads();

    // False, with the run failed, when the request was refused before it went.
    bool sent(QNetworkAccessManager* manager, QNetworkReply* reply);
    QNetworkAccessManager* newManager(void (KyCloudSyncController::*slot)(QNetworkReply*));
    // The reply belongs to this run and this phase; its manager is released either way.
    bool takeReply(QNetworkReply* reply, Phase phase);
    bool applyDownloadedDocuments();
    void setProgress(float progress);
    void fail(int errorCode, const QString& text = QString());
    bool readInstallationId();

    SyncMode m_syncMode = TwoWay;
    QList<SyncMode> m_queuedModes;
    QPointer<QObject> m_holder;
    bool m_starting = false;   // a run asked for, its token not read yet
    bool m_inProgress = false;
    float m_progress = 0;
    float m_attachmentStep = 0;
    QString m_token;
    QString m_deviceId;
    QString m_errorText;
    QString m_refusal;
    Phase m_phase = Idle;
    quint64 m_run = 0;
    QDateTime m_selectedAt;
    QString m_exchangePartner;   // the cloud's partner name, from the run's start to its end
    std::unique_ptr<KySyncDocumentWriter> m_engine;
    int m_downloadsOut = 0;
    bool m_storedReceivedRows = false;
    bool m_redelivering = false;   // the cloud was asked to send all it holds again
    QStringList m_downloadedDocuments;
    QStringList m_serverAttachments;
    QStringList m_pullList;
    int m_pullPosition = 0;
    QStringList m_pushList;
    int m_pushPosition = 0;
};

#endif // KYCLOUDSYNCCONTROLLER_H
