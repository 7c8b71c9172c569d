#ifndef KYSEGMENTCONTROL_H
#define KYSEGMENTCONTROL_H

#include "widgets/kysegmentcontrolbase.h"

#include <QIcon>
#include <QSize>
#include <QStyleOption>

// What the segment painter needs to draw one segment.
class SegmentStyleOption : public QStyleOption
{
public:
    // Distinguishes this option from plain QStyleOptions handed to initStyleOption.
    enum { Type = SO_CustomBase + 0x5301 };
    enum Position { First = 0, Middle = 1, Last = 2, Only = 3 };

    SegmentStyleOption() { type = Type; }

    QString text;
    QIcon icon;
    QSize iconSize = QSize(-1, -1);
    int position = Only;
    // Room kept at the right end for the menu arrow (0 without a menu).
    int arrowRoom = 0;
};

// A one-row bar of adjoining push segments, painted by the control itself.
// A segment with a menu opens it when pressed.
class KySegmentControl : public KySegmentControlBase
{
    Q_OBJECT
public:
    explicit KySegmentControl(QWidget* parent = nullptr);

    void setSegmentSelected(int index, bool selected);
    void initStyleOption(int index, QStyleOption* option) const;
    QSize segmentSizeHint(int index) const override;
    // The font a segment's label is painted in (bold beside an icon).
    static QFont segmentFont(bool withIcon);
    bool isSegmentTextElided(int index) const override;
    // The width a label may take in a segment that wide, left of its menu arrow.
    static int labelRoom(int segmentWidth, int arrowRoom);

    // The colour of a label and menu arrow on a segment's ground.
    static QColor segmentInk(bool enabled);
    // Draws one segment as described by a SegmentStyleOption.
    static void drawSegmentControlSegment(const QStyleOption* option, QPainter* painter, const QWidget* widget);
    // The label (elided to its room, with the icon below it where there is one).
    static void drawSegmentLabel(const SegmentStyleOption* segment, QPainter* painter);

protected:
    void selectWithNotice(int index, bool selected) override;
    void segmentPressed(int index) override;
    void paintEvent(QPaintEvent* event) override;
};

#endif // KYSEGMENTCONTROL_H
