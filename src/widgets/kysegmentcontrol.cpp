/*
 * Measures and paints a bar of joined segments and opens a segment's menu beside its arrow.
 * paintEvent() has the segments laid out, fills one style option for each in turn and paints its
 * ground, label, focus frame and arrow in that order. The size hint, the painting and the elision
 * test share segmentFont(), kArrowRoom and labelRoom(), so a change to one of these reaches all of
 * them.
 */
#include "widgets/kysegmentcontrol.h"

#include "storage/kyink.h"
#include "widgets/kyfontfallback.h"

#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include <cmath>

namespace {
constexpr int SegmentOptionType = SegmentStyleOption::Type;
// The menu arrow's width with a little air: it ends 6 px before the segment's edge.
constexpr int kArrowRoom = 10;
// The segments' own ground whatever the desktop's theme: white fading into this shade.
const QColor kSegmentShade(224, 228, 239);
}

KySegmentControl::KySegmentControl(QWidget* parent)
    : KySegmentControlBase(parent)
{
}

void KySegmentControl::setSegmentSelected(int index, bool selected)
{
    // The new state is stored before the notice goes out, and only a true answer from
    // storeSelection() brings one.
    if (storeSelection(index, selected))
        emit segmentSelected(index);
}

void KySegmentControl::selectWithNotice(int index, bool selected)
{
    setSegmentSelected(index, selected);
}

void KySegmentControl::initStyleOption(int index, QStyleOption* option) const
{
    if (!option || !validIndex(index))
        return;
    const int position = initBaseStyleOption(index, option);
    // A plain style option has no room for the segment's own fields, so its type decides before
    // the cast whether they may be written; the common part is filled in either way.
    if (option->type != SegmentOptionType)
        return;
    auto* segmentOption = static_cast<SegmentStyleOption*>(option);
    segmentOption->iconSize = iconSize();
    segmentOption->position = position;
    segmentOption->text = segment(index).text;
    segmentOption->icon = segment(index).icon;
    // Written for a segment without a menu too, since paintEvent() uses one option for all
    // segments in turn.
    segmentOption->arrowRoom = segment(index).menu ? kArrowRoom : 0;
}

QFont KySegmentControl::segmentFont(bool withIcon)
{
    // Bold goes with an icon, so a label has to be measured with the same answer about the icon as
    // it is painted with.
    return kyFallbackFont(QStringLiteral("Lucida Grande"), 11, withIcon ? QFont::Bold : QFont::Normal);
}

QSize KySegmentControl::segmentSizeHint(int index) const
{
    if (!validIndex(index))
        return QSize();
    const KySegmentInfo& info = segment(index);
    // Measured in the font the segment is painted in, at this screen's resolution.
    const QFontMetrics metrics(segmentFont(!info.icon.isNull()), const_cast<KySegmentControl*>(this));
    // A label 50 wide asks for 70, or 80 with a menu. labelRoom() then leaves 66 in either case,
    // so at its hinted width a label is not shortened.
    const QSize textSize = metrics.size(Qt::TextSingleLine, info.text);
    // A segment with a menu makes room for its arrow beside the label, so the
    // arrow never covers the label's last letter.
    const int width = textSize.width() + 20 + (info.menu ? kArrowRoom : 0);
    if (info.icon.isNull())
        return QSize(width, textSize.height() + 5);
    const int iconHeight = info.icon.actualSize(iconSize(), QIcon::Normal, QIcon::Off).height();
    // The taller of the two counts: text 14 high and an icon 12 high give 34, where
    // drawSegmentLabel() puts the icon from 19 to 30.
    return QSize(width, qMax(textSize.height(), iconHeight) + 20);
}

QColor KySegmentControl::segmentInk(bool enabled)
{
    return enabled ? KyInk::on(kSegmentShade) : KyInk::greyed(kSegmentShade);
}

namespace {

// The segment's gradient, clipped to its rounded end where it ends the bar, and its outline.
void drawSegmentGround(const SegmentStyleOption* segment, QPainter* painter, const QWidget* widget)
{
    const QRect rect = segment->rect;
    const int left = rect.left();
    const int right = rect.right() + 1;
    const int width = rect.width();
    const int height = rect.height();
    const bool selected = segment->state & QStyle::State_Selected;

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);

    // As large as the whole widget, so the segment's own coordinates hold in it and it can be
    // drawn at 0, 0.
    QPixmap background(widget->size());
    background.fill(Qt::transparent);
    {
        QPainter backgroundPainter(&background);
        QLinearGradient gradient(width / 2, 0, width / 2, height);
        gradient.setColorAt(0, Qt::white);
        // The gradient's start and end share their x, so it runs straight down. At height 20 a
        // selected segment reaches the shade after 4 pixels, others after 16, which makes it look
        // darker.
        gradient.setColorAt(selected ? 0.2 : 0.8, kSegmentShade);
        gradient.setColorAt(1, kSegmentShade);
        backgroundPainter.setPen(Qt::NoPen);
        backgroundPainter.setBrush(gradient);
        backgroundPainter.drawRect(rect);
    }

    const qreal radius = (height - 2) / 2.0;
    // Takes the first segment to start at x 0, so its width is also its right edge. At height 22
    // the radius is 10: the top line ends at x 10, and the arc turns 180 degrees from there, over
    // the left edge to the bottom.
    QPainterPath leftShape;
    leftShape.moveTo(width, height);
    leftShape.lineTo(width, 0);
    leftShape.lineTo(radius, 0);
    leftShape.arcTo(QRectF(0, 0, 2 * radius, height), 90, 180);
    leftShape.lineTo(width, height);

    QPainterPath rightShape;
    rightShape.moveTo(left, height);
    rightShape.lineTo(left, 0);
    rightShape.lineTo(right - radius, 0);
    rightShape.arcTo(QRectF(right - 2 * radius, 0, 2 * radius, height), 90, -180);
    rightShape.lineTo(left, height);

    const QColor dark = segment->palette.color(QPalette::Dark);
    painter->setBrush(Qt::NoBrush);
    switch (segment->position) {
    case SegmentStyleOption::First:
        painter->setClipPath(leftShape);
        painter->drawPixmap(0, 0, background);
        // Set after the pixmap is drawn, so only the outline is see-through; restore() ends it
        // together with the clip.
        painter->setOpacity(0.6);
        painter->setPen(dark);
        painter->drawPath(leftShape);
        painter->setPen(Qt::darkGray);
        painter->drawLine(QPointF(std::trunc(width - 1.0), 0), QPointF(std::trunc(radius - 3), 0));
        break;
    case SegmentStyleOption::Middle:
        painter->setClipRect(rect);
        painter->drawPixmap(0, 0, background);
        painter->setOpacity(0.6);
        painter->setPen(dark);
        painter->drawRect(rect);
        painter->setPen(Qt::darkGray);
        painter->drawLine(QPoint(left, 0), QPoint(right, 0));
        break;
    case SegmentStyleOption::Last:
        painter->setClipPath(rightShape);
        painter->drawPixmap(0, 0, background);
        painter->setOpacity(0.6);
        painter->setPen(dark);
        painter->drawPath(rightShape);
        painter->setPen(Qt::darkGray);
        painter->drawLine(QPointF(left, 0), QPointF(std::trunc(right - radius + 3), 0));
        break;
    default:
        painter->setClipRect(rect);
        painter->drawPixmap(0, 0, background);
        break;
    }
    painter->restore();
}

} // namespace

void KySegmentControl::drawSegmentControlSegment(const QStyleOption* option, QPainter* painter, const QWidget* widget)
{
    if (!option || option->type != SegmentOptionType || !painter || !widget)
        return;
    const auto* segment = static_cast<const SegmentStyleOption*>(option);
    drawSegmentGround(segment, painter, widget);
    painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing
                            | QPainter::TextAntialiasing);
    drawSegmentLabel(segment, painter);
    if (segment->state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focusOption;
        // Copies the common part alone, such as state and palette, and leaves the focus option its
        // own type. The frame is then drawn in by 2 to stay inside the outline.
        focusOption.QStyleOption::operator=(*segment);
        focusOption.rect = segment->rect.adjusted(2, 2, -2, -2);
        widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusOption, painter, widget);
    }
}

void KySegmentControl::drawSegmentLabel(const SegmentStyleOption* segment, QPainter* painter)
{
    const QRect rect = segment->rect;
    const int left = rect.left();
    const int width = rect.width();
    const int height = rect.height();
    // A bar squeezed below its size elides the label; the full text is the segment's tool tip.
    // The label is centred in the room left of the menu arrow, so the two never meet.
    const QFont font = segmentFont(!segment->icon.isNull());
    const QFontMetrics labelMetrics(font, painter->device());
    const QRect labelRect = rect.adjusted(0, 0, -segment->arrowRoom, 0);
    // An 80 wide segment with a menu centres its label in the left 70 and shortens it beyond 66.
    const QString shown = labelMetrics.elidedText(segment->text, Qt::ElideRight, labelRoom(width, segment->arrowRoom));
    painter->setFont(font);
    // The label lies on the segment's own light ground, so its colour comes from that
    // ground, not from the palette (a dark theme's light text would vanish). A segment that
    // ignores clicks must not look like one that takes them. The pen goes back for the
    // segments painted after it.
    const QPen labelPen = painter->pen();
    painter->setPen(segmentInk(segment->state & QStyle::State_Enabled));
    if (segment->icon.isNull()) {
        painter->drawText(labelRect, Qt::AlignCenter, shown);
    } else {
        painter->drawText(labelRect.adjusted(0, 4, 0, -4), Qt::AlignHCenter | Qt::AlignTop, shown);
        const QPixmap iconPixmap = segment->icon.pixmap(QSize(30, 12), QIcon::Normal, QIcon::Off);
        const QRect target(int(std::trunc(left + width / 2.0 - 15)), int(std::trunc(height / 2.0 + 2)), 30, 12);
        painter->drawPixmap(target, iconPixmap);
    }
    painter->setPen(labelPen);

}

bool KySegmentControl::isSegmentTextElided(int index) const
{
    if (!validIndex(index))
        return false;
    const KySegmentInfo& info = segment(index);
    const QFontMetrics metrics(segmentFont(!info.icon.isNull()), const_cast<KySegmentControl*>(this));
    // Repeats the font and the room of drawSegmentLabel(), so a change there has to be made here
    // too, or the answer no longer tells what is painted.
    return metrics.horizontalAdvance(info.text) > labelRoom(segmentRect(index).width(), info.menu ? kArrowRoom : 0);
}

int KySegmentControl::labelRoom(int segmentWidth, int arrowRoom)
{
    return segmentWidth - 4 - arrowRoom;
}

void KySegmentControl::segmentPressed(int index)
{
    QMenu* menu = segment(index).menu.data();
    if (!menu)
        return;
    // Beside the segment's arrow, vertically centred on it, kept above the desktop's bottom edge.
    const QRect rect = segment(index).rect;
    // This x is 6 left of the segment's end, at the tip of the arrow that paintEvent() draws.
    const QPoint anchor = mapToGlobal(QPoint(rect.right() + 1 - 10 + 4, rect.height() / 2));
    const int menuHeight = menu->sizeHint().height();
    int top = int(std::trunc(anchor.y() - menuHeight / 2.0));
    const QRect desktop = screen() ? screen()->virtualGeometry() : QRect();
    const int desktopBottom = desktop.y() + desktop.height();
    // With the desktop's bottom at 1080, a menu 200 high centred on 1050 starts at 950 and would
    // end at 1150, so it moves up to 880. Without a screen the rectangle is invalid and the menu
    // stays centred.
    if (desktop.isValid() && top + menuHeight > desktopBottom)
        top = desktopBottom - menuHeight;
    menu->popup(QPoint(anchor.x(), top));
}

void KySegmentControl::paintEvent(QPaintEvent*)
{
    // Has to come first, as the loop reads the segments' rectangles.
    layoutSegments();
    QPainter painter(this);
    SegmentStyleOption option;
    for (int i = 0; i < count(); ++i) {
        initStyleOption(i, &option);
        drawSegmentControlSegment(&option, &painter, this);
        if (segment(i).menu) {
            const QRect rect = segment(i).rect;
            const int right = rect.right() + 1;
            const int middle = rect.height() / 2;
            // Points right, from 10 to 6 pixels before the segment's end, in the room kept free of
            // the label. It is drawn after the segment, whose ground would cover it.
            const QPointF arrow[3] = {QPointF(right - 10, middle - 3), QPointF(right - 6, middle),
                                      QPointF(right - 10, middle + 3)};
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(segmentInk(option.state & QStyle::State_Enabled));
            painter.drawPolygon(arrow, 3);
            painter.restore();
        }
    }
}
