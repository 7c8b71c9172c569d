/*
 * Paints the pills and the ground of the bars, and measures pills. drawPill() takes its colours
 * from pillColours(), works out its rectangles from the font's metrics, then paints the rounded
 * ground first, as the separator, role letter and name lie on top of it. pillSizeHint() repeats
 * the width sum without painting, so a padding changed in one must be changed in the other. The
 * KyHelper methods only forward to these two.
 */
#include "storage/kypainthelper.h"

#include "storage/kyhelper.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>


namespace {
struct PillColours
{
    QColor fill;
    QColor separator;
    QColor role;
    QColor name;
};

// Selection wins over highlighting, which changes nothing but the fill. From scale 2 on both text
// colours turn black even when selected, while fill and separator stay.
PillColours pillColours(bool highlighted, bool selected, int scale)
{
    const QColor blue(109, 149, 224, 255);
    PillColours c;
    if (selected) {
        c.fill = blue;
        c.separator = Qt::white;
        c.role = Qt::white;
        c.name = Qt::white;
    } else {
        c.fill = highlighted ? QColor(109, 149, 224, 80) : QColor(164, 189, 236, 50);
        c.separator = QColor(109, 149, 224, 100);
        c.role = blue;
        c.name = Qt::black;
    }
    // Print stays black on white paper.
    if (scale >= 2) {
        c.role = Qt::black;
        c.name = Qt::black;
    }
    return c;
}
} // namespace

void KyPaintHelper::drawBarGround(QPainter* painter, QRect rect)
{
    // QRect::bottom() is top + height - 1, so + 1 reaches the true lower edge: with top 0 and
    // height 30 the gradient runs from 0 to 30, and the dark line lies at y = 30, just below the
    // filled area.
    QLinearGradient ground(0, rect.top(), 0, rect.bottom() + 1);
    ground.setColorAt(0.01, QColor(239, 239, 239));
    ground.setColorAt(1, QColor(204, 204, 204));
    painter->setPen(Qt::NoPen);
    painter->setBrush(ground);
    painter->drawRect(rect);
    painter->setPen(QColor(69, 69, 69));
    painter->drawLine(rect.left(), rect.bottom() + 1, rect.right() + 1, rect.bottom() + 1);
}

QSize KyPaintHelper::drawPill(QPainter* painter, const QFont& font, QRect rect, const QString& roleLetter,
                              const QString& name, bool highlighted, bool selected, int scale)
{
    if (!painter)
        return QSize();
    const int s = qMax(1, scale);
    const int pad = 5 * s;
    const int extra = 10 * s;
    const PillColours colours = pillColours(highlighted, selected, s);
    const int left = rect.left();
    const int top = rect.top();
    const int height = rect.height();

    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(colours.fill, Qt::SolidPattern));

    const QFontMetrics metrics(font, painter->device());
    const int fontHeight = metrics.height();
    const QRect bounds = metrics.boundingRect(rect, 0, name);
    // The + 1 rounds an odd remainder up: height 20 and font height 15 put the text 3 below the
    // top.
    const int textTop = top + (height + 1 - fontHeight) / 2;

    QRect nameRect(left + pad, textTop, bounds.width() + (bounds.left() - left),
                   bounds.top() + bounds.height() - textTop);
    QRect pillRect(left, top, nameRect.width() + 2 * pad, height);
    // Text of any other length than one is not drawn and takes no room. With a role at scale 1,
    // the separator falls at left + 13 (3 + 8 + 2) and the name starts at left + 15 (5 + 10).
    const bool hasRole = roleLetter.size() == 1;
    QRect roleRect;
    if (hasRole) {
        pillRect.setWidth(pillRect.width() + extra);
        nameRect.translate(extra, 0);
        roleRect = QRect(left + 3 * s, textTop, 8 * s, nameRect.height());
    }

    painter->drawRoundedRect(pillRect, pad, pad, Qt::AbsoluteSize);
    painter->setFont(font);
    if (hasRole) {
        painter->setPen(colours.separator);
        const int x = roleRect.left() + 8 * s + 2 * s;
        painter->drawLine(x, top + s, x, top + height - s);
        painter->setPen(colours.role);
        painter->drawText(roleRect, Qt::AlignHCenter | Qt::AlignVCenter, roleLetter);
    }
    painter->setPen(colours.name);
    painter->drawText(nameRect, Qt::AlignTop | Qt::AlignLeft, name);
    return QSize(pillRect.width(), height);
}

QSize KyPaintHelper::pillSizeHint(const QFont& font, QRect rect, const QString& roleLetter, const QString& name,
                                  int scale)
{
    const int s = qMax(1, scale);
    const QFontMetrics metrics(font);
    const QRect bounds = metrics.boundingRect(rect, Qt::AlignLeft, name);
    // A name 60 wide that starts at rect's left edge gives 70 at scale 1, and 80 with a role
    // letter.
    int width = bounds.width() + (bounds.left() - rect.left()) + 2 * 5 * s;
    if (roleLetter.size() == 1)
        width += 10 * s;
    return QSize(width, rect.height());
}

QSize KyHelper::drawPill(QPainter* painter, QFont font, QRect rect, QString roleLetter, QString name,
                         bool highlighted, bool selected, int scale)
{
    return KyPaintHelper::drawPill(painter, font, rect, roleLetter, name, highlighted, selected, scale);
}

QSize KyHelper::pillSizeHint(QFont font, QRect rect, QString roleLetter, QString name, int scale)
{
    return KyPaintHelper::pillSizeHint(font, rect, roleLetter, name, scale);
}
