#ifndef TASKLISTKIND_H
#define TASKLISTKIND_H

#include "models/tasklistparams.h"
#include "models/taskliststatement.h"

#include <QLatin1String>
#include <QList>
#include <QString>

// What one fixed list is and how it behaves: its library row, the statement of its rows,
// and what adding, dropping, dragging and sharing do while it is shown. Every fixed list
// is registered once, in tasklistkind.cpp; the library, the navigation, the statements
// and the task pane read the rules from here instead of testing list ids themselves.
// Any other list id is the uid of a project or a context.
class TaskListKind
{
public:
    // Which rows the list selects; the composer holds the statement of each.
    enum Rows { FiledRows, NextStepsRows, FlaggedRows, EverythingRows, CompletedRows, TrashRows,
                OverdueRows, TodayRows, ThisWeekRows, SomedayRows };

    enum Page { TaskTree, Dashboard };
    // Completed and the Trash show their own bar instead of the reschedule bar, and a task
    // dragged out of them comes back to life.
    enum Archive { NotArchived, CompletedTasks, TrashedTasks };

    explicit TaskListKind(QLatin1String listId = QLatin1String()) : id(listId) {}

    QLatin1String id;

    // The library row: the header it sits under (none: no row of its own), in the order of
    // registration, its text and type letter, whether it shows its open-task count, and its
    // pictures (plain, selected).
    QLatin1String libraryHeader;
    const char* title = "";
    const char* rowType = "R";
    bool counted = false;
    const char* icon = nullptr;
    const char* selectedIcon = nullptr;

    // An alias opens the row of another list (shownIn) with a segment of its date bar
    // selected; the segment in the short (eight-segment) and the long layout.
    QLatin1String shownIn;
    int shortSegment = -1;
    int longSegment = -1;

    // The name a task row shows for a project uid that is this list's id.
    const char* rowName = nullptr;
    // The rows of the list; FiledRows: the tasks filed under its id, as a project's.
    Rows rows = FiledRows;
    // How SQLite reads the rows. A list of most of the task table (tasks of every project,
    // narrowed by nothing an index helps with) is read in the table's own order: a walk
    // through an index would read a page per row, and with planner statistics SQLite
    // takes the open tasks for few and walks them so. A review window narrows the rows
    // through the review date's index.
    enum TableRead { ThroughIndexes, WholeTable, WholeTableWithoutWindow };
    TableRead tableRead = ThroughIndexes;
    // The rows come in an order of their own (the latest completion first) whatever the
    // chosen sort order: the index kept in the default order cannot give its first rows.
    bool keepsOwnOrder = false;

    Page page = TaskTree;
    Archive archive = NotArchived;
    // Add Task makes a task while the list is shown.
    bool takesNewTasks = true;
    // New tasks, and links dropped on its library row, are filed under the list's id;
    // otherwise they go to the Inbox.
    bool filesTasks = false;
    bool flagsNewTasks = false;
    // The date bar chooses a review window; tasks added then take its date, and
    // repeating tasks occur in the window.
    bool byReviewDate = false;
    // Rows of every project, flat: a task moved to another project stays listed.
    bool spansProjects = false;
    // A task dropped on the list's tree moves below the row it lands on.
    bool nestsDroppedTasks = true;
    // The Share menu's mail subject; none: the list's own name follows a fixed text.
    const char* mailSubject = nullptr;
    bool shareable = true;
    // Undo and Redo of a task's move read the list again while it is shown, even when
    // the move touched no project on show: its rows belong to every project, and the
    // scope bar offers the projects of a fresh read.
    bool rereadAfterUndoneMove = false;
    // As a Project Dashboard tile: its code in the View menu's Project Dashboard Defaults
    // (-1: not offered there) and the name of that menu's action for it.
    int dashboardTile = -1;
    const char* dashboardAction = nullptr;

    // Every registered list, in the order of registration.
    static const QList<TaskListKind>& all();
    // The registered list of the id, or nullptr.
    static const TaskListKind* find(const QString& listId);
    // The rules for any list id: a registered list's own; for a project's (or a context's)
    // uid, those of a list that files tasks under its id; for any other reserved id (a
    // library header), those of a list that files nothing.
    static const TaskListKind& of(const QString& listId);
    // The name a task row shows for the list id as its project; empty for none.
    static QString rowNameOf(const QString& listId);
    // The list whose library row shows the id: the alias's list, or the id itself.
    static QString rowListOf(const QString& listId);
    // Ids of the fixed rows and lists, which name no project.
    static bool isReservedId(const QString& listId);
    // The list of a Project Dashboard Defaults code, or nullptr.
    static const TaskListKind* ofDashboardTile(int code);
};

#endif // TASKLISTKIND_H
