#ifndef KYDATESEGMENTCONTROL_H
#define KYDATESEGMENTCONTROL_H

#include "widgets/kysegmentcontrolbase.h"

#include <QFont>
#include <QIcon>
#include <QSize>
#include <QStyleOption>

class QDropEvent;

// What the date segment painter needs to draw one segment.
class KySegmentStyleOption : public QStyleOption
{
public:
    // Distinguishes this option from plain QStyleOptions handed to initStyleOption.
    enum { Type = SO_CustomBase + 0x5302 };
    enum Position { First = 0, Middle = 1, Last = 2, Only = 3 };

    KySegmentStyleOption() { type = Type; }

    QString text;
    QString tag;
    QIcon icon;
    QSize iconSize = QSize(-1, -1);
    int position = Only;
};

// The dark date bar of the review lists: day, week and month segments with a
// number, a word along the left edge, a count badge and a today mark; tasks
// dragged from the list can be dropped on a segment. Segment menus are kept
// but never shown.
class KyDateSegmentControl : public KySegmentControlBase
{
    Q_OBJECT
public:
    explicit KyDateSegmentControl(QWidget* parent = nullptr);

    void setSegmentTag(int index, const QString& tag);
    QString segmentTag(int index) const;

    // notify: emit segmentSelected on a change, updateSelectedSegment when
    // the segment already was in the requested state.
    void setSegmentSelected(int index, bool selected, bool notify);

    void setTodaySegment(int index);
    int todaySegment() const;

    // Accepts a drag move of a task over a segment, refuses everything else.
    void checkEvent(QDropEvent* event);

    void initStyleOption(int index, QStyleOption* option) const;
    QSize segmentSizeHint(int index) const override;
    int segmentMinimumWidth(int index) const override;
    // The narrowest bar in which every tag, figure and badge still shows whole.
    QSize minimumSizeHint() const override;

    // Where a segment's number may go when the segment has a badge: right of the
    // tag, left of the badge.
    static QRect numberRoomBesideBadge(const QRect& segment);

    // The size a segment's badge is drawn at, in the widget's pixels: the icon's own
    // size, never more than the 28x14 slot beside the figure.
    static QSize badgeSize(const QIcon& icon);

    // The font a segment's number is drawn in: its full size where `room`
    // pixels hold the text, smaller where they do not.
    static QFont fittedNumberFont(const QString& text, int room, bool besideBadge);

    // Draws one segment as described by a KySegmentStyleOption.
    static void drawSegmentControlSegment(const QStyleOption* option, QPainter* painter, const QWidget* widget);
    // The figure: centred beside the tag, or between the tag and the badge.
    static void drawSegmentNumber(const KySegmentStyleOption* segment, QPainter* painter);
    static void drawSegmentTag(const KySegmentStyleOption* segment, QPainter* painter);

signals:
    void updateSelectedSegment(int selected);
    void itemDroppedOnSegment(QDropEvent* event, int segment);

protected:
    void selectWithNotice(int index, bool selected) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool m_dragActive = false;
    int m_dropTarget = -1;
    int m_todaySegment = -1;
};

#endif // KYDATESEGMENTCONTROL_H
