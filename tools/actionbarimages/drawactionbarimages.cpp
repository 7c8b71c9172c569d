// Draws the pictures of the task pane's action bar (light glyphs for the dark bar)
// into src/resources/tasklist/. Build and run by hand after changing a picture:
//   g++ -std=c++17 -fPIC drawactionbarimages.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/drawactionbarimages
//   QT_QPA_PLATFORM=offscreen /tmp/drawactionbarimages <repo>/src/resources/tasklist
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "../drawsupport.h"

namespace {
// Set once in main before the first picture; draw() reads it to build each target path.
QString g_root;
// The glyph functions use fixed coordinates for this size, so a new value here would resize the
// canvas but not the drawings.
const int kSize = 21;
const QColor kGlyph(236, 239, 243);
const QColor kShadow(0, 0, 0, 150);

// Each glyph is drawn twice: a dark copy one pixel lower, then the light one,
// so that it stands out of the bar's gradient as the labels do.
void draw(const QString& name, const std::function<void(QPainter&, const QColor&)>& glyph)
{
    QImage image = DrawSupport::transparentImage(kSize, kSize);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The shift must not carry over to the light copy. Each glyph function sets its own pen and
    // brush, so it can run twice on the same painter.
    painter.save();
    painter.translate(0, 1);
    glyph(painter, kShadow);
    painter.restore();
    glyph(painter, kGlyph);
    painter.end();
    DrawSupport::savePng(image, g_root + QStringLiteral("/icons2/") + name);
}

// Without a width the stroke is 1.8 pixels; finer or heavier parts pass their own.
QPen pen(const QColor& color, qreal width = 1.8)
{
    return DrawSupport::roundPen(color, width);
}

void plus(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10.5, 10), 8, 8);
    p.drawLine(QPointF(10.5, 6), QPointF(10.5, 14));
    p.drawLine(QPointF(6.5, 10), QPointF(14.5, 10));
}

void checkbox(QPainter& p, const QColor& c, bool checked)
{
    p.setPen(pen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3.5, 3, 14, 14), 3, 3);
    if (checked) {
        // The tick gets a heavier stroke than the box, 2.2 against 1.6, to stand out inside it.
        p.setPen(pen(c, 2.2));
        QPainterPath tick;
        tick.moveTo(6.5, 10);
        tick.lineTo(9.5, 13.5);
        tick.lineTo(15, 6);
        p.drawPath(tick);
    }
}

// Rows of a list; with the structure shown, the sub-task rows stand indented.
void rows(QPainter& p, const QColor& c, bool nested)
{
    p.setPen(pen(c, 1.6));
    p.setBrush(c);
    const qreal ys[] = { 4.5, 10, 15.5 };
    const qreal shift = nested ? 5.0 : 0.0;
    // The first row stays at the margin and only the two below it shift. Nested, their dots move
    // from x 3.5 to 8.5 and their lines start at 11.5 instead of 6.5, while all lines still end at
    // 18.
    const qreal indent[] = { 0.0, shift, shift };
    for (int i = 0; i < 3; ++i) {
        p.drawEllipse(QPointF(3.5 + indent[i], ys[i]), 1.1, 1.1);
        p.drawLine(QPointF(6.5 + indent[i], ys[i]), QPointF(18, ys[i]));
    }
    if (nested) {
        // The brush still holds the dot colour here; left in place, it would fill the open branch
        // path as an area.
        p.setBrush(Qt::NoBrush);
        QPainterPath branch;
        branch.moveTo(3.5, 6.5);
        branch.lineTo(3.5, 15.5);
        branch.lineTo(6, 15.5);
        branch.moveTo(3.5, 10);
        branch.lineTo(6, 10);
        p.setPen(pen(c, 1.2));
        p.drawPath(branch);
    }
}

// A padlock, open for level 0, closed with the unlocked level in it otherwise.
void padlock(QPainter& p, const QColor& c, const QString& level)
{
    // The level is only compared with "0"; any other text is cut into the body as it stands, which
    // is how main can pass a letter.
    const bool open = level == QLatin1String("0");
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(6.5, 9);
    shackle.lineTo(6.5, 6.5);
    // Starts at the left end of the circle and sweeps clockwise over the top, ending at (14.5,
    // 6.5), where the right leg continues.
    shackle.arcTo(QRectF(6.5, 2.5, 8, 8), 180, -180);
    // Closed, the leg runs down to the body's top edge at 9. Open, it stops at 5.5, and the whole
    // shackle then moves 4 left and 1 up, clear of the body.
    shackle.lineTo(14.5, open ? 5.5 : 9);
    if (open)
        shackle.translate(-4, -1);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath body;
    body.addRoundedRect(QRectF(4, 9, 13, 10), 2, 2);
    if (!open) {
        QFont font(QStringLiteral("Helvetica"));
        font.setPixelSize(8);
        font.setBold(true);
        QPainterPath digit;
        digit.addText(0, 0, font, level);
        const QRectF bounds = digit.boundingRect();
        // Centres the character by its drawn outline, not by its baseline or advance, on (10.5,
        // 14), the middle of the body. Narrow and wide characters therefore both sit centred.
        digit.translate(10.5 - bounds.center().x(), 14 - bounds.center().y());
        // The character becomes a hole in the body, since a glyph is given one colour and has no
        // second one to write with.
        body = body.subtracted(digit);
    }
    p.drawPath(body);
}

void share(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    QPainterPath box;
    // The outline starts and ends at the top, at x 7 and 14, leaving a gap through which the
    // arrow's shaft rises.
    box.moveTo(7, 8.5);
    box.lineTo(4.5, 8.5);
    box.lineTo(4.5, 18);
    box.lineTo(16.5, 18);
    box.lineTo(16.5, 8.5);
    box.lineTo(14, 8.5);
    p.drawPath(box);
    p.drawLine(QPointF(10.5, 13), QPointF(10.5, 2.5));
    QPainterPath head;
    head.moveTo(7, 6);
    head.lineTo(10.5, 2.5);
    head.lineTo(14, 6);
    p.drawPath(head);
}

void trash(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(3.5, 5), QPointF(17.5, 5));
    p.drawLine(QPointF(8.5, 5), QPointF(9, 2.5));
    p.drawLine(QPointF(9, 2.5), QPointF(12, 2.5));
    p.drawLine(QPointF(12, 2.5), QPointF(12.5, 5));
    QPainterPath can;
    can.moveTo(5, 5);
    can.lineTo(6.2, 18);
    can.lineTo(14.8, 18);
    can.lineTo(16, 5);
    p.drawPath(can);
    p.setPen(pen(c, 1.3));
    for (qreal x : { 8.5, 10.5, 12.5 })
        p.drawLine(QPointF(x, 8), QPointF(x, 15.5));
}

void eye(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::NoBrush);
    QPainterPath lid;
    lid.moveTo(2, 10);
    // A quadratic curve only goes halfway to its control point: with the control at y 1 the upper
    // lid peaks at 5.5, and the lower one reaches 14.5.
    lid.quadTo(10.5, 1, 19, 10);
    lid.quadTo(10.5, 19, 2, 10);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(10.5, 10), 3.2, 3.2);
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before any glyph uses a font. It also takes the options Qt knows out of argc, so
    // the count is checked after it.
    QGuiApplication app(argc, argv);
    if (argc < 2)
        qFatal("usage: drawactionbarimages <resources/tasklist folder>");
    g_root = QString::fromLocal8Bit(argv[1]);

    draw(QStringLiteral("actionBarIconAdd21px.png"), plus);
    draw(QStringLiteral("actionBarIconCheckboxOn21px.png"), [](QPainter& p, const QColor& c) { checkbox(p, c, true); });
    draw(QStringLiteral("actionBarIconCheckboxOff21px.png"), [](QPainter& p, const QColor& c) { checkbox(p, c, false); });
    draw(QStringLiteral("actionBarIconStructureOn21px.png"), [](QPainter& p, const QColor& c) { rows(p, c, true); });
    draw(QStringLiteral("actionBarIconStructureOff21px.png"), [](QPainter& p, const QColor& c) { rows(p, c, false); });
    // Writes one padlock per level. The file name keeps the level, but 99 is drawn as the letter
    // A: actionBarIconLockL99_21px.png shows an A.
    for (const char* level : { "0", "1", "2", "3", "4", "5", "99" }) {
        const QString text = QString::fromLatin1(level);
        draw(QStringLiteral("actionBarIconLockL%1_21px.png").arg(text),
             [text](QPainter& p, const QColor& c) { padlock(p, c, text == QLatin1String("99") ? QStringLiteral("A") : text); });
    }
    draw(QStringLiteral("actionBarIconShare21px.png"), share);
    draw(QStringLiteral("actionBarIconDelete21px.png"), trash);
    draw(QStringLiteral("actionBarIconPreview21px.png"), eye);
    return 0;
}
