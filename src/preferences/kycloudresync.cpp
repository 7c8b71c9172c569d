#include "preferences/kycloudresync.h"

#include "preferences/kypagenotices.h"
#include "storage/kycredentialstore.h"
#include "storage/kydebug.h"
#include "sync/kycloudservice.h"
#include "sync/kycloudsynccontroller.h"
#include "widgets/kymessagebox.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QWidget>

namespace {
const char kPullText[] = "Your Application's sync status has been successfully reset. Please keep in mind that the "
                         "next sync with this Application will re-transfer all data from the Cloud.";
const char kWipedText[] = "Your Application's sync status has been successfully reset and the data in the Cloud "
                          "has been deleted. All data of this device is being sent to the Cloud now, while this "
                          "message is open; if sending fails, a message says so, and the next sync sends it all.";
} // namespace

KyCloudResync::KyCloudResync(QWidget* page, KyPageNotices* notices)
    : QObject(page), m_page(page), m_notices(notices)
{
}

void KyCloudResync::setCloudSyncController(KyCloudSyncController* controller)
{
    m_controller = controller;
}

bool KyCloudResync::holdCloud()
{
    if (!m_controller || m_controller->beginResync(this))
        return true;
    m_notices->inform(QStringLiteral("Cloud Sync Under Way"),
                      QStringLiteral("A cloud sync or another re-sync operation is under way. Try again when it has "
                                     "ended. Nothing has been changed."));
    return false;
}

void KyCloudResync::releaseCloud()
{
    if (m_controller)
        m_controller->endResync(this);
}

void KyCloudResync::runFailed(const QString& why)
{
    if (!m_awaitingFullPush || !m_controller || m_controller->syncMode() != KyCloudSyncController::FullPush)
        return;
    m_awaitingFullPush = false;
    // The user must know that the cloud now holds nothing of theirs.
    m_notices->inform(QStringLiteral("Replace Cloud: Data Not Sent"),
                      QStringLiteral("The data in the Cloud has been deleted, but the data of this device could not "
                                     "be sent to the Cloud: %1\n\nThe Cloud holds none of your data now. %2")
                          .arg(why, m_pushOwed ? QStringLiteral("Press \"Synchronize now\" to send all data of this "
                                                                "device to the Cloud.")
                                               : QStringLiteral("Press \"Replace Cloud\" again to send the data of "
                                                                "this device to the Cloud.")));
}

void KyCloudResync::runCompleted()
{
    if (m_controller && m_controller->syncMode() == KyCloudSyncController::FullPush)
        m_awaitingFullPush = false;
}

void KyCloudResync::sendReset(bool wipe, void (KyCloudResync::*slot)(QNetworkReply*))
{
    kyDebug() << "RESETTING DEVICE";
    QString token;
    KyCredentialStore::readSecret(KyCloudService::tokenKey(), &token);
    if (token.size() < 10) {
        kyDebug() << "SYNC ERROR: NOT LOGGED IN";
        releaseCloud();
        return;
    }
    const QString device = KyCloudService::installationId();
    if (device.size() < 10) {
        kyDebug() << "SYNC ERROR: NO UUID FOUND.";
        releaseCloud();
        return;
    }
    KyCloudService::Pairs query { { QStringLiteral("TOKEN"), token }, { QStringLiteral("DEVICE"), device } };
    if (wipe)
        query << qMakePair(QStringLiteral("WIPE"), QStringLiteral("YES"));
    auto* manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, slot);
    connect(manager, &QNetworkAccessManager::finished, manager, &QObject::deleteLater);
    QString refusal;
    if (!KyCloudService::get(manager, QStringLiteral("/cloud/resetsync.php"), query, &refusal)) {
        delete manager;
        releaseCloud();
        m_notices->inform(QStringLiteral("Application Sync Reset Failed"), refusal);
    }
}

bool KyCloudResync::resetSucceeded(QNetworkReply* pReply, bool wipe)
{
    pReply->deleteLater();
    const KyCloudService::Reply reply = KyCloudService::read(pReply);
    kyDebug() << "NETWORK RESET DEVICE REPLY:" << reply.text.left(200);
    if (reply.ok() && KyCloudService::hasTag(reply.text, QStringLiteral("<status=")))
        return true;
    QString text = QStringLiteral("There has been an error resetting your Application's Cloud sync data. Please "
                                  "check your provided credentials.");
    if (!reply.ok()) {
        // A wipe that went out may have been carried out although no answer came.
        text = reply.errorText
            + (wipe && reply.status != KyCloudService::Unreachable
                   ? QStringLiteral("\n\nThe Cloud may have deleted its data all the same. Press \"Replace Cloud\" "
                                    "again once the service answers.")
                   : QStringLiteral("\n\nNothing has been changed."));
    }
    releaseCloud();
    m_notices->inform(QStringLiteral("Application Sync Reset Failed"), text);
    return false;
}

void KyCloudResync::pullEverything()
{
    if (m_notices->ask(QStringLiteral("Re-Sync with Cloud: Pull Everything"),
                       QStringLiteral("This will cause all data to be re-transmitted from the Cloud to your device. "
                                      "\n\nData on your device and in the Cloud will be replaced with data from the "
                                      "Cloud. Data on your device and not in the Cloud will not be deleted. \n\nThis "
                                      "cannot be undone. Are you sure you want to do this?"),
                       QStringLiteral("Pull Everything")) != KyMessageBox::Confirmed
        || !holdCloud())
        return;
    sendReset(false, &KyCloudResync::replyCloudPullEverythingRequestFinished);
}

void KyCloudResync::replyCloudPullEverythingRequestFinished(QNetworkReply* pReply)
{
    if (!resetSucceeded(pReply, false))
        return;
    m_notices->inform(QStringLiteral("Application Sync Reset Completed"), QString::fromLatin1(kPullText));
    releaseCloud();
}

void KyCloudResync::replaceLocal()
{
    if (m_notices->ask(QStringLiteral("Re-Sync with Cloud: Replace Local"),
                       QStringLiteral("This will cause all data on your device to be deleted and replaced with the "
                                      "data stored in the Cloud. \n\nThis action cannot be undone. Are you sure you "
                                      "want to do this?"),
                       QStringLiteral("Replace Local")) != KyMessageBox::Confirmed
        || !holdCloud())
        return;
    sendReset(false, &KyCloudResync::replyCloudReplaceEverythingOnLocalDeviceRequestFinished);
}

void KyCloudResync::replyCloudReplaceEverythingOnLocalDeviceRequestFinished(QNetworkReply* pReply)
{
    if (!resetSucceeded(pReply, false))
        return;
    emit resetAllTablesRequested();
    m_notices->inform(QStringLiteral("Application Sync Reset Completed"), QString::fromLatin1(kPullText));
    releaseCloud();
}

void KyCloudResync::pushModified()
{
    if (m_notices->ask(QStringLiteral("Re-Sync with Cloud: Push Modified"),
                       QStringLiteral("This will cause all data that has been created or modified on your device to "
                                      "be re-transmitted to the Cloud.\n\nData on your device and in the Cloud will "
                                      "be replaced in the Cloud with the version stored on your device and pushed on "
                                      "to all other devices. Data from the Cloud that has not been modified on your "
                                      "device will remain unmodified on your device. \n\nThis action cannot be "
                                      "undone. Are you sure you want to do this?"),
                       QStringLiteral("Push Modified")) != KyMessageBox::Confirmed
        || !holdCloud())
        return;
    kyDebug() << "RESETTING DEVICE";
    if (QSettings().value(KyCloudService::emailKey()).toString().size() < 6) {
        kyDebug() << "SYNC ERROR: NOT LOGGED IN";
        releaseCloud();
        return;
    }
    emit resetSyncWithPartnerRequested(KyCloudService::partnerName(), m_page);
    releaseCloud();
}

void KyCloudResync::replaceCloud()
{
    if (m_notices->ask(QStringLiteral("Re-Sync with Cloud: Replace Cloud"),
                       QStringLiteral("This will cause all data from the cloud to be deleted and replaced with the "
                                      "data stored on this device. \n\nThe data will be pushed from the cloud to all "
                                      "other devices syncing with this account (existing items will be "
                                      "overwritten). Items created on other devices, that have not been synced to "
                                      "this device, are not modified. \n\nThis action cannot be undone. Are you sure "
                                      "you want to do this?"),
                       QStringLiteral("Replace Cloud")) != KyMessageBox::Confirmed
        || !holdCloud())
        return;
    sendReset(true, &KyCloudResync::replyCloudReplaceEverythingInCloudRequestFinished);
}

void KyCloudResync::replyCloudReplaceEverythingInCloudRequestFinished(QNetworkReply* pReply)
{
    if (!resetSucceeded(pReply, true))
        return;
    // The cloud is empty now: until a full push has ended, every later run
    // sends all rows of this device, also those that came from the cloud.
    QString why;
    if (!KyCloudSyncController::forgetLastCloudSync(&why))
        kyDebug() << "The cloud's sync time could not be forgotten:" << why;
    m_pushOwed = KyCloudSyncController::oweFullPush();
    // Other devices see an empty cloud until the push has ended: it starts now,
    // and the box does not hold it. A failure of the push is told after the box.
    m_notices->notify(QStringLiteral("Application Sync Reset Completed"), QString::fromLatin1(kWipedText));
    releaseCloud();
    startFullPushAfterWipe();
    m_notices->showNotices();
}

void KyCloudResync::startFullPushAfterWipe()
{
    m_awaitingFullPush = m_controller != nullptr;
    emit fullPushSyncWithCloudRequested();
}
