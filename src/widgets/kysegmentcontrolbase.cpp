/*
 * Keeps the segments of a bar as a list of records and turns setter calls, mouse and keys into
 * changes of it. Setters that may alter a size only mark the layout dirty; layoutSegments works
 * out the rectangles when a place is asked for, with sizes from the subclass's segmentSizeHint.
 * User input passes through selectFromUserAction, which derives the new flag from the selection
 * behaviour and hands it to the subclass's selectWithNotice. Subclasses also paint, and need the
 * layout done before they read a rectangle.
 */
#include "widgets/kysegmentcontrolbase.h"

#include <QHelpEvent>
#include <QToolTip>

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

KySegmentControlBase::KySegmentControlBase(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // setSizePolicy marks the policy as the owner's own choice; clearing the mark lets Fixed count
    // as the class default.
    setAttribute(Qt::WA_WState_OwnSizePolicy, false);
}

KySegmentControlBase::~KySegmentControlBase()
{
    // A menu already deleted elsewhere reads null here. One that is a child of the bar leaves its
    // child list now, so QWidget's destructor does not delete it again.
    for (KySegmentInfo& info : m_segments)
        delete info.menu.data();
}

bool KySegmentControlBase::validIndex(int index) const
{
    return index >= 0 && index < m_segments.size();
}

const KySegmentInfo& KySegmentControlBase::segment(int index) const
{
    return m_segments.at(index);
}

void KySegmentControlBase::postUpdate(bool relayout)
{
    if (relayout) {
        // Only a flag is set, so a run of setters costs one layout, done when a place is next
        // asked for.
        m_layoutDirty = true;
        updateGeometry();
    }
    update();
}

// Const because readers such as segmentAt call it; the fields it writes are mutable. An override
// of segmentSizeHint or segmentMinimumWidth must not call segmentRect, segmentAt or sizeHint:
// while the layout is dirty they would come back here without end.
void KySegmentControlBase::layoutSegments() const
{
    // A squeezed bar shares out a new width anew.
    const bool squeezable = sizePolicy().horizontalPolicy() != QSizePolicy::Fixed;
    // A Fixed bar's rectangles do not depend on its width, so a resize alone matters only to a
    // squeezable bar.
    if (!m_layoutDirty && (!squeezable || m_laidOutWidth == width()))
        return;
    m_laidOutWidth = width();
    // Every segment spans the bar's full height, so a shorter one leaves no unpainted notch.
    int height = 0;
    for (int i = 0; i < m_segments.size(); ++i)
        height = qMax(height, segmentSizeHint(i).height());
    QVector<int> widths;
    int total = 0;
    for (int i = 0; i < m_segments.size(); ++i) {
        widths << segmentSizeHint(i).width();
        total += widths.last();
    }
    // A bar its owner lets a layout squeeze (any policy but Fixed) shares the width it
    // was given out, so that every segment stays in reach; the labels are then elided.
    // Each segment keeps its least width first; what is left goes in proportion to
    // what each would take beyond it.
    const int room = width();
    if (squeezable && room > 0 && room < total) {
        QVector<int> least;
        int leastTotal = 0;
        for (int i = 0; i < m_segments.size(); ++i) {
            // Capped at the hint, so that no segment has a negative amount to take beyond its
            // least width.
            least << qMin(segmentMinimumWidth(i), widths.at(i));
            leastTotal += least.last();
        }
        if (room <= leastTotal) {
            // Not even that: in proportion to the least widths.
            widths = least;
            // Nothing is reserved now, so the sharing below scales the least widths: 40, 20 and 20
            // in a room of 40 become 20, 10 and 10.
            total = leastTotal;
            for (int i = 0; i < least.size(); ++i)
                least[i] = 0;
            leastTotal = 0;
        }
        // Hints of 100, 60 and 40 with least widths 40, 20 and 20 in a room of 140 leave 60 spare
        // for 120 wanted: the shares are 70, 40 and 30. 64 bits keep the product below from
        // overflowing.
        const qint64 spare = room - leastTotal;
        const qint64 wanted = total - leastTotal;
        int given = 0;
        for (int i = 0; i < widths.size(); ++i) {
            // The division rounds down, so the last segment takes what is left and the shares add
            // up to the room exactly.
            const int share = i + 1 < widths.size()
                                  ? least.at(i) + int(wanted > 0 ? (widths.at(i) - least.at(i)) * spare / wanted : 0)
                                  : room - given;
            given += share;
            widths[i] = share;
        }
    }
    int x = 0;
    for (int i = 0; i < m_segments.size(); ++i) {
        m_segments[i].rect = QRect(QPoint(x, 0), QSize(widths.at(i), height));
        x += widths.at(i);
    }
    m_layoutDirty = false;
}

// A negative count becomes 0. Menus of dropped segments are deleted by hand, since a QPointer
// going away leaves its menu alive.
void KySegmentControlBase::setCount(int count)
{
    count = qMax(0, count);
    for (int i = count; i < m_segments.size(); ++i)
        delete m_segments[i].menu.data();
    m_segments.resize(count);
    postUpdate(true);
    followEnabledSegments();
    if (!validIndex(m_focusIndex) && count > 0) {
        for (int i = 0; i < count; ++i) {
            if (m_segments.at(i).enabled) {
                m_focusIndex = i;
                break;
            }
        }
    }
}

int KySegmentControlBase::count() const
{
    return m_segments.size();
}

void KySegmentControlBase::setSegmentText(int index, const QString& text)
{
    if (!validIndex(index) || m_segments.at(index).text == text)
        return;
    m_segments[index].text = text;
    postUpdate(true);
}

QString KySegmentControlBase::segmentText(int index) const
{
    return validIndex(index) ? m_segments.at(index).text : QString();
}

void KySegmentControlBase::storeTag(int index, const QString& tag)
{
    if (!validIndex(index) || m_segments.at(index).tag == tag)
        return;
    m_segments[index].tag = tag;
    postUpdate(true);
}

void KySegmentControlBase::setSegmentIcon(int index, const QIcon& icon)
{
    if (!validIndex(index))
        return;
    m_segments[index].icon = icon;
    postUpdate(true);
}

QIcon KySegmentControlBase::segmentIcon(int index) const
{
    return validIndex(index) ? m_segments.at(index).icon : QIcon();
}

// Takes ownership of the menu. Setting the same menu again must return early, or it would be
// deleted as the previous one.
void KySegmentControlBase::setSegmentMenu(int index, QMenu* menu)
{
    if (!validIndex(index) || m_segments.at(index).menu == menu)
        return;
    QMenu* previous = m_segments.at(index).menu.data();
    m_segments[index].menu = menu;
    delete previous;
    postUpdate(true);
}

QMenu* KySegmentControlBase::segmentMenu(int index) const
{
    return validIndex(index) ? m_segments.at(index).menu.data() : nullptr;
}

void KySegmentControlBase::setSegmentEnabled(int index, bool enabled)
{
    if (!validIndex(index) || m_segments.at(index).enabled == enabled)
        return;
    m_segments[index].enabled = enabled;
    postUpdate(false);
    followEnabledSegments();
}

void KySegmentControlBase::followEnabledSegments()
{
    // any_of is false for an empty list; the extra test keeps a bar without segments in the Tab
    // chain.
    const bool usable = m_segments.isEmpty()
        || std::any_of(m_segments.cbegin(), m_segments.cend(), [](const KySegmentInfo& info) { return info.enabled; });
    setFocusPolicy(usable ? Qt::TabFocus : Qt::NoFocus);
}

bool KySegmentControlBase::segmentEnabled(int index) const
{
    return validIndex(index) && m_segments.at(index).enabled;
}

void KySegmentControlBase::setSegmentToolTip(int index, const QString& toolTip)
{
    if (validIndex(index))
        m_segments[index].toolTip = toolTip;
}

QString KySegmentControlBase::segmentToolTip(int index) const
{
    return validIndex(index) ? m_segments.at(index).toolTip : QString();
}

void KySegmentControlBase::setSegmentWhatsThis(int index, const QString& whatsThis)
{
    if (validIndex(index))
        m_segments[index].whatsThis = whatsThis;
}

QString KySegmentControlBase::segmentWhatsThis(int index) const
{
    return validIndex(index) ? m_segments.at(index).whatsThis : QString();
}

// Emits no signal itself; the result tells the caller whether a flag changed. An invalid index
// gives false.
bool KySegmentControlBase::storeSelection(int index, bool selected)
{
    if (!validIndex(index) || m_segments.at(index).selected == selected)
        return false;
    m_segments[index].selected = selected;
    // Set when a flag is cleared too, so selectedSegment names the last segment changed, which
    // need not be selected.
    m_lastSelected = index;
    if (m_selectionBehavior == SelectOne) {
        for (int i = 0; i < m_segments.size(); ++i) {
            if (i != index)
                m_segments[i].selected = false;
        }
    }
    postUpdate(false);
    return true;
}

bool KySegmentControlBase::isSegmentSelected(int index) const
{
    return validIndex(index) && m_segments.at(index).selected;
}

int KySegmentControlBase::selectedSegment() const
{
    return m_lastSelected;
}

void KySegmentControlBase::setSelectionBehavior(SelectionBehavior behavior)
{
    if (behavior == m_selectionBehavior)
        return;
    m_selectionBehavior = behavior;
    if (behavior == SelectOne) {
        // Only one segment may stay selected, also when the last one already was.
        if (validIndex(m_lastSelected)) {
            // The others are cleared here because storeSelection returns early when this segment
            // is already selected and would leave them on.
            for (int i = 0; i < m_segments.size(); ++i) {
                if (i != m_lastSelected)
                    m_segments[i].selected = false;
            }
            update();
        }
        // The index is -1 when nothing was selected yet, so an override of selectWithNotice must
        // cope with an invalid one.
        selectWithNotice(m_lastSelected, true);
    } else if (behavior == SelectNone) {
        m_lastSelected = -1;
        for (KySegmentInfo& info : m_segments)
            info.selected = false;
        postUpdate(false);
    }
}

KySegmentControlBase::SelectionBehavior KySegmentControlBase::selectionBehavior() const
{
    return m_selectionBehavior;
}

void KySegmentControlBase::setIconSize(const QSize& size)
{
    if (m_iconSize == size)
        return;
    m_iconSize = size;
    postUpdate(true);
}

QSize KySegmentControlBase::iconSize() const
{
    return m_iconSize;
}

// Both lay the segments out first where they changed (a new badge, say) since the last
// paint: a point aimed at a segment's place finds that segment.
QRect KySegmentControlBase::segmentRect(int index) const
{
    layoutSegments();
    return validIndex(index) ? m_segments.at(index).rect : QRect();
}

int KySegmentControlBase::segmentAt(const QPoint& pos) const
{
    layoutSegments();
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments.at(i).rect.contains(pos))
            return i;
    }
    return -1;
}

// Adds up hints, not rectangles, or a squeezed bar would ask for no more than it has. Hints of 50
// by 20 and 30 by 24 give 80 by 24.
QSize KySegmentControlBase::sizeHint() const
{
    layoutSegments();
    // The segments' own sizes side by side, also while a layout squeezes the bar.
    QSize all(0, 0);
    for (int i = 0; i < m_segments.size(); ++i) {
        const QSize size = segmentSizeHint(i);
        all = QSize(all.width() + size.width(), qMax(all.height(), size.height()));
    }
    return all;
}

// The index must be valid and layoutSegments must have run, since the stored rectangle is copied
// as it is.
int KySegmentControlBase::initBaseStyleOption(int index, QStyleOption* option) const
{
    option->initFrom(this);
    const KySegmentInfo& info = m_segments.at(index);
    // initFrom sets the flags for the whole widget; without the clearing, a focused bar would show
    // focus on every segment.
    if (hasFocus() && index == m_focusIndex)
        option->state |= QStyle::State_HasFocus;
    else
        option->state &= ~QStyle::State_HasFocus;
    if (info.enabled && isEnabled())
        option->state |= QStyle::State_Enabled;
    else
        option->state &= ~QStyle::State_Enabled;
    if (info.selected)
        option->state |= QStyle::State_Selected;
    else
        option->state &= ~QStyle::State_Selected;
    option->rect = info.rect;
    if (m_segments.size() == 1)
        return 3;
    if (index == 0)
        return 0;
    if (index == m_segments.size() - 1)
        return 2;
    return 1;
}

// In SelectAll a click flips the flag; in SelectOne it only sets it, so clicking the selected
// segment again does not clear it.
void KySegmentControlBase::selectFromUserAction(int index)
{
    if (!validIndex(index) || m_selectionBehavior == SelectNone)
        return;
    if (m_selectionBehavior == SelectAll)
        selectWithNotice(index, !m_segments.at(index).selected);
    else
        selectWithNotice(index, true);
}

void KySegmentControlBase::segmentPressed(int)
{
}

bool KySegmentControlBase::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // A segment's own tool tip, else its full label when the bar had to elide it.
        auto* help = static_cast<QHelpEvent*>(event);
        layoutSegments();
        const int index = segmentAt(help->pos());
        QString tip;
        if (validIndex(index)) {
            tip = m_segments.at(index).toolTip;
            if (tip.isEmpty() && isSegmentTextElided(index))
                tip = m_segments.at(index).text;
        }
        // A tip that is not empty implies a valid index, so the record can be read. The rectangle
        // makes the tip vanish when the pointer leaves the segment.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this, m_segments.at(index).rect);
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

int KySegmentControlBase::segmentMinimumWidth(int) const
{
    return 0;
}

bool KySegmentControlBase::isSegmentTextElided(int) const
{
    return false;
}

void KySegmentControlBase::mousePressEvent(QMouseEvent* event)
{
    const int index = segmentAt(event->position().toPoint());
    if (!validIndex(index) || !m_segments.at(index).enabled)
        return;
    segmentPressed(index);
    m_pressedIndex = index;
    m_pressOrigin = index;
    m_focusIndex = index;
    update();
}

void KySegmentControlBase::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    const int index = segmentAt(event->position().toPoint());
    // Dragging off the pressed segment lifts it and coming back presses it again; m_pressOrigin
    // remembers which one it was.
    if (index != m_pressOrigin) {
        m_pressedIndex = -1;
        update();
    } else if (m_pressedIndex == -1) {
        m_pressedIndex = m_pressOrigin;
        update();
    }
}

void KySegmentControlBase::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressedIndex = -1;
    const int index = segmentAt(event->position().toPoint());
    // Only a release over the pressed segment selects. Outside the segments both sides can be -1,
    // which selectFromUserAction refuses.
    if (index == m_pressOrigin)
        selectFromUserAction(index);
    update();
    m_pressOrigin = -1;
}

void KySegmentControlBase::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        m_pressedIndex = m_focusIndex;
        update();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        int step = event->key() == Qt::Key_Left ? -1 : 1;
        if (layoutDirection() == Qt::RightToLeft)
            step = -step;
        // Steps over disabled segments: with only segment 1 disabled, a step of 1 from 0 lands on
        // 2. With no enabled one ahead the focus stays.
        for (int i = m_focusIndex + step; validIndex(i); i += step) {
            if (m_segments.at(i).enabled) {
                m_focusIndex = i;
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

void KySegmentControlBase::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        // Takes the segment marked when Space went down, even if an arrow key moved the focus
        // since, so the mark is cleared afterwards.
        selectFromUserAction(m_pressedIndex);
        update();
        m_pressedIndex = -1;
    }
    QWidget::keyReleaseEvent(event);
}
