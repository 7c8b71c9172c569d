/*
 * Stores how often to look for updates and runs a check on demand. The check is asynchronous:
 * checkForUpdatePressed sends the request and returns, and replyCheckForUpdateRequestFinished
 * later reads the answer, shows it and records the time. The button depends on KyCloudService,
 * which is asked when the page is built, whenever it is shown and after a request that could not
 * be sent.
 */
#include "preferences/updatepage.h"

#include "storage/kydebug.h"
#include "sync/kycloudservice.h"
#include "sync/kyreleasecheck.h"
#include "widgets/kymessagebox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

UpdatePage::UpdatePage(QWidget* parent)
    : QWidget(parent)
{
    auto* group = new QGroupBox(tr("Auto Update"), this);
    auto* grid = new QGridLayout;
    auto* frequency = new QComboBox(group);
    frequency->setObjectName(QStringLiteral("updateFrequency"));
    frequency->addItems({ tr("Manually"), tr("Daily"), tr("Weekly"), tr("Monthly") });
    // The row is the stored value: 0 manually, 1 daily, 2 weekly, 3 monthly. Daily applies when
    // nothing is stored. The signal is connected only afterwards, so loading the value does not
    // write it back.
    frequency->setCurrentIndex(QSettings().value(QStringLiteral("updateCheckFrequency"), 1).toInt());
    connect(frequency, &QComboBox::currentIndexChanged, this, &UpdatePage::changeAutoupdateCheckFrequencySelection);
    m_lastCheck = new QLabel(tr("Last check for Updates: "), group);
    m_lastCheck->setObjectName(QStringLiteral("updateLastCheck"));
    m_lastCheck->setFont(QFont(QStringLiteral("Helvetica"), 10, QFont::Normal));
    m_lastCheck->setWordWrap(true);
    m_checkNow = new QPushButton(tr("Check for Update..."), group);
    m_checkNow->setObjectName(QStringLiteral("updateCheckNow"));
    connect(m_checkNow, &QPushButton::clicked, this, &UpdatePage::checkForUpdatePressed);
    m_noService = new QLabel(group);
    m_noService->setObjectName(QStringLiteral("updateNoService"));
    m_noService->setFont(m_lastCheck->font());
    m_noService->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addWidget(m_checkNow);
    row->addStretch(1);
    grid->addWidget(new QLabel(tr("Check for updates:"), group), 0, 0, Qt::AlignRight);
    grid->addWidget(frequency, 0, 1);
    grid->addWidget(m_lastCheck, 1, 1);
    grid->addLayout(row, 2, 1);
    grid->addWidget(m_noService, 3, 1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(grid);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
    verifyLastCheckLabel();
    verifyService();
}

void UpdatePage::verifyService()
{
    // Without a service the button would do nothing: it is off, and the page says why.
    const QString refusal = KyCloudService::refusal(false);
    // An empty refusal means that the service can be used, so this one string decides the button,
    // the text and its visibility together.
    m_checkNow->setEnabled(refusal.isEmpty());
    m_noService->setText(refusal);
    m_noService->setVisible(!refusal.isEmpty());
}

void UpdatePage::showEvent(QShowEvent* event)
{
    // The service may have been set up or removed since the page was last visible.
    verifyService();
    QWidget::showEvent(event);
}

void UpdatePage::verifyLastCheckLabel()
{
    // Rebuilds the whole text, which also replaces a failure message left by an earlier check.
    m_lastCheck->setText(tr("Last check for Updates: ")
                         + QSettings().value(QStringLiteral("lastUpdateCheck"), QStringLiteral("Never")).toString());
}

void UpdatePage::changeAutoupdateCheckFrequencySelection(int index)
{
    QSettings settings;
    settings.setValue(QStringLiteral("updateCheckFrequency"), index);
    settings.sync();
    kyDebug() << "changeAutoupdateCheckFrequencySelection:" << index;
}

void UpdatePage::checkForUpdatePressed()
{
    // Each check gets its own manager. Overwriting m_manager does not end an earlier check, whose
    // manager stays a child of the page and deletes itself when finished.
    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &UpdatePage::replyCheckForUpdateRequestFinished);
    // Connected second and therefore run second: the reply handler, message box included,
    // completes before the manager is scheduled for deletion.
    connect(m_manager, &QNetworkAccessManager::finished, m_manager, &QObject::deleteLater);
    if (!KyReleaseCheck::send(m_manager)) {
        // With no request under way, finished would not come to remove the manager. The service is
        // then asked again, so the page can show why.
        delete m_manager;
        verifyService();
    }
}

void UpdatePage::replyCheckForUpdateRequestFinished(QNetworkReply* pReply)
{
    // Deletion waits until control returns to the event loop, so the reply can still be read
    // below.
    pReply->deleteLater();
    const KyReleaseCheck::Outcome outcome = KyReleaseCheck::read(pReply);
    if (!outcome.valid) {
        kyDebug() << "No valid version information received.";
        // The reason, when there is one beyond the reply itself, follows the sentence once.
        m_lastCheck->setText(QStringLiteral("No valid version information received. Please check your network "
                                            "connection.")
                             + (outcome.errorText.isEmpty() ? QString() : QLatin1Char(' ') + outcome.errorText));
        // Leaves before storeCheckTime, so a failed check does not count as the last one.
        return;
    }
    KyMessageBox box(this);
    box.setWindowTitle(tr("Merivon Update Check"));
    box.setText(KyReleaseCheck::outcomeHeadline(outcome));
    box.setInformativeText(KyReleaseCheck::outcomeExplanation(outcome));
    // A newer release alone is not enough: without a page to open, the box gets just a Close
    // button.
    const bool offerPage = outcome.newer && !KyReleaseCheck::downloadPage().isEmpty();
    if (offerPage) {
        box.setConfirmButton(QStringLiteral("Download"));
        box.setInfoButton(QStringLiteral("Info"));
        box.setCancelButton(QStringLiteral("Close"));
    } else {
        box.setConfirmButton(QStringLiteral("Close"));
    }
    const int result = box.exec();
    kyDebug() << "DIALOG RETURN VALUE: " << result;
    // offerPage is tested again because Close takes the confirm button's place when there is no
    // offer, and pressing it must not open a page. The argument tells Info (true) from Download
    // (false).
    if (offerPage && (result == KyMessageBox::Confirmed || result == KyMessageBox::InfoRequested))
        KyReleaseCheck::openDownloadPage(result == KyMessageBox::InfoRequested);
    // Recorded whichever button was pressed, and before the label reads the time back from the
    // settings.
    KyReleaseCheck::storeCheckTime();
    verifyLastCheckLabel();
}
