#ifndef NULIBRARYDROPHANDLER_H
#define NULIBRARYDROPHANDLER_H

#include <QModelIndex>
#include <QObject>

class ActionModel;
class NuProjectDockWidget;
class QDropEvent;
class UndoRedoObject;

// Carries out what is dropped on the library: a task (with its sub-tasks) filed
// into a project or the Inbox, completed or trashed; a project or a context
// moved below another one; links turned into tasks; an address card turned
// into a context. The outcome goes back to the drag source as the event's drop
// action; every task moved is announced as one undo record.
class NuLibraryDropHandler : public QObject
{
    Q_OBJECT
public:
    explicit NuLibraryDropHandler(NuProjectDockWidget* dock);

    void drop(QDropEvent* event);

signals:
    void undoableActionTriggered(UndoRedoObject* undoObject);
    void selectionNeedsRefresh(QModelIndex index);

private:
    void dropTask(QDropEvent* event, const QModelIndex& row);
    void dropProjectOrContext(QDropEvent* event, const QModelIndex& row, bool project);
    void dropLinks(QDropEvent* event, const QModelIndex& row);
    void dropAddressCard(QDropEvent* event, const QModelIndex& row);
    ActionModel* taskModel() const;

    NuProjectDockWidget* m_dock;
};

#endif // NULIBRARYDROPHANDLER_H
