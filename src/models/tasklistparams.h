#ifndef TASKLISTPARAMS_H
#define TASKLISTPARAMS_H

#include <QDateTime>
#include <QMetaType>
#include <QString>

// What one task list shows: which list, which rows of it, in which order. A task
// model is made for one set of these and never changes them; another list, filter,
// scope, search or order means a new model. The defaults are those of a plain
// project list: open tasks of every type as a tree, flagged first, level 0.
//
// The enums have a fixed underlying type: values outside them keep their meaning
// (an unknown kind loads nothing, an unknown sort order keeps the order the tasks
// were made in).
class TaskListParams
{
public:
    enum class Kind : int {
        ProjectList = 0,     // a project or a review list
        ContextList = 1,
        DashboardTile = 2    // a project's five first tasks
    };
    // Bit set of task types (task_type 0 or NULL, 1, 2); none or all set: no filter.
    enum TypeFilter : int {
        NoTypeFilter = 0,
        Actions = 1,
        Information = 2,
        Decisions = 4,
        AllTypes = 7
    };
    enum CompletedFilter : int {
        AllTasks = 0,
        OpenTasks = 1,
        CompletedTasks = 2,
        OpenAndCompletedTasks = 3   // both bits, as Show Completed sets them: no filter either
    };
    enum Structure : int {
        Tree = 0,            // sub-tasks under their parents (project lists)
        Flat = 1
    };
    enum SortOrder : int {
        SortFlagged = 0,
        SortPrioritized = 1,
        SortMostRecent = 2,
        SortDueNext = 3,
        SortAlphabetically = 4,
        Unsorted = 5
    };

    QString listUID;         // a fixed list id (KyListIds), a project uid or a context uid
    Kind kind = Kind::ProjectList;
    QString searchText;      // not empty: a search over all tasks instead of the list
    QDateTime windowStart;   // review window of Review Next Steps; invalid: no bound
    QDateTime windowEnd;     // 9999-12-31 00:00 local: open end, takes tasks without review date
    // The window stops just before windowEnd: a day's window runs up to the next day's
    // 00:00, so a review time in the day's last minute still falls inside it.
    bool windowEndExclusive = false;
    int aidFilter = AllTypes;             // TypeFilter bits
    CompletedFilter completedFilter = OpenTasks;
    Structure structure = Tree;
    QString projectScope;    // project uid from the scope bar, empty for none
    QString contextScope;    // context uid, KyListIds::DisplayNone, or empty
    SortOrder sortOrder = SortFlagged;
    int protectionLevel = 0; // highest protection level shown
    QString parentUID;       // empty: the top level; a task uid: that task's sub-tasks

    // The open end of the review window.
    static QDateTime openWindowEnd();
    bool hasOpenWindowEnd() const;
    // The last instant inside the window, for comparisons that include their bound.
    QDateTime windowLastInstant() const;

    bool operator==(const TaskListParams& other) const;
    bool operator!=(const TaskListParams& other) const { return !(*this == other); }
};

// A list kind held in a QVariant, as a table of test cases holds one.
Q_DECLARE_METATYPE(TaskListParams::Kind)

#endif // TASKLISTPARAMS_H
