/*
 * Collects a new password, its confirmation and, where the level has one, the current password.
 * setAuthenticationLevel prepares the fields for a level, and verifyInputAndAccept checks them
 * against that same level; after acceptance the caller fetches the result with newPassword().
 */
#include "preferences/kychangepassworddialog.h"

#include "preferences/kylevelpasswords.h"
#include "preferences/kypassworddialoglayout.h"
#include "storage/kydebug.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>

KyChangePasswordDialog::KyChangePasswordDialog(QWidget* parent)
    : QDialog(parent)
{
    KyPasswordDialogLayout form(this, tr("Password"), tr("Set new Password"));
    m_title = form.title();
    m_error = form.error();
    m_currentPassword = form.passwordField(QStringLiteral("currentPassword"));
    m_newPassword = form.passwordField(QStringLiteral("newPassword"));
    m_confirmation = form.passwordField(QStringLiteral("confirmPassword"));
    form.addPasswordRow(2, tr("Current Password:"), m_currentPassword);
    form.addSpace(3, 12);
    form.addPasswordRow(4, tr("New Password:"), m_newPassword);
    form.addPasswordRow(5, tr("Confirm Password:"), m_confirmation);
    QDialogButtonBox* buttons = form.finish(tr("&Set new Password"));
    connect(buttons, &QDialogButtonBox::accepted, this, &KyChangePasswordDialog::verifyInputAndAccept);
    // Gives the dialog a title and a focused field even before the caller has chosen a level.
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
    // Without a stored password there is nothing to compare, so the current-password field is
    // disabled and typing starts in the next one.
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
    // Checked first, so a typing slip is told before the current password is looked at. Two empty
    // fields are equal, so newPassword() can be empty after acceptance.
    if (m_newPassword->text() != m_confirmation->text()) {
        m_error->setText(tr("New Password and Confirmation do not match. Pleasy verify."));
        return;
    }
    // Asks the store again instead of relying on whether the field is enabled; a level without a
    // password skips the comparison.
    if (KyLevelPasswords::hasPassword(m_level)
        && !KyLevelPasswords::matches(m_level, m_currentPassword->text())) {
        m_error->setText(tr("Input for Current Password is wrong. Please verify."));
        return;
    }
    m_error->clear();
    accept();
}
