#ifndef TASKLISTSCOPE_H
#define TASKLISTSCOPE_H

class ActionModel;
class KyScopeBar;
class TaskListParams;

// The scope bar's part in a task list: it narrows the list to one project or one
// context that the unnarrowed list contains. The bar holds the choice; this class
// turns it into list parameters and fills the bar's choices from a loaded list.
class TaskListScope
{
public:
    // The bar's selection segments.
    enum Selection { Projects = 0, Contexts = 1 };

    // Sets the project or context scope of params from the bar's chosen filter.
    // A list that is about to offer its choices anew (offerAgain) is loaded
    // unnarrowed, so that every choice stays on offer; "All" never narrows.
    static void applyTo(const KyScopeBar& bar, TaskListParams& params, bool offerAgain);

    // Offers the projects or, with Contexts selected, the contexts of the
    // model's tasks, and chooses "All".
    static void offerChoices(KyScopeBar& bar, ActionModel& model);
    // "All", then each project of the loaded tasks in tree order.
    static void offerProjects(KyScopeBar& bar, ActionModel& model);
    // "All", "None", then each context linked in the plain role to a loaded task,
    // by name.
    static void offerContexts(KyScopeBar& bar, ActionModel& model);
    // The list's rows changed (a drop, a move, a completion, a new task, a change
    // made elsewhere): an unnarrowed list offers what its rows hold now; a narrowed
    // one keeps its choices, the chosen one included, and adds those of rows that came.
    // The bar is laid out anew only when its choices differ. A bar that offered
    // nothing yet is left alone. False when the choice made holds no row any more: the
    // bar is left as it was, for the caller to show the whole list.
    static bool followRows(KyScopeBar& bar, ActionModel& model);
};

#endif // TASKLISTSCOPE_H
