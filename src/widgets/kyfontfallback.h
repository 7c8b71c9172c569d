#ifndef KYFONTFALLBACK_H
#define KYFONTFALLBACK_H

#include <QFont>
#include <QString>
#include <QStringList>

// The controls name Mac font families; keep the named family first and fall
// back to one that every Linux desktop has.
inline QFont kyFallbackFont(const QString& family, int pointSize, QFont::Weight weight = QFont::Normal)
{
    QFont font(family, pointSize, weight);
    font.setFamilies({family, QStringLiteral("DejaVu Sans")});
    return font;
}

// The same with the size in pixels: the Mac sizes are pixels there, and the large
// figures of the date bar must keep that size on any screen resolution.
inline QFont kyFallbackPixelFont(const QString& family, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = kyFallbackFont(family, 12, weight);
    font.setPixelSize(pixelSize);
    return font;
}

#endif // KYFONTFALLBACK_H
