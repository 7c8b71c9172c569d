// Helpers the image-drawing programs share. Header only, so that each program
// still builds from its one source file.
#pragma once

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QString>
#include <functional>
#include <initializer_list>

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

// Paints a transparent picture of width x height with the given render hints and
// writes it as a PNG to file.
inline void paintPng(const QString& file, int width, int height, QPainter::RenderHints hints,
                     const std::function<void(QPainter&)>& paint)
{
    QImage image = transparentImage(width, height);
    {
        QPainter p(&image);
        p.setRenderHints(hints);
        paint(p);
    }
    savePng(image, file);
}

// A path of straight lines through the points, in order.
inline QPainterPath linePath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    auto point = points.begin();
    if (point == points.end())
        return path;
    path.moveTo(*point);
    for (++point; point != points.end(); ++point)
        path.lineTo(*point);
    return path;
}

// The same, closed back to the first point.
inline QPainterPath closedPath(std::initializer_list<QPointF> points)
{
    QPainterPath path = linePath(points);
    path.closeSubpath();
    return path;
}

// A pen with round caps and joins, as every stroke of these pictures has.
inline QPen roundPen(const QColor& color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace DrawSupport
