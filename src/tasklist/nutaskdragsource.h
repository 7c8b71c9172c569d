#ifndef NUTASKDRAGSOURCE_H
#define NUTASKDRAGSOURCE_H

#include <QModelIndex>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>

class NuTaskTreeView;
class QMouseEvent;

// The task tree as a drag source: a pointer move with the left button held past
// the start distance drags the row under it, carrying the task payload; a drag
// that ends as a move takes the row out of the list, or shows it anew.
//
// A tree whose dragging is switched off (a dashboard tile's) starts no drag and
// leaves pointer moves alone.
//
// A drop may rebuild the list while the drag runs (a drop on a date segment, or
// a move into the library that reloads the shown list), so the row is held as a
// persistent index of the model it came from, and the follow-up leaves the list
// alone when the tree shows another model by then.
class NuTaskDragSource : public QObject
{
    Q_OBJECT
public:
    explicit NuTaskDragSource(NuTaskTreeView* tree);

    // Where the last press, release or double click on the rows happened.
    QPoint mouseDownPos() const { return m_mouseDownPos; }

    // True when the move was taken here; otherwise the view handles it.
    // editing: the row editor is open.
    bool mouseMoved(QMouseEvent* event, bool editing);

    // The picture under the pointer: the row's check box and name, half opaque.
    static QPixmap composeDragIconForIndex(const QModelIndex& index, int width);

signals:
    void clicked(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followMove(const QModelIndex& dragged, const QString& projectUID);

    NuTaskTreeView* m_tree;
    QPoint m_mouseDownPos;
};

#endif // NUTASKDRAGSOURCE_H
