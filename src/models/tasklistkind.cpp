/*
 * Builds a fixed registry describing each built-in task list: its library row, dashboard tile, the
 * rows it selects and how it treats new or dropped tasks. Small builder functions fill in a kind
 * by value and registeredKinds chains them into one ordered list, which Registry indexes by id on
 * first use. Lookups by id or tile code then hand out pointers and references into that one
 * constant registry. An id that is not registered falls back to one of two shared kinds, reserved
 * or project.
 */
#include "models/tasklistkind.h"

#include "storage/kylistids.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// The review lists: rows of every project, never nested by a drop.
TaskListKind reviewKind(QLatin1String id)
{
    TaskListKind kind(id);
    kind.spansProjects = true;
    kind.nestsDroppedTasks = false;
    return kind;
}

// Takes the kind by value and returns the changed copy, so calls can nest. The caller's own
// variable stays without a tile; only the returned kind carries it. Codes must be unique, since
// ofDashboardTile returns the first match.
TaskListKind dashboardTile(TaskListKind kind, int code, const char* action)
{
    kind.dashboardTile = code;
    kind.dashboardAction = action;
    return kind;
}

// The header groups the row in the library. Kinds that do not pass through here, such as the date
// aliases, get no header from these builders.
TaskListKind libraryRow(TaskListKind kind, QLatin1String header, const char* title, const char* icon,
                        const char* selectedIcon)
{
    kind.libraryHeader = header;
    kind.title = title;
    kind.icon = icon;
    kind.selectedIcon = selectedIcon;
    return kind;
}

// Completed and the Trash, under the ARCHIVE header.
TaskListKind archiveRow(QLatin1String id, const char* title, const char* icon, const char* selectedIcon,
                        TaskListKind::Rows rows, TaskListKind::Archive archive)
{
    TaskListKind kind = libraryRow(TaskListKind(id), KyListIds::Archive, title, icon, selectedIcon);
    kind.rowType = "F";
    kind.rows = rows;
    kind.tableRead = TaskListKind::WholeTable;
    kind.archive = archive;
    kind.nestsDroppedTasks = false;
    return kind;
}

// A date alias opens Review Next Steps at one of its date segments: the pane shows
// that list with the segment's window (repeating series included); the alias's own
// rows are its dashboard tile's.
TaskListKind dateAlias(QLatin1String id, const char* rowName, TaskListKind::Rows rows, int shortSegment,
                       int longSegment)
{
    // Starts from a plain kind, not from reviewKind, so spansProjects and nestsDroppedTasks keep
    // their defaults here.
    TaskListKind kind(id);
    kind.shownIn = KyListIds::ReviewNextSteps;
    kind.rowName = rowName;
    kind.rows = rows;
    kind.shortSegment = shortSegment;
    kind.longSegment = longSegment;
    return kind;
}

// Library rows come in the order registered here, under their header.
QList<TaskListKind> registeredKinds()
{
    QList<TaskListKind> kinds;

    TaskListKind inbox = libraryRow(TaskListKind(KyListIds::Inbox), KyListIds::Focus, "Inbox",
                                    ":icons/QuickEntryInboxIconGray22.png", ":icons/QuickEntryInboxIconWhite22.png");
    inbox.rowType = "F";
    inbox.counted = true;
    inbox.filesTasks = true;
    // QT_TRANSLATE_NOOP only marks the text for extraction and leaves it untranslated; whoever
    // shows it must translate it with the same context, "NuTaskListShare".
    inbox.mailSubject = QT_TRANSLATE_NOOP("NuTaskListShare", "Your tasks from the Merivon Inbox");
    kinds << dashboardTile(inbox, 0, "dashboardInbox");

    TaskListKind dashboard = libraryRow(TaskListKind(KyListIds::ProjectDashboard), KyListIds::Focus,
                                        "Project Dashboard", ":icons2/ListProjectDashboardMono22px.png",
                                        ":icons2/ListProjectDashboardWhite22px.png");
    dashboard.page = TaskListKind::Dashboard;
    dashboard.takesNewTasks = false;
    dashboard.shareable = false;
    dashboard.mailSubject = QT_TRANSLATE_NOOP("NuTaskListShare", "Your Project Dashboard from Merivon");
    kinds << dashboard;

    TaskListKind nextSteps = libraryRow(reviewKind(KyListIds::ReviewNextSteps), KyListIds::Focus,
                                        "Review Next Steps", ":icons2/ListReviewByDateMono22px.png",
                                        ":icons2/ListReviewByDateWhite22px.png");
    nextSteps.rows = TaskListKind::NextStepsRows;
    nextSteps.tableRead = TaskListKind::WholeTableWithoutWindow;
    nextSteps.rereadAfterUndoneMove = true;
    nextSteps.byReviewDate = true;
    // Segments for the list opened under its own id; each date alias carries its own pair, for
    // example 5 and 6 for Today.
    nextSteps.shortSegment = 4;
    nextSteps.longSegment = 6;
    // The chosen date segment's text follows.
    nextSteps.mailSubject = QT_TRANSLATE_NOOP("NuTaskListShare", "Your Merivon Tasks for ");
    kinds << nextSteps;

    TaskListKind flagged = libraryRow(reviewKind(KyListIds::ReviewFlagged), KyListIds::Focus, "Review Flagged",
                                      ":icons2/ListReviewByFlaggedMono22px.png",
                                      ":icons2/ListReviewByFlaggedWhite22px.png");
    flagged.rows = TaskListKind::FlaggedRows;
    flagged.tableRead = TaskListKind::WholeTable;
    flagged.rowName = "Flagged";
    flagged.flagsNewTasks = true;
    flagged.mailSubject = QT_TRANSLATE_NOOP("NuTaskListShare", "Your flagged Merivon Tasks");
    kinds << dashboardTile(flagged, 4, "dashboardFlagged");

    TaskListKind everything = libraryRow(reviewKind(KyListIds::ReviewEverything), KyListIds::Focus,
                                         "Review Everything", ":icons2/ListReviewEverythingMono22px.png",
                                         ":icons2/ListReviewEverythingWhite22px.png");
    everything.rows = TaskListKind::EverythingRows;
    everything.tableRead = TaskListKind::WholeTable;
    everything.rowName = "Everything";
    everything.mailSubject = QT_TRANSLATE_NOOP("NuTaskListShare", "All your tasks from Merivon");
    kinds << dashboardTile(everything, 6, "dashboardEverything");

    TaskListKind completed = archiveRow(KyListIds::Completed, "COMPLETED", ":icons/CompletedBoxIcon22.png",
                                        ":icons/CompletedBoxIconWhite22.png", TaskListKind::CompletedRows,
                                        TaskListKind::CompletedTasks);
    // Set on Completed alone, so it stays out of archiveRow, which the Trash shares.
    completed.keepsOwnOrder = true;
    kinds << completed
          << archiveRow(KyListIds::Deleted, "TRASH", ":icons/TrashIcon22.png", ":icons/TrashIconWhite22.png",
                        TaskListKind::TrashRows, TaskListKind::TrashedTasks);

    // Someday tests the review date of every open task: one that holds no date belongs too.
    TaskListKind someday = dateAlias(KyListIds::ReviewSomeday, "Someday", TaskListKind::SomedayRows, 7, 11);
    someday.tableRead = TaskListKind::WholeTable;
    // Registration order and tile codes are independent: these four take 1, 2, 3 and 5, while
    // Flagged and Everything, registered earlier, hold 4 and 6.
    kinds << dashboardTile(dateAlias(KyListIds::ReviewOverdue, "Overdue", TaskListKind::OverdueRows, 3, 3), 1,
                           "dashboardOverdue")
          << dashboardTile(dateAlias(KyListIds::ReviewToday, "Today", TaskListKind::TodayRows, 5, 6), 2,
                           "dashboardToday")
          << dashboardTile(dateAlias(KyListIds::ReviewThisWeek, "This Week", TaskListKind::ThisWeekRows, 2, 2),
                           3, "dashboardThisWeek")
          << dashboardTile(someday, 5, "dashboardSomeday");

    // A target of the drop window only: Review Next Steps without a segment of its own.
    TaskListKind tomorrow(KyListIds::ReviewTomorrow);
    tomorrow.shownIn = KyListIds::ReviewNextSteps;
    kinds << tomorrow;
    return kinds;
}

struct Registry
{
    // Must be filled before the constructor body runs, because byId points into this list. Adding
    // or removing kinds afterwards could move the elements and leave those pointers dangling.
    QList<TaskListKind> kinds = registeredKinds();
    QHash<QString, const TaskListKind*> byId;
    TaskListKind project;
    TaskListKind reserved;

    Registry()
    {
        // Iterates by const reference so that the stored address is the list element's, not a loop
        // copy's. If two kinds shared an id, the later one would win in byId while both stayed in
        // the list.
        for (const TaskListKind& kind : std::as_const(kinds))
            byId.insert(QString(kind.id), &kind);
        // The reserved kind keeps all defaults; only the project kind is told that it files tasks.
        project.filesTasks = true;
    }
};

const Registry& registry()
{
    // Built on the first call, with initialization that is thread-safe in C++11 and later, and
    // kept until the program exits, so pointers from the lookups stay valid meanwhile.
    static const Registry instance;
    return instance;
}

} // namespace

const QList<TaskListKind>& TaskListKind::all()
{
    return registry().kinds;
}

// Returns null for an id that is not registered, which includes every project's; the match is
// exact and case-sensitive.
const TaskListKind* TaskListKind::find(const QString& listId)
{
    return registry().byId.value(listId, nullptr);
}

// Never fails: a registered id gives its own kind, another id with a reserved prefix the reserved
// kind, and anything else, even an empty id, counts as a project. The two fallbacks are shared
// objects, so their id is not the one asked for.
const TaskListKind& TaskListKind::of(const QString& listId)
{
    if (const TaskListKind* kind = find(listId))
        return *kind;
    return isReservedId(listId) ? registry().reserved : registry().project;
}

QString TaskListKind::rowNameOf(const QString& listId)
{
    const TaskListKind* kind = find(listId);
    return kind && kind->rowName ? QString::fromLatin1(kind->rowName) : QString();
}

// Maps an alias to the list whose pane shows it: Today and Tomorrow both give Review Next Steps.
// Any other id, registered or not, comes back unchanged.
QString TaskListKind::rowListOf(const QString& listId)
{
    const TaskListKind* kind = find(listId);
    return kind && !kind->shownIn.isEmpty() ? QString(kind->shownIn) : listId;
}

// Tests the prefix only, so it can be true for registered and unregistered ids alike; that is why
// of() tries find first.
bool TaskListKind::isReservedId(const QString& listId)
{
    return listId.startsWith(KyListIds::GlobalPrefix) || listId.startsWith(KyListIds::InternalPrefix);
}

const TaskListKind* TaskListKind::ofDashboardTile(int code)
{
    for (const TaskListKind& kind : all()) {
        // The sign test makes a negative code return null, whatever value kinds without a tile
        // hold.
        if (code >= 0 && kind.dashboardTile == code)
            return &kind;
    }
    return nullptr;
}
