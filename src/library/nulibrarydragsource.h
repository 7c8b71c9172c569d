#ifndef NULIBRARYDRAGSOURCE_H
#define NULIBRARYDRAGSOURCE_H

#include <QModelIndex>
#include <QPixmap>
#include <QPoint>

class QMouseEvent;
class QTreeView;

// The library tree as a drag source: a project or a context row is dragged
// with the library payload once the pointer has moved the start distance with
// the left button held. The drop does all the work, also a drop on the same
// tree that reloads the model while the drag runs; nothing here touches a row
// after the drag.
class NuLibraryDragSource
{
public:
    // Drags the row the button went down on (pressedAt, viewport coordinates)
    // when the move asks for it. True when a drag ran (it has ended when this
    // returns).
    static bool mouseMoved(QTreeView* tree, QMouseEvent* event, const QPoint& pressedAt);

    // The row's icon and name, half opaque, with a badge for a project that is not active.
    static QPixmap composeDragIconForIndex(const QModelIndex& index, int width);
};

#endif // NULIBRARYDRAGSOURCE_H
