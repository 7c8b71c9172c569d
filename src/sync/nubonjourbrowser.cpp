#include "sync/nubonjourbrowser.h"

NuBonjourBrowser::NuBonjourBrowser(QObject* parent)
    : QObject(parent)
{
}

void NuBonjourBrowser::browseForServiceType(const QString& serviceType)
{
    m_serviceType = serviceType;
}
