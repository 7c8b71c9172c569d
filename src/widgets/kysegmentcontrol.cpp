#include "widgets/kysegmentcontrol.h"

#include "widgets/kyfontfallback.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVector>

#include <cmath>

namespace {
constexpr int SegmentOptionType = SegmentStyleOption::Type;
}

struct SegmentInfo
{
    QString text;
    QString toolTip;
    QString whatsThis;
    QIcon icon;
    QPointer<QMenu> menu;
    bool selected = false;
    bool enabled = true;
    QRect rect;
};

class KySegmentControlPrivate
{
public:
    explicit KySegmentControlPrivate(KySegmentControl* owner) : control(owner) {}
    ~KySegmentControlPrivate()
    {
        for (SegmentInfo& segment : segments)
            delete segment.menu.data();
    }

    bool validIndex(int index) const { return index >= 0 && index < segments.size(); }

    void postUpdate(int /*index*/, bool relayout)
    {
        if (relayout) {
            layoutDirty = true;
            control->updateGeometry();
        }
        control->update();
    }

    void layoutSegments()
    {
        if (!layoutDirty)
            return;
        int x = 0;
        for (int i = 0; i < segments.size(); ++i) {
            const QSize size = control->segmentSizeHint(i);
            segments[i].rect = QRect(QPoint(x, 0), size);
            x += size.width();
        }
        layoutDirty = false;
    }

    void selectFromUserAction(int index)
    {
        if (!validIndex(index) || selectionBehavior == KySegmentControl::SelectNone)
            return;
        if (selectionBehavior == KySegmentControl::SelectAll)
            control->setSegmentSelected(index, !segments.at(index).selected);
        else
            control->setSegmentSelected(index, true);
    }

    KySegmentControl* control;
    KySegmentControl::SelectionBehavior selectionBehavior = KySegmentControl::SelectOne;
    QSize iconSize = QSize(-1, -1);
    QVector<SegmentInfo> segments;
    int lastSelected = -1;
    bool layoutDirty = true;
    int pressedIndex = -1;
    int pressOrigin = -1;
    int focusIndex = -1;
};

KySegmentControl::KySegmentControl(QWidget* parent)
    : QWidget(parent), d(new KySegmentControlPrivate(this))
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_WState_OwnSizePolicy, false);
}

KySegmentControl::~KySegmentControl()
{
    delete d;
}

void KySegmentControl::setCount(int count)
{
    count = qMax(0, count);
    for (int i = count; i < d->segments.size(); ++i)
        delete d->segments[i].menu.data();
    d->segments.resize(count);
    d->postUpdate(-1, true);
    if (!d->validIndex(d->focusIndex) && count > 0) {
        for (int i = 0; i < count; ++i) {
            if (d->segments.at(i).enabled) {
                d->focusIndex = i;
                break;
            }
        }
    }
}

int KySegmentControl::count() const
{
    return d->segments.size();
}

void KySegmentControl::setSegmentText(int index, const QString& text)
{
    if (!d->validIndex(index) || d->segments.at(index).text == text)
        return;
    d->segments[index].text = text;
    d->postUpdate(index, true);
}

QString KySegmentControl::segmentText(int index) const
{
    return d->validIndex(index) ? d->segments.at(index).text : QString();
}

void KySegmentControl::setSegmentIcon(int index, const QIcon& icon)
{
    if (!d->validIndex(index))
        return;
    d->segments[index].icon = icon;
    d->postUpdate(index, true);
}

QIcon KySegmentControl::segmentIcon(int index) const
{
    return d->validIndex(index) ? d->segments.at(index).icon : QIcon();
}

void KySegmentControl::setSegmentMenu(int index, QMenu* menu)
{
    if (!d->validIndex(index) || d->segments.at(index).menu == menu)
        return;
    QMenu* previous = d->segments.at(index).menu.data();
    d->segments[index].menu = menu;
    delete previous;
    d->postUpdate(index, true);
}

QMenu* KySegmentControl::segmentMenu(int index) const
{
    return d->validIndex(index) ? d->segments.at(index).menu.data() : nullptr;
}

void KySegmentControl::setSegmentEnabled(int index, bool enabled)
{
    if (!d->validIndex(index) || d->segments.at(index).enabled == enabled)
        return;
    d->segments[index].enabled = enabled;
    d->postUpdate(index, false);
}

bool KySegmentControl::segmentEnabled(int index) const
{
    return d->validIndex(index) && d->segments.at(index).enabled;
}

void KySegmentControl::setSegmentToolTip(int index, const QString& toolTip)
{
    if (d->validIndex(index))
        d->segments[index].toolTip = toolTip;
}

QString KySegmentControl::segmentToolTip(int index) const
{
    return d->validIndex(index) ? d->segments.at(index).toolTip : QString();
}

void KySegmentControl::setSegmentWhatsThis(int index, const QString& whatsThis)
{
    if (d->validIndex(index))
        d->segments[index].whatsThis = whatsThis;
}

QString KySegmentControl::segmentWhatsThis(int index) const
{
    return d->validIndex(index) ? d->segments.at(index).whatsThis : QString();
}

void KySegmentControl::setSegmentSelected(int index, bool selected)
{
    if (!d->validIndex(index) || d->segments.at(index).selected == selected)
        return;
    d->segments[index].selected = selected;
    d->lastSelected = index;
    if (d->selectionBehavior == SelectOne) {
        for (int i = 0; i < d->segments.size(); ++i) {
            if (i != index)
                d->segments[i].selected = false;
        }
    }
    d->postUpdate(index, false);
    emit segmentSelected(index);
}

bool KySegmentControl::isSegmentSelected(int index) const
{
    return d->validIndex(index) && d->segments.at(index).selected;
}

int KySegmentControl::selectedSegment() const
{
    return d->lastSelected;
}

void KySegmentControl::setSelectionBehavior(SelectionBehavior behavior)
{
    if (behavior == d->selectionBehavior)
        return;
    d->selectionBehavior = behavior;
    if (behavior == SelectOne) {
        // Only one segment may stay selected, also when the last one already was.
        if (d->validIndex(d->lastSelected)) {
            for (int i = 0; i < d->segments.size(); ++i) {
                if (i != d->lastSelected)
                    d->segments[i].selected = false;
            }
            update();
        }
        setSegmentSelected(d->lastSelected, true);
    } else if (behavior == SelectNone) {
        d->lastSelected = -1;
        for (SegmentInfo& segment : d->segments)
            segment.selected = false;
        d->postUpdate(-1, false);
    }
}

KySegmentControl::SelectionBehavior KySegmentControl::selectionBehavior() const
{
    return d->selectionBehavior;
}

void KySegmentControl::setIconSize(const QSize& size)
{
    if (d->iconSize == size)
        return;
    d->iconSize = size;
    d->postUpdate(-1, true);
}

QSize KySegmentControl::iconSize() const
{
    return d->iconSize;
}

QRect KySegmentControl::segmentRect(int index) const
{
    return d->validIndex(index) ? d->segments.at(index).rect : QRect();
}

int KySegmentControl::segmentAt(const QPoint& pos) const
{
    for (int i = 0; i < d->segments.size(); ++i) {
        if (d->segments.at(i).rect.contains(pos))
            return i;
    }
    return -1;
}

void KySegmentControl::initStyleOption(int index, QStyleOption* option) const
{
    if (!option || !d->validIndex(index))
        return;
    option->initFrom(this);
    const SegmentInfo& segment = d->segments.at(index);
    if (hasFocus() && index == d->focusIndex)
        option->state |= QStyle::State_HasFocus;
    else
        option->state &= ~QStyle::State_HasFocus;
    if (segment.enabled && isEnabled())
        option->state |= QStyle::State_Enabled;
    else
        option->state &= ~QStyle::State_Enabled;
    if (segment.selected)
        option->state |= QStyle::State_Selected;
    else
        option->state &= ~QStyle::State_Selected;
    option->rect = segment.rect;
    if (option->type != SegmentOptionType)
        return;
    auto* segmentOption = static_cast<SegmentStyleOption*>(option);
    segmentOption->iconSize = d->iconSize;
    if (d->segments.size() == 1)
        segmentOption->position = SegmentStyleOption::Only;
    else if (index == 0)
        segmentOption->position = SegmentStyleOption::First;
    else if (index == d->segments.size() - 1)
        segmentOption->position = SegmentStyleOption::Last;
    else
        segmentOption->position = SegmentStyleOption::Middle;
    segmentOption->text = segment.text;
    segmentOption->icon = segment.icon;
}

QSize KySegmentControl::segmentSizeHint(int index) const
{
    if (!d->validIndex(index))
        return QSize();
    const SegmentInfo& segment = d->segments.at(index);
    const QSize textSize = fontMetrics().size(Qt::TextSingleLine, segment.text);
    if (segment.icon.isNull())
        return QSize(textSize.width() + 20, textSize.height() + 5);
    const int iconHeight = segment.icon.actualSize(d->iconSize, QIcon::Normal, QIcon::Off).height();
    return QSize(textSize.width() + 20, qMax(textSize.height(), iconHeight) + 20);
}

QSize KySegmentControl::sizeHint() const
{
    d->layoutSegments();
    QRect all;
    for (const SegmentInfo& segment : d->segments)
        all = all.united(segment.rect);
    return all.size().expandedTo(QSize(0, 0));
}

void KySegmentControl::drawSegmentControlSegment(const QStyleOption* option, QPainter* painter, const QWidget* widget)
{
    if (!option || option->type != SegmentOptionType || !painter || !widget)
        return;
    const auto* segment = static_cast<const SegmentStyleOption*>(option);
    const QRect rect = segment->rect;
    const int left = rect.left();
    const int right = rect.right() + 1;
    const int width = rect.width();
    const int height = rect.height();
    const bool selected = segment->state & QStyle::State_Selected;

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);

    QPixmap background(widget->size());
    background.fill(Qt::transparent);
    {
        QPainter backgroundPainter(&background);
        QLinearGradient gradient(width / 2, 0, width / 2, height);
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(selected ? 0.2 : 0.8, QColor(224, 228, 239));
        gradient.setColorAt(1, QColor(224, 228, 239));
        backgroundPainter.setPen(Qt::NoPen);
        backgroundPainter.setBrush(gradient);
        backgroundPainter.drawRect(rect);
    }

    const qreal radius = (height - 2) / 2.0;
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
    painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing
                            | QPainter::TextAntialiasing);

    if (segment->icon.isNull()) {
        painter->setFont(kyFallbackFont(QStringLiteral("Lucida Grande"), 11, QFont::Normal));
        painter->drawText(rect, Qt::AlignCenter, segment->text);
    } else {
        painter->setFont(kyFallbackFont(QStringLiteral("Lucida Grande"), 11, QFont::Bold));
        painter->drawText(rect.adjusted(0, 4, 0, -4), Qt::AlignHCenter | Qt::AlignTop, segment->text);
        const QPixmap iconPixmap = segment->icon.pixmap(QSize(30, 12), QIcon::Normal, QIcon::Off);
        const QRect target(int(std::trunc(left + width / 2.0 - 15)), int(std::trunc(height / 2.0 + 2)), 30, 12);
        painter->drawPixmap(target, iconPixmap);
    }

    if (segment->state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focusOption;
        focusOption.QStyleOption::operator=(*segment);
        focusOption.rect = rect.adjusted(2, 2, -2, -2);
        widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusOption, painter, widget);
    }
}

bool KySegmentControl::event(QEvent* event)
{
    return QWidget::event(event);
}

void KySegmentControl::mousePressEvent(QMouseEvent* event)
{
    const int index = segmentAt(event->position().toPoint());
    if (!d->validIndex(index) || !d->segments.at(index).enabled)
        return;
    if (QMenu* menu = d->segments.at(index).menu.data()) {
        const QRect rect = d->segments.at(index).rect;
        const QPoint anchor = mapToGlobal(QPoint(rect.right() + 1 - 10 + 4, rect.height() / 2));
        const int menuHeight = menu->sizeHint().height();
        int top = int(std::trunc(anchor.y() - menuHeight / 2.0));
        const QRect desktop = screen() ? screen()->virtualGeometry() : QRect();
        const int desktopBottom = desktop.y() + desktop.height();
        if (desktop.isValid() && top + menuHeight > desktopBottom)
            top = desktopBottom - menuHeight;
        menu->popup(QPoint(anchor.x(), top));
    }
    d->pressedIndex = index;
    d->pressOrigin = index;
    d->focusIndex = index;
    update();
}

void KySegmentControl::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    const int index = segmentAt(event->position().toPoint());
    if (index != d->pressOrigin) {
        d->pressedIndex = -1;
        update();
    } else if (d->pressedIndex == -1) {
        d->pressedIndex = d->pressOrigin;
        update();
    }
}

void KySegmentControl::mouseReleaseEvent(QMouseEvent* event)
{
    d->pressedIndex = -1;
    const int index = segmentAt(event->position().toPoint());
    if (index == d->pressOrigin)
        d->selectFromUserAction(index);
    update();
    d->pressOrigin = -1;
}

void KySegmentControl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        d->pressedIndex = d->focusIndex;
        update();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        int step = event->key() == Qt::Key_Left ? -1 : 1;
        if (layoutDirection() == Qt::RightToLeft)
            step = -step;
        for (int i = d->focusIndex + step; d->validIndex(i); i += step) {
            if (d->segments.at(i).enabled) {
                d->focusIndex = i;
                break;
            }
        }
        update();
        break;
    }
    default:
        event->ignore();
        break;
    }
}

void KySegmentControl::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        d->selectFromUserAction(d->pressedIndex);
        update();
        d->pressedIndex = -1;
    }
    QWidget::keyReleaseEvent(event);
}

void KySegmentControl::paintEvent(QPaintEvent*)
{
    d->layoutSegments();
    QPainter painter(this);
    SegmentStyleOption option;
    for (int i = 0; i < d->segments.size(); ++i) {
        initStyleOption(i, &option);
        drawSegmentControlSegment(&option, &painter, this);
        if (d->segments.at(i).menu) {
            const QRect rect = d->segments.at(i).rect;
            const int right = rect.right() + 1;
            const int middle = rect.height() / 2;
            const QPointF arrow[3] = {QPointF(right - 10, middle - 3), QPointF(right - 6, middle),
                                      QPointF(right - 10, middle + 3)};
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawPolygon(arrow, 3);
            painter.restore();
        }
    }
}
