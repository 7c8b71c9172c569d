#include "widgets/kydatesegmentcontrol.h"

#include "widgets/kyfontfallback.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QFontMetrics>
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
constexpr int SegmentOptionType = KySegmentStyleOption::Type;

QFont numberFont(int pointSize)
{
    return kyFallbackFont(QStringLiteral("Helvetica Neue"), pointSize, QFont::Normal);
}
}

struct KySegmentInfo
{
    QString text;
    QString tag;
    QString toolTip;
    QString whatsThis;
    QIcon icon;
    QPointer<QMenu> menu;
    bool selected = false;
    bool enabled = true;
    QRect rect;
};

class KyDateSegmentControlPrivate
{
public:
    explicit KyDateSegmentControlPrivate(KyDateSegmentControl* owner) : control(owner) {}
    ~KyDateSegmentControlPrivate()
    {
        for (KySegmentInfo& segment : segments)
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
        if (!validIndex(index) || selectionBehavior == KyDateSegmentControl::SelectNone)
            return;
        if (selectionBehavior == KyDateSegmentControl::SelectAll)
            control->setSegmentSelected(index, !segments.at(index).selected, true);
        else
            control->setSegmentSelected(index, true, true);
    }

    KyDateSegmentControl* control;
    KyDateSegmentControl::SelectionBehavior selectionBehavior = KyDateSegmentControl::SelectOne;
    QSize iconSize = QSize(-1, -1);
    QVector<KySegmentInfo> segments;
    int lastSelected = -1;
    bool layoutDirty = true;
    int pressedIndex = -1;
    int pressOrigin = -1;
    int focusIndex = -1;
};

KyDateSegmentControl::KyDateSegmentControl(QWidget* parent)
    : QWidget(parent), d(new KyDateSegmentControlPrivate(this))
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_WState_OwnSizePolicy, false);
    setAcceptDrops(true);
}

KyDateSegmentControl::~KyDateSegmentControl()
{
    delete d;
}

void KyDateSegmentControl::setCount(int count)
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

int KyDateSegmentControl::count() const
{
    return d->segments.size();
}

void KyDateSegmentControl::setSegmentText(int index, const QString& text)
{
    if (!d->validIndex(index) || d->segments.at(index).text == text)
        return;
    d->segments[index].text = text;
    d->postUpdate(index, true);
}

QString KyDateSegmentControl::segmentText(int index) const
{
    return d->validIndex(index) ? d->segments.at(index).text : QString();
}

void KyDateSegmentControl::setSegmentTag(int index, const QString& tag)
{
    if (!d->validIndex(index) || d->segments.at(index).tag == tag)
        return;
    d->segments[index].tag = tag;
    d->postUpdate(index, true);
}

QString KyDateSegmentControl::segmentTag(int index) const
{
    return d->validIndex(index) ? d->segments.at(index).tag : QString();
}

void KyDateSegmentControl::setTodaySegment(int index)
{
    m_todaySegment = index;
}

int KyDateSegmentControl::todaySegment() const
{
    return m_todaySegment;
}

void KyDateSegmentControl::setSegmentIcon(int index, const QIcon& icon)
{
    if (!d->validIndex(index))
        return;
    d->segments[index].icon = icon;
    d->postUpdate(index, true);
}

QIcon KyDateSegmentControl::segmentIcon(int index) const
{
    return d->validIndex(index) ? d->segments.at(index).icon : QIcon();
}

void KyDateSegmentControl::setSegmentMenu(int index, QMenu* menu)
{
    if (!d->validIndex(index) || d->segments.at(index).menu == menu)
        return;
    QMenu* previous = d->segments.at(index).menu.data();
    d->segments[index].menu = menu;
    delete previous;
    d->postUpdate(index, true);
}

QMenu* KyDateSegmentControl::segmentMenu(int index) const
{
    return d->validIndex(index) ? d->segments.at(index).menu.data() : nullptr;
}

void KyDateSegmentControl::setSegmentEnabled(int index, bool enabled)
{
    if (!d->validIndex(index) || d->segments.at(index).enabled == enabled)
        return;
    d->segments[index].enabled = enabled;
    d->postUpdate(index, false);
}

bool KyDateSegmentControl::segmentEnabled(int index) const
{
    return d->validIndex(index) && d->segments.at(index).enabled;
}

void KyDateSegmentControl::setSegmentToolTip(int index, const QString& toolTip)
{
    if (d->validIndex(index))
        d->segments[index].toolTip = toolTip;
}

QString KyDateSegmentControl::segmentToolTip(int index) const
{
    return d->validIndex(index) ? d->segments.at(index).toolTip : QString();
}

void KyDateSegmentControl::setSegmentWhatsThis(int index, const QString& whatsThis)
{
    if (d->validIndex(index))
        d->segments[index].whatsThis = whatsThis;
}

QString KyDateSegmentControl::segmentWhatsThis(int index) const
{
    return d->validIndex(index) ? d->segments.at(index).whatsThis : QString();
}

void KyDateSegmentControl::setSegmentSelected(int index, bool selected, bool notify)
{
    if (!d->validIndex(index))
        return;
    if (d->segments.at(index).selected == selected) {
        if (notify)
            emit updateSelectedSegment(index);
        return;
    }
    d->segments[index].selected = selected;
    d->lastSelected = index;
    if (d->selectionBehavior == SelectOne) {
        for (int i = 0; i < d->segments.size(); ++i) {
            if (i != index)
                d->segments[i].selected = false;
        }
    }
    d->postUpdate(index, false);
    if (notify)
        emit segmentSelected(index);
}

bool KyDateSegmentControl::isSegmentSelected(int index) const
{
    return d->validIndex(index) && d->segments.at(index).selected;
}

int KyDateSegmentControl::selectedSegment() const
{
    return d->lastSelected;
}

void KyDateSegmentControl::setSelectionBehavior(SelectionBehavior behavior)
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
        setSegmentSelected(d->lastSelected, true, true);
    } else if (behavior == SelectNone) {
        d->lastSelected = -1;
        for (KySegmentInfo& segment : d->segments)
            segment.selected = false;
        d->postUpdate(-1, false);
    }
}

KyDateSegmentControl::SelectionBehavior KyDateSegmentControl::selectionBehavior() const
{
    return d->selectionBehavior;
}

void KyDateSegmentControl::setIconSize(const QSize& size)
{
    if (d->iconSize == size)
        return;
    d->iconSize = size;
    d->postUpdate(-1, true);
}

QSize KyDateSegmentControl::iconSize() const
{
    return d->iconSize;
}

QRect KyDateSegmentControl::segmentRect(int index) const
{
    return d->validIndex(index) ? d->segments.at(index).rect : QRect();
}

int KyDateSegmentControl::segmentAt(const QPoint& pos) const
{
    for (int i = 0; i < d->segments.size(); ++i) {
        if (d->segments.at(i).rect.contains(pos))
            return i;
    }
    return -1;
}

void KyDateSegmentControl::initStyleOption(int index, QStyleOption* option) const
{
    if (!option || !d->validIndex(index))
        return;
    option->initFrom(this);
    const KySegmentInfo& segment = d->segments.at(index);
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
    auto* segmentOption = static_cast<KySegmentStyleOption*>(option);
    segmentOption->iconSize = d->iconSize;
    if (d->segments.size() == 1)
        segmentOption->position = KySegmentStyleOption::Only;
    else if (index == 0)
        segmentOption->position = KySegmentStyleOption::First;
    else if (index == d->segments.size() - 1)
        segmentOption->position = KySegmentStyleOption::Last;
    else
        segmentOption->position = KySegmentStyleOption::Middle;
    segmentOption->text = segment.text;
    segmentOption->tag = segment.tag;
    segmentOption->icon = segment.icon;
}

QSize KyDateSegmentControl::segmentSizeHint(int index) const
{
    if (!d->validIndex(index))
        return QSize();
    const KySegmentInfo& segment = d->segments.at(index);
    QSize size(24, 42);
    if (!segment.text.isEmpty())
        size = QFontMetrics(numberFont(42)).size(Qt::TextSingleLine, segment.text);
    if (!segment.icon.isNull()) {
        const int iconHeight = segment.icon.actualSize(d->iconSize, QIcon::Normal, QIcon::Off).height();
        size = QSize(size.width() + 16, qMax(size.height(), iconHeight));
    }
    if (!segment.tag.isEmpty() && !segment.text.isEmpty())
        size.rwidth() += 25;
    size.rheight() += 20;
    return size;
}

QSize KyDateSegmentControl::sizeHint() const
{
    d->layoutSegments();
    QRect all;
    for (const KySegmentInfo& segment : d->segments)
        all = all.united(segment.rect);
    return all.size().expandedTo(QSize(0, 0));
}

void KyDateSegmentControl::drawSegmentControlSegment(const QStyleOption* option, QPainter* painter, const QWidget* widget)
{
    if (!option || option->type != SegmentOptionType || !painter || !widget)
        return;
    const auto* segment = static_cast<const KySegmentStyleOption*>(option);
    const QRect rect = segment->rect;
    const int left = rect.left();
    const int right = rect.right();
    const int width = rect.width();
    const int height = rect.height();
    const bool selected = segment->state & QStyle::State_Selected;
    const QPainter::RenderHints allHints = QPainter::SmoothPixmapTransform | QPainter::Antialiasing
                                           | QPainter::TextAntialiasing;

    painter->save();
    painter->setRenderHints(allHints);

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
    painter->restore();
    painter->setRenderHints(allHints);

    if (segment->icon.isNull()) {
        painter->setPen(Qt::white);
        painter->setFont(numberFont(42));
        painter->drawText(rect, Qt::AlignCenter, segment->text);
    } else {
        painter->setFont(numberFont(44));
        painter->setPen(Qt::black);
        painter->drawText(QRect(QPoint(left + 20, 3), rect.bottomRight()), Qt::AlignLeft | Qt::AlignTop, segment->text);
        painter->setPen(Qt::white);
        painter->drawText(QRect(QPoint(left + 20, 2), rect.bottomRight()), Qt::AlignLeft | Qt::AlignTop, segment->text);
    }

    painter->save();
    painter->setPen(Qt::white);
    const bool hasText = !segment->text.isEmpty();
    QFont tagFont = kyFallbackFont(QStringLiteral("Helvetica Neue"), hasText ? 14 : 12, QFont::Light);
    tagFont.setStyleStrategy(QFont::ForceOutline);
    painter->setFont(tagFont);
    painter->translate(hasText ? left + 2 : left + 4, height - 2);
    painter->rotate(270);
    painter->drawText(QRect(0, 0, height - 2, 20), Qt::AlignHCenter, segment->tag);
    painter->restore();

    if (!segment->icon.isNull()) {
        const QPixmap badge = segment->icon.pixmap(QSize(28, 14), QIcon::Normal, QIcon::Off);
        const int x = right - badge.width() - 3;
        const int y = rect.top() + 4;
        painter->drawPixmap(QRect(x, y, badge.width(), badge.height()), badge);
        painter->drawPixmap(QRect(x, y, 28, 14), badge);
    }

    if (segment->state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focusOption;
        focusOption.QStyleOption::operator=(*segment);
        focusOption.rect = rect.adjusted(2, 2, -2, -2);
        widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusOption, painter, widget);
    }
}

bool KyDateSegmentControl::event(QEvent* event)
{
    return QWidget::event(event);
}

void KyDateSegmentControl::mousePressEvent(QMouseEvent* event)
{
    // Date segments keep their menus but never show them.
    const int index = segmentAt(event->position().toPoint());
    if (!d->validIndex(index) || !d->segments.at(index).enabled)
        return;
    d->pressedIndex = index;
    d->pressOrigin = index;
    d->focusIndex = index;
    update();
}

void KyDateSegmentControl::mouseMoveEvent(QMouseEvent* event)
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

void KyDateSegmentControl::mouseReleaseEvent(QMouseEvent* event)
{
    d->pressedIndex = -1;
    const int index = segmentAt(event->position().toPoint());
    if (index == d->pressOrigin)
        d->selectFromUserAction(index);
    update();
    d->pressOrigin = -1;
}

void KyDateSegmentControl::keyPressEvent(QKeyEvent* event)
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

void KyDateSegmentControl::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        d->selectFromUserAction(d->pressedIndex);
        update();
        d->pressedIndex = -1;
    }
    QWidget::keyReleaseEvent(event);
}

void KyDateSegmentControl::paintEvent(QPaintEvent*)
{
    d->layoutSegments();
    QPainter painter(this);
    KySegmentStyleOption option;
    for (int i = 0; i < d->segments.size(); ++i) {
        initStyleOption(i, &option);
        drawSegmentControlSegment(&option, &painter, this);
        const QRect rect = d->segments.at(i).rect;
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
    if (data && data->hasFormat(QStringLiteral("tessaflume/nuitems_id")) && m_dropTarget >= 0) {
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
