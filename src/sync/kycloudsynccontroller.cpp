#include "sync/kycloudsynccontroller.h"

#include "storage/dbhandler.h"
#include "storage/kycallertellsfailures.h"
#include "storage/kyclock.h"
#include "storage/kycredentialstore.h"
#include "storage/kydebug.h"
#include "storage/kysqlrunner.h"
#include "sync/kycloudowed.h"
#include "sync/kycloudruntexts.h"
#include "sync/kycloudservice.h"
#include "sync/kysyncapplier.h"
#include "sync/kysyncdocument.h"
#include "sync/kysyncdocumentreader.h"
#include "sync/kysyncdocumentwriter.h"
#include "sync/kysyncpartners.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSqlDatabase>

#include <utility>

namespace {

const char kRunProperty[] = "merivonCloudRun";
const char kPhaseProperty[] = "merivonCloudPhase";

bool holdsRows(const KySyncDocumentContent& content)
{
    for (const KySyncDocumentContent::TableBlock& block : content.blocks) {
        if (!block.records.isEmpty())
            return true;
    }
    return false;
}

QSqlDatabase masterDatabase()
{
    QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName(), false);
    if (db.isValid() && !db.isOpen())
        db.open();
    return db;
}

} // namespace

KyCloudSyncController::KyCloudSyncController(QObject* parent)
    : QObject(parent)
{
}

KyCloudSyncController::~KyCloudSyncController() = default;

const QStringList& KyCloudSyncController::syncedTables()
{
    static const QStringList tables {
        QStringLiteral("nucontexts"),       QStringLiteral("nuprojects"),         QStringLiteral("nuitems"),
        QStringLiteral("nuprojectcontext"), QStringLiteral("nuitemcontext"),      QStringLiteral("nuitempredecessors"),
        QStringLiteral("nuitemprogress"),   QStringLiteral("nuattachments"),
    };
    return tables;
}

bool KyCloudSyncController::fullPushOwed()
{
    return KyCloudOwed::owed(KyCloudOwed::FullPush);
}

bool KyCloudSyncController::redeliveryOwed()
{
    return KyCloudOwed::owed(KyCloudOwed::Redelivery);
}

QString KyCloudSyncController::failureText(int errorCode)
{
    switch (errorCode) {
    case NotLoggedIn:
        return tr("User not logged in.");
    case TokenInvalid:
        return tr("Token invalid. Logout and Login again.");
    default:
        return QString();
    }
}

void KyCloudSyncController::requestSyncWithCloud()
{
    requestRun(TwoWay);
}

void KyCloudSyncController::requestFullPushSyncWithCloud()
{
    requestRun(FullPush);
}

void KyCloudSyncController::requestRun(SyncMode mode)
{
    if (isBusy()) {
        // A full push after a wipe must not be lost to a run under way.
        kyDebug() << "KyCloudSyncController: the cloud is busy; the run waits.";
        if (!m_queuedModes.contains(mode))
            m_queuedModes << mode;
        return;
    }
    // An emptied cloud gets everything of this device until a full push has ended.
    m_syncMode = mode == TwoWay && fullPushOwed() ? FullPush : mode;
    // Busy from here: reading the token may run the event loop, and nothing
    // queued may start a second run meanwhile.
    setState(Starting);
    startSyncWithCloud();
}

void KyCloudSyncController::startQueuedRun()
{
    if (isBusy() || m_queuedModes.isEmpty())
        return;
    requestRun(m_queuedModes.takeFirst());
}

void KyCloudSyncController::setState(State state)
{
    const bool wasBusy = isBusy();
    m_state = state;
    if (wasBusy != isBusy())
        emit cloudBusyChanged(isBusy());
    if (!isBusy() && !m_queuedModes.isEmpty())
        QMetaObject::invokeMethod(this, &KyCloudSyncController::startQueuedRun, Qt::QueuedConnection);
}

bool KyCloudSyncController::beginResync(QObject* holder)
{
    if (isBusy() || !holder)
        return false;
    ++m_run;
    m_holder = holder;
    m_holderWatch = connect(holder, &QObject::destroyed, this, &KyCloudSyncController::letGo);
    setState(Held);
    return true;
}

void KyCloudSyncController::endResync(QObject* holder)
{
    if (!holder || m_holder != holder)
        return;
    letGo();
}

void KyCloudSyncController::letGo()
{
    disconnect(m_holderWatch);
    m_holder = nullptr;
    // A request still out keeps the cloud until its answer is in: a wipe is
    // recorded even when nobody waits for its answer any more.
    if (m_state == Held)
        setState(Idle);
}

bool KyCloudSyncController::sendResync(QObject* holder, bool wipe, QString* refusal)
{
    refusal->clear();
    if (m_state != Held || !holder || m_holder != holder)
        return false;
    kyDebug() << "RESETTING DEVICE";
    QString token;
    KyCredentialStore::readSecret(KyCloudService::tokenKey(), &token);
    // Reading the token may have run the event loop.
    if (m_state != Held || m_holder != holder)
        return false;
    if (token.size() < 10) {
        kyDebug() << "SYNC ERROR: NOT LOGGED IN";
        return false;
    }
    const QString device = KyCloudService::installationId();
    if (device.size() < 10) {
        kyDebug() << "SYNC ERROR: NO UUID FOUND.";
        return false;
    }
    m_resyncWipes = wipe;
    // A plain reset owes nothing: the next run brings whatever the cloud sends,
    // and its copies replace those here, as the user was promised.
    if (wipe && !recordWipe(refusal))
        return false;
    setState(Resyncing);
    if (sendReset(token, device, wipe, &KyCloudSyncController::replyOnResyncFinished, refusal))
        return true;
    undoWipe();
    setState(Held);
    return false;
}

bool KyCloudSyncController::recordWipe(QString* refusal)
{
    // Whatever ends the program before the answer is in (a quit, a crash, a
    // power cut), the next start must act as if the cloud had wiped.
    m_resyncRecord = ResyncRecord();
    m_resyncRecord.partner = KyCloudService::partnerName();
    m_resyncRecord.owedBefore = KyCloudOwed::owed(KyCloudOwed::FullPush);
    if (!KyCloudOwed::owe(KyCloudOwed::FullPush, m_resyncRecord.partner)) {
        // What the settings hold in memory goes too.
        if (!m_resyncRecord.owedBefore)
            KyCloudOwed::settle(KyCloudOwed::FullPush, m_resyncRecord.partner);
        *refusal = tr("Nothing was asked of the cloud: the settings file \"%1\" could not be written, and without "
                      "it this device would not know what the cloud did if no answer came. Check that the file and "
                      "its folder may be written to.")
                       .arg(QSettings().fileName());
        return false;
    }
    // The emptied cloud gets every row and attachment of this device, those
    // that came from it too.
    KySyncPartners partners(masterDatabase());
    m_resyncRecord.lastSync = partners.lastSyncWithPartner(m_resyncRecord.partner);
    const KyCallerTellsFailures told(masterDatabase());
    QString why;
    if (!partners.forgetSyncWithPartner(m_resyncRecord.partner, &why)) {
        m_resyncRecord.lastSync = QDateTime();
        undoWipe();
        *refusal = tr("Nothing was asked of the cloud: this device's last cloud sync could not be forgotten. The "
                      "database said: %1")
                       .arg(why);
        return false;
    }
    return true;
}

void KyCloudSyncController::undoWipe()
{
    const ResyncRecord record = std::exchange(m_resyncRecord, ResyncRecord());
    if (record.partner.isEmpty())
        return;
    if (!record.owedBefore)
        KyCloudOwed::settle(KyCloudOwed::FullPush, record.partner);
    if (!record.lastSync.isValid())
        return;
    const KyCallerTellsFailures told(masterDatabase());
    QString why;
    // Failing, it stays forgotten: the next two-way run then sends every row, which loses nothing.
    if (!KySyncPartners(masterDatabase()).commitSyncWithPartner(record.partner, record.lastSync, &why))
        kyDebug() << "The cloud's sync time could not be put back:" << why;
}

QNetworkReply* KyCloudSyncController::sendReset(const QString& token, const QString& device, bool wipe,
                                                void (KyCloudSyncController::*slot)(QNetworkReply*), QString* refusal)
{
    KyCloudService::Pairs query { { QStringLiteral("TOKEN"), token }, { QStringLiteral("DEVICE"), device } };
    if (wipe)
        query << qMakePair(QStringLiteral("WIPE"), QStringLiteral("YES"));
    QNetworkAccessManager* manager = newManager(slot);
    QNetworkReply* reply = KyCloudService::get(manager, QStringLiteral("/cloud/resetsync.php"), query, refusal);
    if (!reply)
        manager->deleteLater();
    return reply;
}

void KyCloudSyncController::replyOnResyncFinished(QNetworkReply* pReply)
{
    if (!takeReply(pReply, Resyncing))
        return;
    const KyCloudService::Reply reply = KyCloudService::read(pReply);
    kyDebug() << "NETWORK RESET DEVICE REPLY:" << reply.text.left(200);
    ResyncAnswer answer = ResyncDone;
    if (!reply.ok() && reply.status == KyCloudService::Unreachable)
        answer = reply.neverSent ? ResyncUnreachable : ResyncUnanswered;
    else if (!reply.ok())
        answer = ResyncFailed;
    else if (!KyCloudService::hasTag(reply.text, QStringLiteral("<status=")))
        answer = ResyncRefused;
    // Recorded before it went: a wipe leaves every run a full push until one has
    // ended. Only a wipe the cloud did not carry out is taken back; one that may
    // have been stays.
    if (answer == ResyncRefused || answer == ResyncUnreachable)
        undoWipe();
    m_resyncRecord = ResyncRecord();
    QObject* holder = m_holder;
    setState(holder ? Held : Idle);
    if (holder)
        emit resyncAnswered(holder, answer, reply.errorText);
}

void KyCloudSyncController::startSyncWithCloud()
{
    m_errorText.clear();
    m_token.clear();
    QString storeError;
    if (KyCredentialStore::readSecret(KyCloudService::tokenKey(), &m_token, &storeError) == KyCredentialStore::Failed) {
        fail(LocalFailure, tr("The credential store could not be read: %1").arg(storeError));
        return;
    }
    if (m_token.size() <= 9) {
        kyDebug() << "SYNC ERROR: NOT LOGGED IN";
        fail(NotLoggedIn);
        return;
    }
    // Nothing starts that could not send its first request.
    const QString refusal = KyCloudService::refusal(true);
    if (!refusal.isEmpty()) {
        fail(LocalFailure, refusal);
        return;
    }
    // The cloud's partner name, under which what it sends is logged: known
    // before anything is applied.
    if (QSettings().value(KyCloudService::emailKey()).toString().size() < 6) {
        kyDebug() << "SYNC ERROR: NOT LOGGED IN";
        fail(NotLoggedIn);
        return;
    }
    const QString databaseRefusal = KySyncPartners(masterDatabase()).exchangeRefusal();
    if (!databaseRefusal.isEmpty()) {
        fail(LocalFailure, databaseRefusal);
        return;
    }
    ++m_run;
    m_progress = 0;
    setState(ConfirmingToken);
    emit cloudSyncStarted();

    m_engine = std::make_unique<KySyncDocumentWriter>(masterDatabase(), KySyncDocument::CloudVersion);
    setProgress(5);

    m_downloadedDocuments.clear();
    m_serverAttachments.clear();
    m_downloadsOut = 0;
    m_storedReceivedRows = false;
    m_redelivering = false;
    m_exchangePartner = KyCloudService::partnerName();
    QNetworkAccessManager* manager = newManager(&KyCloudSyncController::replyOnConfirmTokenFinished);
    sent(manager, KyCloudService::get(manager, QStringLiteral("/cloud/gettokenconfirmation.php"),
                                      { { QStringLiteral("TOKEN"), m_token } }, &m_refusal));
}

bool KyCloudSyncController::sent(QNetworkAccessManager* manager, QNetworkReply* reply)
{
    if (reply)
        return true;
    manager->deleteLater();
    fail(LocalFailure, m_refusal);
    return false;
}

QNetworkAccessManager* KyCloudSyncController::newManager(void (KyCloudSyncController::*slot)(QNetworkReply*))
{
    auto* manager = new QNetworkAccessManager(this);
    manager->setProperty(kRunProperty, m_run);
    manager->setProperty(kPhaseProperty, int(m_state));
    connect(manager, &QNetworkAccessManager::finished, this, slot);
    return manager;
}

bool KyCloudSyncController::takeReply(QNetworkReply* reply, State step)
{
    reply->deleteLater();
    QNetworkAccessManager* manager = reply->manager();
    const bool current = m_state == step && manager && manager->property(kRunProperty).toULongLong() == m_run
        && manager->property(kPhaseProperty).toInt() == int(step);
    if (manager)
        manager->deleteLater();
    return current;
}

void KyCloudSyncController::setProgress(float progress)
{
    m_progress = progress;
    emit cloudSyncStatusUpdate(static_cast<int>(m_progress));
}

void KyCloudSyncController::fail(int errorCode, const QString& text)
{
    m_engine.reset();
    m_downloadedDocuments.clear();
    // The cloud's last sync stays as it was.
    m_exchangePartner.clear();
    m_errorText = text.isEmpty() ? failureText(errorCode) : text;
    // The text may hold names of tasks and attachments: only the code is traced.
    kyDebug() << "CLOUD SYNC FAILED:" << errorCode;
    setState(Idle);
    emit cloudSyncFailed(errorCode);
}

bool KyCloudSyncController::readInstallationId()
{
    m_deviceId = KyCloudService::installationId();
    if (m_deviceId.size() <= 9) {
        kyDebug() << "SYNC ERROR: NO UUID FOUND.";
        fail(LocalFailure, tr("This installation has no id; start the program once more."));
        return false;
    }
    return true;
}

void KyCloudSyncController::replyOnConfirmTokenFinished(QNetworkReply* pReply)
{
    if (!takeReply(pReply, ConfirmingToken))
        return;
    const KyCloudService::Reply reply = KyCloudService::read(pReply);
    if (!reply.ok()) {
        fail(reply.status == KyCloudService::Unreachable ? ServiceUnreachable : ServiceFailed, reply.errorText);
        return;
    }
    if (!KyCloudService::hasTag(reply.text, QStringLiteral("<success>"))) {
        fail(TokenInvalid);
        return;
    }
    setProgress(10);
    if (m_syncMode == FullPush) {
        setState(ReadyToUpload);
        sendUpdatesFromLocalTables();
        return;
    }
    if (!readInstallationId())
        return;
    m_redelivering = redeliveryOwed();
    if (!m_redelivering) {
        startDownloads();
        return;
    }
    // What the service sent in an earlier run was not stored: it is asked to
    // send all it holds again.
    setState(Redelivering);
    if (!sendReset(m_token, m_deviceId, false, &KyCloudSyncController::replyOnRedeliveryFinished, &m_refusal))
        fail(LocalFailure, m_refusal);
}

void KyCloudSyncController::replyOnRedeliveryFinished(QNetworkReply* pReply)
{
    if (!takeReply(pReply, Redelivering))
        return;
    const KyCloudService::Reply reply = KyCloudService::read(pReply);
    if (!reply.ok() || !KyCloudService::hasTag(reply.text, QStringLiteral("<status="))) {
        fail(reply.status == KyCloudService::Unreachable ? ServiceUnreachable : ServiceFailed,
             tr("The cloud service was asked to send again what could not be read last time, and did not agree. "
                "%1 Nothing was changed; the next sync asks again.")
                 .arg(reply.ok() ? tr("It answered: %1.").arg(reply.text.left(80)) : reply.errorText));
        return;
    }
    startDownloads();
}

void KyCloudSyncController::startDownloads()
{
    // What the service sends is kept in memory until all tables are in, but it
    // counts each as delivered once sent: until they are stored, all it holds is
    // owed again, so that whatever ends this run (a quit, a crash, a power cut)
    // loses none of it.
    if (!KyCloudOwed::owe(KyCloudOwed::Redelivery, m_exchangePartner)) {
        fail(LocalFailure,
             tr("Nothing was asked of the cloud: the settings file \"%1\" could not be written, and without it what "
                "the cloud sends would be lost if the sync were cut off. Check that the file and its folder may be "
                "written to. Nothing of this device was sent.")
                 .arg(QSettings().fileName()));
        return;
    }
    setState(Downloading);
    // One table after the other, in the order in which rows refer to each
    // other's tables: the service counts a table as delivered once it has sent
    // it, so a table it has not been asked for stays due to this device when
    // one before it fails.
    getUpdatesForTableUsingToken(syncedTables().constFirst());
}

void KyCloudSyncController::getUpdatesForTableUsingToken(const QString& table)
{
    QNetworkAccessManager* manager = newManager(&KyCloudSyncController::replyOnGetUpdatesForTableFinished);
    if (sent(manager, KyCloudService::get(manager, QStringLiteral("/cloud/getupdatelist.php"),
                                          { { QStringLiteral("TOKEN"), m_token },
                                            { QStringLiteral("TABLE"), table },
                                            { QStringLiteral("DEVICE"), m_deviceId } },
                                          &m_refusal)))
        ++m_downloadsOut;
}

void KyCloudSyncController::replyOnGetUpdatesForTableFinished(QNetworkReply* pReply)
{
    if (!takeReply(pReply, Downloading))
        return;
    const KyCloudService::Reply reply = KyCloudService::read(pReply);
    if (!reply.ok()) {
        const int http = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        downloadFailed(reply.status == KyCloudService::Unreachable ? ServiceUnreachable : ServiceFailed,
                       reply.errorText, http >= 200 && http <= 299);
        return;
    }
    if (!KySyncDocumentReader::read(reply.text).isSyncDocument()) {
        downloadFailed(ServiceFailed, tr("The cloud service sent changes that could not be read."), true);
        return;
    }
    m_downloadedDocuments << reply.text;
    setProgress(m_progress + 2);
    if (m_downloadsOut < syncedTables().size()) {
        getUpdatesForTableUsingToken(syncedTables().at(m_downloadsOut));
        return;
    }
    if (m_downloadedDocuments.size() == m_downloadsOut) {
        // Applied before the local changes are selected: what the cloud sent is
        // here first, logged as the cloud's, so that the upload never carries
        // it, nor an older copy of it, back over what another device wrote.
        if (!applyDownloadedDocuments())
            return;
        downloadsStored(true);
        kyDebug() << "NETWORK REPLY FINISHED. STARTING TRANSMISSION OF LOCAL CHANGES.";
        setState(ReadyToUpload);
        sendUpdatesFromLocalTables();
    }
}

void KyCloudSyncController::downloadFailed(int errorCode, const QString& why, bool answered)
{
    // The tables that came whole before it refer to none after it: they are
    // stored, since the service counts them as delivered. The ones after it were
    // not asked for and come with the next run.
    const int stored = m_downloadedDocuments.size();
    if (stored > 0 && !applyDownloadedDocuments())
        return;
    // Where the service sent the failed table (counting it as delivered, perhaps)
    // the redelivery owed since the downloads began stays owed; else all it sent
    // is stored now.
    if (!answered)
        downloadsStored(false);
    fail(errorCode, KyCloudRunTexts::downloadFailed(why, syncedTables().mid(0, stored), syncedTables().value(stored),
                                                    answered));
}

void KyCloudSyncController::downloadsStored(bool allTables)
{
    // A redelivery asked for in this run is owed until it has come whole.
    if (!allTables && m_redelivering)
        return;
    KyCloudOwed::settle(KyCloudOwed::Redelivery, m_exchangePartner);
    m_redelivering = false;
}

void KyCloudSyncController::sendUpdatesFromLocalTables()
{
    // Only at its step of a run: never before this run's downloads are applied.
    if (!m_engine || m_state != ReadyToUpload)
        return;
    if (!readInstallationId())
        return;
    const QString partner = m_syncMode == TwoWay ? m_exchangePartner : KySyncDocumentWriter::fullSyncRequestName();
    // Changes logged from here on carry this time or a later one and go with the next run.
    m_selectedAt = KyClock::currentDateTimeUtc();
    const QString document = m_engine->getChangesForSyncPartner(partner, false);
    kyDebug() << "NETWORK POST OF LOCAL CHANGES:" << document.size() << "characters";
    setProgress(40);
    setState(Uploading);
    QNetworkAccessManager* manager = newManager(&KyCloudSyncController::replyOnSendUpdatesFromLocalTablesFinished);
    sent(manager, KyCloudService::post(manager, QStringLiteral("/cloud/postupdatelist.php"),
                                       { { QStringLiteral("TOKEN"), m_token } },
                                       { { QStringLiteral("xml"), document }, { QStringLiteral("device"), m_deviceId } },
                                       &m_refusal));
}

bool KyCloudSyncController::applyDownloadedDocuments()
{
    QSqlDatabase db = masterDatabase();
    // The run tells its failure itself, once.
    const KyCallerTellsFailures told(db);
    QString why;
    bool received = false;
    KySqlRunner runner(db);
    bool databaseRefused = false;
    const bool ok = runner.transaction([&] {
        for (const QString& text : std::as_const(m_downloadedDocuments)) {
            const KySyncDocumentContent content = KySyncDocumentReader::read(text);
            KySyncApplier applier(db, m_exchangePartner);
            // Sent again whole, the cloud's rows may be older than what was changed here.
            if (m_redelivering)
                applier.keepUnsentChanges(KySyncPartners(db).lastSyncWithPartner(m_exchangePartner));
            const KySyncApplier::Outcome outcome = applier.apply(content);
            if (outcome != KySyncApplier::Applied) {
                why = applier.errorText();
                databaseRefused = outcome == KySyncApplier::Failed;
                return false;
            }
            m_serverAttachments << content.attachmentUids;
            received = received || holdsRows(content);
        }
        return true;
    });
    m_downloadedDocuments.clear();
    if (ok && received)
        m_storedReceivedRows = true;
    if (!ok) {
        m_serverAttachments.clear();
        if (why.isEmpty()) {
            // The transaction itself failed: its start or its commit.
            QString said = runner.lastErrorText();
            if (said.endsWith(QLatin1Char('.')))
                said.chop(1);
            why = tr("The database said: %1.").arg(said);
            databaseRefused = true;
        }
        // The service counts them as delivered: the redelivery owed since the
        // downloads began stays owed, and they are asked for again.
        fail(LocalFailure, KyCloudRunTexts::downloadsNotStored(why, databaseRefused));
    }
    return ok;
}

void KyCloudSyncController::replyOnSendUpdatesFromLocalTablesFinished(QNetworkReply* pReply)
{
    if (!takeReply(pReply, Uploading))
        return;
    const KyCloudService::Reply reply = KyCloudService::read(pReply);
    if (!reply.ok()) {
        // What was downloaded is applied already; the local changes go again next time.
        fail(reply.status == KyCloudService::Unreachable ? ServiceUnreachable : ServiceFailed,
             tr("The local changes could not be sent. %1").arg(reply.errorText));
        return;
    }
    setProgress(50);
    kyDebug() << "NETWORK REPLY ON REMOTE UPDATE REQUEST:" << reply.text.left(200);
    setProgress(60);

    m_pullList = m_serverAttachments;
    m_pushList = m_engine->getAttachmentListForSyncPartner(m_exchangePartner);
    kyDebug() << "CLOUD _serverSideAttachmentList: " << m_pullList;
    kyDebug() << "LOCAL _clientSideAttachmentList: " << m_pushList;
    setProgress(65);
    const QStringList server = m_pullList;
    const QStringList local = m_pushList;
    for (const QString& uid : server) {
        if (!uid.isEmpty())
            m_pushList.removeAll(uid);
    }
    for (const QString& uid : local) {
        if (!uid.isEmpty())
            m_pullList.removeAll(uid);
    }
    kyDebug() << "GOT TO SYNC (PUSH):" << m_pushList;
    kyDebug() << "GOT TO SYNC (PULL):" << m_pullList;
    const int transfers = m_pushList.size() + m_pullList.size();
    if (transfers > 0)
        m_attachmentStep = (100 - m_progress) / transfers;
    if (!m_pushList.isEmpty())
        pushAttachments();
    else if (!m_pullList.isEmpty())
        pullAttachments();
    else
        finishCloudSyncAndCleanUp();
}

void KyCloudSyncController::pushAttachments()
{
    setState(Pushing);
    m_pushPosition = 0;
    pushNextAttachment();
}

void KyCloudSyncController::pushNextAttachment()
{
    if (m_pushPosition < m_pushList.size())
        pushAttachmentForUID(m_pushList.at(m_pushPosition++));
}

void KyCloudSyncController::pushAttachmentForUID(const QString& uid)
{
    const QString document = m_engine->getChangedAttachment(uid, false);
    // The stored text is the Base64 of the file; it travels as the Base64 of that text.
    KySqlRunner runner(masterDatabase());
    bool found = false;
    const QVariant stored = runner.value(QStringLiteral("select attachment from nuattachments where uid = ?"),
                                         { uid }, &found);
    const QByteArray storedBytes = stored.typeId() == QMetaType::QByteArray ? stored.toByteArray()
                                                                            : stored.toString().toUtf8();
    const KyCloudService::Pairs form { { QStringLiteral("device"), m_deviceId },
                                       { QStringLiteral("xml"), document },
                                       { QStringLiteral("attachment"), QString::fromLatin1(storedBytes.toBase64()) } };
    QNetworkAccessManager* manager = newManager(&KyCloudSyncController::replyOnPushAttachmentForUIDFinished);
    if (!sent(manager, KyCloudService::post(manager, QStringLiteral("/cloud/postlargeupdatelist.php"),
                                            { { QStringLiteral("TOKEN"), m_token } }, form, &m_refusal)))
        return;
    kyDebug() << "POSTED XML (2000):" << document.left(2000);
}

void KyCloudSyncController::replyOnPushAttachmentForUIDFinished(QNetworkReply* pReply)
{
    if (!takeReply(pReply, Pushing))
        return;
    const KyCloudService::Reply reply = KyCloudService::read(pReply);
    if (!reply.ok()) {
        fail(reply.status == KyCloudService::Unreachable ? ServiceUnreachable : ServiceFailed,
             tr("An attachment could not be sent. %1").arg(reply.errorText));
        return;
    }
    kyDebug() << "NETWORK REPLY ON PUSH ATTACHMENT REQUEST - SIZE: " << reply.text.size();
    setProgress(m_progress + m_attachmentStep);
    if (m_pushPosition >= m_pushList.size()) {
        kyDebug() << "NETWORK PUSH ATTACHMENTS FINISHED. STARTING PULLING OF REMOTE CHANGES.";
        if (m_pullList.isEmpty())
            finishCloudSyncAndCleanUp();
        else
            pullAttachments();
    } else {
        pushNextAttachment();
    }
}

void KyCloudSyncController::pullAttachments()
{
    setState(Pulling);
    m_pullPosition = 0;
    pullNextAttachment();
}

void KyCloudSyncController::pullNextAttachment()
{
    if (m_pullPosition < m_pullList.size())
        pullAttachmentForUID(m_pullList.at(m_pullPosition++));
}

void KyCloudSyncController::pullAttachmentForUID(const QString& uid)
{
    QNetworkAccessManager* manager = newManager(&KyCloudSyncController::replyOnPullAttachmentForUIDFinished);
    manager->setObjectName(uid);
    sent(manager, KyCloudService::fetch(manager, QStringLiteral("/cloud/getattachment.php"),
                                        { { QStringLiteral("TOKEN"), m_token } },
                                        { { QStringLiteral("uid"), KySyncDocument::encodeValue(uid) },
                                          { QStringLiteral("device"), m_deviceId } },
                                        &m_refusal));
}

void KyCloudSyncController::replyOnPullAttachmentForUIDFinished(QNetworkReply* pReply)
{
    if (!takeReply(pReply, Pulling))
        return;
    const QString uid = m_pullList.value(m_pullPosition - 1);
    const KyCloudService::Reply reply = KyCloudService::read(pReply);
    if (!reply.ok()) {
        fail(reply.status == KyCloudService::Unreachable ? ServiceUnreachable : ServiceFailed,
             KyCloudRunTexts::attachmentNotFetched(uid, reply.errorText));
        return;
    }
    kyDebug() << ">>>>>>>>>>> FOR PULL ATTACHMENT URL: " << pReply->url().adjusted(QUrl::RemoveQuery).toString()
              << " FOR UID:" << (pReply->manager() ? pReply->manager()->objectName() : QString());
    setProgress(m_progress + m_attachmentStep);
    const KySyncDocumentContent content = KySyncDocumentReader::read(reply.text);
    KySyncApplier applier(masterDatabase(), m_exchangePartner);
    const KySyncApplier::Outcome outcome = applier.apply(content);
    if (outcome == KySyncApplier::NotSyncDocument) {
        fail(ServiceFailed,
             KyCloudRunTexts::attachmentNotFetched(uid, tr("The cloud service sent an answer that could not be read.")));
        return;
    }
    if (outcome == KySyncApplier::Failed) {
        fail(LocalFailure, KyCloudRunTexts::attachmentNotStored(uid, applier.errorText()));
        return;
    }
    if (holdsRows(content))
        m_storedReceivedRows = true;
    if (m_pullPosition >= m_pullList.size()) {
        kyDebug() << "NETWORK PULL ATTACHMENTS FINISHED. CLEANING UP.";
        finishCloudSyncAndCleanUp();
    } else {
        pullNextAttachment();
    }
}

void KyCloudSyncController::finishCloudSyncAndCleanUp()
{
    const KyCallerTellsFailures told(masterDatabase());
    if (!KySyncPartners(masterDatabase()).commitSyncWithPartner(m_exchangePartner, m_selectedAt)) {
        fail(LocalFailure, tr("The time of this sync could not be recorded; the next sync sends the changes again."));
        return;
    }
    if (m_syncMode == FullPush)
        KyCloudOwed::settle(KyCloudOwed::FullPush, m_exchangePartner);
    m_exchangePartner.clear();
    m_engine.reset();
    const QString text = KyClock::currentDateTime().toString(Qt::TextDate);
    QSettings settings;
    settings.setValue(QStringLiteral("lastCloudSync"), text);
    settings.setValue(QStringLiteral("lastCloudSyncDate"), KyClock::currentDate());
    settings.sync();
    kyDebug() << "SETTING LAST CLOUD SYNC TO:" << text;
    // Idle before the signal: whoever hears it may start the next run.
    setState(Idle);
    emit cloudSyncCompleted();
}
