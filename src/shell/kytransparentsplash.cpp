/*
 * Shows a start-up picture with a message line before the event loop runs. show() places the
 * window and waits until it is exposed; showMessage() then stores the text, alignment and colour
 * for paintEvent() and repaints at once. Both process events themselves, without user input, so
 * timers and queued calls may run inside them.
 */
#include "shell/kytransparentsplash.h"

#include "widgets/kyfontfallback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

KyTransparentSplash::KyTransparentSplash(QWidget* parent)
    : QLabel(parent, Qt::WindowFlags())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background:transparent"));
}

void KyTransparentSplash::showMessage(const QString& message, int alignment, const QColor& color)
{
    m_message = message;
    m_alignment = alignment;
    m_color = color;
    // The event loop is not running yet: paint now and let the window system
    // take the picture, or nothing reaches the screen before the splash goes.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QRect KyTransparentSplash::placement(const QSize& splash, const QSize& screen)
{
    const int w = splash.width();
    const int h = splash.height();
    // Centred, then raised by a third if the gap above is over 100. A 400 by 300 splash on a 1920
    // by 1080 screen has y = 390, which becomes 260, and x = 760.
    int y = (screen.height() - h) / 2;
    if (y > 100)
        y -= y / 3;
    const int x = (screen.width() - w) / 2;
    return QRect(x, y, w, h);
}

void KyTransparentSplash::show()
{
    const QPixmap picture = pixmap();
    const QSize size = picture.isNull() ? this->size() : picture.size();
    // Without a primary screen the splash's own size stands in, which places it at (0, 0).
    QSize screenSize(size);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screenSize = screen->geometry().size();
    setGeometry(placement(size, screenSize));
    QLabel::show();
    waitUntilExposed();
}

void KyTransparentSplash::waitUntilExposed()
{
    // Painting before the window is mapped and exposed is thrown away.
    QElapsedTimer waited;
    waited.start();
    // Gives up after about two seconds, so a window system that never exposes the window cannot
    // hold up the start.
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void KyTransparentSplash::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing
                           | QPainter::TextAntialiasing);
    const int w = width();
    const int h = height();
    const QPixmap picture = pixmap();
    if (!picture.isNull()) {
        painter.drawPixmap(0, 0, picture);
        painter.setPen(m_color);
        QFont font = kyFallbackFont(QStringLiteral("Lucida Grande"), 11, QFont::Normal);
        font.setItalic(true);
        painter.setFont(font);
        // The line's box is fixed at 180 to 200 from the top, whatever the picture's height;
        // without a picture it starts 36 above the bottom edge instead.
        painter.drawText(QRect(15, 180, w - 20, 20), m_alignment, m_message);
    } else {
        painter.drawText(QRect(15, h - 36, w - 20, 20), m_alignment, m_message);
    }
}
