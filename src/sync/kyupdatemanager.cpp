#include "sync/kyupdatemanager.h"

KyUpdateManager::KyUpdateManager(QObject* parent)
    : QObject(parent)
{
}

void KyUpdateManager::autocheckForUpdates()
{
}
