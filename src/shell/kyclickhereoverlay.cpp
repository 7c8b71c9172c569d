/*
 * Paints one picture over an otherwise transparent widget, placed by its distance from the bottom
 * edge.
 */
#include "shell/kyclickhereoverlay.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>

KyClickHereOverlay::KyClickHereOverlay(QWidget* parent)
    : QWidget(parent)
{
    QPalette transparent = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        // NoRole lies inside the counted range but stands for no colour.
        if (role == QPalette::NoRole)
            continue;
        transparent.setColor(static_cast<QPalette::ColorRole>(role), Qt::transparent);
    }
    setPalette(transparent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRect KyClickHereOverlay::pictureRect(int overlayHeight)
{
    // Measured from the bottom: a height of 600 puts the top at 343 and leaves 57 pixels below the
    // picture.
    return QRect(46, overlayHeight - 257, 400, 200);
}

void KyClickHereOverlay::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing
                           | QPainter::TextAntialiasing);
    painter.setOpacity(1.0);
    // Loaded at the first paint, when the application object a QPixmap needs exists, and then kept
    // for later paints.
    static const QPixmap picture(QStringLiteral(":icons2/IntroClickHere.png"));
    painter.drawPixmap(pictureRect(height()), picture);
}
