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
// Paints a set of small PNG icons, each from a function that works straight in the pixel
// coordinates of its canvas. main takes the output folder from the command line, stores it in
// g_root, then calls draw for each picture with a relative path, a size and a painting function.
// draw puts the folder in front and hands the rest to the shared helper in drawsupport.h. Nothing
// is scaled here, so a new canvas size in main needs new coordinates too. g_root starts empty and
// must be set before the first draw.
QString g_root;

void draw(const QString& path, int w, int h, const std::function<void(QPainter&)>& fn)
{
    // The slash is added here, so the paths given by main start without one.
    DrawSupport::paintPng(g_root + QLatin1Char('/') + path, w, h,
                          QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing, fn);
}

void checkbox(QPainter& p, bool on)
{
    // The gradient ends just outside the box, which spans 4 to 34, so the fill fades over its full
    // height.
    QLinearGradient g(0, 2, 0, 36);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(222, 226, 236));
    p.setPen(QPen(QColor(140, 150, 170), 2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(4, 4, 30, 30), 6, 6);
    if (on) {
        p.setPen(DrawSupport::roundPen(QColor(40, 120, 60), 5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(DrawSupport::linePath({ { 10, 19 }, { 17, 27 }, { 31, 8 } }));
    }
}

// Dots with an index below filled get the colour, the rest stay grey. The centres run bottom left,
// bottom right, top left, top right, as y grows downwards, so filled 3 colours the lower row and
// the top left dot.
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
    // A pixel size keeps the letter independent of the screen's dots per inch. If the named font
    // is not installed Qt substitutes another, which changes the saved picture.
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(5, 5, 38, 38), Qt::AlignCenter, letter);
}

const QColor kMono(96, 104, 120);

void paperclip(QPainter& p)
{
    p.setPen(DrawSupport::roundPen(kMono, 1.4));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(9.5, 4);
    path.lineTo(9.5, 10);
    // Angle 0 is the right end of the ellipse and a negative sweep runs clockwise, so this arc
    // goes from (9.5, 10) through the bottom to (5.5, 10). The next two turn the wire the same
    // way, over the top and then under again.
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
    p.drawPath(DrawSupport::closedPath({ { 2.5, 1.5 }, { 9, 1.5 }, { 11.5, 4 }, { 11.5, 12.5 }, { 2.5, 12.5 } }));
    p.setPen(QPen(kMono, 1));
    for (int y = 5; y <= 10; y += 2)
        p.drawLine(QPointF(4.5, y + 0.5), QPointF(9.5, y + 0.5));
}

void folder(QPainter& p)
{
    p.setPen(QPen(kMono, 1.2));
    p.setBrush(QColor(214, 220, 232));
    p.drawPath(DrawSupport::closedPath({ { 1.5, 3 }, { 5.5, 3 }, { 7, 4.5 }, { 12.5, 4.5 }, { 12.5, 11.5 }, { 1.5, 11.5 } }));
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

// h must be the canvas height, as the pole is measured from it.
void flag(QPainter& p, bool on, int h)
{
    const QColor pole = on ? QColor(150, 30, 30) : QColor(170, 176, 190);
    p.setPen(QPen(pole, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.5, 2), QPointF(6.5, h - 1.5));
    // With on, the cloth ends at 12 and leaves bare pole below, down to 20.5 for h 22. Otherwise
    // it follows the height: h 12 gives a bottom at 9 and a notch at 5.5.
    const double bottom = on ? 12 : h - 3;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(220, 40, 40) : QColor(210, 214, 224));
    p.drawPath(DrawSupport::closedPath({ { 7, 2 }, { 17, 2 }, { 14, (2 + bottom) / 2 }, { 17, bottom }, { 7, bottom } }));
}
// The small buttons of the in-place task editor and its context field.
void calendarPage(QPainter& p)
{
    p.setPen(QPen(kMono, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 9, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(kMono);
    p.drawRect(QRectF(1.5, 2.5, 9, 2.5));
    // The marks start at x 3, 5.5 and 8 and at y 6 and 8, inside the page that ends at 10.5.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(3 + col * 2.5, 6 + row * 2, 1.2, 1.2));
    p.setPen(DrawSupport::roundPen(kMono, 1));
    p.drawLine(QPointF(3.5, 1), QPointF(3.5, 3));
    p.drawLine(QPointF(8.5, 1), QPointF(8.5, 3));
}

void clearCross(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 156, 170));
    p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    p.setPen(DrawSupport::roundPen(Qt::white, 1.5));
    // Both strokes cross at (6, 6), the centre of the disc.
    p.drawLine(QPointF(4, 4), QPointF(8, 8));
    p.drawLine(QPointF(8, 4), QPointF(4, 8));
}

void contextTag(QPainter& p)
{
    p.setPen(QPen(kMono, 1.1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(DrawSupport::closedPath({ { 1, 3 }, { 7.5, 3 }, { 11, 6 }, { 7.5, 9 }, { 1, 9 } }));
    p.setBrush(kMono);
    // The outline pen is still set, so the dot comes out half a pen width larger than its radius
    // of 0.9.
    p.drawEllipse(QPointF(7.3, 6), 0.9, 0.9);
}

void roleLetter(QPainter& p, const QString& letter)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kMono);
    p.drawRoundedRect(QRectF(0.5, 0.5, 11, 11), 2.5, 2.5);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0.5, 0.5, 11, 11), Qt::AlignCenter, letter);
}

void padlock(QPainter& p)
{
    p.setPen(DrawSupport::roundPen(kMono, 1.6));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse. It
    // ends at y 6, where the two legs start.
    p.drawArc(QRectF(4.5, 2, 7, 8), 0, 180 * 16);
    p.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
    p.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(kMono);
    // Painted after the legs so that the body, from y 7.5 down, covers their ends at y 8.
    p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 10.5), 1.2, 1.2);
}

void repeatArrows(QPainter& p)
{
    p.setPen(DrawSupport::roundPen(kMono, 1.6));
    p.setBrush(Qt::NoBrush);
    // The arcs cover 30 to 180 and 210 to 360 degrees, which leaves two gaps of 30 degrees
    // opposite each other.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kMono);
    p.drawPath(DrawSupport::closedPath({ { 14.5, 4 }, { 14.5, 9 }, { 10, 7 } }));
    // This is the first head turned by half a circle about (8, 8): (14.5, 4) becomes (1.5, 12).
    // Move one and the other must follow.
    p.drawPath(DrawSupport::closedPath({ { 1.5, 12 }, { 1.5, 7 }, { 6, 9 } }));
}

// The run status badges: a white-rimmed disc of the status colour.
void statusDisc(QPainter& p, const QColor& colour)
{
    // The pen and brush stay set on return, so callers choose their own before drawing a symbol on
    // top. With the rim the disc reaches from 0.25 to 19.75 on a 20 x 20 canvas.
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(colour);
    p.drawEllipse(QRectF(1, 1, 18, 18));
}
} // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before fonts are used. It also takes its own options, such
    // as -platform, out of argc and argv, so the check below counts what is left.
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

    // These functions take just a painter and are passed as they are; those with further arguments
    // are wrapped in a lambda.
    draw("icons2/NuDelegate/PreviewAttachmentIconMono14px.png", 14, 14, paperclip);
    draw("icons2/NuDelegate/PreviewNoteIconMono14px.png", 14, 14, note);
    draw("icons2/NuDelegate/PreviewFolderMono14px.png", 14, 14, folder);
    draw("icons2/NuDelegate/PreviewClockMono14px.png", 14, 14, clockFace);
    // The last argument repeats the canvas height, 22 here and 12 in the next call.
    draw("icons2/NuDelegate/PreviewFlagOn22px.png", 22, 22, [](QPainter& p) { flag(p, true, 22); });
    draw("icons2/NuDelegate/PreviewFlagOff22px.png", 22, 12, [](QPainter& p) { flag(p, false, 12); });
    draw("icons2/NuDelegate/PreviewIconCalendarButton12px.png", 12, 12, calendarPage);
    draw("icons2/NuDelegate/PreviewIconCloseButton12px.png", 12, 12, clearCross);
    draw("icons2/NuDelegate/PreviewIconContext12px.png", 12, 12, contextTag);
    // One string serves as letter and as part of the file name, so R gives
    // PreviewIconRACI_R_12px.png. The lambda keeps the bare pointer, which stays valid because
    // string literals live as long as the program.
    for (const char* role : { "R", "A", "C", "I" })
        draw(QStringLiteral("icons2/NuDelegate/PreviewIconRACI_%1_12px.png").arg(QLatin1String(role)), 12, 12,
             [role](QPainter& p) { roleLetter(p, QLatin1String(role)); });
    draw("icons2/NuDelegate/PreviewLockButton16px.png", 16, 16, padlock);
    draw("icons2/NuDelegate/PreviewRepeatButton16px.png", 16, 16, repeatArrows);

    // The canvas is 20 x 20, and the two bars mirror each other about x 10.
    draw("icons2/RunStatusPause10px.png", 20, 20, [](QPainter& p) {
        statusDisc(p, QColor(235, 160, 30));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 5.5, 3, 9));
        p.drawRect(QRectF(11, 5.5, 3, 9));
    });
    draw("icons2/RunStatusStop10px.png", 20, 20, [](QPainter& p) {
        statusDisc(p, QColor(205, 50, 50));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 6, 8, 8));
    });
    draw("icons2/RunStatusCompleted10px.png", 20, 20, [](QPainter& p) {
        statusDisc(p, QColor(60, 150, 80));
        p.setPen(DrawSupport::roundPen(Qt::white, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(DrawSupport::linePath({ { 5.5, 10 }, { 8.5, 13.5 }, { 14.5, 6.5 } }));
    });
    return 0;
}
