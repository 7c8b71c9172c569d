#include "output/kyimportmanager.h"

KyImportManager::KyImportManager(QObject* parent)
    : QObject(parent)
{
}

void KyImportManager::startImport()
{
}
