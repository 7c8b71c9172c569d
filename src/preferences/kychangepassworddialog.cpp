#include "preferences/kychangepassworddialog.h"

#include "preferences/kylevelpasswords.h"
#include "storage/kydebug.h"
#include "widgets/kyfontfallback.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KyChangePasswordDialog::KyChangePasswordDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Password"));
    setWindowModality(Qt::WindowModal);
    const QFont titleFont = kyFallbackFont(QStringLiteral("Helvetica"), 14, QFont::Black);
    const QFont textFont = kyFallbackFont(QStringLiteral("Helvetica"), 11, QFont::Normal);

    m_title = new QLabel(tr("Set new Password"), this);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_currentPassword = new QLineEdit(this);
    m_currentPassword->setObjectName(QStringLiteral("currentPassword"));
    m_newPassword = new QLineEdit(this);
    m_newPassword->setObjectName(QStringLiteral("newPassword"));
    m_confirmation = new QLineEdit(this);
    m_confirmation->setObjectName(QStringLiteral("confirmPassword"));
    for (QLineEdit* field : { m_currentPassword, m_newPassword, m_confirmation })
        field->setEchoMode(QLineEdit::Password);
    m_error = new QLabel(this);
    m_error->setFont(textFont);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setStyleSheet(QStringLiteral("color: red"));
    // Room for two lines of message from the start: the dialog's size is fixed.
    m_error->setWordWrap(true);
    m_error->setMinimumHeight(2 * m_error->fontMetrics().lineSpacing());

    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    grid->setColumnMinimumWidth(1, 270);
    grid->addWidget(m_title, 0, 0, 1, 2, Qt::AlignHCenter);
    grid->setRowMinimumHeight(1, 16);
    auto* currentLabel = new QLabel(tr("Current Password:"), this);
    currentLabel->setBuddy(m_currentPassword);
    grid->addWidget(currentLabel, 2, 0, Qt::AlignRight);
    grid->addWidget(m_currentPassword, 2, 1);
    grid->setRowMinimumHeight(3, 12);
    auto* newLabel = new QLabel(tr("New Password:"), this);
    newLabel->setBuddy(m_newPassword);
    grid->addWidget(newLabel, 4, 0, Qt::AlignRight);
    grid->addWidget(m_newPassword, 4, 1);
    auto* confirmLabel = new QLabel(tr("Confirm Password:"), this);
    confirmLabel->setBuddy(m_confirmation);
    grid->addWidget(confirmLabel, 5, 0, Qt::AlignRight);
    grid->addWidget(m_confirmation, 5, 1);
    grid->addWidget(m_error, 6, 0, 1, 2);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* setButton = buttons->addButton(tr("&Set new Password"), QDialogButtonBox::AcceptRole);
    setButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &KyChangePasswordDialog::verifyInputAndAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    setFixedSize(450, layout->sizeHint().height());
    setAuthenticationLevel(0);
}

void KyChangePasswordDialog::setAuthenticationLevel(int level)
{
    kyDebug() << "KyChangePasswordDialog::setAuthenticationLevel" << level;
    m_level = level;
    if (level >= 0 && level <= 5)
        m_title->setText(tr("Set new Password for Classification L%1").arg(level));
    else if (level == KyLevelPasswords::universalLevel)
        m_title->setText(tr("Set new Universal Password"));
    else
        return;
    const bool hasPassword = KyLevelPasswords::hasPassword(level);
    m_currentPassword->setEnabled(hasPassword);
    if (hasPassword)
        m_currentPassword->setFocus();
    else
        m_newPassword->setFocus();
}

QString KyChangePasswordDialog::newPassword() const
{
    return m_newPassword->text();
}

QString KyChangePasswordDialog::titleText() const
{
    return m_title->text();
}

QString KyChangePasswordDialog::errorText() const
{
    return m_error->text();
}

void KyChangePasswordDialog::verifyInputAndAccept()
{
    kyDebug() << "KyChangePasswordDialog::verifyInputAndAccept";
    if (m_newPassword->text() != m_confirmation->text()) {
        m_error->setText(tr("New Password and Confirmation do not match. Please verify."));
        return;
    }
    if (KyLevelPasswords::hasPassword(m_level)
        && !KyLevelPasswords::matches(m_level, m_currentPassword->text())) {
        m_error->setText(tr("Input for Current Password is wrong. Please verify."));
        return;
    }
    m_error->clear();
    accept();
}
