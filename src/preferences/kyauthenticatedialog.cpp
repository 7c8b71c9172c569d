#include "preferences/kyauthenticatedialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

KyAuthenticateDialog::KyAuthenticateDialog(QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
    setWindowTitle(tr("Authorize"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Enter the password of a protection level:"), this));
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_password);
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: rgb(200,0,0)"));
    m_error->hide();
    layout->addWidget(m_error);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &KyAuthenticateDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString KyAuthenticateDialog::errorText() const
{
    return m_error->text();
}

void KyAuthenticateDialog::accept()
{
    // No password matches: say so and stay open for another try or Cancel.
    m_password->clear();
    m_error->setText(tr("The password does not match any protection level."));
    m_error->show();
}
