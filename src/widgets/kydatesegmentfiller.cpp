/*
 * Paints a vertical gradient from a lighter grey down to a darker one, then a strip along the
 * lower edge that fades to black.
 */
#include "widgets/kydatesegmentfiller.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

KyDateSegmentFiller::KyDateSegmentFiller(QWidget* parent)
    : QWidget(parent)
{
}

void KyDateSegmentFiller::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect();
    // An empty area would give a null pixmap, on which no painter can begin.
    if (area.isEmpty())
        return;
    const int width = area.width();
    const int height = area.height();

    QPixmap background(width, height);
    background.fill(Qt::transparent);
    {
        // The inner block ends this painter before the pixmap is drawn to the widget.
        QPainter backgroundPainter(&background);
        QLinearGradient gradient(width / 2, 0, width / 2, height);
        gradient.setColorAt(0, QColor(109, 119, 132));
        gradient.setColorAt(1, QColor(49, 54, 58));
        backgroundPainter.setPen(Qt::NoPen);
        backgroundPainter.setBrush(gradient);
        backgroundPainter.drawRect(area);
    }

    QPainter painter(this);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setClipRect(area);
    painter.drawPixmap(0, 0, background);

    // For an area from row 0 with height 30, bottom() is 29 and shadeTop 22, so the strip covers
    // rows 22 to 29.
    const int shadeTop = area.bottom() - area.top() - 7;
    QLinearGradient shade(area.left(), shadeTop, area.left(), area.bottom());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.7, QColor(0, 0, 0, 128));
    shade.setColorAt(1, QColor(0, 0, 0, 255));
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(QPoint(area.left(), shadeTop), QPoint(area.right(), area.bottom() - area.top())), shade);
}
