/*
 * Fits one line of text into the space left of a picture, going by the picture's painted pixels
 * rather than its frame. roomBeforePicture yields a width that can serve as the room of drawText,
 * which narrows the letters through fittedFont first and elides only what still does not fit.
 * Nothing is kept between calls, and text is measured for the device it is painted on.
 */
#include "models/kytextbesidepicture.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {
// Below this the letters crowd; a longer text is elided instead.
const int kNarrowestStretch = 86;
} // namespace

qreal KyTextBesidePicture::roomBeforePicture(const QImage& picture, const QRectF& target, const QFont& font,
                                             const QPaintDevice* device, const QString& text, const QRectF& line,
                                             qreal room)
{
    if (picture.isNull() || target.width() <= 0 || target.height() <= 0 || text.isEmpty())
        return room;
    const QFontMetricsF metrics(font, const_cast<QPaintDevice*>(device));
    // The letters' ink, with the baseline where a top-aligned line puts it.
    const QRectF ink = metrics.tightBoundingRect(text).translated(line.left(), line.top() + metrics.ascent());
    // Only the rows shared by ink and target count; with no overlap the text keeps its whole room.
    const qreal top = qMax(ink.top(), target.top());
    const qreal bottom = qMin(ink.bottom(), target.bottom());
    if (bottom < top)
        return room;
    const qreal rowsPerUnit = picture.height() / target.height();
    const qreal unitsPerColumn = target.width() / picture.width();
    // Rounding outwards includes rows the ink only partly covers. With 32 picture rows in a target
    // 16 high, ink from 4 to 12 below its top scans rows 8 to 24.
    const int firstRow = qBound(0, int(std::floor((top - target.top()) * rowsPerUnit)), picture.height() - 1);
    const int lastRow = qBound(0, int(std::ceil((bottom - target.top()) * rowsPerUnit)), picture.height() - 1);
    // The width stands for "nothing found". Each row is searched only left of the best column so
    // far, so the leftmost one remains.
    int column = picture.width();
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = 0; x < column; ++x) {
            // Fainter pixels, with an alpha of 24 or less, count as empty.
            if (qAlpha(picture.pixel(x, y)) > 24) {
                column = x;
                break;
            }
        }
    }
    if (column == picture.width())
        return room;
    const qreal pictureLeft = target.left() + (column - 2) * unitsPerColumn;
    return qMax<qreal>(0, qMin(room, pictureLeft - line.left()));
}

QFont KyTextBesidePicture::fittedFont(const QFont& font, const QPaintDevice* device, const QString& text, qreal room)
{
    QFont fitted = font;
    // Tries 100, 98 and so on down to 86; the last font is returned even when the text is still
    // too wide, which is why drawText measures again.
    for (int stretch = 100; stretch >= kNarrowestStretch; stretch -= 2) {
        fitted.setStretch(stretch);
        if (QFontMetricsF(fitted, const_cast<QPaintDevice*>(device)).horizontalAdvance(text) <= room)
            return fitted;
    }
    return fitted;
}

void KyTextBesidePicture::drawText(QPainter* painter, const QRectF& line, const QString& text, const QFont& font,
                                   qreal room)
{
    if (!painter || text.isEmpty() || room <= 0)
        return;
    const QFont shown = fittedFont(font, painter->device(), text, room);
    const QFontMetricsF metrics(shown, painter->device());
    const QString fitting = metrics.horizontalAdvance(text) <= room ? text : metrics.elidedText(text, Qt::ElideRight, room);
    painter->save();
    painter->setFont(shown);
    painter->drawText(QRectF(line.left(), line.top(), room, line.height()), Qt::AlignLeft, fitting);
    painter->restore();
}
