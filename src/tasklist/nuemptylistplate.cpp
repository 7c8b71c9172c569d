/*
 * Works out where a notice plate lies over a list and draws it with its symbol, title and wrapped
 * text. The two steps share the plate width, the 66 pixel text offset and noticeTextFont, so the
 * height measured in placeIn fits what paint draws. The caller passes the rectangle from the first
 * to the second with the same text.
 */
#include "tasklist/nuemptylistplate.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

namespace {

constexpr int kPlateWidth = 380;

QFont noticeTextFont()
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(14);
    font.setWeight(QFont::Light);
    return font;
}

} // namespace

QRect NuEmptyListPlate::placeIn(const QSize& viewport, const QString& text)
{
    // The measuring width is 280, the same as tw in paint; the height of 10000 just leaves room
    // for any wrapping.
    const int needed = QFontMetrics(noticeTextFont())
                           .boundingRect(QRect(0, 0, kPlateWidth - 100, 10000), Qt::TextWordWrap, text)
                           .height();
    // A text 150 high gives 66 + 150 + 20 = 236; one of 94 or less keeps the minimum of 180.
    const QSize panel(kPlateWidth, qMax(180, 66 + needed + 20));
    const int w = viewport.width();
    const int h = viewport.height();
    const int x = (w - 1) / 2 - panel.width() / 2;
    // The plate's middle sits a sixth of the height above the centre: for h = 600 and a panel of
    // 180, 299 - 100 - 90 = 109. A low viewport stops at 10.
    const int y = qMax(10, ((h - 1) / 2 - h / 6) - panel.height() / 2);
    return QRect(QPoint(x, y), panel);
}

void NuEmptyListPlate::paint(QPainter& painter, const QRect& plate, const QString& title, const QString& text,
                             Mark mark)
{
    painter.save();
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);
    QFont titleFont(QStringLiteral("Helvetica"));
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::Normal);
    const QFont textFont = noticeTextFont();
    const int tw = kPlateWidth - 100;
    const int th = plate.height() - 66 - 10;
    const qreal x = plate.x();
    const qreal y = plate.y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 44, 52, 200));
    painter.drawRoundedRect(QRectF(plate), 12, 12);
    painter.setBrush(QColor(255, 255, 255, 60));
    painter.drawEllipse(QRectF(x + 15, y + 30, 50, 50));
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (mark == Failure) {
        painter.drawLine(QPointF(x + 40, y + 42), QPointF(x + 40, y + 61));
        painter.drawPoint(QPointF(x + 40, y + 69));
    } else if (mark == Searching) {
        // The disc's brush is still set and would fill the lens.
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(x + 37, y + 52), 9, 9);
        painter.drawLine(QPointF(x + 44, y + 59), QPointF(x + 52, y + 67));
    } else {
        painter.drawPolyline(QPolygonF({ QPointF(x + 27, y + 56), QPointF(x + 37, y + 66), QPointF(x + 54, y + 44) }));
    }
    painter.setFont(titleFont);
    // Black goes first and one pixel lower, so the white copy on top keeps a thin shadow.
    painter.setPen(Qt::black);
    painter.drawText(QPointF(int(x + 80), int(y + 46)), title);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(int(x + 80), int(y + 45)), title);
    painter.setFont(textFont);
    painter.setPen(Qt::black);
    painter.drawText(QRect(int(x + 80), int(y + 66), tw, th), Qt::TextWordWrap | Qt::AlignLeft, text);
    painter.setPen(Qt::white);
    painter.drawText(QRect(int(x + 80), int(y + 65), tw, th), Qt::TextWordWrap | Qt::AlignLeft, text);
    painter.restore();
}
