#ifndef TASKLISTRENAMES_H
#define TASKLISTRENAMES_H

#include <QString>

class ActionModel;
class KyScopeBar;

// Brings a shown task list in line with a project or context that was renamed:
// the names painted on its rows and the titles of the scope bar's choices. The
// list keeps its rows, its current task and its scope choice.
class TaskListRenames
{
public:
    static void apply(KyScopeBar& bar, ActionModel& model, const QString& uid, const QString& name);
};

#endif // TASKLISTRENAMES_H
