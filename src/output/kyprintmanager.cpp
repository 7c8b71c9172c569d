#include "output/kyprintmanager.h"

#include "models/actionmodel.h"

KyPrintManager::KyPrintManager(QWidget* parent)
    : QDialog(parent)
{
}

void KyPrintManager::setActionModel(ActionModel* model)
{
    m_model = model;
}

ActionModel* KyPrintManager::actionModel() const
{
    return m_model;
}

void KyPrintManager::showPrintPreview()
{
}
