#ifndef KYCLOUDSYNCCONTROLLER_H
#define KYCLOUDSYNCCONTROLLER_H

#include <QObject>

// Synchronisation with the cloud service. Not built yet: a request does nothing
// and no run ever completes.
class KyCloudSyncController : public QObject
{
    Q_OBJECT
public:
    explicit KyCloudSyncController(QObject* parent = nullptr);

public slots:
    void requestSyncWithCloud();
    void requestFullPushSyncWithCloud();

signals:
    void cloudSyncCompleted();
};

#endif // KYCLOUDSYNCCONTROLLER_H
