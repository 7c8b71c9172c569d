#include "shell/kyaboutdialog.h"

#include "widgets/kyfontfallback.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

KyAboutDialog::KyAboutDialog(QWidget* parent)
    : QDialog(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSizeGripEnabled(false);
    setWindowTitle(tr("About Merivon"));

    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setPixmap(QPixmap(QStringLiteral(":/Pictomill Desktop/build/AboutDialog.png")));

    m_rightsLabel = new QLabel(this);
    m_rightsLabel->setTextFormat(Qt::RichText);
    // Each line must fit the picture's width whole: a wrapped notice leaves a
    // lone word on a line of its own.
    m_rightsLabel->setText(tr("&nbsp;Copyright &copy; 2010-2026 calverin.<br>"
                              "&nbsp;All rights reserved."));
    m_rightsLabel->setFont(kyFallbackFont(QStringLiteral("Lucida Grande"), 11));

    m_webLabel = new QLabel(this);
    m_webLabel->setTextFormat(Qt::RichText);
    m_webLabel->setText(tr("&nbsp;For more information visit <a href=\"%1\">%2</a>")
                            .arg(webSiteAddress(), QStringLiteral("calverin.example")));
    m_webLabel->setFont(kyFallbackFont(QStringLiteral("Lucida Grande"), 11));
    connect(m_webLabel, &QLabel::linkActivated, this, &KyAboutDialog::showWebSite);

    // The texts wrap within the artwork's width, so the box is never wider
    // than the picture (a wider box leaves a bare strip beside it).
    const int pictureWidth = m_pictureLabel->pixmap().width();
    if (pictureWidth > 42) {
        for (QLabel* label : { m_rightsLabel, m_webLabel }) {
            label->setWordWrap(true);
            label->setFixedWidth(pictureWidth - 42);
        }
    }

    auto* textColumn = new QVBoxLayout;
    textColumn->addWidget(m_rightsLabel);
    textColumn->addSpacing(8);
    textColumn->addWidget(m_webLabel);
    textColumn->addSpacing(25);

    auto* textRow = new QHBoxLayout;
    textRow->setContentsMargins(0, 0, 0, 0);
    textRow->setSpacing(0);
    textRow->addSpacing(21);
    textRow->addLayout(textColumn);
    textRow->addSpacing(21);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pictureLabel);
    layout->addSpacing(5);
    layout->addLayout(textRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Created last so that it lies over the picture.
    m_versionLabel = new QLabel(QCoreApplication::applicationVersion(), this);
    m_versionLabel->setStyleSheet(QStringLiteral("color: white"));
    m_versionLabel->setGeometry(25, 60, 200, 20);
}

QString KyAboutDialog::webSiteAddress()
{
    return QStringLiteral("https://calverin.example/merivon");
}

void KyAboutDialog::showWebSite(QString link)
{
    QDesktopServices::openUrl(QUrl(link));
}
