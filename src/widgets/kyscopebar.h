#ifndef KYSCOPEBAR_H
#define KYSCOPEBAR_H

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;

// A one-row bar: a grey label, a group of selection segments (one always
// selected), a separator and a group of filter segments (at most one selected).
// Filter segments that do not fit are offered in a menu behind a marker.
class KyScopeBar : public QWidget
{
    Q_OBJECT
public:
    explicit KyScopeBar(QWidget* parent = nullptr);

    void setSelectionLabel(const QString& label);
    void addSelectionSegment(const QString& title, const QString& id);
    void removeAllSelectionSegments();
    void addFilterSegment(const QString& title, const QString& id);
    void removeAllFilterSegments();
    // Offers these filter segments in place of all those offered, which are handed back
    // in titles and ids: the caller lets them go where it likes (ten thousand titles take
    // their time to go). The selected segment stays as it was.
    void swapFilterSegments(QStringList& titles, QStringList& ids);

    int selectedSelectionSegment() const;
    int selectedFilterSegment() const;
    QString selectedFilterID() const;
    int filterSegmentWithID(const QString& id) const;
    QStringList filterSegmentTitles() const { return m_filterTitles; }
    QStringList filterSegmentIDs() const { return m_filterIds; }
    // Where a segment lies in the bar; an empty rectangle for an index outside, and for
    // a filter past the first one the bar's width cannot show (it is in the menu).
    QRect selectionSegmentRect(int index) const { return m_selectionRects.value(index); }
    QRect filterSegmentRect(int index) const;

    QSize minimumSizeHint() const override;

    void layout();
    QRect extensionMarkerRect() const;
    void drawLabel(QPainter* painter, const QString& text, const QRect& rect, int state);
    void drawExtensionMarker(QPainter* painter, const QRect& rect, int state);
    bool checkMouseEvent(QMouseEvent* event);
    void showContextMenu(const QPoint& point);

public slots:
    void setSelectedFilterSegment(int segment);
    void filterSelectedFromContextMenu(QAction* menuAction);

signals:
    void selectionChanged();
    void filterChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect(const QString& text, int x) const;
    void layoutIfNeeded();
    void measureShownFilters() const;
    int lastVisibleFilterForWidth() const;

    QString m_selectionLabel;
    QRect m_labelRect;
    // The label m_labelRect was measured for.
    QString m_laidOutLabel;
    float m_separatorX = -1.0f;
    QStringList m_selectionTitles;
    QStringList m_selectionIds;
    QList<QRect> m_selectionRects;
    int m_selectedSelection = 0;
    int m_hoveredSelection = -1;
    int m_pressedSelection = -1;
    QStringList m_filterTitles;
    QStringList m_filterIds;
    // The places of the first filters, as far as the bar shows them.
    mutable QList<QRect> m_filterRects;
    int m_selectedFilter = -1;
    int m_hoveredFilter = -1;
    int m_pressedFilter = -1;
    mutable int m_lastVisibleFilter = -1;
    bool m_markerPressed = false;
};

#endif // KYSCOPEBAR_H
