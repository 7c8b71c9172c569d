#include "widgets/kymessagebox.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const int kDialogWidth = 456;
const int kTextMeasureWidth = 330;
const int kHeightExtra = 100;
}

KyMessageBox::KyMessageBox(QWidget* parent)
    : QDialog(parent)
    , m_iconLabel(new QLabel(this))
    , m_titleLabel(new QLabel(QStringLiteral("Title"), this))
    , m_informativeTextLabel(new QLabel(QStringLiteral("Informative Text"), this))
    , m_confirmButton(new QPushButton(QStringLiteral("B1"), this))
    , m_infoButton(new QPushButton(QStringLiteral("B2"), this))
    , m_cancelButton(new QPushButton(QStringLiteral("B3"), this))
{
    QFont titleFont(QStringLiteral("Lucida Grande"), 12);
    titleFont.setWeight(QFont::Black);
    QFont textFont(QStringLiteral("Lucida Grande"), 11);
    textFont.setWeight(QFont::Normal);

    m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
    m_iconLabel->setPixmap(QPixmap(QStringLiteral(":/icons2/MerivonDialogIcon64px.png")));
    m_iconLabel->setFixedSize(64, 64);

    auto* iconColumn = new QVBoxLayout;
    iconColumn->setContentsMargins(0, 0, 0, 0);
    iconColumn->addSpacing(20);
    iconColumn->addWidget(m_iconLabel);
    iconColumn->addStretch(100);

    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setMargin(0);
    m_titleLabel->setIndent(0);
    m_titleLabel->setWordWrap(false);

    m_informativeTextLabel->setObjectName(QStringLiteral("informativeTextLabel"));
    m_informativeTextLabel->setFont(textFont);
    m_informativeTextLabel->setWordWrap(true);
    m_informativeTextLabel->setMargin(0);
    m_informativeTextLabel->setIndent(0);
    m_informativeTextLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_informativeTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* textColumn = new QVBoxLayout;
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->addSpacing(20);
    textColumn->addWidget(m_titleLabel, 0);
    textColumn->addWidget(m_informativeTextLabel, 100);

    auto* upperRow = new QHBoxLayout;
    upperRow->setContentsMargins(0, 0, 0, 0);
    upperRow->addSpacing(22);
    upperRow->addLayout(iconColumn, 0);
    upperRow->addSpacing(10);
    upperRow->addLayout(textColumn, 100);
    upperRow->addSpacing(20);

    m_confirmButton->setObjectName(QStringLiteral("confirmButton"));
    m_confirmButton->setDefault(true);
    m_infoButton->setObjectName(QStringLiteral("infoButton"));
    m_infoButton->setAutoDefault(false);
    m_infoButton->hide();
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->hide();
    connect(m_confirmButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_infoButton, &QPushButton::clicked, this, &KyMessageBox::infoButtonClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch(100);
    buttonRow->addWidget(m_cancelButton);
    buttonRow->addWidget(m_infoButton);
    buttonRow->addWidget(m_confirmButton);
    buttonRow->addSpacing(20);

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addLayout(upperRow);
    mainLayout->addLayout(buttonRow);
    mainLayout->addSpacing(12);

    setSizeGripEnabled(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedWidth(kDialogWidth);
    // A sheet blocks only its own window, never the whole program.
    setWindowModality(Qt::WindowModal);
    fitHeight();
}

void KyMessageBox::setText(const QString& text)
{
    m_titleLabel->setText(text);
}

QString KyMessageBox::text() const
{
    return m_titleLabel->text();
}

void KyMessageBox::setInformativeText(const QString& text)
{
    m_informativeTextLabel->setText(text);
    m_informativeTextLabel->adjustSize();
    // A fixed-height label only gets its size hint, which guesses a wider line
    // than the dialog has; the height the text needs at the measured width keeps
    // every line of it visible.
    m_informativeTextLabel->setMinimumHeight(m_informativeTextLabel->heightForWidth(kTextMeasureWidth));
    fitHeight();
}

QString KyMessageBox::informativeText() const
{
    return m_informativeTextLabel->text();
}

void KyMessageBox::setConfirmButton(QString caption)
{
    m_confirmButton->setText(caption);
    m_confirmButton->show();
}

void KyMessageBox::setInfoButton(QString caption)
{
    m_infoButton->setText(caption);
    m_infoButton->show();
}

void KyMessageBox::setCancelButton(QString caption)
{
    m_cancelButton->setText(caption);
    m_cancelButton->show();
}

int KyMessageBox::exec()
{
    m_confirmButton->setFocus(Qt::OtherFocusReason);
    return QDialog::exec();
}

QSize KyMessageBox::sizeHint() const
{
    return QSize(kDialogWidth, m_informativeTextLabel->heightForWidth(kTextMeasureWidth) + kHeightExtra);
}

void KyMessageBox::infoButtonClicked()
{
    done(InfoRequested);
}

void KyMessageBox::fitHeight()
{
    setFixedHeight(sizeHint().height());
}
