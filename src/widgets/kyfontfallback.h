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

#endif // KYFONTFALLBACK_H
