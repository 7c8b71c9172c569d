/*
 * Lays out, paints and handles the mouse for a one-row bar with two groups of text segments.
 * layout() places the label, the first group and the separator, then measureShownFilters() places
 * as many filters as the width needs; mouse handling and painting bring these rectangles up to
 * date before using them. checkMouseEvent() turns an event into hovered and pressed indices,
 * mousePressEvent() turns pressed ones into the selection and emits the signals, and paintEvent()
 * picks a segment's look from all three. Filters that do not fit are reached through the marker's
 * menu.
 */
#include "widgets/kyscopebar.h"

#include "widgets/kyfontfallback.h"
#include "storage/kypainthelper.h"

#include <QAction>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

QFont barFont()
{
    return kyFallbackFont(QStringLiteral("Helvetica Neue"), 11, QFont::Bold);
}

// The distance kept between two segments and between the groups.
constexpr int Gap = 15;
// The marker strip at the right end.
constexpr int MarkerWidth = 21;

} // namespace

KyScopeBar::KyScopeBar(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
}

void KyScopeBar::setSelectionLabel(const QString& label)
{
    m_selectionLabel = label;
}

void KyScopeBar::addSelectionSegment(const QString& title, const QString& id)
{
    m_selectionTitles << title;
    m_selectionIds << id;
    layout();
}

void KyScopeBar::removeAllSelectionSegments()
{
    m_selectionTitles.clear();
    m_selectionIds.clear();
    m_selectionRects.clear();
    layout();
}

// Appending moves no earlier segment, so when the rest is laid out for the current label, only the
// new title may need measuring. Filling the bar one by one then does not measure all titles again
// each time.
void KyScopeBar::addFilterSegment(const QString& title, const QString& id)
{
    // A label set since the last layout moves everything.
    const bool laidOut = m_selectionTitles.size() == m_selectionRects.size() && m_separatorX >= 0
        && m_laidOutLabel == m_selectionLabel;
    m_filterTitles << title;
    m_filterIds << id;
    if (laidOut)
        measureShownFilters();
    else
        layout();
}

void KyScopeBar::removeAllFilterSegments()
{
    m_filterTitles.clear();
    m_filterIds.clear();
    m_filterRects.clear();
    layout();
}

void KyScopeBar::swapFilterSegments(QStringList& titles, QStringList& ids)
{
    m_filterTitles.swap(titles);
    m_filterIds.swap(ids);
    m_filterRects.clear();
    layout();
}

int KyScopeBar::selectedSelectionSegment() const
{
    return m_selectedSelection;
}

int KyScopeBar::selectedFilterSegment() const
{
    return m_selectedFilter;
}

void KyScopeBar::setSelectedFilterSegment(int segment)
{
    m_selectedFilter = segment;
}

QString KyScopeBar::selectedFilterID() const
{
    // The selected index is kept when filters are removed or swapped, so it may point past the end
    // of the list; the answer is then empty.
    if (m_selectedFilter < 0 || m_selectedFilter >= m_filterIds.size())
        return QString();
    return m_filterIds.at(m_selectedFilter);
}

int KyScopeBar::filterSegmentWithID(const QString& id) const
{
    return m_filterIds.indexOf(id);
}

QSize KyScopeBar::minimumSizeHint() const
{
    return QSize(200, 24);
}

QRect KyScopeBar::textRect(const QString& text, int x) const
{
    const QFontMetrics metrics(barFont());
    return metrics.boundingRect(QRect(x, 0, 320, 100), Qt::TextSingleLine, text).translated(0, 5);
}

void KyScopeBar::layout()
{
    m_labelRect = textRect(m_selectionLabel, 10);
    m_laidOutLabel = m_selectionLabel;
    // right() is the last pixel inside a rectangle. A label from 10 that is 60 wide ends at 69, so
    // the first segment starts at 84; if that is 40 wide it ends at 123, and the next segment, or
    // the separator, comes at 138.
    float x = m_labelRect.right() + Gap;

    m_selectionRects.clear();
    for (const QString& title : std::as_const(m_selectionTitles)) {
        const QRect rect = textRect(title, int(std::trunc(x)));
        m_selectionRects << rect;
        x = rect.right() + Gap;
    }

    m_separatorX = x;
    m_filterRects.clear();
    m_lastVisibleFilter = -1;
    measureShownFilters();
}

void KyScopeBar::layoutIfNeeded()
{
    // A full layout is due only when the selection segments changed in number; otherwise a bar
    // that was widened may just need more filters placed.
    if (m_selectionTitles.size() != m_selectionRects.size())
        layout();
    else
        measureShownFilters();
}

// Only the filters the bar's width shows get a place, and the first one past them
// (it tells that the marker is due); the others are offered by title in the marker's
// menu. A list of ten thousand projects then measures a few titles, not every one.
void KyScopeBar::measureShownFilters() const
{
    // The rectangles belong to the first titles in order, so the list's size is the index of the
    // next title to place. In a bar 300 wide the room is 279: filters ending at 200 and 290 are
    // both placed, the loop stops, and the last visible index is 0. A third title stays
    // unmeasured.
    const int room = width() - MarkerWidth;
    while (m_filterRects.size() < m_filterTitles.size()
           && (m_filterRects.isEmpty() || m_filterRects.last().right() < room)) {
        const float x = m_filterRects.isEmpty() ? m_separatorX + Gap : float(m_filterRects.last().right() + Gap);
        m_filterRects << textRect(m_filterTitles.at(m_filterRects.size()), int(std::trunc(x)));
        if (m_filterRects.last().right() < room)
            m_lastVisibleFilter = m_filterRects.size() - 1;
    }
}

QRect KyScopeBar::filterSegmentRect(int index) const
{
    measureShownFilters();
    return m_filterRects.value(index);
}

int KyScopeBar::lastVisibleFilterForWidth() const
{
    // Searched anew because a bar that was narrowed keeps the rectangles placed for its greater
    // width, so several at the end may no longer fit.
    int last = -1;
    for (int i = 0; i < m_filterRects.size(); ++i) {
        if (m_filterRects.at(i).right() < width() - MarkerWidth)
            last = i;
    }
    return last;
}

QRect KyScopeBar::extensionMarkerRect() const
{
    // Built from two corners, both inside: a bar 300 wide gives 279 to 298, so the marker starts
    // where the room for filters ends.
    return QRect(QPoint(width() - MarkerWidth, 0), QPoint(width() - 2, height() - 1));
}

void KyScopeBar::drawLabel(QPainter* painter, const QString& text, const QRect& rect, int state)
{
    const int left = rect.left();
    const int top = rect.top();
    const int w = rect.width();
    const int h = rect.height();
    const QColor textColour(43, 57, 64);

    painter->save();
    painter->setFont(barFont());
    // Wider than the text by 6 at both ends. For a selected segment it is painted a pixel higher,
    // a pixel lower, then in between, which leaves a dark edge above and a white one below.
    auto pill = [&](int y, qreal radius, const QColor& colour) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawRoundedRect(QRectF(left - 6, y, w + 12, h + 2), radius, radius);
    };
    auto label = [&](int y, const QColor& colour) {
        painter->setPen(colour);
        painter->drawText(QRect(left, y, w, h), Qt::AlignLeft | Qt::AlignTop, text);
    };

    // 0 is the bar's label, 1 a segment at rest, 2 the selected, 3 the hovered and 4 the pressed
    // one; another number draws nothing.
    switch (state) {
    case 0:
        label(top, QColor(133, 129, 127));
        break;
    case 1:
        label(top, textColour);
        break;
    case 2:
    case 4:
        pill(top - 1, 8, QColor(90, 90, 90));
        pill(top + 1, 2.5, Qt::white);
        pill(top, 2.5, state == 2 ? QColor(153, 153, 153) : QColor(112, 112, 112));
        label(top + 1, textColour);
        label(top, Qt::white);
        break;
    case 3:
        pill(top - 1, 8, QColor(153, 153, 153));
        pill(top, 2.5, QColor(153, 153, 153));
        label(top + 1, textColour);
        label(top, Qt::white);
        break;
    default:
        break;
    }
    painter->restore();
}

void KyScopeBar::drawExtensionMarker(QPainter* painter, const QRect& rect, int state)
{
    const int left = rect.left();
    const int top = rect.top();
    auto chevrons = [&](const QColor& colour, int dy) {
        painter->setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter->drawLine(left + 6, top + 9 + dy, left + 10, top + 13 + dy);
        painter->drawLine(left + 10, top + 13 + dy, left + 6, top + 17 + dy);
        painter->drawLine(left + 12, top + 9 + dy, left + 16, top + 13 + dy);
        painter->drawLine(left + 16, top + 13 + dy, left + 12, top + 17 + dy);
    };
    painter->save();
    chevrons(Qt::white, 0);
    // Drawn over the white pair and a pixel higher, which leaves a light edge below. State 2 is
    // the pressed marker.
    chevrons(state == 2 ? QColor(85, 139, 230) : QColor(43, 57, 64), -1);
    painter->restore();
}

// Answers whether the look changed, so that callers repaint only then. A move event reports no
// button in button(), even with one held down, so over the segments it sets the hover and clears
// the pressed indices; an event of the left button sets the pressed ones instead.
bool KyScopeBar::checkMouseEvent(QMouseEvent* event)
{
    layoutIfNeeded();
    const QPoint pos = event->position().toPoint();
    const bool leftButtonEvent = event->button() == Qt::LeftButton;

    if (extensionMarkerRect().contains(pos)) {
        const bool changed = m_hoveredSelection != -1 || m_hoveredFilter != -1 || m_markerPressed != leftButtonEvent;
        m_hoveredSelection = -1;
        m_hoveredFilter = -1;
        m_markerPressed = leftButtonEvent;
        return changed;
    }

    const int hoveredSelection = m_hoveredSelection;
    const int pressedSelection = m_pressedSelection;
    const int hoveredFilter = m_hoveredFilter;
    const int pressedFilter = m_pressedFilter;
    m_hoveredSelection = m_pressedSelection = -1;
    m_hoveredFilter = m_pressedFilter = -1;
    for (int i = 0; i < m_selectionRects.size(); ++i) {
        if (m_selectionRects.at(i).contains(pos))
            (leftButtonEvent ? m_pressedSelection : m_hoveredSelection) = i;
    }
    for (int i = 0; i < m_filterRects.size(); ++i) {
        if (m_filterRects.at(i).contains(pos))
            (leftButtonEvent ? m_pressedFilter : m_hoveredFilter) = i;
    }
    return hoveredSelection != m_hoveredSelection || pressedSelection != m_pressedSelection
           || hoveredFilter != m_hoveredFilter || pressedFilter != m_pressedFilter;
}

void KyScopeBar::showContextMenu(const QPoint& point)
{
    QMenu menu(this);
    // Starts at the first filter without a visible place: with the last visible index at 2 the
    // menu offers 3 onwards, with -1 it offers all.
    for (int i = m_lastVisibleFilter + 1; i < m_filterTitles.size(); ++i) {
        QAction* action = menu.addAction(m_filterTitles.at(i));
        action->setCheckable(true);
        // The index travels with the action, so two filters with the same title stay apart.
        action->setData(i);
        action->setChecked(i == m_selectedFilter);
    }
    connect(&menu, &QMenu::triggered, this, &KyScopeBar::filterSelectedFromContextMenu);
    // Returns once the menu has closed, so a choice is already in m_selectedFilter when
    // mousePressEvent() compares it with the former one.
    menu.exec(mapToGlobal(point));
}

void KyScopeBar::filterSelectedFromContextMenu(QAction* menuAction)
{
    if (!menuAction)
        return;
    m_selectedFilter = menuAction->data().toInt();
    m_markerPressed = false;
    update();
}

void KyScopeBar::mousePressEvent(QMouseEvent* event)
{
    if (!checkMouseEvent(event))
        return;
    update();
    // Kept to emit a signal only for a real change: pressing the selected segment again emits
    // nothing. Both signals go out after the new indices are stored.
    const int previousSelection = m_selectedSelection;
    const int previousFilter = m_selectedFilter;
    if (m_pressedSelection >= 0)
        m_selectedSelection = m_pressedSelection;
    if (m_pressedFilter >= 0)
        m_selectedFilter = m_pressedFilter;
    if (extensionMarkerRect().contains(event->position().toPoint()))
        showContextMenu(QPoint(width() - 1, 0));
    if (m_selectedFilter != previousFilter)
        emit filterChanged();
    if (m_selectedSelection != previousSelection)
        emit selectionChanged();
}

void KyScopeBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (checkMouseEvent(event))
        update();
}

void KyScopeBar::mouseMoveEvent(QMouseEvent* event)
{
    if (checkMouseEvent(event))
        update();
}

void KyScopeBar::leaveEvent(QEvent* event)
{
    const bool changed = m_hoveredSelection != -1 || m_hoveredFilter != -1;
    m_hoveredSelection = -1;
    m_hoveredFilter = -1;
    if (changed)
        update();
    QWidget::leaveEvent(event);
}

void KyScopeBar::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);

    KyPaintHelper::drawBarGround(&painter, rect());

    layoutIfNeeded();
    drawLabel(&painter, m_selectionLabel, m_labelRect, 0);

    // The order ranks the looks: pressed hides selected, selected hides hovered. An index of -1
    // matches no segment.
    auto stateOf = [](int index, int pressed, int selected, int hovered) {
        if (index == pressed)
            return 4;
        if (index == selected)
            return 2;
        if (index == hovered)
            return 3;
        return 1;
    };
    for (int i = 0; i < m_selectionRects.size(); ++i)
        drawLabel(&painter, m_selectionTitles.at(i), m_selectionRects.at(i),
                  stateOf(i, m_pressedSelection, m_selectedSelection, m_hoveredSelection));

    if (m_separatorX > 0) {
        const int x = int(std::trunc(m_separatorX));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::white);
        painter.drawLine(x, 6, x, h - 4);
        painter.setPen(QColor(107, 107, 107));
        painter.drawLine(x, 5, x, h - 5);
    }

    m_lastVisibleFilter = lastVisibleFilterForWidth();
    bool hiddenFilter = false;
    for (int i = 0; i < m_filterRects.size(); ++i) {
        // A filter is painted whole or not at all, and one that does not fit is enough to bring up
        // the marker.
        if (m_filterRects.at(i).right() < w - MarkerWidth)
            drawLabel(&painter, m_filterTitles.at(i), m_filterRects.at(i),
                      stateOf(i, m_pressedFilter, m_selectedFilter, m_hoveredFilter));
        else
            hiddenFilter = true;
    }
    if (hiddenFilter)
        drawExtensionMarker(&painter, extensionMarkerRect(), m_markerPressed ? 2 : 1);
}
