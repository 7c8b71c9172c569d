/*
 * Chooses colours that stay legible on a given ground by measuring contrast from luminance. The
 * choice between black and white rests on that measure, and the readable, greyed and palette
 * colours build on the choice. Pictures take a separate path: their average colour is measured,
 * and they are recoloured only when it falls short. Nothing is kept between calls.
 */
#include "storage/kyink.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <cmath>

namespace {
// Undoes the sRGB transfer curve, since luminance must be summed from linear light. The curve has
// a straight piece near black; above it a channel of 0.5 becomes about 0.214.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The colour a one-colour picture is drawn in: its pixels weighed by their alpha.
QColor drawnColour(const QImage& image)
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double weight = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const double alpha = pixel.alphaF();
            red += pixel.redF() * alpha;
            green += pixel.greenF() * alpha;
            blue += pixel.blueF() * alpha;
            weight += alpha;
        }
    }
    // An empty or wholly transparent picture has no weight to divide by; the invalid colour tells
    // pictureOn so.
    if (weight <= 0)
        return QColor();
    return QColor::fromRgbF(float(red / weight), float(green / weight), float(blue / weight));
}

QPixmap tinted(const QPixmap& picture, const QColor& colour)
{
    QPixmap result(picture.size());
    // Set before painting starts, so that the painter works in logical units: a 32 pixel picture
    // at ratio 2 is drawn and filled as 16 by 16.
    result.setDevicePixelRatio(picture.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, picture);
    // SourceIn keeps the fill only where the picture already has alpha, in proportion to it, so
    // soft edges survive.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), picture.deviceIndependentSize().toSize()), colour);
    return result;
}

// A share of 0 gives from and 1 gives to; alpha is dropped, so the result is opaque.
QColor mixed(const QColor& from, const QColor& to, double share)
{
    const auto channel = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(float(channel(from.redF(), to.redF())), float(channel(from.greenF(), to.greenF())),
                            float(channel(from.blueF(), to.blueF())));
}
} // namespace

double KyInk::luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double KyInk::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The order of the two colours does not matter. The 0.05 keeps the divisor above zero for
    // black: white on black gives 1.05 / 0.05 = 21.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

bool KyInk::isDark(const QColor& ground)
{
    // The middle grey of 0.5 counts as light: white reaches about 3.98 on it, black about 5.28. A
    // tie also goes to black.
    return contrast(ground, Qt::white) > contrast(ground, Qt::black);
}

QColor KyInk::on(const QColor& ground)
{
    return isDark(ground) ? QColor(Qt::white) : QColor(Qt::black);
}

QColor KyInk::readable(const QColor& preferred, const QColor& ground, double minimum)
{
    if (contrast(preferred, ground) >= minimum)
        return preferred;
    const QColor ink = on(ground);
    // Twenty steps are finer than the eye tells apart on a label.
    for (int step = 1; step < 20; ++step) {
        const QColor candidate = mixed(preferred, ink, step / 20.0);
        if (contrast(candidate, ground) >= minimum)
            return candidate;
    }
    return ink;
}

QColor KyInk::greyed(const QColor& ground)
{
    // On a black ground the white ink moves 0.6 of the way down, to a grey of 0.4.
    return mixed(on(ground), ground, 0.6);
}

void KyInk::setTextRoles(QPalette* palette, const QColor& ground)
{
    const QColor ink = on(ground);
    QColor placeholder = ink;
    placeholder.setAlphaF(0.5f);
    const QColor dimmed = greyed(ground);
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        const QColor text = group == QPalette::Disabled ? dimmed : ink;
        for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
            palette->setColor(group, role, text);
        palette->setColor(group, QPalette::PlaceholderText, placeholder);
    }
}

QPixmap KyInk::pictureOn(const QPixmap& picture, const QColor& ground, const QColor& ink)
{
    // The average stands for the whole picture, so one with several colours is judged by their
    // blend and, if tinted, loses their differences. The ink is not measured here; the caller must
    // pass one that reads on the ground.
    const QColor drawn = drawnColour(picture.toImage().convertToFormat(QImage::Format_ARGB32));
    if (!drawn.isValid() || contrast(drawn, ground) >= MarkContrast)
        return picture;
    return tinted(picture, ink);
}
