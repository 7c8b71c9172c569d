#ifndef KYPRINTROWDELEGATE_H
#define KYPRINTROWDELEGATE_H

#include <QFont>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QStyledItemDelegate>

class ActionModel;
class QPaintDevice;

// What the two print layouts share: the task's values and look-ups, and the
// parts of a printed row (check box, priority, title, contexts, attachment mark,
// project, review date, flag) placed on one geometry of scale s.
//
// Text is measured with the metrics of the device it is printed on: the
// printer while the print manager renders, otherwise a 300 dots-per-inch page.
class KyPrintRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KyPrintRowDelegate(QObject* parent = nullptr);

    // The device whose font metrics measure and elide text. Not owned.
    void setPaintDevice(QPaintDevice* device);

    // The device for measuring text: the set paint device or a 300 dpi page.
    QPaintDevice* metricsDevice() const;

    // The view width sizeHint uses while the option rectangle has no width.
    void setCurrentWidthForOptionRectWorkaround(float width);

    // The pill bar of a task's contexts: tokens [uid, role, name] from the left,
    // 16 device pixels apart, until the bar's right edge is reached.
    static void paintTokenBar(QPainter* painter, const QRect& bar, const QList<QStringList>& tokens,
                              const QFont& font);

    // The row values of the task at index (display text of the row's columns).
    struct RowValues
    {
        QString name;
        QString uid;
        QString projectUID;
        QString priority;
        QString completed;
        QString flagged;
        QString comment;
        QString review;
    };
    static RowValues rowValues(const QModelIndex& index);

protected:
    // Geometry and fonts of one row's shared parts.
    struct RowLayout
    {
        QRectF rect;          // the row rectangle (left, top, width used)
        qreal s = 1;          // scale
        qreal textOffset = 0; // added to the tops of the title, project and date boxes
        QFont titleFont;
        QFont sideFont;
        QFont tokenFont;
    };

    // Width of the row: the option's, or the current width less 14 per ancestor.
    qreal rowWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Paints check box, priority, attachment mark, title, context bar, project,
    // review date and flag; the caller draws its own frame around them.
    void paintRowParts(QPainter* painter, const RowLayout& layout, const QModelIndex& index,
                       const RowValues& values) const;

    static void setRenderHints(QPainter* painter, bool on);
    static void drawPicture(QPainter* painter, const QRectF& box, const QString& path);
    // One line of text at the top-left of box, elided at the right to the box width
    // with the painter's device metrics; clipped to the box width.
    static void drawTextLine(QPainter* painter, const QRectF& box, const QString& text, const QFont& font);
    // A family that every Linux desktop has stands behind the named one.
    static QFont printFont(const QString& family, int pointSize, QFont::Weight weight = QFont::Normal);

private:
    ActionModel* modelOf(const QModelIndex& index) const;

    QPaintDevice* m_device = nullptr;
    float m_currentWidth = 0;
};

#endif // KYPRINTROWDELEGATE_H
