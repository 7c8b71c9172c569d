#ifndef NUTASKADDER_H
#define NUTASKADDER_H

#include <QModelIndex>
#include <QObject>
#include <QString>

#include "models/tasklistparams.h"

class ActionModel;
class KyWriteBatch;
class NuActionDockWidget;

// Adds tasks to the list the pane shows: a new "untitled" task at the end of the
// list, selected and open in the row editor, or a sub-task under the current row.
// A list that is no project files its new tasks in the Inbox: a dated segment of
// Review Next Steps gives its review date, Review Flagged the flag, a context list
// a plain link to the context. The writes of one add are one transaction.
class NuTaskAdder : public QObject
{
    Q_OBJECT
public:
    explicit NuTaskAdder(NuActionDockWidget* pane);

    // The type of a new task, as stored (task_type), or the default type of the
    // project it is filed in.
    enum TaskType : int { ProjectDefaultType = -1, Action = 0, Information = 1, Decision = 2 };

    // Answers the new task's row, open in the row editor; invalid when nothing was added.
    QModelIndex addItem(TaskType taskType);
    QModelIndex addSubitem();

    // The project a task added to the list gets: the list itself for a project and
    // the Inbox, else the Inbox.
    static QString projectForList(const QString& listUID, TaskListParams::Kind listKind);
    // The review date of a task added to the shown list: the date of the chosen
    // segment of Review Next Steps (stored date text), empty for none.
    static QString reviewDateForList(const NuActionDockWidget* pane);

private:
    bool datedSegmentSelected() const;
    bool finishNewRow(KyWriteBatch& batch, ActionModel* tasks, const QString& uid, bool ok);

    NuActionDockWidget* m_pane;
};

#endif // NUTASKADDER_H
