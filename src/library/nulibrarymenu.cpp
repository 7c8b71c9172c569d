/*
 * Builds the whole menu in the constructor from the cells of one row. Every action is made by
 * entry, which ties its trigger to an Entry value sent out through chosen, whether the action sits
 * in the menu or in a submenu. The check marks show the cells as they were at construction;
 * nothing here changes the row.
 */
#include "library/nulibrarymenu.h"

#include "models/projectitem.h"
#include "storage/kylistids.h"

namespace {

QString cell(const QModelIndex& row, int column)
{
    return row.isValid() ? row.siblingAtColumn(column).data(Qt::DisplayRole).toString() : QString();
}

} // namespace

// The letter in the type column picks the layout: C, P or F. Any other type, and an invalid row
// whose cells read as empty, gets just the two add entries.
NuLibraryMenu::NuLibraryMenu(const QModelIndex& row, QWidget* parent)
    : QMenu(parent)
{
    const QString type = cell(row, ProjectItem::TypeColumn);
    const QString uid = cell(row, ProjectItem::UidColumn);
    if (type == QLatin1String("C")) {
        entry(this, tr("Rename"), Rename);
        addSeparator();
        addEntries();
        addSeparator();
        entry(this, tr("&Delete Context"), Delete);
    } else if (type == QLatin1String("P")) {
        entry(this, tr("Rename"), Rename);
        addSeparator();
        addEntries();
        addSeparator();
        projectSubmenus(row);
        addSeparator();
        entry(this, tr("&Delete Project"), Delete);
    } else if (type == QLatin1String("F")) {
        addEntries();
        addSeparator();
        // Other fixed lists end with the separator above, which QMenu hides by default when
        // nothing follows it.
        if (uid == KyListIds::Completed)
            entry(this, tr("&Move all Completed to Trash"), MoveAllCompletedToTrash);
        else if (uid == KyListIds::Deleted)
            entry(this, tr("&Empty Trash"), EmptyTrash);
    } else {
        addEntries();
    }
}

QAction* NuLibraryMenu::entry(QMenu* menu, const QString& text, Entry chosenEntry)
{
    QAction* action = menu->addAction(text);
    // The value is captured by copy, so each action keeps its own entry after this call returns.
    connect(action, &QAction::triggered, this, [this, chosenEntry] { emit chosen(chosenEntry); });
    return action;
}

QAction* NuLibraryMenu::checkEntry(QMenu* menu, const QString& text, bool checked, Entry chosenEntry)
{
    QAction* action = entry(menu, text, chosenEntry);
    action->setCheckable(true);
    // Setting the mark emits toggled, not triggered, so building the menu never announces a
    // choice.
    action->setChecked(checked);
    return action;
}

void NuLibraryMenu::addEntries()
{
    entry(this, tr("Add Project"), AddProject);
    entry(this, tr("Add Context"), AddContext);
}

void NuLibraryMenu::projectSubmenus(const QModelIndex& row)
{
    const QString flagged = cell(row, ProjectItem::FlaggedColumn);
    const QString category = cell(row, ProjectItem::CategoryColumn);
    const QString status = cell(row, ProjectItem::StatusColumn);
    const QString runStatus = cell(row, ProjectItem::RunstatusColumn);
    const auto is = [](const QString& text, const char* value) { return text == QLatin1String(value); };

    QMenu* folder = addMenu(tr("Folder Type"));
    checkEntry(folder, tr("Flagged"), is(flagged, "1"), ToggleFlag);
    folder->addSeparator();
    // The first choice of each group is the fallback for any value the others do not claim. An
    // empty category checks Project; "2" checks Meeting alone. Flagged above is independent of the
    // three.
    checkEntry(folder, tr("Project"), !is(category, "1") && !is(category, "2"), TypeProject);
    checkEntry(folder, tr("Folder"), is(category, "1"), TypeFolder);
    checkEntry(folder, tr("Meeting"), is(category, "2"), TypeMeeting);

    QMenu* state = addMenu(tr("Status"));
    checkEntry(state, tr("Green"), !is(status, "1") && !is(status, "2"), StatusGreen);
    checkEntry(state, tr("Yellow"), is(status, "1"), StatusYellow);
    checkEntry(state, tr("Red"), is(status, "2"), StatusRed);
    state->addSeparator();
    // The same fallback with three claimed values: "3" checks Completed, while an empty cell
    // checks Active.
    checkEntry(state, tr("Active"), !is(runStatus, "1") && !is(runStatus, "2") && !is(runStatus, "3"), RunActive);
    checkEntry(state, tr("On Hold"), is(runStatus, "1"), RunOnHold);
    checkEntry(state, tr("Cancelled"), is(runStatus, "2"), RunCancelled);
    checkEntry(state, tr("Completed"), is(runStatus, "3"), RunCompleted);
}
