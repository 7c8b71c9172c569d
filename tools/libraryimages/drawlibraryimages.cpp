// Draws the library tree's row images and the context list's level marks
// into src/resources/models/. Build and run by hand after changing a picture:
//   g++ -std=c++17 -fPIC drawlibraryimages.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/drawlibraryimages
//   QT_QPA_PLATFORM=offscreen /tmp/drawlibraryimages <repo>/src/resources/models
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "../drawsupport.h"

namespace {
// Paints small square PNGs, most of them 22 pixels a side, under the directory given as the first
// argument. main passes most shape functions to pair, which renders each once in grey and once in
// white; draw then builds the output path from g_root and leaves painting and saving to
// DrawSupport. Shapes use pixel coordinates from the top left, so their numbers fit only the size
// handed to draw. g_root has to be set before the first draw, because every path starts with it.
QString g_root;
const QColor kMono(110, 116, 128);
// Also compared against in main to pick the flag's colour, so the white pass must use exactly this
// value.
const QColor kWhite(255, 255, 255);
const QColor kFlag(214, 64, 52);

// Each call gets a new painter, so pens and brushes never carry over from one picture to the next.
// Folders missing below g_root are made, and a failed write ends the program, leaving the pictures
// already written.
void draw(const QString& path, int size, const std::function<void(QPainter&)>& fn)
{
    DrawSupport::paintPng(g_root + QLatin1Char('/') + path, size, size,
                          QPainter::Antialiasing | QPainter::SmoothPixmapTransform, fn);
}

// A stroke spreads half its width to either side: at 1.6, a line on x = 3 covers 2.2 to 3.8. Keep
// shapes at least that half width from the image edge or they are clipped.
QPen pen(const QColor& c, qreal w = 1.6)
{
    return DrawSupport::roundPen(c, w);
}

void folder(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    p.drawPath(DrawSupport::closedPath({ { 3, 6 }, { 8.5, 6 }, { 10.5, 8 }, { 19, 8 }, { 19, 17.5 }, { 3, 17.5 } }));
    p.drawLine(QPointF(3, 10.5), QPointF(19, 10.5));
}

void meeting(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
    p.drawEllipse(QPointF(14.5, 8), 2.6, 2.6);
    // Angles count in sixteenths of a degree, anticlockwise from three o'clock, so 180 * 16 is the
    // upper half of the ellipse. This one runs from (12.5, 16) over (8, 12) to (3.5, 16), centred
    // under the circle at x = 8.
    p.drawArc(QRectF(3.5, 12, 9, 8), 0, 180 * 16);
    p.drawArc(QRectF(10, 12, 9, 8), 0, 180 * 16);
}

void projectB(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 4, 14, 14), 3, 3);
    p.drawLine(QPointF(7.5, 9), QPointF(14.5, 9));
    p.drawLine(QPointF(7.5, 13), QPointF(12.5, 13));
}

void smallFlag(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(DrawSupport::closedPath({ { 15, 12 }, { 21, 14 }, { 15, 16.5 } }));
    p.setPen(pen(c, 1.4));
    p.drawLine(QPointF(15, 12), QPointF(15, 21));
}

void contextTag(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    p.drawPath(DrawSupport::closedPath({ { 3.5, 7 }, { 13, 7 }, { 18.5, 11 }, { 13, 15 }, { 3.5, 15 } }));
    // Without a pen the dot keeps its radius of 1.4; the outline pen would widen it to 2.2.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(13, 11), 1.4, 1.4);
}

// Tiles lie 2 apart, from 10 to 12, and the strokes take 0.8 from each side, leaving a gap of 0.4.
void dashboard(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3.5, 3.5, 6.5, 6.5), 1.5, 1.5);
    p.drawRoundedRect(QRectF(12, 3.5, 6.5, 6.5), 1.5, 1.5);
    p.drawRoundedRect(QRectF(3.5, 12, 6.5, 6.5), 1.5, 1.5);
    p.drawRoundedRect(QRectF(12, 12, 6.5, 6.5), 1.5, 1.5);
}

void calendar(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3.5, 5, 15, 13.5), 2, 2);
    p.drawLine(QPointF(3.5, 9), QPointF(18.5, 9));
    p.drawLine(QPointF(7.5, 3), QPointF(7.5, 6.5));
    p.drawLine(QPointF(14.5, 3), QPointF(14.5, 6.5));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Dot centres fall at x = 7, 11, 15 and y = 12, 15.5, below the header line at y = 9.
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col)
            p.drawEllipse(QPointF(7 + col * 4, 12 + r * 3.5), 1, 1);
}

void bigFlag(QPainter& p, const QColor& c)
{
    QPainterPath f;
    f.moveTo(6, 4);
    f.cubicTo(10, 2.5, 12, 6.5, 17.5, 4.5);
    f.lineTo(17.5, 12);
    f.cubicTo(12, 14, 10, 10, 6, 11.5);
    // Closing adds the straight left edge from (6, 11.5) up to (6, 4), which the pole then covers
    // and extends down to 19.
    f.closeSubpath();
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    p.drawPath(f);
    p.drawLine(QPointF(6, 4), QPointF(6, 19));
}

void everything(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    for (int i = 0; i < 4; ++i) {
        const qreal y = 5 + i * 4;
        p.drawLine(QPointF(8, y), QPointF(18.5, y));
        p.drawEllipse(QPointF(4.5, y), 0.9, 0.9);
    }
}

void completedBox(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3.5, 6, 15, 12.5), 2, 2);
    p.drawLine(QPointF(3.5, 9.5), QPointF(18.5, 9.5));
    p.drawPath(DrawSupport::linePath({ { 7.5, 13.5 }, { 10, 16 }, { 15, 11.5 } }));
}

void trash(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(4, 6), QPointF(18, 6));
    p.drawLine(QPointF(9, 6), QPointF(9.5, 3.5));
    p.drawLine(QPointF(9.5, 3.5), QPointF(12.5, 3.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(13, 6));
    // Left open at the top, since the rim at y = 6 already joins both ends.
    p.drawPath(DrawSupport::linePath({ { 5.5, 6 }, { 6.8, 19 }, { 15.2, 19 }, { 16.5, 6 } }));
    p.drawLine(QPointF(9.2, 9), QPointF(9.5, 16));
    p.drawLine(QPointF(12.8, 9), QPointF(12.5, 16));
}

void inbox(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    p.drawPath(DrawSupport::closedPath(
        { { 3.5, 12 }, { 7.5, 12 }, { 9, 14.5 }, { 13, 14.5 }, { 14.5, 12 }, { 18.5, 12 }, { 18.5, 18.5 }, { 3.5, 18.5 } }));
    p.drawLine(QPointF(11, 3), QPointF(11, 10));
    p.drawLine(QPointF(8, 7), QPointF(11, 10));
    p.drawLine(QPointF(14, 7), QPointF(11, 10));
}

// fn runs twice, before pair returns, so callers may pass lambdas that capture locals by
// reference.
void pair(const QString& mono, const QString& white, const std::function<void(QPainter&, const QColor&)>& fn)
{
    draw(mono, 22, [&](QPainter& p) { fn(p, kMono); });
    draw(white, 22, [&](QPainter& p) { fn(p, kWhite); });
}

} // namespace

int main(int argc, char** argv)
{
    // Built before the argument check because Qt removes the options it knows, such as -platform,
    // from argc and argv; what remains at argv[1] is the directory.
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 1;
    g_root = QString::fromLocal8Bit(argv[1]);

    pair("icons2/ContextProjectBarIcon22px.png", "icons2/ContextProjectBarIconWhite22px.png", contextTag);
    pair("icons2/ListProjectDashboardMono22px.png", "icons2/ListProjectDashboardWhite22px.png", dashboard);
    pair("icons2/ListReviewByDateMono22px.png", "icons2/ListReviewByDateWhite22px.png", calendar);
    pair("icons2/ListReviewByFlaggedMono22px.png", "icons2/ListReviewByFlaggedWhite22px.png", bigFlag);
    pair("icons2/ListReviewEverythingMono22px.png", "icons2/ListReviewEverythingWhite22px.png", everything);
    pair("icons/CompletedBoxIcon22.png", "icons/CompletedBoxIconWhite22.png", completedBox);
    pair("icons/TrashIcon22.png", "icons/TrashIconWhite22.png", trash);
    pair("icons/QuickEntryInboxIconGray22.png", "icons/QuickEntryInboxIconWhite22.png", inbox);

    const struct
    {
        const char* kind;
        void (*fn)(QPainter&, const QColor&);
    } kinds[] = { { "Folder", folder }, { "Meeting", meeting }, { "ProjectB", projectB } };
    for (const auto& k : kinds) {
        for (bool flagged : { false, true }) {
            // Folder with the flag gives FolderFlagged22.png, hence
            // FolderIconMonoFolderFlagged22.png. Three kinds, flagged or not, in two colours make
            // twelve files.
            const QString suffix = QString::fromLatin1(k.kind) + (flagged ? "Flagged22.png" : "22.png");
            pair("icons2/FolderIconMono" + suffix, "icons2/FolderIconWhite" + suffix, [&](QPainter& p, const QColor& c) {
                k.fn(p, c);
                // Drawn after the base shape so that the flag lies on top. It stays white in the
                // white picture and takes kFlag in the grey one.
                if (flagged)
                    smallFlag(p, c == kWhite ? kWhite : kFlag);
            });
        }
    }

    // The context list's level marks: a filled dot for a top-level context, a ring below it.
    draw("images/FocusActivityLevel-2-12.png", 12, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kMono);
        p.drawEllipse(QPointF(6, 6), 3.5, 3.5);
    });
    // Drawn directly rather than through pair, so there is no white version. The 1.3 pen takes the
    // ring's outer radius to 3.85, close to the dot's 3.5.
    draw("images/FocusActivity-2-12.png", 12, [](QPainter& p) {
        p.setPen(pen(kMono, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(6, 6), 3.2, 3.2);
    });
    return 0;
}
