#ifndef NUTASKDROPTARGET_H
#define NUTASKDROPTARGET_H

#include <QModelIndex>
#include <QPersistentModelIndex>

#include "tasklist/nutaskdropacceptance.h"

class NuTaskTreeView;
class QDropEvent;

// The task tree as a drop target: while something is dragged over it, decides
// per pointer position whether the tree takes it and with which action, and
// keeps the row to highlight. A tree that takes no drops (a dashboard tile's)
// leaves drag events alone. The drop itself is carried out by the pane.
class NuTaskDropTarget
{
public:
    explicit NuTaskDropTarget(NuTaskTreeView* tree);

    bool inDragOperation() const { return m_inDragOperation; }
    // The highlighted row; invalid when the list as a whole is the target.
    QModelIndex dragTarget() const { return m_dragTarget; }

    // After the view's own handling. A drag refused on entering is never heard of
    // again, not even when it leaves, so it leaves no highlight behind.
    void dragEntered(QDropEvent* event);
    void dragMoved(QDropEvent* event);
    void checkEvent(QDropEvent* event);
    void dragLeft();
    // The drop arrives with the action the platform derives from the modifier
    // keys; it leaves here with the one the tree chose while the drag moved.
    void dropped(QDropEvent* event);

private:
    NuTaskDropAcceptance::Decision decide(const QDropEvent* event) const;
    void repaintRow(const QModelIndex& row);

    NuTaskTreeView* m_tree;
    bool m_inDragOperation = false;
    QPersistentModelIndex m_dragTarget;
};

#endif // NUTASKDROPTARGET_H
