#ifndef NULIBRARYDROPHANDLER_H
#define NULIBRARYDROPHANDLER_H

#include <QModelIndex>
#include <QObject>
#include <QPointer>

class ActionModel;
class NuActionTreeWidget;
class NuProjectTreeWidget;
class ProjectModel;
class QDropEvent;
class QWidget;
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
    // tree: the library tree dropped on, whose model is the library; owner: the
    // widget the handler, its undo steps and its messages belong to.
    NuLibraryDropHandler(NuProjectTreeWidget* tree, QWidget* owner);

    // The task list beside the library: the drag source of a task whose event
    // names none, and the list that links dropped on the row it shows go into.
    void setTaskTree(NuActionTreeWidget* tasks);

    void drop(QDropEvent* event);

signals:
    void undoableActionTriggered(UndoRedoObject* undoObject);
    void selectionNeedsRefresh(QModelIndex index);
    // A project or a context was moved below another one: the tree's rows were read again.
    void rowsMoved();

private:
    void dropTask(QDropEvent* event, const QModelIndex& row);
    void dropProjectOrContext(QDropEvent* event, const QModelIndex& row, bool project);
    void dropLinks(QDropEvent* event, const QModelIndex& row);
    void dropAddressCard(QDropEvent* event, const QModelIndex& row);
    ProjectModel* libraryModel() const;
    ActionModel* taskModel() const;

    NuProjectTreeWidget* m_tree;
    QWidget* m_owner;
    QPointer<NuActionTreeWidget> m_tasks;
};

#endif // NULIBRARYDROPHANDLER_H
