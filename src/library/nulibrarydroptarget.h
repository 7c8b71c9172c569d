#ifndef NULIBRARYDROPTARGET_H
#define NULIBRARYDROPTARGET_H

#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>

class ProjectModel;
class QDropEvent;
class QTreeView;

// The library tree as a drop target: every drag that enters is taken, so that
// moves follow; each move then asks the acceptance rules about the row under
// the pointer and keeps that row to highlight. A mouse press on the rows ends
// any highlight. The drop itself is carried out by the library dock.
class NuLibraryDropTarget : public QObject
{
    Q_OBJECT
public:
    explicit NuLibraryDropTarget(QTreeView* tree);

    bool inDragOperation() const { return m_inDragOperation; }
    QModelIndex dragTarget() const { return m_dragTarget; }

    void dragEntered(QDropEvent* event);
    void dragMoved(QDropEvent* event);
    void checkEvent(QDropEvent* event);
    void dragLeft();
    void dropped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProjectModel* model() const;

    QTreeView* m_tree;
    bool m_inDragOperation = false;
    QPersistentModelIndex m_dragTarget;
};

#endif // NULIBRARYDROPTARGET_H
