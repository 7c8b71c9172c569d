#include "preferences/updatepage.h"

#include <QLabel>
#include <QVBoxLayout>

UpdatePage::UpdatePage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* notice = new QLabel(tr("Checking for new releases is not available in this version."), this);
    notice->setWordWrap(true);
    layout->addWidget(notice);
    layout->addStretch();
}
