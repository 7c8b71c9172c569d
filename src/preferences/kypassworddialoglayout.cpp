/*
 * Builds the shared frame of a password dialog in three steps: the constructor makes the title,
 * message line and grid, the caller adds its fields by row number, and finish puts the grid and
 * buttons into the dialog's layout. The grid belongs to no layout until then, so finish must come
 * last and only once.
 */
#include "preferences/kypassworddialoglayout.h"

#include "widgets/kyfontfallback.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KyPasswordDialogLayout::KyPasswordDialogLayout(QDialog* dialog, const QString& windowTitle, const QString& title)
    : m_dialog(dialog)
{
    dialog->setWindowTitle(windowTitle);
    dialog->setWindowModality(Qt::WindowModal);
    m_title = new QLabel(title, dialog);
    m_title->setFont(kyFallbackFont(QStringLiteral("Helvetica"), 14, QFont::Black));
    m_title->setAlignment(Qt::AlignCenter);
    m_error = new QLabel(dialog);
    m_error->setFont(kyFallbackFont(QStringLiteral("Helvetica"), 11, QFont::Normal));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setStyleSheet(QStringLiteral("color: red"));
    // Room for two lines of message from the start: the dialog's size is fixed.
    m_error->setWordWrap(true);
    // Measured after setFont, since the line spacing is that of the font set above.
    m_error->setMinimumHeight(2 * m_error->fontMetrics().lineSpacing());

    m_grid = new QGridLayout;
    m_grid->setSpacing(4);
    m_grid->setColumnMinimumWidth(1, 270);
    m_grid->addWidget(m_title, 0, 0, 1, 2, Qt::AlignHCenter);
    m_grid->setRowMinimumHeight(1, 16);
}

QLineEdit* KyPasswordDialogLayout::passwordField(const QString& objectName) const
{
    auto* field = new QLineEdit(m_dialog);
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

void KyPasswordDialogLayout::addPasswordRow(int row, const QString& label, QLineEdit* field)
{
    auto* fieldLabel = new QLabel(label, m_dialog);
    // With a buddy, an ampersand shortcut in the label moves the focus to the field.
    fieldLabel->setBuddy(field);
    m_grid->addWidget(fieldLabel, row, 0, Qt::AlignRight);
    m_grid->addWidget(field, row, 1);
}

void KyPasswordDialogLayout::addSpace(int row, int height)
{
    m_grid->setRowMinimumHeight(row, height);
}

QDialogButtonBox* KyPasswordDialogLayout::finish(const QString& acceptText)
{
    // Row 0 holds the title and row 1 the gap, so rows 2 to 5 are left for the caller's fields and
    // spaces.
    m_grid->addWidget(m_error, 6, 0, 1, 2);

    auto* buttons = new QDialogButtonBox(m_dialog);
    buttons->addButton(QDialog::tr("&Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(acceptText, QDialogButtonBox::AcceptRole)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::rejected, m_dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(m_dialog);
    layout->addLayout(m_grid);
    layout->addWidget(buttons);
    // The height is taken once the rows and buttons are in; a row added later would get no extra
    // room.
    m_dialog->setFixedSize(450, layout->sizeHint().height());
    return buttons;
}
