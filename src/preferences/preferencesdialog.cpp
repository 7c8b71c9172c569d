#include "preferences/preferencesdialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

PreferencesDialog::PreferencesDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setWindowTitle(tr("Preferences"));
    auto* layout = new QVBoxLayout(this);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setWordWrap(true);
    layout->addWidget(m_pageLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    selectPage(0);
}

void PreferencesDialog::selectPage(int page)
{
    static const QStringList names = { tr("General"), tr("Storage"), tr("Cloud Sync"),
                                       tr("Update"), tr("Security") };
    m_page = (page >= 0 && page < names.size()) ? page : 0;
    m_pageLabel->setText(tr("%1: these settings cannot be changed in this version.")
                             .arg(names.at(m_page)));
}

void PreferencesDialog::setMasterWidget(QWidget* widget)
{
    m_masterWidget = widget;
}
