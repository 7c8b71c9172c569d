#ifndef CLOUDPAGE_H
#define CLOUDPAGE_H

#include <QPointer>
#include <QWidget>

class KyCloudSyncController;

// The Cloud Sync page of the preferences. Not built yet: it says that cloud
// sync is not available and asks for nothing.
class CloudPage : public QWidget
{
    Q_OBJECT
public:
    explicit CloudPage(QWidget* parent = nullptr);

    void setCloudSyncController(KyCloudSyncController* controller);
    KyCloudSyncController* cloudSyncController() const;

signals:
    void resetAllTablesRequested();
    void resetSyncWithPartnerRequested(QString syncPartnerUID, QWidget* confirmDialogAttachedTo);
    void fullPushSyncWithCloudRequested();
    void syncNowWithCloudRequested();

private:
    KyCloudSyncController* m_controller = nullptr;   // the main window's, alive as long as it
};

#endif // CLOUDPAGE_H
