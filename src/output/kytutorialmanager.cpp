#include "output/kytutorialmanager.h"

#include <QWidget>

KyTutorialManager::KyTutorialManager(QObject* parent)
    : QObject(parent)
{
}

void KyTutorialManager::createDatabaseEntries(QWidget* parent, int tutorial)
{
    Q_UNUSED(parent);
    Q_UNUSED(tutorial);
}

void KyTutorialManager::openTutorial(int page)
{
    Q_UNUSED(page);
}
