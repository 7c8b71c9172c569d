/*
 * Measures how well text or a picture stands out in a screenshot. The thing to measure is drawn
 * again, alone, into a transparent mask; measure() sorts the mask's pixels into glyph and ground,
 * reads the shot's colours at those places and takes one typical colour for each group. It repeats
 * this for small shifts of the mask and keeps the one with the highest contrast. The caller has to
 * pass the same place, font and text as the program drew, or the mask does not lie on the glyphs.
 */
#include "glyphcontrast.h"

#include <QGuiApplication>
#include <QPainter>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// What a glyph pixel must cover to count as solid, in alpha.
constexpr int kSolid = 204;
// How far the mask may sit off from where the program drew, in device pixels.
const QPoint kSlack(2, 2);

// A shot with a ratio of 1 falls back on the application's ratio, so a QGuiApplication must exist.
qreal ratioOf(const QImage& shot)
{
    return shot.devicePixelRatio() > 1.0 ? shot.devicePixelRatio() : qApp->devicePixelRatio();
}

// Rounds outwards, and both corners lie inside the QRect: at ratio 1.5 a span from 3 to 13 becomes
// 4.5 to 19.5 and so the pixels 4 to 20.
QRect devicePixels(const QRectF& logical, qreal ratio)
{
    const QPoint topLeft(int(std::floor(logical.left() * ratio)), int(std::floor(logical.top() * ratio)));
    const QPoint bottomRight(int(std::ceil(logical.right() * ratio)), int(std::ceil(logical.bottom() * ratio)));
    return QRect(topLeft, bottomRight);
}

// Takes the list by value since nth_element reorders it. The result is a colour found in the shot,
// not a blend; with four colours it is the third by luminance.
QColor medianColour(QVector<QColor> colours)
{
    if (colours.isEmpty())
        return QColor();
    const auto byLuminance = [](const QColor& a, const QColor& b) {
        return GlyphContrast::luminance(a) < GlyphContrast::luminance(b);
    };
    const auto middle = colours.begin() + colours.size() / 2;
    std::nth_element(colours.begin(), middle, colours.end(), byLuminance);
    return *middle;
}

// The ink of the glyph pixels: of those standing out most from the ground, the least. Thin
// strokes of small text cover few pixels whole; the ones they do cover show the ink.
QColor inkColour(QVector<QColor> colours, const QColor& ground)
{
    if (colours.isEmpty())
        return QColor();
    const auto byContrast = [&ground](const QColor& a, const QColor& b) {
        return GlyphContrast::contrast(a, ground) < GlyphContrast::contrast(b, ground);
    };
    // With 8 colours this is index 6, the seventh by contrast, so a single stray pixel does not
    // decide.
    const auto quartile = colours.begin() + colours.size() * 3 / 4;
    std::nth_element(colours.begin(), quartile, colours.end(), byContrast);
    return *quartile;
}

// A mask of the shot's area device in device pixels, painted by draw in logical pixels.
QImage paintMask(const QRect& device, qreal ratio, const std::function<void(QPainter&)>& draw)
{
    QImage mask(device.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    mask.setDevicePixelRatio(ratio);
    QPainter painter(&mask);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(-QPointF(device.topLeft()) / ratio);
    painter.setPen(Qt::black);
    draw(painter);
    return mask;
}

GlyphContrast::Reading measure(const QImage& shot, const QRect& device, const QImage& mask, const QPoint& slack = kSlack)
{
    QVector<QPoint> glyph;
    QVector<QPoint> ground;
    const auto covered = [&mask](int x, int y) {
        return x >= 0 && y >= 0 && x < mask.width() && y < mask.height() && qAlpha(mask.pixel(x, y)) > 0;
    };
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const int alpha = qAlpha(mask.pixel(x, y));
            if (alpha >= kSolid) {
                glyph << QPoint(x, y);
                continue;
            }
            // Faintly covered pixels and bare ones touching the glyph may hold blended colours, so
            // they go into neither list.
            bool nearGlyph = false;
            for (int dy = -1; dy <= 1 && !nearGlyph; ++dy)
                for (int dx = -1; dx <= 1 && !nearGlyph; ++dx)
                    nearGlyph = covered(x + dx, y + dy);
            if (!nearGlyph)
                ground << QPoint(x, y);
        }
    }
    GlyphContrast::Reading best;
    best.glyphPixels = glyph.size();
    if (glyph.isEmpty() || ground.isEmpty())
        return best;
    const auto colours = [&shot, &device](const QVector<QPoint>& points, const QPoint& offset) {
        QVector<QColor> found;
        found.reserve(points.size());
        for (const QPoint& point : points) {
            const QPoint at = device.topLeft() + point + offset;
            if (shot.rect().contains(at))
                found << shot.pixelColor(at);
        }
        return found;
    };
    // A slack of 2 by 2 tries 25 shifts. A mask that is off mixes ink and ground and lowers the
    // contrast, so the highest ratio marks the best fit.
    for (int dy = -slack.y(); dy <= slack.y(); ++dy) {
        for (int dx = -slack.x(); dx <= slack.x(); ++dx) {
            const QColor around = medianColour(colours(ground, QPoint(dx, dy)));
            const QColor ink = inkColour(colours(glyph, QPoint(dx, dy)), around);
            if (!ink.isValid() || !around.isValid())
                continue;
            const double ratio = GlyphContrast::contrast(ink, around);
            if (!best.ink.isValid() || ratio > best.ratio) {
                best.ratio = ratio;
                best.ink = ink;
                best.ground = around;
            }
        }
    }
    return best;
}
} // namespace

QString GlyphContrast::Reading::describe() const
{
    return QStringLiteral("%1 on %2: %3:1 from %4 glyph pixels")
        .arg(ink.name(), ground.name())
        .arg(ratio, 0, 'f', 2)
        .arg(glyphPixels);
}

GlyphContrast::Reading GlyphContrast::ofText(const QImage& shot, const QRect& rect, const QFont& font, int flags,
                                             const QString& text, const QPoint& slack)
{
    const qreal ratio = ratioOf(shot);
    const QRect device = devicePixels(QRectF(rect), ratio);
    const QImage mask = paintMask(device, ratio, [&](QPainter& painter) {
        painter.setFont(font);
        painter.drawText(rect, flags, text);
    });
    return measure(shot, device, mask, slack);
}

// origin is the left end of the baseline, while area merely bounds the mask and the ground that is
// looked at.
GlyphContrast::Reading GlyphContrast::ofLine(const QImage& shot, const QRect& area, const QPointF& origin,
                                             const QFont& font, const QString& text)
{
    const qreal ratio = ratioOf(shot);
    const QRect device = devicePixels(QRectF(area), ratio);
    const QImage mask = paintMask(device, ratio, [&](QPainter& painter) {
        painter.setFont(font);
        painter.drawText(origin, text);
    });
    return measure(shot, device, mask);
}

// The picture's own transparency tells glyph from ground, so one that is opaque to its edges
// leaves no ground and gets a reading without colours.
GlyphContrast::Reading GlyphContrast::ofPicture(const QImage& shot, const QRect& rect, const QPixmap& picture,
                                                const QPoint& slack)
{
    const qreal ratio = ratioOf(shot);
    const QRect device = devicePixels(QRectF(rect), ratio);
    const QImage mask =
        paintMask(device, ratio, [&](QPainter& painter) { painter.drawPixmap(QRectF(rect), picture, picture.rect()); });
    return measure(shot, device, mask, slack);
}

// Undoes the sRGB curve of the channels before weighting them. The weights add up to 1, so black
// gives 0 and white 1; alpha is not looked at.
double GlyphContrast::luminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double GlyphContrast::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
