#ifndef KYTEXTBESIDEPICTURE_H
#define KYTEXTBESIDEPICTURE_H

#include <QFont>
#include <QRectF>
#include <QString>

class QImage;
class QPaintDevice;
class QPainter;

// A line of text that must stop short of a picture painted beside it (the flag at a
// task row's right end), on screen and in print alike.
class KyTextBesidePicture
{
public:
    // How wide a line of text, drawn top-aligned into `line` in `font` on `device`, may
    // be so that its letters stop two picture pixels short of the first painted pixel
    // of `picture` drawn into `target`, in the rows the letters take; `room` when the
    // picture leaves those rows free.
    static qreal roomBeforePicture(const QImage& picture, const QRectF& target, const QFont& font,
                                   const QPaintDevice* device, const QString& text, const QRectF& line, qreal room);

    // The font text is drawn in within room: a little narrower where that makes it fit.
    static QFont fittedFont(const QFont& font, const QPaintDevice* device, const QString& text, qreal room);
    // Draws text top-aligned at line's top left, at most room wide: in the fitted font,
    // elided where even that does not hold it.
    static void drawText(QPainter* painter, const QRectF& line, const QString& text, const QFont& font, qreal room);
};

#endif // KYTEXTBESIDEPICTURE_H
