/*
 * Maps a row area to its font: fontForArea picks the values, rowFont fixes the size in pixels,
 * namedFont adds fallback families.
 */
#include "widgets/nutaskrowfonts.h"

QFont NuTaskRowFonts::namedFont(const QString& family, int pointSize, int weight)
{
    QFont font(family, pointSize, weight);
    // Replaces the constructor's family, so the requested one is listed again, first.
    font.setFamilies({ family, QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"),
                       QStringLiteral("DejaVu Sans") });
    return font;
}

QFont NuTaskRowFonts::rowFont(const QString& family, int size, int weight)
{
    QFont font = namedFont(family, size, weight);
    // Overrides the point size set above: 12 means 12 pixels at any screen resolution.
    font.setPixelSize(size);
    return font;
}

QFont NuTaskRowFonts::fontForArea(int area)
{
    switch (area) {
    case 1:
        return rowFont(QStringLiteral("Helvetica Neue"), 12, QFont::Bold);
    case 2:
        return rowFont(QStringLiteral("Helvetica Neue"), 10);
    case 3:
    case 4:
        return rowFont(QStringLiteral("Helvetica Neue"), 11);
    case 5:
        return rowFont(QStringLiteral("Helvetica Neue"), 10);
    // Any other number, 0 or negative included, still gets a font.
    default:
        return rowFont(QStringLiteral("Helvetica"), 10);
    }
}
