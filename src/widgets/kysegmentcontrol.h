#ifndef KYSEGMENTCONTROL_H
#define KYSEGMENTCONTROL_H

#include <QIcon>
#include <QSize>
#include <QStyleOption>
#include <QWidget>

class QMenu;
class KySegmentControlPrivate;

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
};

// A one-row bar of adjoining push segments, painted by the control itself.
class KySegmentControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(SelectionBehavior selectionBehavior READ selectionBehavior WRITE setSelectionBehavior)
    Q_PROPERTY(int selectedSegment READ selectedSegment NOTIFY segmentSelected)
    Q_PROPERTY(int count READ count WRITE setCount)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)

public:
    enum SelectionBehavior { SelectOne = 0, SelectAll = 1, SelectNone = 2 };
    Q_ENUM(SelectionBehavior)

    explicit KySegmentControl(QWidget* parent = nullptr);
    ~KySegmentControl() override;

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

    void setSegmentSelected(int index, bool selected);
    bool isSegmentSelected(int index) const;
    int selectedSegment() const;

    void setSelectionBehavior(SelectionBehavior behavior);
    SelectionBehavior selectionBehavior() const;

    void setIconSize(const QSize& size);
    QSize iconSize() const;

    QRect segmentRect(int index) const;
    int segmentAt(const QPoint& pos) const;
    void initStyleOption(int index, QStyleOption* option) const;

    virtual QSize segmentSizeHint(int index) const;
    QSize sizeHint() const override;

    // Draws one segment as described by a SegmentStyleOption.
    static void drawSegmentControlSegment(const QStyleOption* option, QPainter* painter, const QWidget* widget);

signals:
    void segmentSelected(int selected);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class KySegmentControlPrivate;
    KySegmentControlPrivate* d;
};

#endif // KYSEGMENTCONTROL_H
