// Draws the row and library images into src/resources/panels/.
// Build and run by hand after changing a picture:
//   g++ -std=c++17 -fPIC drawpanelimages.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/drawpanelimages
//   QT_QPA_PLATFORM=offscreen /tmp/drawpanelimages <repo>/src/resources/panels
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "../drawsupport.h"

namespace {
QString g_root;

void draw(const QString& path, int w, int h, const std::function<void(QPainter&)>& fn)
{
    QImage img = DrawSupport::transparentImage(w, h);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    fn(p);
    p.end();
    DrawSupport::savePng(img, g_root + QLatin1Char('/') + path);
}

void checkbox(QPainter& p, bool on)
{
    QLinearGradient g(0, 2, 0, 36);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(222, 226, 236));
    p.setPen(QPen(QColor(140, 150, 170), 2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(4, 4, 30, 30), 6, 6);
    if (on) {
        QPen pen(QColor(40, 120, 60), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath tick;
        tick.moveTo(10, 19);
        tick.lineTo(17, 27);
        tick.lineTo(31, 8);
        p.drawPath(tick);
    }
}

void dots(QPainter& p, int filled, const QColor& colour)
{
    const QPointF centres[4] = { { 9, 23 }, { 23, 23 }, { 9, 9 }, { 23, 9 } };
    for (int i = 0; i < 4; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i < filled ? colour : QColor(200, 204, 214));
        p.drawEllipse(centres[i], 5.5, 5.5);
    }
}

void typeBox(QPainter& p, const QColor& colour, const QString& letter)
{
    p.setPen(QPen(colour.darker(130), 2));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(5, 5, 38, 38), 7, 7);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(5, 5, 38, 38), Qt::AlignCenter, letter);
}

const QColor kMono(96, 104, 120);

void paperclip(QPainter& p)
{
    QPen pen(kMono, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(9.5, 4);
    path.lineTo(9.5, 10);
    path.arcTo(QRectF(5.5, 8, 4, 4), 0, -180);
    path.lineTo(5.5, 3.5);
    path.arcTo(QRectF(5.5, 1.5, 6, 4), 180, -180);
    path.lineTo(11.5, 10.5);
    path.arcTo(QRectF(3.5, 6.5, 8, 7), 0, -180);
    path.lineTo(3.5, 5);
    p.drawPath(path);
}

void note(QPainter& p)
{
    p.setPen(QPen(kMono, 1.2));
    p.setBrush(QColor(255, 255, 220));
    QPainterPath path;
    path.moveTo(2.5, 1.5);
    path.lineTo(9, 1.5);
    path.lineTo(11.5, 4);
    path.lineTo(11.5, 12.5);
    path.lineTo(2.5, 12.5);
    path.closeSubpath();
    p.drawPath(path);
    p.setPen(QPen(kMono, 1));
    for (int y = 5; y <= 10; y += 2)
        p.drawLine(QPointF(4.5, y + 0.5), QPointF(9.5, y + 0.5));
}

void folder(QPainter& p)
{
    p.setPen(QPen(kMono, 1.2));
    p.setBrush(QColor(214, 220, 232));
    QPainterPath path;
    path.moveTo(1.5, 3);
    path.lineTo(5.5, 3);
    path.lineTo(7, 4.5);
    path.lineTo(12.5, 4.5);
    path.lineTo(12.5, 11.5);
    path.lineTo(1.5, 11.5);
    path.closeSubpath();
    p.drawPath(path);
}

void clockFace(QPainter& p)
{
    p.setPen(QPen(kMono, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(7, 7), 5.5, 5.5);
    p.setPen(QPen(kMono, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 7), QPointF(7, 3.5));
    p.drawLine(QPointF(7, 7), QPointF(9.5, 8.5));
}

void flag(QPainter& p, bool on, int h)
{
    const QColor pole = on ? QColor(150, 30, 30) : QColor(170, 176, 190);
    p.setPen(QPen(pole, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.5, 2), QPointF(6.5, h - 1.5));
    QPainterPath cloth;
    const double bottom = on ? 12 : h - 3;
    cloth.moveTo(7, 2);
    cloth.lineTo(17, 2);
    cloth.lineTo(14, (2 + bottom) / 2);
    cloth.lineTo(17, bottom);
    cloth.lineTo(7, bottom);
    cloth.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(220, 40, 40) : QColor(210, 214, 224));
    p.drawPath(cloth);
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 1;
    g_root = QString::fromLocal8Bit(argv[1]);

    draw("icons2/ActionCheckboxOff.png", 38, 38, [](QPainter& p) { checkbox(p, false); });
    draw("icons2/ActionCheckboxOn.png", 38, 38, [](QPainter& p) { checkbox(p, true); });

    draw("icons/PriorityDotsLow.png", 32, 32, [](QPainter& p) { dots(p, 1, QColor(120, 150, 200)); });
    draw("icons/PriorityDotsNormal.png", 32, 32, [](QPainter& p) { dots(p, 2, QColor(80, 160, 90)); });
    draw("icons/PriorityDotsMedium.png", 32, 32, [](QPainter& p) { dots(p, 3, QColor(235, 160, 30)); });
    draw("icons/PriorityDotsHigh.png", 32, 32, [](QPainter& p) { dots(p, 4, QColor(215, 45, 45)); });

    draw("icons2/aid-box-action.png", 48, 48, [](QPainter& p) { typeBox(p, QColor(70, 130, 210), QStringLiteral("A")); });
    draw("icons2/aid-box-information.png", 48, 48, [](QPainter& p) { typeBox(p, QColor(60, 160, 110), QStringLiteral("I")); });
    draw("icons2/aid-box-decision.png", 48, 48, [](QPainter& p) { typeBox(p, QColor(210, 120, 40), QStringLiteral("D")); });

    draw("icons2/NuDelegate/PreviewAttachmentIconMono14px.png", 14, 14, paperclip);
    draw("icons2/NuDelegate/PreviewNoteIconMono14px.png", 14, 14, note);
    draw("icons2/NuDelegate/PreviewFolderMono14px.png", 14, 14, folder);
    draw("icons2/NuDelegate/PreviewClockMono14px.png", 14, 14, clockFace);
    draw("icons2/NuDelegate/PreviewFlagOn22px.png", 22, 22, [](QPainter& p) { flag(p, true, 22); });
    draw("icons2/NuDelegate/PreviewFlagOff22px.png", 22, 12, [](QPainter& p) { flag(p, false, 12); });

    draw("icons2/RunStatusPause10px.png", 20, 20, [](QPainter& p) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(235, 160, 30));
        p.drawEllipse(QRectF(1, 1, 18, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 5.5, 3, 9));
        p.drawRect(QRectF(11, 5.5, 3, 9));
    });
    draw("icons2/RunStatusStop10px.png", 20, 20, [](QPainter& p) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(205, 50, 50));
        p.drawEllipse(QRectF(1, 1, 18, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 6, 8, 8));
    });
    draw("icons2/RunStatusCompleted10px.png", 20, 20, [](QPainter& p) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(60, 150, 80));
        p.drawEllipse(QRectF(1, 1, 18, 18));
        QPen pen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath tick;
        tick.moveTo(5.5, 10);
        tick.lineTo(8.5, 13.5);
        tick.lineTo(14.5, 6.5);
        p.drawPath(tick);
    });
    return 0;
}
