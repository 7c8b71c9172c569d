/*
 * Decides from the stored settings whether a release check is due, sends it, and shows the outcome
 * in a message box. The request and its answer are separate steps: checkForUpdate returns once the
 * request is sent, and the network manager's finished signal brings the reply to the handler. The
 * automatic path clears m_userInitiated first, which makes the handler keep quiet when there is
 * nothing newer. checkFinished reports failed checks as well as answered ones.
 */
#include "sync/kyupdatemanager.h"

#include "panels/kywindowowner.h"
#include "storage/kyclock.h"
#include "storage/kydebug.h"
#include "sync/kycloudservice.h"
#include "sync/kyreleasecheck.h"

#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>

KyUpdateManager::KyUpdateManager(QObject* parent)
    : QObject(parent)
{
}

QDate KyUpdateManager::nextCheckDate()
{
    QSettings settings;
    const int interval = settings.value(QStringLiteral("updateCheckFrequency"), 1).toInt();
    // Zero switches the automatic check off; the null date is how autocheckForUpdates learns of
    // it. A missing setting counts as 1, a daily check.
    if (interval == 0)
        return QDate();
    const QDate last = settings.value(QStringLiteral("lastUpdateCheckDate")).toDate();
    if (!last.isValid())
        return KyClock::currentDate();
    // With a last check on the 3rd, interval 1 is due on the 4th and interval 2 on the 10th. An
    // unknown interval is due today, like a missing last date, so it leads to a check rather than
    // to none.
    switch (interval) {
    case 1:
        return last.addDays(1);
    case 2:
        return last.addDays(7);
    case 3:
        return last.addMonths(1);   // clamped to the end of a shorter month
    default:
        return KyClock::currentDate();
    }
}

void KyUpdateManager::autocheckForUpdates()
{
    if (!KyCloudService::isSetUp()) {
        kyDebug() << "KyUpdateManager: no cloud service is set up; no release check.";
        return;
    }
    const QDate due = nextCheckDate();
    if (!due.isValid())
        return;
    m_userInitiated = false;
    if (KyClock::currentDate() < due)
        return;
    checkForUpdate();
}

void KyUpdateManager::checkForUpdate()
{
    // Every check gets a manager of its own, which the reply handler disposes of. The connection
    // is made before sending so that the finished signal has its receiver.
    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &KyUpdateManager::replyCheckForUpdateRequestFinished);
    QString refusal;
    if (!KyReleaseCheck::send(m_manager, &refusal)) {
        kyDebug() << "KyUpdateManager:" << refusal;
        // No reply will come to clean up after a refused request, so the manager goes here and
        // listeners are told at once.
        delete m_manager;
        emit checkFinished(false, false);
    }
}

void KyUpdateManager::replyCheckForUpdateRequestFinished(QNetworkReply* pReply)
{
    // Deletion waits for the event loop, so the reply can still be read below, and the early
    // return needs no clean-up of its own.
    pReply->deleteLater();
    if (pReply->manager())
        pReply->manager()->deleteLater();
    const KyReleaseCheck::Outcome outcome = KyReleaseCheck::read(pReply);
    if (!outcome.valid) {
        kyDebug() << "No valid version information received." << outcome.errorText;
        emit checkFinished(false, false);
        return;
    }
    // Reached only with a valid answer: a failed check stores no time and so does not count as
    // done.
    KyReleaseCheck::storeCheckTime();
    // Sent before the box opens, since exec() would hold listeners up until the user closes it.
    emit checkFinished(true, outcome.newer);
    if (!outcome.newer && !m_userInitiated)
        return;

    QMessageBox box;
    box.setObjectName(QStringLiteral("updateOutcomeBox"));
    box.setWindowModality(Qt::WindowModal);
    box.setWindowTitle(tr("Merivon Update Check"));
    QPushButton* download = nullptr;
    QPushButton* info = nullptr;
    box.setText(KyReleaseCheck::outcomeHeadline(outcome));
    box.setInformativeText(KyReleaseCheck::outcomeExplanation(outcome));
    if (outcome.newer && !KyReleaseCheck::downloadPage().isEmpty()) {
        download = box.addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
        info = box.addButton(QStringLiteral("Info"), QMessageBox::HelpRole);
        box.addButton(QStringLiteral("Close"), QMessageBox::RejectRole);
    } else {
        box.addButton(QStringLiteral("Close"), QMessageBox::AcceptRole);
    }
    KyWindowOwner::adopt(&box, nullptr);
    box.exec();
    // Both pointers stay null when the box offers only Close. Testing them first keeps a null
    // button from matching a null clickedButton().
    if (download && box.clickedButton() == download)
        KyReleaseCheck::openDownloadPage(false);
    else if (info && box.clickedButton() == info)
        KyReleaseCheck::openDownloadPage(true);
}
