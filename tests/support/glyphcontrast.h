#ifndef GLYPHCONTRAST_H
#define GLYPHCONTRAST_H

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

// How well a text or picture on screen reads on its ground, judged from the pixels of its
// glyphs: the text is drawn once more in its own font into a mask, which tells the glyph
// pixels of the screenshot from the ground around them; the two are compared by the WCAG
// contrast ratio of their luminances (the ground's median, the glyphs' upper quartile). The mask may sit a pixel or two off from where the
// program drew the text (rounding at a fractional scale): the best fit within the slack
// (device pixels either way) counts.
class GlyphContrast
{
public:
    struct Reading
    {
        double ratio = 1;
        QColor ink;
        QColor ground;
        // Solid glyph pixels of the mask; none means nothing was measured.
        int glyphPixels = 0;
        QString describe() const;
    };

    // The text as QPainter::drawText(rect, flags, text) lays it out; rect in the shot's
    // logical pixels (a window's coordinates when the shot is of that window).
    static Reading ofText(const QImage& shot, const QRect& rect, const QFont& font, int flags, const QString& text,
                          const QPoint& slack = QPoint(2, 2));
    // One line of text whose baseline starts at origin, within area (both logical pixels).
    static Reading ofLine(const QImage& shot, const QRect& area, const QPointF& origin, const QFont& font,
                          const QString& text);
    // A picture drawn into rect: its opaque pixels are the glyphs.
    static Reading ofPicture(const QImage& shot, const QRect& rect, const QPixmap& picture,
                             const QPoint& slack = QPoint(2, 2));

    static double luminance(const QColor& colour);
    static double contrast(const QColor& a, const QColor& b);
};

#endif // GLYPHCONTRAST_H
