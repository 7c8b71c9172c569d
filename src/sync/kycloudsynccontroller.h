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
//
// What this device owes the cloud and the cloud owes it is decided here alone
// and kept in the settings (KyCloudOwed), so that it outlasts the program: a
// full push after the cloud was emptied, owed from before the wipe request goes
// out, and a redelivery of all the cloud holds, owed from before the first
// download goes out until what the cloud sent is stored.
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
    // How the cloud answered a re-sync request.
    enum ResyncAnswer {
        ResyncDone,          // it did it
        ResyncRefused,       // it answered without doing it
        ResyncFailed,        // an HTTP error or a broken answer: it may have done it all the same
        ResyncUnreachable,   // the request never reached it
        ResyncUnanswered     // no answer came (too late, or the connection was cut): it may have done it
    };

    explicit KyCloudSyncController(QObject* parent = nullptr);
    ~KyCloudSyncController() override;

    bool isSyncInProgress() const { return m_state >= ConfirmingToken; }
    int syncProgress() const { return static_cast<int>(m_progress); }
    // The values are those the controller has always used for the two kinds of run.
    enum SyncMode { FullPush = 0, TwoWay = 1 };
    // The run under way, else the last one asked for.
    SyncMode syncMode() const { return m_syncMode; }
    bool isBusy() const { return m_state != Idle; }
    // A re-sync operation holds the cloud while its request is out, so that no
    // run reads or writes what it resets; false when the cloud is busy. The
    // holder ends the hold with endResync (a destroyed holder holds nothing).
    bool beginResync(QObject* holder);
    void endResync(QObject* holder);
    // The holder's re-sync request: the cloud is to send all it holds again with
    // the next run; wipe: it deletes all it holds first, and every run is then a
    // full push until one has ended. A wipe's full push, with this device's last
    // cloud sync forgotten, is recorded before it goes out, and put back only
    // when the cloud answers that it did not do it or the request never left: one
    // whose answer never comes (the program ended, the connection was cut) stays
    // owed. A plain reset owes nothing. The answer comes as
    // resyncAnswered, and the cloud stays held until it is in. False when nothing
    // went out; *refusal then says why, or is empty where the account or the
    // installation id is missing.
    bool sendResync(QObject* holder, bool wipe, QString* refusal);
    // The last run stored rows the cloud sent, also when it failed afterwards.
    bool storedReceivedRows() const { return m_storedReceivedRows; }
    // What went wrong in the last failed run, fit for the user.
    QString lastErrorText() const { return m_errorText; }
    static QString failureText(int errorCode);

    static const QStringList& syncedTables();
    // The cloud of the account logged in was emptied and no full push has ended
    // since: every run is a full push, of every row of this device.
    static bool fullPushOwed();
    // What the cloud sent may count as delivered but was not stored (a reply that
    // could not be used, or a run cut off): the next run asks the cloud to send
    // all it holds again, and keeps the changes made here that it has not sent yet.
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
    // The re-sync request of holder was answered (a ResyncAnswer); errorText says
    // why where the request failed.
    void resyncAnswered(QObject* holder, int answer, const QString& errorText);

private slots:
    void replyOnConfirmTokenFinished(QNetworkReply* pReply);
    void replyOnRedeliveryFinished(QNetworkReply* pReply);
    void replyOnGetUpdatesForTableFinished(QNetworkReply* pReply);
    void replyOnSendUpdatesFromLocalTablesFinished(QNetworkReply* pReply);
    void replyOnPushAttachmentForUIDFinished(QNetworkReply* pReply);
    void replyOnPullAttachmentForUIDFinished(QNetworkReply* pReply);
    void replyOnResyncFinished(QNetworkReply* pReply);

private:
    // What the cloud is doing: nothing; held by a re-sync operation (Resyncing
    // while its request is out); a run asked for, its token not read yet; a run
    // under way, at its step. The steps of a run come last.
    enum State {
        Idle,
        Held,
        Resyncing,
        Starting,
        ConfirmingToken,
        Redelivering,
        Downloading,
        ReadyToUpload,
        Uploading,
        Pushing,
        Pulling
    };

    void requestRun(SyncMode mode);
    void startSyncWithCloud();
    void startQueuedRun();
    // Busy or free from here; a run waiting starts once the cloud is free.
    void setState(State state);
    // The holder ended its hold or has gone.
    void letGo();
    // Asks the cloud to send all it holds again (wipe: to delete it first), for a
    // run or a re-sync operation; nullptr, with *refusal, when it may not go.
    QNetworkReply* sendReset(const QString& token, const QString& device, bool wipe,
                             void (KyCloudSyncController::*slot)(QNetworkReply*), QString* refusal);
    // The full push a wipe request leaves owed, written before it goes out;
    // false, with *refusal, when it cannot be kept.
    bool recordWipe(QString* refusal);
    // The wipe was not carried out: what recordWipe wrote is put back.
    void undoWipe();
    void getUpdatesForTableUsingToken(const QString& table);
    // answered: the service sent the reply (counting it as delivered, perhaps) but it could not be used.
    void downloadFailed(int errorCode, const QString& why, bool answered);
    // What the cloud sent in this run is stored: all tables, or else those it
    // answered before one it did not answer.
    void downloadsStored(bool allTables);
    void pushAttachments();
    void pushNextAttachment();
    void pushAttachmentForUID(const QString& uid);
    void pullAttachments();
    void pullNextAttachment();
    void pullAttachmentForUID(const QString& uid);
    void finishCloudSyncAndCleanUp();
    void startDownloads();

    // False, with the run failed, when the request was refused before it went.
    bool sent(QNetworkAccessManager* manager, QNetworkReply* reply);
    QNetworkAccessManager* newManager(void (KyCloudSyncController::*slot)(QNetworkReply*));
    // The reply belongs to this run or hold and this step; its manager is released either way.
    bool takeReply(QNetworkReply* reply, State step);
    bool applyDownloadedDocuments();
    void setProgress(float progress);
    void fail(int errorCode, const QString& text = QString());
    bool readInstallationId();

    SyncMode m_syncMode = TwoWay;
    QList<SyncMode> m_queuedModes;
    State m_state = Idle;
    QPointer<QObject> m_holder;
    QMetaObject::Connection m_holderWatch;
    bool m_resyncWipes = false;
    // What a wipe request out wrote: the cloud's partner name, whether the full
    // push was owed before, and the last cloud sync it forgot.
    struct ResyncRecord
    {
        QString partner;
        bool owedBefore = false;
        QDateTime lastSync;
    };
    ResyncRecord m_resyncRecord;
    float m_progress = 0;
    float m_attachmentStep = 0;
    QString m_token;
    QString m_deviceId;
    QString m_errorText;
    QString m_refusal;
    quint64 m_run = 0;   // counts runs and holds: a late reply of an earlier one is ignored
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
