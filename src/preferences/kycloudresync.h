#ifndef KYCLOUDRESYNC_H
#define KYCLOUDRESYNC_H

#include <QObject>
#include <QPointer>
#include <QString>

class KyCloudSyncController;
class KyPageNotices;
class QWidget;

// The re-sync operations of the cloud page, each from the user's confirmation to its
// end: Pull Everything, Replace Local, Push Modified and Replace Cloud, and after
// Replace Cloud the full push that fills the emptied cloud again. Each holds the cloud
// from its confirmation to its end, so that no run can read or write what it resets,
// and none starts while a run is under way; the page's account requests take the
// same hold. The cloud sync controller sends their requests and keeps what they
// leave owed; the boxes show on the page.
class KyCloudResync : public QObject
{
    Q_OBJECT
public:
    KyCloudResync(QWidget* page, KyPageNotices* notices);

    void setCloudSyncController(KyCloudSyncController* controller);

    // Holds the cloud; tells the user when it is busy. The holder ends the hold with
    // releaseCloud, the page at the latest when it goes.
    bool holdCloud();
    void releaseCloud();

    // Each asks the user first.
    void pullEverything();
    void replaceLocal();
    void pushModified();
    void replaceCloud();

    // A cloud run has ended: a full push after Replace Cloud that failed is told.
    void runFailed(const QString& why);
    void runCompleted();

signals:
    void resetAllTablesRequested();
    void resetSyncWithPartnerRequested(QString syncPartnerUID, QWidget* confirmDialogAttachedTo);
    void fullPushSyncWithCloudRequested();

private:
    enum Reset { PullEverything, ReplaceLocal, ReplaceCloud };

    void sendReset(Reset reset);
    // The controller's answer to the reset sent last; on failure shows the box and ends the hold.
    void resetAnswered(QObject* holder, int answer, const QString& errorText);
    void pulledEverything();
    void replacedLocal();
    void replacedCloud();
    void startFullPushAfterWipe();

    QWidget* m_page;
    KyPageNotices* m_notices;
    // The main window's; a page kept longer than its controller must not call a gone one.
    QPointer<KyCloudSyncController> m_controller;
    Reset m_reset = PullEverything;   // the one sent last
    // The cloud was wiped and its full push has not ended yet.
    bool m_awaitingFullPush = false;
};

#endif // KYCLOUDRESYNC_H
