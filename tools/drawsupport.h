// Helpers the image-drawing programs share. Header only, so that each program
// still builds from its one source file.
#pragma once

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPen>
#include <QString>

namespace DrawSupport {

// A transparent picture to paint on.
inline QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Writes image as a PNG to file, making its folder; stops the program when it cannot.
inline void savePng(const QImage& image, const QString& file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!image.save(file, "PNG"))
        qFatal("cannot write %s", qPrintable(file));
}

// A pen with round caps and joins, as every stroke of these pictures has.
inline QPen roundPen(const QColor& color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace DrawSupport
