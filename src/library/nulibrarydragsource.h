#ifndef NULIBRARYDRAGSOURCE_H
#define NULIBRARYDRAGSOURCE_H

#include <QModelIndex>
#include <QObject>
#include <QPixmap>
#include <QPoint>

class QMouseEvent;
class QTreeView;

// The library tree as a drag source: a project or a context row is dragged
// with the library payload once the pointer has moved the start distance with
// the left button held. The drop does all the work, also a drop on this same
// tree that reloads the model while the drag runs; nothing here touches a row
// after the drag.
class NuLibraryDragSource : public QObject
{
    Q_OBJECT
public:
    explicit NuLibraryDragSource(QTreeView* tree);

    // Where the last press on the rows happened.
    QPoint mouseDownPos() const { return m_mouseDownPos; }

    // Starts the drag when the move asks for one; the view's own handling runs after it in any case.
    void mouseMoved(QMouseEvent* event);

    // The row's icon and name, half opaque, with a badge for a project that is not active.
    static QPixmap composeDragIconForIndex(const QModelIndex& index, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeView* m_tree;
    QPoint m_mouseDownPos;
};

#endif // NULIBRARYDRAGSOURCE_H
