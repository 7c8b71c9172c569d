#ifndef KYSEGMENTCONTROLBASE_H
#define KYSEGMENTCONTROLBASE_H

#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QVector>
#include <QWidget>

class QMenu;
class QStyleOption;

// One segment of a segment bar.
struct KySegmentInfo
{
    QString text;
    QString tag;
    QString toolTip;
    QString whatsThis;
    QIcon icon;
    QPointer<QMenu> menu; // owned by the bar
    bool selected = false;
    bool enabled = true;
    QRect rect;
};

// What the segment bars share: the segment list, its lazy layout, the
// selection behaviours, and mouse and keyboard handling. The bars add their
// own painting, sizes and notices.
class KySegmentControlBase : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(SelectionBehavior selectionBehavior READ selectionBehavior WRITE setSelectionBehavior)
    Q_PROPERTY(int selectedSegment READ selectedSegment NOTIFY segmentSelected)
    Q_PROPERTY(int count READ count WRITE setCount)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)

public:
    enum SelectionBehavior { SelectOne = 0, SelectAll = 1, SelectNone = 2 };
    Q_ENUM(SelectionBehavior)

    ~KySegmentControlBase() override;

    void setCount(int count);
    int count() const;

    void setSegmentText(int index, const QString& text);
    QString segmentText(int index) const;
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

    bool isSegmentSelected(int index) const;
    int selectedSegment() const;

    void setSelectionBehavior(SelectionBehavior behavior);
    SelectionBehavior selectionBehavior() const;

    void setIconSize(const QSize& size);
    QSize iconSize() const;

    QRect segmentRect(int index) const;
    int segmentAt(const QPoint& pos) const;

    virtual QSize segmentSizeHint(int index) const = 0;
    // The least width a squeezed bar leaves the segment (0: none, it shrinks with the others).
    virtual int segmentMinimumWidth(int index) const;
    // Whether the segment's label had to be elided to its rectangle.
    virtual bool isSegmentTextElided(int index) const;
    QSize sizeHint() const override;

signals:
    void segmentSelected(int selected);

protected:
    explicit KySegmentControlBase(QWidget* parent);

    bool validIndex(int index) const;
    const KySegmentInfo& segment(int index) const;
    // Marks the layout dirty when asked to and repaints the whole bar.
    void postUpdate(bool relayout);
    void layoutSegments() const;

    // Stores a selection flag; false when it already had that value.
    bool storeSelection(int index, bool selected);
    // Selects as a click does, with the bar's notice (a click, Space, or the
    // switch to SelectOne).
    virtual void selectWithNotice(int index, bool selected) = 0;
    // A press on an enabled segment, before the press state is taken.
    virtual void segmentPressed(int index);

    // The common part of a style option: state flags and rect; returns the position
    // (0 first, 1 middle, 2 last, 3 the only segment).
    int initBaseStyleOption(int index, QStyleOption* option) const;

    void storeTag(int index, const QString& tag);

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void selectFromUserAction(int index);
    // Tab passes over a bar whose segments are all off, as over a disabled control.
    void followEnabledSegments();

    SelectionBehavior m_selectionBehavior = SelectOne;
    QSize m_iconSize = QSize(-1, -1);
    mutable QVector<KySegmentInfo> m_segments;
    int m_lastSelected = -1;
    mutable bool m_layoutDirty = true;
    mutable int m_laidOutWidth = -1;
    int m_pressedIndex = -1;
    int m_pressOrigin = -1;
    int m_focusIndex = -1;
};

#endif // KYSEGMENTCONTROLBASE_H
