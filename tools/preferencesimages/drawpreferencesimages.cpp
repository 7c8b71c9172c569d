// Draws the page buttons of the preferences window and the cloud page's wheel
// button into src/resources/preferences/.
// Run it after changing a drawing; the PNGs are committed.
//   g++ -std=c++17 -fPIC tools/preferencesimages/drawpreferencesimages.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/drawpreferencesimages
//   QT_QPA_PLATFORM=offscreen /tmp/drawpreferencesimages src/resources/preferences
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <functional>

#include "../drawsupport.h"

namespace {
// Paints button pictures in a 32 x 32 coordinate space and saves them as PNG files below the
// folder given on the command line. main stores that folder in g_root, which draw reads, so it has
// to be set before the first picture. draw sets up an enlarged canvas, runs the painting function
// it was given, shrinks the result and saves it. The painting functions share the ink and blue
// colours, some of them through the fill and outline helpers.
QString g_root;
const QColor kInk(58, 64, 78);
const QColor kBlue(52, 104, 196);
const QColor kLight(120, 164, 232);

// paint draws on a 32 x 32 canvas; the picture is saved at size x size.
void draw(const QString& name, const std::function<void(QPainter&)>& paint, int size = 32)
{
    // Drawn at 4x and scaled down, so the small picture stays crisp.
    QImage big = DrawSupport::transparentImage(128, 128);
    {
        // The block ends the painter before big is read for scaling. Each picture gets a new
        // painter, so a painting function may leave pen, brush or transform changed.
        QPainter p(&big);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.scale(4, 4);
        paint(p);
    }
    // Size 32 shrinks by four and size 16 by eight, so a stroke 4.4 units wide ends up 2.2 pixels
    // wide at size 16.
    const QImage image = big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    DrawSupport::savePng(image, g_root + QStringLiteral("/Pictomill Desktop/build/") + name);
}

QBrush fill(qreal top, qreal bottom)
{
    // top and bottom are canvas heights, so callers pass the y range of the shape they fill.
    // Beyond it the end colours simply continue.
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, kLight);
    g.setColorAt(1, kBlue);
    return g;
}

QPen outline(qreal width = 1.6)
{
    return DrawSupport::roundPen(kInk, width);
}

void gear(QPainter& p)
{
    QPainterPath path;
    const QPointF c(16, 16);
    const int teeth = 8;
    // Each step adds an edge 22.5 degrees wide, even steps on the tooth radius and odd ones in the
    // gaps. Step 0 ends at 11.25 degrees, where step 1 begins, so the line joining them is the
    // side of a tooth.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = (i - 0.5) * M_PI / teeth;
        const qreal a1 = (i + 0.5) * M_PI / teeth;
        const qreal r = (i % 2 == 0) ? 14.0 : 10.5;
        const QPointF p0 = c + QPointF(r * qCos(a0), r * qSin(a0));
        const QPointF p1 = c + QPointF(r * qCos(a1), r * qSin(a1));
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    path.addEllipse(c, 4.5, 4.5);
    // Odd-even filling turns the circle inside the gear into a hole.
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(outline());
    p.setBrush(fill(2, 30));
    p.drawPath(path);
}

void database(QPainter& p)
{
    p.setPen(outline());
    p.setBrush(fill(3, 29));
    QPainterPath body;
    body.moveTo(5, 7);
    body.lineTo(5, 25);
    body.arcTo(QRectF(5, 21, 22, 8), 180, 180);
    body.lineTo(27, 7);
    // Returns from right to left along the lower half of the lid ellipse; the lid painted
    // afterwards covers this edge.
    body.arcTo(QRectF(5, 3, 22, 8), 0, -180);
    p.drawPath(body);
    p.setBrush(QColor(170, 200, 245));
    p.drawEllipse(QRectF(5, 3, 22, 8));
    p.setBrush(Qt::NoBrush);
    // Lower halves only, as the front of each band. Their centres at y 13 and 19 divide the space
    // between lid (7) and base (25) into steps of 6.
    p.drawArc(QRectF(5, 9, 22, 8), 180 * 16, 180 * 16);
    p.drawArc(QRectF(5, 15, 22, 8), 180 * 16, 180 * 16);
}

void cloud(QPainter& p)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);   // overlapping puffs are one shape, not holes
    path.addEllipse(QRectF(3, 13, 12, 12));
    path.addEllipse(QRectF(8, 6, 15, 15));
    path.addEllipse(QRectF(17, 11, 12, 12));
    path.addRoundedRect(QRectF(8, 17, 16, 8), 2, 2);
    p.setPen(outline());
    p.setBrush(fill(6, 26));
    // simplified merges the puffs into one outline; otherwise the pen would also trace their edges
    // inside the cloud.
    p.drawPath(path.simplified());
}

void update(QPainter& p)
{
    p.setPen(QPen(kBlue, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(6, 6, 20, 20);
    // The arcs run anticlockwise and end at 180 and 360 degrees, which is (6, 16) and (26, 16),
    // the tips of the two heads.
    p.drawArc(ring, 30 * 16, 150 * 16);
    p.drawArc(ring, 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // Arrow heads at the ends of both arcs.
    QPolygonF head1({ QPointF(6, 16), QPointF(1.5, 10.5), QPointF(10.5, 10.5) });
    // The first head turned by half a circle about (16, 16), so both must change together.
    QPolygonF head2({ QPointF(26, 16), QPointF(30.5, 21.5), QPointF(21.5, 21.5) });
    p.drawPolygon(head1);
    p.drawPolygon(head2);
}

void padlock(QPainter& p)
{
    p.setPen(QPen(kInk, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9, 3, 14, 16), 0, 180 * 16);
    p.drawLine(QPointF(9, 11), QPointF(9, 15));
    p.drawLine(QPointF(23, 11), QPointF(23, 15));
    p.setPen(outline());
    p.setBrush(QColor(222, 172, 48));
    // Painted after the shackle so the body, whose top is at 14, hides the leg ends at 15.
    p.drawRoundedRect(QRectF(5, 14, 22, 15), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QRectF(14, 18.5, 4, 4));
    // Starts at 21, above the lower edge of the circle at 22.5, so the two join into one keyhole.
    p.drawRect(QRectF(15.2, 21, 1.6, 4.5));
}
// A plain gear in ink, for the small flat wheel button.
void wheel(QPainter& p)
{
    // Moves the origin to the centre so that rotate turns the teeth about it.
    p.translate(16, 16);
    p.setPen(DrawSupport::roundPen(kInk, 4.4));
    for (int i = 0; i < 8; ++i) {
        // The round cap adds 2.2, so a tooth reaches 15.4 from the centre and stays inside the
        // canvas edge at 16.
        p.drawLine(QPointF(0, 8.4), QPointF(0, 13.2));
        p.rotate(45);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(DrawSupport::roundPen(kInk, 3.6));
    p.drawEllipse(QPointF(0, 0), 7.2, 7.2);
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // qFatal prints the message and aborts, so argv[1] is not read when it is missing.
    if (argc < 2)
        qFatal("usage: drawpreferencesimages <output folder>");
    g_root = QString::fromLocal8Bit(argv[1]);
    draw(QStringLiteral("SettingsButtonGeneric32.png"), gear);
    draw(QStringLiteral("SettingsButtonDatabase32.png"), database);
    draw(QStringLiteral("SettingsButtonCloud32.png"), cloud);
    draw(QStringLiteral("SettingsButtonAutoUpdate32.png"), update);
    draw(QStringLiteral("SettingsButtonSecurity32.png"), padlock);
    draw(QStringLiteral("StatusbarButtonWheel.png"), wheel, 16);
    return 0;
}
