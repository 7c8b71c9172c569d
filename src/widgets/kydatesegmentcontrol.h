#ifndef KYDATESEGMENTCONTROL_H
#define KYDATESEGMENTCONTROL_H

#include <QIcon>
#include <QSize>
#include <QStyleOption>
#include <QWidget>

class QDropEvent;
class QMenu;
class KyDateSegmentControlPrivate;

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
// dragged from the list can be dropped on a segment.
class KyDateSegmentControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(SelectionBehavior selectionBehavior READ selectionBehavior WRITE setSelectionBehavior)
    Q_PROPERTY(int selectedSegment READ selectedSegment NOTIFY segmentSelected)
    Q_PROPERTY(int count READ count WRITE setCount)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)

public:
    enum SelectionBehavior { SelectOne = 0, SelectAll = 1, SelectNone = 2 };
    Q_ENUM(SelectionBehavior)

    explicit KyDateSegmentControl(QWidget* parent = nullptr);
    ~KyDateSegmentControl() override;

    void setCount(int count);
    int count() const;

    void setSegmentText(int index, const QString& text);
    QString segmentText(int index) const;
    void setSegmentTag(int index, const QString& tag);
    QString segmentTag(int index) const;
    void setSegmentIcon(int index, const QIcon& icon);
    QIcon segmentIcon(int index) const;
    void setSegmentMenu(int index, QMenu* menu);
    QMenu* segmentMenu(int index) const;
    void setSegmentEnabled(int index, bool enabled);
    bool segmentEnabled(int index) const;
    void setSegmentToolTip(int index, const QString& toolTip);
    QString segmentToolTip(int index) const;
    void setSegmentWhatsThis(int index, const QString& whatsThis);
    QString segmentWhatsThis(int index) const;

    void setSegmentSelected(int index, bool selected, bool notify);
    bool isSegmentSelected(int index) const;
    int selectedSegment() const;

    void setTodaySegment(int index);
    int todaySegment() const;

    void setSelectionBehavior(SelectionBehavior behavior);
    SelectionBehavior selectionBehavior() const;

    void setIconSize(const QSize& size);
    QSize iconSize() const;

    QRect segmentRect(int index) const;
    int segmentAt(const QPoint& pos) const;
    void initStyleOption(int index, QStyleOption* option) const;

    // Accepts a drag move of a task over a segment, refuses everything else.
    void checkEvent(QDropEvent* event);

    virtual QSize segmentSizeHint(int index) const;
    QSize sizeHint() const override;

    // Draws one segment as described by a KySegmentStyleOption.
    static void drawSegmentControlSegment(const QStyleOption* option, QPainter* painter, const QWidget* widget);

signals:
    void segmentSelected(int selected);
    void updateSelectedSegment(int selected);
    void itemDroppedOnSegment(QDropEvent* event, int segment);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class KyDateSegmentControlPrivate;
    KyDateSegmentControlPrivate* d;
    bool m_dragActive = false;
    int m_dropTarget = -1;
    int m_todaySegment = -1;
};

#endif // KYDATESEGMENTCONTROL_H
