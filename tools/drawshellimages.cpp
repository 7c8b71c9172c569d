// Draws the pictures of the main window, splash, welcome and about windows into
// src/resources/shell/. Run it after changing a drawing; the PNGs are committed.
//   g++ -std=c++17 -fPIC tools/drawshellimages.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/drawshellimages
//   QT_QPA_PLATFORM=offscreen /tmp/drawshellimages src/resources/shell
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <functional>

#include "drawsupport.h"

namespace {
// Set at the start of main, before any drawing; every output path is built from it, including
// those that climb out of the folder with "..".
QString g_root;
const QColor kInk(70, 76, 88);
const QColor kBlue(52, 104, 196);
const QColor kDeep(22, 44, 92);

// Sizes are in pixels, not points, so text keeps its proportion to the picture whatever resolution
// the platform reports.
QFont font(int pixelSize, bool bold = false, bool italic = false)
{
    QFont f;
    f.setFamilies({ QStringLiteral("DejaVu Sans") });
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Hands the size to the painting function as qreal, so that fractions of it are not cut to whole
// pixels. Square icons take the width as their side s and leave the height unnamed.
void draw(const QString& path, int w, int h, const std::function<void(QPainter&, qreal, qreal)>& paint)
{
    DrawSupport::paintPng(g_root + QLatin1Char('/') + path, w, h,
                          QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform,
                          [&](QPainter& p) { paint(p, w, h); });
}

using DrawSupport::roundPen;

// Small monochrome symbols, drawn on a unit box of side s.
void folder(QPainter& p, qreal s, const QColor& c)
{
    // The stroke grows with the symbol but never falls below one pixel: a side of 32 gives about
    // 2.3, and any side under 14 gives 1.
    p.setPen(roundPen(c, qMax(1.0, s / 14)));
    // The outline colour again at alpha 60 of 255, a light tint through which the background
    // shows.
    p.setBrush(QColor(c.red(), c.green(), c.blue(), 60));
    p.drawPath(DrawSupport::closedPath({ { s * 0.08, s * 0.25 }, { s * 0.40, s * 0.25 }, { s * 0.48, s * 0.35 },
                                         { s * 0.92, s * 0.35 }, { s * 0.92, s * 0.82 }, { s * 0.08, s * 0.82 } }));
}

// Covers the middle half of the box. The stroke width comes from the caller, because the sign is
// used on discs, pages and bare buttons of different sizes.
void plus(QPainter& p, qreal s, const QColor& c, qreal width)
{
    p.setPen(roundPen(c, width));
    p.drawLine(QPointF(s * 0.5, s * 0.25), QPointF(s * 0.5, s * 0.75));
    p.drawLine(QPointF(s * 0.25, s * 0.5), QPointF(s * 0.75, s * 0.5));
}

// An empty letter leaves just the disc, which lets a caller put its own sign on top. Text is drawn
// with the pen, so the pen goes from none for the disc to white for the letter.
void circleLetter(QPainter& p, qreal s, const QColor& fill, const QString& letter)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
    p.setPen(Qt::white);
    // Cut to a whole pixel size: a side of 16 gives 9.92 and so 9.
    p.setFont(font(int(s * 0.62), true));
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, letter);
}

// x and y move the top left corner as fractions of the side, while the sheet stays 0.6 by 0.8. To
// keep it inside the box, x may go up to 0.4 and y up to 0.2.
void page(QPainter& p, qreal s, const QColor& c, qreal x = 0.2, qreal y = 0.1)
{
    p.setPen(roundPen(c, qMax(1.0, s / 16)));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(s * x, s * y, s * 0.6, s * 0.8));
}

void envelope(QPainter& p, qreal s, const QColor& c)
{
    p.setPen(roundPen(c, qMax(1.0, s / 16)));
    p.setBrush(Qt::white);
    const QRectF r(s * 0.1, s * 0.25, s * 0.8, s * 0.55);
    p.drawRect(r);
    // Both flap lines meet in the middle at 55 percent of the envelope's height; with a side of 32
    // that is y 17.68.
    p.drawLine(r.topLeft(), QPointF(r.center().x(), r.top() + r.height() * 0.55));
    p.drawLine(r.topRight(), QPointF(r.center().x(), r.top() + r.height() * 0.55));
}

void cylinder(QPainter& p, qreal s, const QColor& c)
{
    p.setPen(roundPen(c, qMax(1.0, s / 16)));
    p.setBrush(QColor(220, 228, 240));
    // The body ends at 0.65 of the width, which leaves the right side free for the arrows of the
    // database icons.
    const QRectF body(s * 0.2, s * 0.2, s * 0.45, s * 0.65);
    // Drawn first and shortened at both ends by half an ellipse, so that its corners meet the
    // widest points of the ellipses. With a side of 32 it runs from y 8.32 to 25.28. The ellipses
    // then cover its straight top and bottom edges.
    p.drawRect(body.adjusted(0, s * 0.06, 0, -s * 0.06));
    p.drawEllipse(QRectF(body.left(), body.bottom() - s * 0.12, body.width(), s * 0.12));
    p.drawEllipse(QRectF(body.left(), body.top(), body.width(), s * 0.12));
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, qreal width)
{
    p.setPen(roundPen(c, width));
    p.drawLine(from, to);
    // Runs backwards, from the tip to the start. Changing the length or angle of a QLineF keeps
    // its first point, so both copies stay fixed to the tip and become the two strokes of the
    // head.
    QLineF line(to, from);
    QLineF a = line;
    // The head depends on the stroke width alone: width 6 gives strokes of 18 pixels, however
    // short the shaft is. The two end points must differ, since the head takes its direction from
    // the line between them.
    a.setLength(width * 3);
    a.setAngle(line.angle() + 35);
    QLineF b = line;
    b.setLength(width * 3);
    b.setAngle(line.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void flag(QPainter& p, qreal s, const QColor& c)
{
    // The pole keeps the common ink colour; c only colours the cloth.
    p.setPen(roundPen(kInk, qMax(1.0, s / 14)));
    p.drawLine(QPointF(s * 0.25, s * 0.1), QPointF(s * 0.25, s * 0.9));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The third point, at 0.66, lies left of its neighbours at 0.82 and makes the notch in the
    // cloth's free edge.
    p.drawPath(DrawSupport::closedPath({ { s * 0.27, s * 0.14 }, { s * 0.82, s * 0.14 }, { s * 0.66, s * 0.32 },
                                         { s * 0.82, s * 0.50 }, { s * 0.27, s * 0.50 } }));
}

void check(QPainter& p, qreal s, const QColor& c, qreal width)
{
    p.setPen(roundPen(c, width));
    // An open path is still filled if a brush is set, so a brush left by the caller would turn the
    // tick into a solid triangle.
    p.setBrush(Qt::NoBrush);
    p.drawPath(DrawSupport::linePath({ { s * 0.22, s * 0.52 }, { s * 0.42, s * 0.72 }, { s * 0.80, s * 0.28 } }));
}

void gradientPanel(QPainter& p, const QRectF& r, qreal radius)
{
    // Runs straight down, since both ends share the same x. The radius is in pixels, and 0 gives
    // square corners.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(58, 110, 200));
    g.setColorAt(1, kDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
}

// Every measure is a fraction of size, so the same mark serves from the smallest icon to the
// splash. The painter comes back with no pen and the mark's gradient as brush, so callers set a
// pen again before writing text.
void logoMark(QPainter& p, QPointF centre, qreal size)
{
    // The program's mark: its initial drawn in one stroke on a rounded square. No
    // check mark: the mark also stands on failure messages, where a check mark
    // would read as success.
    const QRectF r(centre.x() - size / 2, centre.y() - size / 2, size, size);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(255, 255, 255, 240));
    g.setColorAt(1, QColor(205, 220, 245, 240));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, size * 0.22, size * 0.22);
    p.save();
    // Moves the origin to the square's corner, so the stroke's points are plain fractions of size;
    // the restore below gives the caller its own origin back.
    p.translate(r.topLeft());
    p.setPen(roundPen(kBlue, size * 0.13));
    p.setBrush(Qt::NoBrush);
    p.drawPath(DrawSupport::linePath({ { size * 0.24, size * 0.74 }, { size * 0.24, size * 0.28 },
                                       { size * 0.50, size * 0.58 }, { size * 0.76, size * 0.28 },
                                       { size * 0.76, size * 0.74 } }));
    p.restore();
}
}

int main(int argc, char** argv)
{
    // Fonts need the application object, so it comes before any drawing.
    QGuiApplication app(argc, argv);
    // The default is relative to the working directory and only fits a run from the top of the
    // source tree.
    g_root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("src/resources/shell");

    // Splash: 521 x 209, message band at rows 180 to 199.
    draw("Pictomill Desktop/build/KyMerivonStartup2.png", 521, 209, [](QPainter& p, qreal w, qreal h) {
        gradientPanel(p, QRectF(0, 0, w, h), 18);
        logoMark(p, QPointF(80, 90), 84);
        p.setPen(Qt::white);
        p.setFont(font(52, true));
        p.drawText(QRectF(140, 40, 360, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Merivon"));
        p.setFont(font(16));
        p.setPen(QColor(220, 230, 250));
        p.drawText(QRectF(142, 108, 360, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Projects, contexts and next steps"));
        // The dark band covers y 176 to 204, four pixels more than the message rows at the top. It
        // is painted last so that it darkens the gradient beneath it.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRect(QRectF(0, 176, w, 28));
    });

    // About box: 449 x 144; the version is written over it at (25, 60).
    draw("Pictomill Desktop/build/AboutDialog.png", 449, 144, [](QPainter& p, qreal w, qreal h) {
        gradientPanel(p, QRectF(0, 0, w, h), 0);
        p.setPen(Qt::white);
        p.setFont(font(34, true));
        p.drawText(QRectF(22, 14, 300, 46), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Merivon"));
        p.setFont(font(12));
        p.setPen(QColor(220, 230, 250));
        // The title's box ends at y 60 and this line starts at 86, which keeps the strip between
        // them free for the version.
        p.drawText(QRectF(24, 86, 300, 20), Qt::AlignLeft, QStringLiteral("Task manager for projects and contexts"));
        // Centred at x 369 and 86 wide, the mark spans 326 to 412, just right of the text boxes,
        // which end at 322 and 324.
        logoMark(p, QPointF(w - 80, h / 2), 86);
    });

    // Welcome window pictures: 800 x 480 and the two pages of 800 x 478.
    auto welcomeBackground = [](QPainter& p, qreal w, qreal h) {
        // Shared by the front picture and both pages, so the panel and its two headings stand in
        // the same place on all three. A move here must suit every one of them.
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, QColor(64, 118, 206));
        g.setColorAt(1, QColor(18, 38, 84));
        p.fillRect(QRectF(0, 0, w, h), g);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 28));
        // The panel starts at x 535; the texts of the pages are held in boxes that end at 520 or
        // earlier.
        p.drawRoundedRect(QRectF(535, 190, 250, 270), 10, 10);
        p.setPen(QColor(235, 240, 250));
        p.setFont(font(15, true));
        p.drawText(QRectF(552, 200, 220, 24), Qt::AlignLeft, QStringLiteral("Getting started"));
        p.drawText(QRectF(552, 326, 220, 24), Qt::AlignLeft, QStringLiteral("Concepts"));
    };
    draw("Pictomill Desktop/FirstRunWelcomePage.png", 800, 480, [&](QPainter& p, qreal w, qreal h) {
        welcomeBackground(p, w, h);
        logoMark(p, QPointF(90, 95), 96);
        p.setPen(Qt::white);
        p.setFont(font(40, true));
        p.drawText(QRectF(160, 50, 600, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Welcome to Merivon"));
        p.setFont(font(17));
        p.setPen(QColor(225, 233, 250));
        p.drawText(QRectF(162, 110, 600, 60), Qt::AlignLeft | Qt::TextWordWrap,
                   QStringLiteral("Plan your work in projects and contexts,\nand review your next steps every day."));
        p.setFont(font(16, true));
        p.setPen(Qt::white);
        // The two captions sit in equal boxes, x 20 to 240 and 270 to 490, and so end left of the
        // panel.
        p.drawText(QRectF(20, 300, 220, 40), Qt::AlignCenter, QStringLiteral("Set up Merivon"));
        p.drawText(QRectF(270, 300, 220, 40), Qt::AlignCenter, QStringLiteral("Sync your devices"));
    });
    auto pagePicture = [&](const QString& title, const QString& text) {
        // Returns the painting function instead of painting. It holds its own copies of the title,
        // the text and the background, so it does not depend on the arguments of the call that
        // made it.
        return [=](QPainter& p, qreal w, qreal h) {
            welcomeBackground(p, w, h);
            p.setPen(Qt::white);
            p.setFont(font(34, true));
            p.drawText(QRectF(40, 140, 480, 50), Qt::AlignLeft | Qt::AlignVCenter, title);
            p.setFont(font(16));
            p.setPen(QColor(225, 233, 250));
            p.drawText(QRectF(42, 196, 470, 120), Qt::AlignLeft | Qt::TextWordWrap, text);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 28));
            // Ends at y 450, inside the page height of 478, and at x 425, left of the shared
            // panel.
            p.drawRoundedRect(QRectF(105, 325, 320, 125), 10, 10);
        };
    };
    draw("Pictomill Desktop/FirstRunWelcomePageSetup01.png", 800, 478,
         pagePicture(QStringLiteral("Set up Merivon"),
                     QStringLiteral("Create the tutorial entries to explore Merivon with sample projects, "
                                    "contexts and tasks, or import your tasks from another application.")));
    draw("Pictomill Desktop/FirstRunWelcomePageSync01.png", 800, 478,
         pagePicture(QStringLiteral("Sync your devices"),
                     QStringLiteral("Keep Merivon on your phone and tablet up to date over your WiFi network "
                                    "or through Merivon Cloud Sync.")));
    auto pageButton = [](bool next) {
        return [next](QPainter& p, qreal w, qreal h) {
            p.setPen(roundPen(QColor(255, 255, 255, 230), 4));
            p.setBrush(QColor(255, 255, 255, 40));
            // The four pixel ring is centred on its outline, so an inset of 4 leaves two pixels
            // clear at the border.
            p.drawEllipse(QRectF(4, 4, w - 8, h - 8));
            const qreal y = h / 2;
            // Both buttons share the same shaft, x 22.4 to 57.6 at a width of 80; swapping its
            // ends moves the head to the other side.
            if (next)
                arrow(p, QPointF(w * 0.28, y), QPointF(w * 0.72, y), Qt::white, 6);
            else
                arrow(p, QPointF(w * 0.72, y), QPointF(w * 0.28, y), Qt::white, 6);
        };
    };
    draw("Pictomill Desktop/FirstRunWelcomeButtonNextPage.png", 80, 80, pageButton(true));
    draw("Pictomill Desktop/FirstRunWelcomeButtonPrevPage.png", 80, 80, pageButton(false));
    draw("Pictomill Desktop/FirstRunWelcomeButtonAction02.png", 16, 16, [](QPainter& p, qreal w, qreal h) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(DrawSupport::closedPath({ { w * 0.3, h * 0.2 }, { w * 0.8, h * 0.5 }, { w * 0.3, h * 0.8 } }));
    });
    draw("Pictomill Desktop/OpenInBrowserIcon16px.png", 16, 16, [](QPainter& p, qreal w, qreal) {
        p.setPen(roundPen(Qt::white, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2, 4, 10, 10));
        // Leaves the box exactly through its top right corner at (12, 4) and ends outside it.
        arrow(p, QPointF(7, 9), QPointF(14, 2), Qt::white, 1.4);
        Q_UNUSED(w);
    });

    // First-run hint over the task list: 400 x 200. The main window lays it
    // with its bottom row 57 pixels above the window's bottom, which puts rows
    // from about 107 down over the reschedule bar and the action bar: the
    // bubble and its pointer stay above that, the pointer ending just over the
    // Add Task button's column at the left.
    draw("icons2/IntroClickHere.png", 400, 200, [](QPainter& p, qreal w, qreal) {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(44, 4, w - 50, 76), 16, 16);
        // The pointer's base lies at y 76, four pixels inside the bubble, whose lower edge is at
        // 80. Uniting the overlapping shapes gives one outline with no line between them. The tip
        // at y 101 keeps even the stroke above row 107.
        bubble = bubble.united(DrawSupport::closedPath({ { 64, 76 }, { 22, 101 }, { 100, 76 } }));
        p.setPen(roundPen(QColor(255, 255, 255, 230), 3));
        p.setBrush(QColor(40, 86, 170, 225));
        p.drawPath(bubble);
        p.setPen(Qt::white);
        p.setFont(font(20, true));
        p.drawText(QRectF(62, 10, w - 80, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Add your first task"));
        p.setFont(font(14));
        // Wraps within x 62 to 382 and y 40 to 78, inside the bubble, which reaches from 44 to 394
        // and down to 80.
        p.drawText(QRectF(62, 40, w - 80, 38), Qt::AlignLeft | Qt::TextWordWrap,
                   QStringLiteral("Press Ctrl++ or choose File > Add Task, then type its title."));
    });

    // Menu and button icons.
    draw("Pictomill Desktop/build/RibbonButtonAddAction32px.png", 32, 32, [](QPainter& p, qreal s, qreal) {
        // No letter here, just the green disc for the plus sign.
        circleLetter(p, s, QColor(60, 150, 80), QString());
        plus(p, s, Qt::white, 3.5);
    });
    draw("Pictomill Desktop/build/RibbonButtonAddInformation16px.png", 16, 16,
         [](QPainter& p, qreal s, qreal) { circleLetter(p, s, kBlue, QStringLiteral("i")); });
    draw("Pictomill Desktop/build/RibbonButtonAddDecision16px.png", 16, 16,
         [](QPainter& p, qreal s, qreal) { circleLetter(p, s, QColor(200, 120, 30), QStringLiteral("?")); });
    draw("Pictomill Desktop/build/RibbonButtonPreview32px.png", 32, 32, [](QPainter& p, qreal s, qreal) {
        QPainterPath eye;
        eye.moveTo(s * 0.06, s * 0.5);
        // The control points lie far outside the visible eye, because the curve only goes halfway
        // to them: with a side of 32 the lids reach y 9.28 and 22.72.
        eye.quadTo(s * 0.5, s * 0.08, s * 0.94, s * 0.5);
        eye.quadTo(s * 0.5, s * 0.92, s * 0.06, s * 0.5);
        p.setPen(roundPen(kInk, 2));
        p.setBrush(Qt::white);
        p.drawPath(eye);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.14, s * 0.14);
    });
    draw("Pictomill Desktop/DocumentPrintPageSetup32px.png", 32, 32, [](QPainter& p, qreal s, qreal) {
        page(p, s, kInk);
        p.setPen(roundPen(kBlue, 1.5));
        // Four text lines at 0.28, 0.42, 0.56 and 0.70 of the height, all within the sheet, which
        // spans 0.1 to 0.9.
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(s * 0.3, s * (0.28 + i * 0.14)), QPointF(s * 0.7, s * (0.28 + i * 0.14)));
    });
    draw("icons2/crystal/png/32x32/actions/document-print.png", 32, 32, [](QPainter& p, qreal s, qreal) {
        // Painted from back to front: the sheet going in, the printer's body over its middle, and
        // last the white sheet coming out over the body's lower edge.
        page(p, s, kInk, 0.25, 0.06);
        p.setPen(roundPen(kInk, 2));
        p.setBrush(QColor(200, 205, 215));
        p.drawRoundedRect(QRectF(s * 0.08, s * 0.4, s * 0.84, s * 0.36), 3, 3);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.25, s * 0.66, s * 0.5, s * 0.28));
    });
    draw("icons2/crystal/png/32x32/actions/db_comit.png", 32, 32, [](QPainter& p, qreal s, qreal) {
        cylinder(p, s, kInk);
        // This arrow points from the right edge into the cylinder; the update icon uses the same
        // cylinder with a blue arrow pointing out, so direction and colour are what tell the two
        // apart.
        arrow(p, QPointF(s * 0.95, s * 0.5), QPointF(s * 0.55, s * 0.5), QColor(60, 150, 80), 2.5);
    });
    draw("icons2/crystal/png/32x32/actions/db_update.png", 32, 32, [](QPainter& p, qreal s, qreal) {
        cylinder(p, s, kInk);
        arrow(p, QPointF(s * 0.5, s * 0.5), QPointF(s * 0.95, s * 0.5), kBlue, 2.5);
    });
    draw("icons2/crystal/png/32x32/actions/mail-send.png", 32, 32, [](QPainter& p, qreal s, qreal) {
        envelope(p, s, kInk);
        arrow(p, QPointF(s * 0.55, s * 0.9), QPointF(s * 0.95, s * 0.6), kBlue, 2.2);
    });
    draw("icons2/crystal/png/32x32/actions/mail-post_to.png", 32, 32,
         [](QPainter& p, qreal s, qreal) { envelope(p, s, kInk); });
    draw("res/smallUndo.png", 16, 16, [](QPainter& p, qreal s, qreal) {
        p.setPen(roundPen(kInk, 1.6));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, with positive angles anticlockwise. This one
        // starts at the left, runs 200 degrees clockwise over the top and ends 20 degrees below
        // the right side.
        p.drawArc(QRectF(s * 0.2, s * 0.25, s * 0.65, s * 0.6), 180 * 16, -200 * 16);
        // The shaft is under two pixels long and serves to place the downward head at the arc's
        // left end.
        arrow(p, QPointF(s * 0.2, s * 0.45), QPointF(s * 0.2, s * 0.56), kInk, 1.6);
    });
    draw("res/smallRedo.png", 16, 16, [](QPainter& p, qreal s, qreal) {
        p.setPen(roundPen(kInk, 1.6));
        p.setBrush(Qt::NoBrush);
        // The mirror of the undo arc: it starts at the right and runs 200 degrees anticlockwise
        // over the top, with the arrow head at its right end.
        p.drawArc(QRectF(s * 0.15, s * 0.25, s * 0.65, s * 0.6), 0, 200 * 16);
        arrow(p, QPointF(s * 0.8, s * 0.45), QPointF(s * 0.8, s * 0.56), kInk, 1.6);
    });
    draw("icons2/crystal_clear/png/16x16/actions/edit-cut.png", 16, 16, [](QPainter& p, qreal s, qreal) {
        p.setPen(roundPen(kInk, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.1, s * 0.62, s * 0.3, s * 0.3));
        p.drawEllipse(QRectF(s * 0.6, s * 0.62, s * 0.3, s * 0.3));
        // Each blade starts at one ring and leans to the other side, so the two cross at half the
        // width.
        p.drawLine(QPointF(s * 0.32, s * 0.64), QPointF(s * 0.72, s * 0.08));
        p.drawLine(QPointF(s * 0.68, s * 0.64), QPointF(s * 0.28, s * 0.08));
    });
    draw("icons2/crystal_clear/png/16x16/actions/edit-copy.png", 16, 16, [](QPainter& p, qreal s, qreal) {
        page(p, s, kInk, 0.1, 0.05);
        // The second sheet must come last, as its white fill hides the part of the first that lies
        // behind it.
        page(p, s, kInk, 0.32, 0.16);
    });
    draw("icons2/crystal_clear/png/32x32/actions/edit-paste.png", 32, 32, [](QPainter& p, qreal s, qreal) {
        p.setPen(roundPen(kInk, 2));
        p.setBrush(QColor(200, 160, 110));
        p.drawRoundedRect(QRectF(s * 0.15, s * 0.12, s * 0.7, s * 0.82), 3, 3);
        // The clip goes over the board's upper edge, rising from 0.12 to 0.06 of the height; the
        // sheet is then laid on the board below it.
        p.setBrush(QColor(160, 165, 175));
        p.drawRect(QRectF(s * 0.35, s * 0.06, s * 0.3, s * 0.14));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.25, s * 0.3, s * 0.5, s * 0.55));
    });
    draw("icons2/crystal_clear/png/16x16/actions/document-new.png", 16, 16, [](QPainter& p, qreal s, qreal) {
        page(p, s, kInk);
        plus(p, s, QColor(60, 150, 80), 1.8);
    });
    draw("icons2/crystal/png/16x16/actions/edit-clear.png", 16, 16, [](QPainter& p, qreal s, qreal) {
        p.setPen(roundPen(kInk, 1.2));
        p.setBrush(QColor(230, 120, 140));
        // The four corners form a tilted block; drawPolygon joins the last to the first by itself.
        QPolygonF eraser;
        eraser << QPointF(s * 0.15, s * 0.65) << QPointF(s * 0.55, s * 0.2) << QPointF(s * 0.85, s * 0.45)
               << QPointF(s * 0.45, s * 0.9);
        p.drawPolygon(eraser);
    });
    draw("icons2/crystal_clear/png/16x16/actions/edit-delete.png", 16, 16, [](QPainter& p, qreal s, qreal) {
        p.setPen(roundPen(QColor(200, 40, 40), 2.4));
        p.drawLine(QPointF(s * 0.22, s * 0.22), QPointF(s * 0.78, s * 0.78));
        p.drawLine(QPointF(s * 0.78, s * 0.22), QPointF(s * 0.22, s * 0.78));
    });
    draw("icons2/ProjectDockToggle32px.png", 32, 32, [](QPainter& p, qreal s, qreal) {
        p.setPen(roundPen(kInk, 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(s * 0.08, s * 0.18, s * 0.84, s * 0.64), 3, 3);
        p.setBrush(QColor(190, 200, 220));
        p.drawRect(QRectF(s * 0.08, s * 0.18, s * 0.3, s * 0.64));
    });
    draw("icons2/ActionCheckboxOn32px.png", 32, 32, [](QPainter& p, qreal s, qreal) {
        p.setPen(roundPen(kInk, 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(s * 0.14, s * 0.14, s * 0.72, s * 0.72), 4, 4);
        check(p, s, kBlue, 3.2);
    });
    draw("icons2/ActionStructureOn32px.png", 32, 32, [](QPainter& p, qreal s, qreal) {
        p.setPen(roundPen(kInk, 2.4));
        p.drawLine(QPointF(s * 0.12, s * 0.22), QPointF(s * 0.88, s * 0.22));
        p.drawLine(QPointF(s * 0.32, s * 0.5), QPointF(s * 0.88, s * 0.5));
        p.drawLine(QPointF(s * 0.32, s * 0.78), QPointF(s * 0.88, s * 0.78));
        p.setPen(roundPen(kBlue, 1.6));
        // Joins the indented rows at the left: it starts below the long top row and ends level
        // with the last one, at 0.78.
        p.drawLine(QPointF(s * 0.18, s * 0.3), QPointF(s * 0.18, s * 0.78));
    });
    draw("icons2/ActionFlagOnSmall32px.png", 32, 32,
         [](QPainter& p, qreal s, qreal) { flag(p, s, QColor(215, 50, 40)); });
    draw("icons2/FolderIconMonoProject22.png", 22, 22, [](QPainter& p, qreal s, qreal) {
        folder(p, s, kInk);
        p.setPen(roundPen(kInk, 1.4));
        // This short dash inside the folder is what sets the project icon apart from the plain
        // folder icon.
        p.drawLine(QPointF(s * 0.35, s * 0.58), QPointF(s * 0.65, s * 0.58));
    });
    draw("icons2/FolderIconMonoFolder32px.png", 32, 32, [](QPainter& p, qreal s, qreal) { folder(p, s, kInk); });

    // Status bar buttons.
    draw("Pictomill Desktop/build/StatusbarButtonAdd.png", 16, 16,
         [](QPainter& p, qreal s, qreal) { plus(p, s * 1.25, kInk, 2.0); });
    draw("Pictomill Desktop/build/StatusbarButtonDel.png", 16, 16, [](QPainter& p, qreal s, qreal) {
        p.setPen(roundPen(kInk, 2.0));
        p.drawLine(QPointF(s * 0.2, s * 0.55), QPointF(s * 0.8, s * 0.55));
    });
    draw("Pictomill Desktop/build/StatusbarButtonWheelMenu.png", 26, 16, [](QPainter& p, qreal, qreal h) {
        p.save();
        // Puts the origin at the wheel's centre, so each tooth is the same line drawn after a
        // further turn of 45 degrees. Eight turns make a full circle.
        p.translate(8, 8);
        p.setPen(roundPen(kInk, 2.2));
        for (int i = 0; i < 8; ++i) {
            p.drawLine(QPointF(0, 4.2), QPointF(0, 6.6));
            p.rotate(45);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(roundPen(kInk, 1.8));
        p.drawEllipse(QPointF(0, 0), 3.6, 3.6);
        // Back to picture coordinates, which the menu triangle to the right of the wheel is given
        // in, from x 18 to 24.
        p.restore();
        QPolygonF triangle;
        triangle << QPointF(18, h * 0.4) << QPointF(24, h * 0.4) << QPointF(21, h * 0.7);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawPolygon(triangle);
    });
    draw("Pictomill Desktop/build/StatusbarButtonInspector.png", 16, 16, [](QPainter& p, qreal s, qreal) {
        p.setPen(roundPen(kInk, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        p.setFont(font(int(s * 0.6), true));
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("i"));
    });
    draw("Pictomill Desktop/build/StatusbarButtonCloud.png", 16, 16, [](QPainter& p, qreal s, qreal) {
        QPainterPath cloud;
        cloud.addEllipse(QRectF(s * 0.05, s * 0.42, s * 0.4, s * 0.36));
        cloud.addEllipse(QRectF(s * 0.25, s * 0.2, s * 0.46, s * 0.46));
        cloud.addEllipse(QRectF(s * 0.55, s * 0.38, s * 0.4, s * 0.4));
        cloud.addRect(QRectF(s * 0.25, s * 0.55, s * 0.5, s * 0.23));
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawPath(cloud.simplified());
    });

    // The desktop icon of the program; the installed theme icons are drawn at each
    // size launchers ask for (src/resources/icons), not scaled from one picture.
    const auto appIcon = [](QPainter& p, qreal s, qreal) {
        // All measures follow the side, so each size is drawn afresh: 16 pixels gives a panel
        // about 14 wide with a mark of about 9.
        gradientPanel(p, QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.2);
        logoMark(p, QPointF(s / 2, s / 2), s * 0.56);
    };
    draw("merivon.png", 256, 256, appIcon);
    // Both %1 markers take the size, and the path leaves the shell folder for its neighbour: 48
    // goes to ../icons/hicolor/48x48/apps/merivon.png.
    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 })
        draw(QStringLiteral("../icons/hicolor/%1x%1/apps/merivon.png").arg(size), size, size, appIcon);
    // The message box shows the program's icon at 64 pixels (storage resources).
    {
        // Reads back the 256 pixel icon from disk, so it must stay after the draw call that writes
        // merivon.png.
        const QImage icon(g_root + QStringLiteral("/merivon.png"));
        // Source and target are both square, so ignoring the aspect ratio distorts nothing.
        DrawSupport::savePng(icon.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                             g_root + QStringLiteral("/../storage/MerivonDialogIcon64px.png"));
    }
    return 0;
}
