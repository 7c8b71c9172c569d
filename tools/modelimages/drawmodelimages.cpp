// Draws the pictures the task and context models name by URL: the context list's
// white check boxes and the inspector's attachment kinds, into
// src/resources/models/Pictomill Desktop/build/. Build and run by hand after
// changing a picture; the PNGs are committed:
//   g++ -std=c++17 -fPIC drawmodelimages.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/drawmodelimages
//   QT_QPA_PLATFORM=offscreen /tmp/drawmodelimages <repo>/src/resources/models
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "../drawsupport.h"

namespace {
QString g_root;
const QColor kWhite(255, 255, 255);
const QColor kInk(84, 92, 108);
const QColor kBlue(52, 104, 196);
const QColor kPaper(250, 250, 252);

void draw(const QString& name, int size, const std::function<void(QPainter&)>& fn)
{
    DrawSupport::paintPng(g_root + QStringLiteral("/Pictomill Desktop/build/") + name, size, size,
                          QPainter::Antialiasing | QPainter::SmoothPixmapTransform, fn);
}

using DrawSupport::roundPen;

// White on the selection's blue: a rounded box, ticked or empty.
void checkbox(QPainter& p, bool checked)
{
    p.setPen(roundPen(kWhite, 1.3));
    p.setBrush(QColor(255, 255, 255, checked ? 70 : 30));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2.5, 2.5);
    if (checked) {
        p.setPen(roundPen(kWhite, 1.9));
        p.setBrush(Qt::NoBrush);
        p.drawPath(DrawSupport::linePath({ { 5, 8.2 }, { 7.2, 10.6 }, { 11.2, 5.2 } }));
    }
}

// A framed landscape: the picture memo.
void pictureMemo(QPainter& p)
{
    p.setPen(roundPen(kInk, 1.6));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(3, 6, 26, 20), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 178, 58));
    p.drawEllipse(QPointF(22, 11.5), 2.6, 2.6);
    p.setBrush(kBlue);
    p.drawPath(DrawSupport::closedPath({ { 5, 24 }, { 12, 14 }, { 17, 20 }, { 20, 17 }, { 27, 24 } }));
}

// A microphone on its stand: the voice memo.
void voiceMemo(QPainter& p)
{
    p.setPen(roundPen(kInk, 1.6));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(12, 3, 8, 15), 4, 4);
    p.setBrush(Qt::NoBrush);
    QPainterPath cradle;
    cradle.moveTo(8, 13);
    cradle.cubicTo(8, 24, 24, 24, 24, 13);
    p.drawPath(cradle);
    p.drawLine(QPointF(16, 22), QPointF(16, 27));
    p.drawLine(QPointF(11, 28), QPointF(21, 28));
}

// A globe: the web link.
void webLink(QPainter& p)
{
    const QPointF c(16, 16);
    p.setPen(roundPen(kInk, 1.6));
    p.setBrush(kPaper);
    p.drawEllipse(c, 12, 12);
    p.setPen(roundPen(kBlue, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 5, 12);
    p.drawLine(QPointF(16, 4), QPointF(16, 28));
    p.drawLine(QPointF(4, 16), QPointF(28, 16));
    p.drawLine(QPointF(6.2, 10), QPointF(25.8, 10));
    p.drawLine(QPointF(6.2, 22), QPointF(25.8, 22));
}

// A paper clip: any other attachment.
void paperClip(QPainter& p)
{
    p.translate(16, 16);
    p.rotate(35);
    p.translate(-16, -16);
    p.setPen(roundPen(kInk, 1.9));
    p.setBrush(Qt::NoBrush);
    QPainterPath clip;
    clip.moveTo(19, 11);
    clip.lineTo(19, 24);
    clip.arcTo(QRectF(12, 20.5, 7, 7), 0, -180);
    clip.lineTo(12, 7);
    clip.arcTo(QRectF(12, 2.5, 10, 10), 180, -180);
    clip.lineTo(22, 25);
    clip.arcTo(QRectF(9, 18, 13, 13), 0, -180);
    clip.lineTo(9, 12);
    p.drawPath(clip);
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 1;
    g_root = QString::fromLocal8Bit(argv[1]);

    draw(QStringLiteral("ItemCheckboxWhiteChecked16.png"), 16, [](QPainter& p) { checkbox(p, true); });
    draw(QStringLiteral("ItemCheckboxWhiteUnchecked16.png"), 16, [](QPainter& p) { checkbox(p, false); });
    draw(QStringLiteral("InspectorIconPictureMemo32.png"), 32, pictureMemo);
    draw(QStringLiteral("InspectorIconVoiceMemo32.png"), 32, voiceMemo);
    draw(QStringLiteral("InspectorIconWebLink32.png"), 32, webLink);
    draw(QStringLiteral("InspectorIconPaperClip32.png"), 32, paperClip);
    return 0;
}
