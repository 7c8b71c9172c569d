#ifndef TRASHRESTORE_H
#define TRASHRESTORE_H

#include <QString>

class ActionModel;
class QAbstractItemView;

// The trash bar's Restore Item: the current task of the Trash list loses its deletion
// flag, one update with its change-log row. Its deletion time and sub-tasks stay as they
// are; a task whose project is in the Trash (or gone) is filed in the Inbox, and one whose
// parent task is still deleted becomes a top-level task. No undo record is made.
class TrashRestore
{
public:
    // The uid of the task restored, or an empty text when the view has no current task.
    // A write the database refuses is announced by the statement path; the uid is still
    // returned. The row leaves the list through the change the write announces.
    static QString restoreCurrentTask(QAbstractItemView* view, ActionModel* model);
};

#endif // TRASHRESTORE_H
