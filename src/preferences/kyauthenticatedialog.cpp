/*
 * Checks a typed password against the protection levels and records the one it unlocks. The button
 * and accept() both lead to verifyInputAndAccept, the one place that closes the dialog as
 * accepted.
 */
#include "preferences/kyauthenticatedialog.h"

#include "preferences/kylevelpasswords.h"
#include "preferences/kypassworddialoglayout.h"
#include "storage/kydebug.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>

KyAuthenticateDialog::KyAuthenticateDialog(QWidget* parent)
    : QDialog(parent)
{
    KyPasswordDialogLayout form(this, tr("Authorize"), tr("Enter Password to Authorize"));
    m_error = form.error();
    m_password = form.passwordField(QStringLiteral("password"));
    form.addPasswordRow(2, tr("Password:"), m_password);
    QDialogButtonBox* buttons = form.finish(tr("&Authorize"));
    connect(buttons, &QDialogButtonBox::accepted, this, &KyAuthenticateDialog::verifyInputAndAccept);
    m_password->setFocus();
}

QString KyAuthenticateDialog::errorText() const
{
    return m_error->text();
}

bool KyAuthenticateDialog::isHashValidForLevel(const QByteArray& passwordUtf8, int level) const
{
    return KyLevelPasswords::matches(level, QString::fromUtf8(passwordUtf8));
}

void KyAuthenticateDialog::accept()
{
    // Code that calls accept() directly has to pass the same check as the button.
    verifyInputAndAccept();
}

void KyAuthenticateDialog::verifyInputAndAccept()
{
    kyDebug() << "KyAuthenticateDialog::verifyInputAndAccept";
    const QByteArray typed = m_password->text().toUtf8();
    // Empty input skips the search and gets the same message as a wrong password.
    if (!typed.isEmpty()) {
        for (int level : KyLevelPasswords::unlockOrder()) {
            if (isHashValidForLevel(typed, level)) {
                m_level = level;
                m_error->clear();
                // The base method is named outright, since a plain accept() would come back here
                // without end. The level is set first, so it is ready when the dialog closes.
                QDialog::accept();
                return;
            }
        }
    }
    m_error->setText(tr("Password does not match any Authentication Level. Please verify."));
}
