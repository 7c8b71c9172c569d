/*
 * Runs the four re-sync operations, each of which asks the user, takes hold of the cloud, acts and
 * lets go again. Three of them send a reset request and go on in resetAnswered, which picks the
 * next step by m_reset; pushing modified data only emits a signal. Replacing the cloud has a
 * second stage, in which a full push is requested after the wipe, and runFailed and runCompleted
 * settle how it ended.
 */
#include "preferences/kycloudresync.h"

#include "preferences/kypagenotices.h"
#include "storage/kydebug.h"
#include "sync/kycloudservice.h"
#include "sync/kycloudsynccontroller.h"
#include "widgets/kymessagebox.h"

#include <QSettings>
#include <QWidget>

namespace {
// Shown after both Pull Everything and Replace Local.
const char kPullText[] = "Your Application's sync status has been successfully reset. Please keep in mind that the "
                         "next sync with this Application will re-transfer all data from the Cloud.";
// Shown while the push is being started; the failure message it promises comes from runFailed.
const char kWipedText[] = "Your Application's sync status has been successfully reset and the data in the Cloud "
                          "has been deleted. All data of this device is being sent to the Cloud now, while this "
                          "message is open; if sending fails, a message says so, and the next sync sends it all.";
} // namespace

// The page is also the QObject parent and so deletes this object. The notices are only borrowed
// and are used without a null check, so they must be given and must outlive the operations.
KyCloudResync::KyCloudResync(QWidget* page, KyPageNotices* notices)
    : QObject(page), m_page(page), m_notices(notices)
{
}

void KyCloudResync::setCloudSyncController(KyCloudSyncController* controller)
{
    // Cuts the old connection first, so answers from a former controller no longer arrive and
    // setting the same one twice does not deliver an answer twice. A null controller just
    // detaches.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller)
        connect(m_controller, &KyCloudSyncController::resyncAnswered, this, &KyCloudResync::resetAnswered);
}

bool KyCloudResync::holdCloud()
{
    // Without a controller this succeeds with nothing held. A refusal is told to the user here, so
    // callers simply return.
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
    // Only the push that follows a wipe matters here. The failure of another kind of run leaves
    // the flag set, so the awaited push can still be reported. The advice in the message depends
    // on fullPushOwed(): while the push is owed, an ordinary sync is enough, otherwise the whole
    // operation has to be repeated.
    if (!m_awaitingFullPush || !m_controller || m_controller->syncMode() != KyCloudSyncController::FullPush)
        return;
    // Cleared before the message, so a further failure does not bring it up again.
    m_awaitingFullPush = false;
    // The user must know that the cloud now holds nothing of theirs.
    m_notices->inform(QStringLiteral("Replace Cloud: Data Not Sent"),
                      QStringLiteral("The data in the Cloud has been deleted, but the data of this device could not "
                                     "be sent to the Cloud: %1\n\nThe Cloud holds none of your data now. %2")
                          .arg(why, KyCloudSyncController::fullPushOwed()
                                        ? QStringLiteral("Press \"Synchronize now\" to send all data of this device "
                                                         "to the Cloud.")
                                        : QStringLiteral("Press \"Replace Cloud\" again to send the data of this "
                                                         "device to the Cloud.")));
}

void KyCloudResync::runCompleted()
{
    // The end of another kind of run does not count, because the emptied cloud is filled only by a
    // full push.
    if (m_controller && m_controller->syncMode() == KyCloudSyncController::FullPush)
        m_awaitingFullPush = false;
}

void KyCloudResync::sendReset(Reset reset)
{
    // Recorded before the request goes out, because the answer does not say which operation it
    // belongs to. Pull Everything and Replace Local send with the same arguments and differ only
    // in what follows the answer.
    m_reset = reset;
    QString refusal;
    if (m_controller && m_controller->sendResync(this, reset == ReplaceCloud, &refusal))
        return;
    // Nothing went out, so no answer will come to release the cloud later.
    releaseCloud();
    // Without an account or an installation id the controller only traces it.
    if (!refusal.isEmpty())
        m_notices->inform(QStringLiteral("Application Sync Reset Failed"), refusal);
}

void KyCloudResync::resetAnswered(QObject* holder, int answer, const QString& errorText)
{
    // The controller's signal carries the holder that asked; an answer meant for another holder
    // must not move this operation on.
    if (holder != this)
        return;
    if (answer == KyCloudSyncController::ResyncDone) {
        switch (m_reset) {
        case PullEverything:
            pulledEverything();
            break;
        case ReplaceLocal:
            replacedLocal();
            break;
        case ReplaceCloud:
            replacedCloud();
            break;
        }
        // Each follow-up step releases the cloud itself, so the release at the end is for failures
        // only.
        return;
    }
    // This text stands for ResyncRefused; the other failures replace it below.
    QString text = QStringLiteral("There has been an error resetting your Application's Cloud sync data. Please "
                                  "check your provided credentials.");
    if (answer == KyCloudSyncController::ResyncUnreachable) {
        text = errorText + QStringLiteral("\n\nNothing has been changed.");
    } else if (answer != KyCloudSyncController::ResyncRefused) {
        // A request that went out may have been carried out although no good
        // answer came: the controller keeps a wipe's full push owed, and a reset
        // needs nothing kept, since the cloud itself sends all again.
        if (m_reset == ReplaceCloud)
            text = errorText + QStringLiteral("\n\nThe Cloud may have deleted its data all the same: the next sync "
                                              "sends all data of this device to the Cloud.");
        else
            text = errorText + QStringLiteral("\n\nThe Cloud may have reset this device's sync data all the same: "
                                              "then the next sync re-transfers all data from the Cloud, and the "
                                              "Cloud's copies replace those on this device.");
    }
    // Released before the message, so a box left open does not keep the cloud held.
    releaseCloud();
    m_notices->inform(QStringLiteral("Application Sync Reset Failed"), text);
}

void KyCloudResync::pullEverything()
{
    // The order of the two conditions matters: the cloud is taken only after the user has
    // confirmed, so an open question blocks no sync and a cancelled one leaves nothing to release.
    // The other three operations keep the same order.
    if (m_notices->ask(QStringLiteral("Re-Sync with Cloud: Pull Everything"),
                       QStringLiteral("This will cause all data to be re-transmitted from the Cloud to your device. "
                                      "\n\nData on your device and in the Cloud will be replaced with data from the "
                                      "Cloud. Data on your device and not in the Cloud will not be deleted. \n\nThis "
                                      "cannot be undone. Are you sure you want to do this?"),
                       QStringLiteral("Pull Everything")) != KyMessageBox::Confirmed
        || !holdCloud())
        return;
    // The operation is not over when this returns: the cloud stays held until resetAnswered has
    // dealt with the answer.
    sendReset(PullEverything);
}

void KyCloudResync::pulledEverything()
{
    // The cloud is still held until inform has returned.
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
    sendReset(ReplaceLocal);
}

void KyCloudResync::replacedLocal()
{
    // The local tables are touched only after the cloud has confirmed the reset, so a refused or
    // failed request leaves the data on this device as it was.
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
    // An e-mail entry of fewer than 6 characters, a missing one included, counts as not logged in:
    // 5 are turned away, 6 pass. This path is only traced, and it has to release the cloud before
    // it returns.
    if (QSettings().value(KyCloudService::emailKey()).toString().size() < 6) {
        kyDebug() << "SYNC ERROR: NOT LOGGED IN";
        releaseCloud();
        return;
    }
    // No request is sent from here, so there is no answer to wait for and the cloud is released
    // right after the signal. The page goes along as the widget for a confirmation dialog.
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
    sendReset(ReplaceCloud);
}

void KyCloudResync::replacedCloud()
{
    // The controller has forgotten this device's last cloud sync and owes the
    // emptied cloud a full push. Other devices see an empty cloud until the push
    // has ended: it starts now, and the box does not hold it. A failure of the
    // push is told after the box.
    m_notices->notify(QStringLiteral("Application Sync Reset Completed"), QString::fromLatin1(kWipedText));
    // A re-sync and a run exclude each other, so this one must end before the push is asked for.
    releaseCloud();
    startFullPushAfterWipe();
    // The completion text was handed to notify above and is brought up only now, with the push
    // already requested.
    m_notices->showNotices();
}

void KyCloudResync::startFullPushAfterWipe()
{
    // Set before the signal, because a push that fails at once would otherwise be ignored by
    // runFailed. Without a controller there is no run to wait for, so the flag stays false.
    m_awaitingFullPush = m_controller != nullptr;
    emit fullPushSyncWithCloudRequested();
}
