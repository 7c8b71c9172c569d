#include "widgets/kydatesegmentcontrol.h"

#include "widgets/kydragpayload.h"
#include "widgets/kyfontfallback.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {
constexpr int SegmentOptionType = KySegmentStyleOption::Type;

// The bar's sizes are those of the Mac, where a point is a pixel: in pixels they keep
// the bar as wide as it was drawn, whatever the screen's resolution, so that the long
// bar fits beside the library on a 1280-pixel screen.
// The smallest pixel size a number shrinks to in a squeezed bar.
constexpr int kSmallestNumber = 12;

QFont numberFont(int size)
{
    return kyFallbackPixelFont(QStringLiteral("Helvetica Neue"), size, QFont::Normal);
}

// The font one pixel smaller at a time, down to `smallest`, until `text` takes at most `room` pixels.
QFont shrunkToFit(QFont font, const QString& text, int room, int smallest)
{
    while (font.pixelSize() > smallest && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}
}

KyDateSegmentControl::KyDateSegmentControl(QWidget* parent)
    : KySegmentControlBase(parent)
{
    // So that queued connections and signal spies can carry the drop.
    qRegisterMetaType<QDropEvent*>();
    setAcceptDrops(true);
}

void KyDateSegmentControl::setSegmentTag(int index, const QString& tag)
{
    storeTag(index, tag);
}

QString KyDateSegmentControl::segmentTag(int index) const
{
    return validIndex(index) ? segment(index).tag : QString();
}

void KyDateSegmentControl::setTodaySegment(int index)
{
    m_todaySegment = index;
}

int KyDateSegmentControl::todaySegment() const
{
    return m_todaySegment;
}

void KyDateSegmentControl::setSegmentSelected(int index, bool selected, bool notify)
{
    if (!validIndex(index))
        return;
    if (!storeSelection(index, selected)) {
        if (notify)
            emit updateSelectedSegment(index);
        return;
    }
    if (notify)
        emit segmentSelected(index);
}

void KyDateSegmentControl::selectWithNotice(int index, bool selected)
{
    setSegmentSelected(index, selected, true);
}

void KyDateSegmentControl::initStyleOption(int index, QStyleOption* option) const
{
    if (!option || !validIndex(index))
        return;
    const int position = initBaseStyleOption(index, option);
    if (option->type != SegmentOptionType)
        return;
    auto* segmentOption = static_cast<KySegmentStyleOption*>(option);
    segmentOption->iconSize = iconSize();
    segmentOption->position = position;
    segmentOption->text = segment(index).text;
    segmentOption->tag = segment(index).tag;
    segmentOption->icon = segment(index).icon;
}

QSize KyDateSegmentControl::segmentSizeHint(int index) const
{
    if (!validIndex(index))
        return QSize();
    const KySegmentInfo& info = segment(index);
    // Measured in the font the number is painted in (larger beside a badge), at this
    // screen's resolution.
    auto* self = const_cast<KyDateSegmentControl*>(this);
    QSize size(24, 42);
    if (!info.text.isEmpty())
        size = QFontMetrics(numberFont(info.icon.isNull() ? 42 : 44), self).size(Qt::TextSingleLine, info.text);
    if (!info.icon.isNull()) {
        const QSize badge = badgeSize(info.icon);
        const int iconHeight = info.icon.actualSize(iconSize(), QIcon::Normal, QIcon::Off).height();
        // The number starts 20 pixels in; the badge sits 3 pixels from the right edge.
        if (info.text.isEmpty())
            size = QSize(size.width() + 16, qMax(size.height(), iconHeight));
        else
            size = QSize(20 + size.width() + 2 + badge.width() + 3, qMax(size.height(), iconHeight));
    } else if (!info.tag.isEmpty() && !info.text.isEmpty()) {
        size.rwidth() += 25;
    }
    size.rheight() += 20;
    return size;
}

namespace {

// The dark gradient, and between segments a divider with a shade at its foot.
void drawDateSegmentGround(const KySegmentStyleOption* segment, QPainter* painter, const QWidget* widget)
{
    const QRect rect = segment->rect;
    const int left = rect.left();
    const int right = rect.right();
    const int width = rect.width();
    const int height = rect.height();
    const bool selected = segment->state & QStyle::State_Selected;

    QPixmap background(widget->size());
    background.fill(Qt::transparent);
    {
        QPainter backgroundPainter(&background);
        QLinearGradient gradient(width / 2, 0, width / 2, height);
        if (selected) {
            gradient.setColorAt(0, QColor(39, 43, 36));
            gradient.setColorAt(1, QColor(39, 43, 36));
        } else {
            gradient.setColorAt(0, QColor(109, 119, 132));
            gradient.setColorAt(1, QColor(49, 54, 58));
        }
        backgroundPainter.setPen(Qt::NoPen);
        backgroundPainter.setBrush(gradient);
        backgroundPainter.drawRect(rect);
    }
    painter->setClipRect(rect);
    painter->drawPixmap(0, 0, background);

    if (segment->position != KySegmentStyleOption::Only) {
        painter->setPen(Qt::NoPen);
        QLinearGradient divider(width / 2, 0, width / 2, height);
        divider.setColorAt(0, QColor(81, 81, 81));
        divider.setColorAt(1, QColor(147, 147, 147));
        painter->fillRect(QRect(left, 0, 1, height), divider);

        QLinearGradient shade(left, height - 8, left, height - 1);
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(0.7, QColor(0, 0, 0, 128));
        shade.setColorAt(1, QColor(0, 0, 0, 255));
        painter->fillRect(QRect(left, height - 8, width, 8), shade);

        if (segment->position == KySegmentStyleOption::Last)
            painter->fillRect(QRect(right, 0, 1, height), divider);
    }
}

} // namespace

void KyDateSegmentControl::drawSegmentControlSegment(const QStyleOption* option, QPainter* painter, const QWidget* widget)
{
    if (!option || option->type != SegmentOptionType || !painter || !widget)
        return;
    const auto* segment = static_cast<const KySegmentStyleOption*>(option);
    const QRect rect = segment->rect;
    const QPainter::RenderHints allHints = QPainter::SmoothPixmapTransform | QPainter::Antialiasing
                                           | QPainter::TextAntialiasing;
    painter->save();
    painter->setRenderHints(allHints);
    drawDateSegmentGround(segment, painter, widget);
    painter->restore();
    painter->setRenderHints(allHints);
    drawSegmentNumber(segment, painter);
    drawSegmentTag(segment, painter);

    if (!segment->icon.isNull()) {
        // Placed by its size in the widget's own pixels: on a scaled screen the pixmap
        // holds more device pixels than that.
        const QPixmap badge = segment->icon.pixmap(QSize(28, 14), QIcon::Normal, QIcon::Off);
        const QSize size = badgeSize(segment->icon);
        const int x = rect.right() - size.width() - 3;
        const int y = rect.top() + 4;
        painter->drawPixmap(QRect(x, y, size.width(), size.height()), badge);
    }

    if (segment->state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focusOption;
        focusOption.QStyleOption::operator=(*segment);
        focusOption.rect = rect.adjusted(2, 2, -2, -2);
        widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusOption, painter, widget);
    }
}

void KyDateSegmentControl::drawSegmentNumber(const KySegmentStyleOption* segment, QPainter* painter)
{
    const QRect rect = segment->rect;
    if (segment->icon.isNull()) {
        painter->setPen(Qt::white);
        // Centred in the room right of the upward tag, so the two never overlap.
        const QRect numberRect = segment->tag.isEmpty() ? rect : rect.adjusted(22, 0, 0, 0);
        painter->setFont(fittedNumberFont(segment->text, numberRect.width(), false));
        painter->drawText(numberRect, Qt::AlignCenter, segment->text);
    } else {
        // Between the tag and the badge; a bar squeezed below its least size cuts the
        // figure at the badge rather than running it underneath.
        const QRect room = numberRoomBesideBadge(rect);
        painter->save();
        painter->setClipRect(room.adjusted(0, 0, 0, 1), Qt::IntersectClip);
        painter->setFont(fittedNumberFont(segment->text, room.width(), true));
        painter->setPen(Qt::black);
        painter->drawText(QRect(QPoint(room.left(), 3), rect.bottomRight()), Qt::AlignLeft | Qt::AlignTop, segment->text);
        painter->setPen(Qt::white);
        painter->drawText(QRect(QPoint(room.left(), 2), rect.bottomRight()), Qt::AlignLeft | Qt::AlignTop, segment->text);
        painter->restore();
    }

}

// The tag, written upwards along the segment's left edge.
void KyDateSegmentControl::drawSegmentTag(const KySegmentStyleOption* segment, QPainter* painter)
{
    const int left = segment->rect.left();
    const int height = segment->rect.height();
    painter->save();
    painter->setPen(Qt::white);
    const bool hasText = !segment->text.isEmpty();
    QFont tagFont = kyFallbackPixelFont(QStringLiteral("Helvetica Neue"), hasText ? 14 : 12, QFont::Light);
    tagFont.setStyleStrategy(QFont::ForceOutline);
    // A long word along a short edge gets a smaller font rather than losing letters.
    painter->setFont(shrunkToFit(tagFont, segment->tag, height - 4, 6));
    painter->translate(hasText ? left + 2 : left + 4, height - 2);
    painter->rotate(270);
    painter->drawText(QRect(0, 0, height - 2, 20), Qt::AlignHCenter, segment->tag);
    painter->restore();

}

QRect KyDateSegmentControl::numberRoomBesideBadge(const QRect& segment)
{
    // 20 pixels for the upward tag, then the figure, 2 pixels of air, the 28-pixel
    // badge and 3 pixels to the segment's edge.
    return QRect(QPoint(segment.left() + 20, segment.top()),
                 QPoint(segment.right() - 3 - 28 - 2, segment.bottom()));
}

QSize KyDateSegmentControl::badgeSize(const QIcon& icon)
{
    // On a scaled screen the icon may answer with more than it was asked for (a wide
    // three-digit badge came back 32 pixels wide); the figure's room ends at the slot.
    const QSize slot(28, 14);
    const QSize size = icon.actualSize(slot, QIcon::Normal, QIcon::Off);
    if (size.width() <= slot.width() && size.height() <= slot.height())
        return size;
    return size.scaled(slot, Qt::KeepAspectRatio);
}

int KyDateSegmentControl::segmentMinimumWidth(int index) const
{
    if (!validIndex(index))
        return 0;
    // The tag's strip, the badge and the number at the smallest size it may shrink to;
    // below that the figures would be cut.
    const KySegmentInfo& info = segment(index);
    const int full = segmentSizeHint(index).width();
    if (info.text.isEmpty())
        return full;
    const int smallest = QFontMetrics(numberFont(kSmallestNumber), const_cast<KyDateSegmentControl*>(this))
                             .horizontalAdvance(info.text);
    int width = smallest + 4;
    if (!info.icon.isNull())
        width = 20 + smallest + 2 + 28 + 3;
    else if (!info.tag.isEmpty())
        width = 22 + smallest + 3;
    return qMin(width, full);
}

QSize KyDateSegmentControl::minimumSizeHint() const
{
    QSize least(0, 0);
    for (int i = 0; i < count(); ++i)
        least = QSize(least.width() + segmentMinimumWidth(i), qMax(least.height(), segmentSizeHint(i).height()));
    return least;
}

QFont KyDateSegmentControl::fittedNumberFont(const QString& text, int room, bool besideBadge)
{
    // A bar squeezed into a narrow pane draws smaller numbers rather than
    // running them under the badge or the next segment.
    return shrunkToFit(numberFont(besideBadge ? 44 : 42), text, room, kSmallestNumber);
}

void KyDateSegmentControl::paintEvent(QPaintEvent*)
{
    layoutSegments();
    QPainter painter(this);
    KySegmentStyleOption option;
    for (int i = 0; i < count(); ++i) {
        initStyleOption(i, &option);
        drawSegmentControlSegment(&option, &painter, this);
        const QRect rect = segment(i).rect;
        if (m_dragActive && i == m_dropTarget) {
            painter.save();
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(QColor(255, 255, 255, 50));
            painter.drawRect(QRect(QPoint(rect.left() + 3, 2), QPoint(rect.right() - 2, rect.bottom() - 2)));
            painter.restore();
        }
        if (i == m_todaySegment) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(Qt::white, 3));
            painter.drawLine(rect.left() + 6, rect.bottom() - 7, rect.right() - 4, rect.bottom() - 7);
            painter.restore();
        }
    }
}

void KyDateSegmentControl::dragEnterEvent(QDragEnterEvent* event)
{
    QWidget::dragEnterEvent(event);
    m_dragActive = true;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    repaint();
}

void KyDateSegmentControl::dragMoveEvent(QDragMoveEvent* event)
{
    QWidget::dragMoveEvent(event);
    m_dragActive = true;
    checkEvent(event);
    repaint();
}

void KyDateSegmentControl::checkEvent(QDropEvent* event)
{
    if (!event)
        return;
    m_dropTarget = segmentAt(event->position().toPoint());
    const QMimeData* data = event->mimeData();
    if (KyDragPayload::hasTask(data) && m_dropTarget >= 0) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        if (m_dragActive)
            update();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void KyDateSegmentControl::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    m_dragActive = false;
    repaint();
}

void KyDateSegmentControl::dropEvent(QDropEvent* event)
{
    QWidget::dropEvent(event);
    m_dragActive = false;
    const int segment = segmentAt(event->position().toPoint());
    emit itemDroppedOnSegment(event, segment);
}
