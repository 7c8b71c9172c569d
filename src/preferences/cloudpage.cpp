#include "preferences/cloudpage.h"


#include <QLabel>
#include <QVBoxLayout>

CloudPage::CloudPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* notice = new QLabel(tr("Synchronizing with the cloud is not available in this version."), this);
    notice->setWordWrap(true);
    layout->addWidget(notice);
    layout->addStretch();
}

void CloudPage::setCloudSyncController(KyCloudSyncController* controller)
{
    m_controller = controller;
}

KyCloudSyncController* CloudPage::cloudSyncController() const
{
    return m_controller;
}
