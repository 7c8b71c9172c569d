#include "sync/kycloudsynccontroller.h"

#include "storage/kydebug.h"

KyCloudSyncController::KyCloudSyncController(QObject* parent)
    : QObject(parent)
{
}

void KyCloudSyncController::requestSyncWithCloud()
{
    kyDebug() << "KyCloudSyncController::requestSyncWithCloud: cloud sync is not available.";
}

void KyCloudSyncController::requestFullPushSyncWithCloud()
{
    kyDebug() << "KyCloudSyncController::requestFullPushSyncWithCloud: cloud sync is not available.";
}
