/*
 * Shows a text in a frameless box above other windows; showToFade() starts a single-shot timer of
 * showMSecs, whose end closes the box and thereby deletes it, so it must be created with new.
 */
#include "shell/nudesktopinfoviewer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

NuDesktopInfoViewer::NuDesktopInfoViewer(QWidget* parent, const QString& text)
    : QWidget(parent)
{
    // Without a primary screen this size puts the box at 0,0.
    QSize screen(680, 100);
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->geometry().size();
    // Dividing by 2.3 sets the box left of centre: on 1920x1080 it lands at x 539 (the centre
    // would be 620), y 490.
    setGeometry(int((screen.width() - 680) / 2.3), int((screen.height() - 100) / 2.0), 680, 100);
    m_label = new QLabel(text, this);
    m_label->setMinimumSize(680, 100);
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_label, 0, Qt::AlignCenter);
    layout->addStretch();
    setStyleSheet(QStringLiteral(
        "QFrame { background:transparent; } QLabel { background: rgba(0,0,0,180); color: white; font-weight: "
        "bold; font-size: 24px; border-radius: 10px; border-color: white; border-width: 2px; border-style: "
        "inset; }"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // Makes it a window of its own even with a parent, so the geometry above counts in screen
    // coordinates.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

QString NuDesktopInfoViewer::text() const
{
    return m_label->text();
}

void NuDesktopInfoViewer::showToFade(const QString& text)
{
    // An empty text keeps the one already in the label.
    if (!text.isEmpty())
        m_label->setText(text);
    show();
    // With this as context, the shot is dropped if the box is destroyed earlier.
    QTimer::singleShot(showMSecs, this, &NuDesktopInfoViewer::fadeOut);
}

void NuDesktopInfoViewer::fadeOut()
{
    // Closing hides the notice and releases it.
    close();
}
