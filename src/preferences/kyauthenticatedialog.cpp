#include "preferences/kyauthenticatedialog.h"

#include "preferences/kylevelpasswords.h"
#include "storage/kydebug.h"
#include "widgets/kyfontfallback.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KyAuthenticateDialog::KyAuthenticateDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Authorize"));
    setWindowModality(Qt::WindowModal);
    m_title = new QLabel(tr("Enter Password to Authorize"), this);
    m_title->setFont(kyFallbackFont(QStringLiteral("Helvetica"), 14, QFont::Black));
    m_title->setAlignment(Qt::AlignCenter);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_error = new QLabel(this);
    m_error->setFont(kyFallbackFont(QStringLiteral("Helvetica"), 11, QFont::Normal));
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
    auto* passwordLabel = new QLabel(tr("Password:"), this);
    passwordLabel->setBuddy(m_password);
    grid->addWidget(passwordLabel, 2, 0, Qt::AlignRight);
    grid->addWidget(m_password, 2, 1);
    grid->addWidget(m_error, 6, 0, 1, 2);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(tr("&Authorize"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &KyAuthenticateDialog::verifyInputAndAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    setFixedSize(450, layout->sizeHint().height());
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
    verifyInputAndAccept();
}

void KyAuthenticateDialog::verifyInputAndAccept()
{
    kyDebug() << "KyAuthenticateDialog::verifyInputAndAccept";
    const QByteArray typed = m_password->text().toUtf8();
    if (!typed.isEmpty()) {
        for (int level : KyLevelPasswords::unlockOrder()) {
            if (isHashValidForLevel(typed, level)) {
                m_level = level;
                m_error->clear();
                QDialog::accept();
                return;
            }
        }
    }
    m_error->setText(tr("Password does not match any Authentication Level. Please verify."));
}
