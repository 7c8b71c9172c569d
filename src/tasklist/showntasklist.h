#ifndef SHOWNTASKLIST_H
#define SHOWNTASKLIST_H

#include "models/tasklistparams.h"

class ActionModel;
class KyDateSegmentControl;
class NuActionTreeWidget;

// What the task pane shows, for its helpers (adding, drops, sharing, the review bars)
// to read: the tree, the task model on it, the parameters that model was made from,
// and the date bar's segments, whose chosen one narrows a list by review date. The
// pane keeps it current; a new list is a new model here.
struct ShownTaskList
{
    NuActionTreeWidget* tree = nullptr;
    ActionModel* model = nullptr;
    TaskListParams params;
    KyDateSegmentControl* dates = nullptr;
};

#endif // SHOWNTASKLIST_H
