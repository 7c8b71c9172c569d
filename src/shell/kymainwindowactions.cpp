/*
 * Describes the main window's menus as one table of rows, each an action, a submenu or a
 * separator, and makes a QAction from an action row. buildRows() writes the table through small
 * helpers that fill in one Row each, rows() keeps a single copy for the whole run, and create()
 * turns a row into an action. The table holds no live object: texts stay source strings until
 * create() translates them, and a command names a receiver class and a call on it. A row finds its
 * menu through a key, which is the name of a submenu row, or null for the menu bar. create()
 * neither connects the command nor places the action, so both are left to its caller.
 */
#include "kymainwindowactions.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/tasklistparams.h"
#include "shell/kydashboardmenu.h"
#include "shell/kydatabasehooks.h"
#include "shell/kyeditcommands.h"
#include "shell/kyfirstrun.h"
#include "shell/kylistnavigator.h"
#include "shell/kymenustate.h"
#include "shell/kywindowcommands.h"
#include "tasklist/nuactiondockwidget.h"

#include <QCoreApplication>
#include <QIcon>

// Texts are translated in the main window's context when the actions are made.
#define TR(text) QT_TRANSLATE_NOOP("MainWindow", text)

namespace {

using Row = KyMainWindowActions::Row;
using Menu = const char*;
using Kind = KyMainWindowActions::Kind;
using Check = KyMainWindowActions::Check;
using Made = KyMainWindowActions::Made;
// Each alias below wraps a command for one receiver class. It takes a pointer to a member
// function, or a callable that gets the receiver as its argument where a value has to be fixed in
// advance, as the Preferences entry does with preferences(0). Only the class is named, no object,
// so the table can be built before any of the receivers exists.
template <class Receiver>
using On = KyMainWindowActions::On<Receiver>;
using Pane = On<NuActionDockWidget>;
using Library = On<NuProjectDockWidget>;
using Tree = On<NuProjectTreeWidget>;
using Edit = On<KyEditCommands>;
using Navigator = On<KyListNavigator>;
using MenuState = On<KyMenuState>;
using Dashboard = On<KyDashboardMenu>;
using Commands = On<KyWindowCommands>;
using Hooks = On<KyDatabaseHooks>;
using FirstRun = On<KyFirstRun>;

// One action row, its optional properties added in a chain.
struct Act : Row
{
    // Takes what an action row has to have; the chained setters below add the rest. Pass string
    // literals for the key and the title, with the title inside TR() so that the translation tools
    // collect it, since it is translated only in create().
    Act(Menu holder, const char* key, const char* title, KyMainWindowActions::Slot reaches)
    {
        // The fields belong to the base Row, which a derived constructor cannot name in its
        // initializer list, so they are assigned here. Act adds no field of its own: the finished
        // chain is copied into the table as a plain Row and loses nothing. A data member added to
        // Act would be cut off in that copy, so new properties belong in Row.
        kind = Kind::Action;
        menu = holder;
        name = key;
        text = title;
        // The receiver-specific command is stored in the one Slot type here, which lets rows for
        // the pane, the library, the edit commands and the others stand in the same list.
        slot = reaches;
    }
    // Wrap the sequence in TR(), since create() translates it and a translation may choose other
    // keys. It wins over key(): a row that sets both gets this one, and the standard key is not
    // looked at.
    Act& keys(const char* sequence) { shortcut = sequence; return *this; }
    // For commands whose keystroke the platform decides, such as Copy or Undo. It needs no
    // translation, and it counts only while keys() is not used on the same row.
    Act& key(QKeySequence::StandardKey standard) { standardKey = standard; return *this; }
    // A second keystroke beside the first. Use it together with keys() or key(): create() puts the
    // action's present shortcut at the head of the list, and without one that head would be an
    // empty sequence.
    Act& alsoKeys(const char* sequence) { extraShortcut = sequence; return *this; }
    // Sets the icon and the icon text together, so leaving out the label writes null over an
    // earlier one. A chain of label() and then picture(path) would lose its label; pass the label
    // here instead, or call label() last.
    Act& picture(const char* path, const char* label = nullptr) { icon = path; iconText = label; return *this; }
    // For a row that wants a short icon text but has no picture, as New Window does. The parameter
    // hides the row's own text field, so the menu title is not touched.
    Act& label(const char* text) { iconText = text; return *this; }
    Act& tip(const char* text) { statusTip = text; return *this; }
    // The argument is the check mark the action starts with, not whether it can be checked:
    // checkable(false) still gives a checkable action, only unchecked. A plain command leaves this
    // call out altogether.
    Act& checkable(bool on) { check = on ? Check::On : Check::Off; return *this; }
    Act& disabled() { enabled = false; return *this; }
    // Only marks the row. create() does not read the mark and would make the action regardless, so
    // the code that goes through the table has to test it before it adds the row.
    Act& fullScreen() { fullScreenOnly = true; return *this; }
};

// A separator carries no name, text or command, so it must be told apart by its kind before
// anything is made of it. The fullScreen argument gives it the same mark as Act::fullScreen(): the
// separator before Enter Full Screen has to come and go with that entry, or View would end in a
// bare line.
Row separator(Menu holder, bool fullScreen = false)
{
    Row row;
    row.kind = Kind::Separator;
    row.menu = holder;
    row.fullScreenOnly = fullScreen;
    return row;
}

// The key is stored as the row's name, and rows that belong in this submenu give the same key as
// their holder. The holder is the menu the submenu itself opens from. For example,
// submenu(project, status, ...) hangs Status in the Project menu, and Act(status, "statusGreen",
// ...) then lands inside Status.
Row submenu(Menu holder, Menu key, const char* title, Made made = Made::ByParent)
{
    Row row;
    row.kind = Kind::Submenu;
    row.menu = holder;
    row.name = key;
    row.text = title;
    // Most submenus keep the default. The dashboard defaults, the AID filter and the sort order
    // under View pass Made::Separately, so a loop over the table must look at this field and not
    // treat every submenu row alike.
    row.made = made;
    return row;
}

// The Project Dashboard Defaults entry of a tile code.
Dashboard tile(int order)
{
    // The code is captured by value because the callable outlives this call; a reference to the
    // parameter would dangle once the table is built. Seven entries thus share one method and
    // differ only in the number, from tile(0) for Inbox to tile(6) for Everything. The number is
    // what toggleProjectDashboard() receives, so it must not be renumbered when entries are moved.
    return [order](KyDashboardMenu* tiles) { tiles->toggleProjectDashboard(order); };
}

// The Sort Order entry of an order.
MenuState sortBy(int order)
{
    // Captured by value for the same reason as in tile(). The order handed on is the
    // TaskListParams value given in the row, not the row's position, so the entries of the Sort
    // Order menu can be rearranged freely.
    return [order](KyMenuState* menus) { menus->setItemSorting(order); };
}

// Builds the whole table anew on each call; rows() calls it once and keeps the result. The
// sequence matters: entries of one menu stand in the order they are meant to appear, and a
// submenu's own row comes before the rows that name it as their holder. Keep both when adding a
// row, so that a single pass from top to bottom meets each menu before its entries.
QList<Row> buildRows()
{
    // The null holder stands for the menu bar itself, which has no key because no row creates it.
    // The constants below are the keys of the submenus. Using the same constant for a submenu row
    // and for its entries turns a misspelt key into a compile error instead of an entry without a
    // menu.
    const Menu bar = nullptr;
    const Menu file = "file";
    const Menu edit = "edit";
    const Menu view = "view";
    const Menu dashboard = "projectDashboard";
    const Menu aid = "aidFilter";
    const Menu sort = "sortOrder";
    const Menu project = "project";
    const Menu status = "status";
    const Menu item = "item";
    const Menu share = "share";
    const Menu window = "window";
    const Menu help = "help";
    const Menu tutorial = "tutorial";
    // Shared by Add Task and Add Action, which show the same picture and differ in their icon
    // text, "Task" and "Action".
    const char* const addActionIcon = ":/Pictomill Desktop/build/RibbonButtonAddAction32px.png";

    // Every element ends up as a Row, whether it comes from separator(), submenu() or a chain of
    // Act setters. The object names given to the actions should stay distinct, as a lookup by
    // object name cannot tell two equal ones apart.
    return {
        // The menu bar.
        submenu(bar, file, TR("&File")),
        submenu(bar, edit, TR("&Edit")),
        submenu(bar, view, TR("&View")),
        submenu(bar, project, TR("&Project")),
        submenu(bar, item, TR("&Item")),
        submenu(bar, share, TR("&Share")),
        submenu(bar, window, TR("&Window")),
        separator(bar),
        submenu(bar, help, TR("&Help")),

        Act(file, "addTask", TR("&Add Task"), Pane(&NuActionDockWidget::addNewItemAsDefault))
            .keys(TR("Ctrl++")).picture(addActionIcon, TR("Task"))
            .tip(TR("Adds a new Task to the currently selected Collection. Task type is derived from the Project Defaults")),
        Act(file, "addAction", TR("&Add Action"), Pane(&NuActionDockWidget::addNewItemAsAction))
            .picture(addActionIcon, TR("Action")).tip(TR("Adds a new Action Item to the currently selected Collection")),
        Act(file, "addInformation", TR("&Add Information"), Pane(&NuActionDockWidget::addNewItemAsInformation))
            .picture(":/Pictomill Desktop/build/RibbonButtonAddInformation16px.png", TR("Information"))
            .tip(TR("Adds a new Information Item to the currently selected Collection")),
        Act(file, "addDecision", TR("&Add Decision"), Pane(&NuActionDockWidget::addNewItemAsDecision))
            .picture(":/Pictomill Desktop/build/RibbonButtonAddDecision16px.png", TR("Decision"))
            .tip(TR("Adds a new Decision Item to the currently selected Collection")),
        separator(file),
        Act(file, "addProject", TR("Add &Project"), Library(&NuProjectDockWidget::addCollection))
            .keys(TR("Ctrl+Shift+N")).picture(":icons2/FolderIconMonoProject22.png").tip(TR("Create a new Project")),
        Act(file, "addContext", TR("Add &Context"), Library(&NuProjectDockWidget::addContext))
            .keys(TR("Alt+Ctrl+Shift+N")).picture(":icons2/ContextProjectBarIcon22px.png")
            .tip(TR("Create a new Context")),
        separator(file),
        Act(file, "import", TR("Import..."), Commands(&KyWindowCommands::import))
            .keys(TR("Ctrl+Alt+I")).picture(":icons2/crystal/png/32x32/actions/db_comit.png")
            .tip(TR("Import Tasks and Projects from other Applications")),
        separator(file),
        Act(file, "newWindow", TR("&New Window"), Commands(&KyWindowCommands::newWindow))
            .key(QKeySequence::New).label(TR("New Window")).tip(TR("Create a new Taskling Window")),
        Act(file, "closeWindow", TR("Close Window"), Commands(&KyWindowCommands::closeActiveWindow))
            .keys(TR("Ctrl+W")).tip(TR("Close")),
        separator(file),
        Act(file, "pageSetup", TR("&Page Setup..."), Commands(&KyWindowCommands::printPageSetup))
            .keys(TR("Ctrl+Shift+P")).picture(":/Pictomill Desktop/DocumentPrintPageSetup32px.png", TR("Page Setup"))
            .tip(TR("Show Page Setup dialog to configure Print output")),
        Act(file, "print", TR("&Print..."), Commands(&KyWindowCommands::print))
            .key(QKeySequence::Print).picture(":/icons2/crystal/png/32x32/actions/document-print.png", TR("Print"))
            .tip(TR("Print current List")),
        separator(file),
        Act(file, "quit", TR("&Quit"), Commands(&KyWindowCommands::quit))
            .keys(TR("Ctrl+Q")).tip(TR("Quit the Application")),

        Act(edit, "undo", TR("&Undo"), Edit(&KyEditCommands::undo))
            .key(QKeySequence::Undo).picture(":/res/smallUndo.png").tip(TR("Undo last action")),
        Act(edit, "redo", TR("&Redo"), Edit(&KyEditCommands::redo))
            .key(QKeySequence::Redo).picture(":/res/smallRedo.png").tip(TR("Redo last undone action")),
        separator(edit),
        Act(edit, "cut", TR("&Cut"), Edit(&KyEditCommands::cut))
            .key(QKeySequence::Cut).picture(":/icons2/crystal_clear/png/16x16/actions/edit-cut.png")
            .tip(TR("Cut current selection to Pasteboard")),
        Act(edit, "copy", TR("&Copy"), Edit(&KyEditCommands::copy))
            .key(QKeySequence::Copy).picture(":/icons2/crystal_clear/png/16x16/actions/edit-copy.png")
            .tip(TR("Copy current selection to Pasteboard")),
        Act(edit, "paste", TR("&Paste"), Edit(&KyEditCommands::paste))
            .key(QKeySequence::Paste).picture(":/icons2/crystal_clear/png/32x32/actions/edit-paste.png")
            .tip(TR("Paste content of Pasteboard")),
        // On layouts where "+" needs Shift (US), Ctrl+Shift++ arrives as Ctrl++ and adds
        // a task instead, so the menu shows a keystroke that every layout delivers and
        // Ctrl+Shift++ still works where the layout gives it.
        Act(edit, "duplicate", TR("&Duplicate"), Edit(&KyEditCommands::duplicate))
            .keys(TR("Ctrl+Alt+D")).alsoKeys(TR("Ctrl+Shift++"))
            .picture(":/icons2/crystal_clear/png/16x16/actions/document-new.png").tip(TR("Duplicate selected item")),
        Act(edit, "deselect", TR("&Deselect"), Edit(&KyEditCommands::deselectItem))
            .keys(TR("Ctrl+D")).picture(":/icons2/crystal/png/16x16/actions/edit-clear.png")
            .tip(TR("Deselect the current selection")),
        separator(edit),
        Act(edit, "delete", TR("&Delete"), Edit(&KyEditCommands::deleteItem))
            .key(QKeySequence::Delete).picture(":/icons2/crystal_clear/png/16x16/actions/edit-delete.png")
            .tip(TR("Delete the current selection")),
        separator(edit),
        Act(edit, "find", TR("&Find"), Edit(&KyEditCommands::findItem))
            .key(QKeySequence::Find).picture(":icons/06-magnifying-glass.png")
            .tip(TR("Activate the Search Field to find entries")),

        // The library's check mark follows the settings when the window reads them.
        Act(view, "showLibrary", TR("Show Library"), Commands(&KyWindowCommands::toggleProjectDock))
            .keys(TR("Ctrl+0")).picture(":icons2/ProjectDockToggle32px.png")
            .tip(TR("Show/Hide the Library Dock with Focus views, Projects and Contexts")).checkable(true),
        separator(view),
        Act(view, "goInbox", TR("&Inbox"), Navigator(&KyListNavigator::goToInbox))
            .keys(TR("Ctrl+1")).picture(":icons/QuickEntryInboxIconGray22.png").tip(TR("Show Inbox in Merivon window")),
        Act(view, "goProjectDashboard", TR("&Project Dashboard"), Navigator(&KyListNavigator::goToProjectDashboard))
            .keys(TR("Ctrl+2")).picture(":icons2/ListProjectDashboardMono22px.png")
            .tip(TR("Show Project Dashboard in Merivon window")),
        Act(view, "goReviewNextSteps", TR("&Review Next Steps"), Navigator(&KyListNavigator::goToReviewNextSteps))
            .keys(TR("Ctrl+3")).picture(":icons2/ListReviewByDateMono22px.png")
            .tip(TR("Show Review Next Steps in Merivon window")),
        Act(view, "goReviewNextStepsToday", TR("&Review Next Steps for Today"),
            Navigator(&KyListNavigator::goToReviewNextStepsToday))
            .keys(TR("Ctrl+T")).picture(":icons2/ListReviewByDateMono22px.png")
            .tip(TR("Show Today in Review Next Steps view in Merivon window")),
        Act(view, "goReviewFlagged", TR("&Review Flagged"), Navigator(&KyListNavigator::goToReviewFlagged))
            .keys(TR("Ctrl+4")).picture(":icons2/ListReviewByFlaggedMono22px.png")
            .tip(TR("Show Review Flagged in Merivon window")),
        Act(view, "goReviewEverything", TR("&Review Everything"), Navigator(&KyListNavigator::goToReviewEverything))
            .picture(":icons2/ListReviewEverythingMono22px.png").tip(TR("Show Review Everything in Merivon window")),
        Act(view, "goCompleted", TR("&Completed"), Navigator(&KyListNavigator::goToCompleted))
            .keys(TR("Ctrl+5")).picture(":icons/CompletedBoxIcon22.png").tip(TR("Show Completed in Merivon window")),
        Act(view, "goTrash", TR("&Trash"), Navigator(&KyListNavigator::goToTrash))
            .keys(TR("Ctrl+6")).picture(":icons/TrashIcon22.png").tip(TR("Show Trash in Merivon window")),
        separator(view),
        submenu(view, dashboard, TR("&Project Dashboard Defaults"), Made::Separately),
        separator(view),
        submenu(view, aid, TR("&AID Filter"), Made::Separately),
        submenu(view, sort, TR("&Sort Order"), Made::Separately),
        separator(view),
        Act(view, "showRescheduleBar", TR("&Show Schedule Next Review Bar"),
            MenuState(&KyMenuState::viewToggleRescheduleBarTriggered))
            .keys(TR("Ctrl+Shift+R")).tip(TR("Shows the quick reschedule bar below the item list")).checkable(false),
        Act(view, "authorize", TR("&Authorize..."), Hooks(&KyDatabaseHooks::viewAuthenticateTriggered))
            .keys(TR("Ctrl+Shift+S")).tip(TR("Change Authorization Level")),
        separator(view),
        Act(view, "showCompleted", TR("&Show Completed"), MenuState(&KyMenuState::viewToggleCompletedTriggered))
            .keys(TR("Ctrl+Shift+C")).picture(":icons2/ActionCheckboxOn32px.png")
            .tip(TR("Shows completed items in current list")).checkable(false),
        Act(view, "showStructure", TR("&Show Structure"), MenuState(&KyMenuState::viewToggleTaskStructureTriggered))
            .keys(TR("Ctrl+Shift+T")).picture(":icons2/ActionStructureOn32px.png")
            .tip(TR("Shows subtasks as structure (indented)")).checkable(true),

        Act(dashboard, "dashboardInbox", TR("&Inbox"), tile(0))
            .tip(TR("Toggle Inbox Display in Project Dashboard")).checkable(false),
        Act(dashboard, "dashboardOverdue", TR("&Overdue"), tile(1))
            .tip(TR("Toggle Display of Overdue List in Project Dashboard")).checkable(false),
        Act(dashboard, "dashboardToday", TR("&Today"), tile(2))
            .tip(TR("Toggle Display of Today List in Project Dashboard")).checkable(false),
        Act(dashboard, "dashboardThisWeek", TR("&This Week"), tile(3))
            .tip(TR("Toggle Display of This Week List in Project Dashboard")).checkable(false),
        Act(dashboard, "dashboardFlagged", TR("&Flagged"), tile(4))
            .tip(TR("Toggle Display of Flagged List in Project Dashboard")).checkable(false),
        Act(dashboard, "dashboardSomeday", TR("&Someday"), tile(5))
            .tip(TR("Toggle Display of Someday List in Project Dashboard")).checkable(false),
        Act(dashboard, "dashboardEverything", TR("&Everything"), tile(6))
            .tip(TR("Toggle Display of Everything List in Project Dashboard")).checkable(false),

        // The three filters reach one slot, which reads all three check marks.
        Act(aid, "filterActions", TR("&Filter Actions"), MenuState(&KyMenuState::viewToggleAIDFilter))
            .keys(TR("Ctrl+Shift+A")).picture(":icons2/aid-box-action.png")
            .tip(TR("Hide tasks marked as Actions in current list")).checkable(false),
        Act(aid, "filterInformation", TR("&Filter Information"), MenuState(&KyMenuState::viewToggleAIDFilter))
            .keys(TR("Ctrl+Shift+I")).picture(":icons2/aid-box-information.png")
            .tip(TR("Hide tasks marked as Information in current list")).checkable(false),
        Act(aid, "filterDecisions", TR("&Filter Decisions"), MenuState(&KyMenuState::viewToggleAIDFilter))
            .keys(TR("Ctrl+Shift+D")).picture(":icons2/aid-box-decision.png")
            .tip(TR("Hide tasks marked as Decision in current list")).checkable(false),

        Act(sort, "sortFlagged", TR("&Flagged"), sortBy(TaskListParams::SortFlagged))
            .tip(TR("Order item list by Flagged, Priority, Date")).checkable(false),
        Act(sort, "sortPrioritized", TR("&Prioritized"), sortBy(TaskListParams::SortPrioritized))
            .tip(TR("Order item list by Priority, Date")).checkable(false),
        Act(sort, "sortMostRecent", TR("&Most Recent Entries"), sortBy(TaskListParams::SortMostRecent))
            .tip(TR("Newest entries first")).checkable(false),
        Act(sort, "sortDueNext", TR("&Due Next"), sortBy(TaskListParams::SortDueNext))
            .tip(TR("Order by Due Date descending")).checkable(false),
        Act(sort, "sortAlphabetically", TR("&Alphabetically"), sortBy(TaskListParams::SortAlphabetically))
            .tip(TR("Order by Alphabet ascending (A-Z)")).checkable(false),

        Act(project, "flagFolder", TR("&Flag Folder"), Tree(&NuProjectTreeWidget::setSelectedFolderTypeToggleFlagging))
            .picture(":icons2/ActionFlagOnSmall32px.png").tip(TR("Flag/Unflag the currently selected Project"))
            .checkable(false),
        separator(project),
        Act(project, "typeProject", TR("&Project"), Tree(&NuProjectTreeWidget::setSelectedFolderTypeProject))
            .picture(":icons2/FolderIconMonoProject22.png").tip(TR("Set the Project Type to Generic Project"))
            .checkable(false),
        Act(project, "typeFolder", TR("&Folder"), Tree(&NuProjectTreeWidget::setSelectedFolderTypeFolder))
            .picture(":icons2/FolderIconMonoFolder22.png").tip(TR("Set the Project Type to Generic Folder"))
            .checkable(false),
        Act(project, "typeMeeting", TR("&Meeting"), Tree(&NuProjectTreeWidget::setSelectedFolderTypeMeeting))
            .picture(":icons2/FolderIconMonoMeeting22.png").tip(TR("Set the Project Type to Meeting")).checkable(false),
        separator(project),
        submenu(project, status, TR("Status")),
        separator(project),
        Act(project, "addNewProject", TR("&Add Collection/Context"), Library(&NuProjectDockWidget::addNewProject))
            .keys(TR("Ctrl+K")).tip(TR("Add a Project or Context beside the selected one")),
        Act(project, "addNewSubproject", TR("&Add New Sub-Collection/Sub-Context"),
            Library(&NuProjectDockWidget::addNewSubproject))
            .keys(TR("Ctrl+Shift+K")).tip(TR("Add a Project or Context inside the selected one")),

        Act(status, "statusGreen", TR("&Green"), Tree(&NuProjectTreeWidget::setSelectedFolderStatusGreen))
            .tip(TR("Set the Project status to Green")).checkable(false),
        Act(status, "statusYellow", TR("&Yellow"), Tree(&NuProjectTreeWidget::setSelectedFolderStatusYellow))
            .tip(TR("Set the Project status to Yellow")).checkable(false),
        Act(status, "statusRed", TR("&Red"), Tree(&NuProjectTreeWidget::setSelectedFolderStatusRed))
            .tip(TR("Set the Project status to Red")).checkable(false),
        separator(status),
        Act(status, "statusActive", TR("&Active"), Tree(&NuProjectTreeWidget::setSelectedFolderStatusActive))
            .picture(":icons2/FolderIconMonoFolder32px.png").tip(TR("Set the Project run status to Active"))
            .checkable(false),
        Act(status, "statusOnHold", TR("&On Hold"), Tree(&NuProjectTreeWidget::setSelectedFolderStatusOnHold))
            .picture(":icons2/RunStatusPause10px.png").tip(TR("Set the Project run status to On Hold")).checkable(false),
        Act(status, "statusCancelled", TR("&Canceled"), Tree(&NuProjectTreeWidget::setSelectedFolderStatusCancelled))
            .picture(":icons2/RunStatusStop10px.png").tip(TR("Set the Project run status to Canceled")).checkable(false),
        Act(status, "statusCompleted", TR("&Completed"), Tree(&NuProjectTreeWidget::setSelectedFolderStatusCompleted))
            .picture(":icons2/RunStatusCompleted10px.png").tip(TR("Set the Project run status to Completed"))
            .checkable(false),

        separator(item),
        Act(item, "moveCompletedToTrash", TR("&Move all Completed to Trash"),
            Library(&NuProjectDockWidget::moveAllCompletedToTrash))
            .tip(TR("Moves all completed Items to the trash")),
        separator(item),
        Act(item, "emptyTrash", TR("&Empty Trash"), Library(&NuProjectDockWidget::emptyTrash))
            .tip(TR("Removes all entry from the trash permanently")),

        // Enabled once a task is current (the Edit menu's state decides).
        Act(share, "sendItem", TR("Send Item By Email..."), Pane(&NuActionDockWidget::sendCurrentItemByEmail))
            .picture(":/icons2/crystal/png/32x32/actions/mail-send.png", TR("Send Email (Item)"))
            .tip(TR("Sends currently selected Item by Email")).disabled(),
        Act(share, "sendList", TR("Send Task List By Email..."), Pane(&NuActionDockWidget::sendCurrentListByEmail))
            .picture(":/icons2/crystal/png/32x32/actions/mail-post_to.png", TR("Send by Email"))
            .tip(TR("Sends currently selected List by Email")),
        separator(share),
        Act(share, "exportList", TR("Export Task List..."), Pane(&NuActionDockWidget::exportCurrentList))
            .picture(":/icons2/crystal/png/32x32/actions/db_update.png", TR("Export List"))
            .tip(TR("Exports the currently diplayed Task List to a file")),

        Act(window, "preview", TR("&Preview"), Commands(&KyWindowCommands::togglePropsWindow))
            .picture(":/Pictomill Desktop/build/RibbonButtonPreview32px.png", TR("Preview"))
            .tip(TR("Display/Hide Preview for attachments")),

        Act(help, "about", TR("&About Merivon..."), Commands(&KyWindowCommands::about))
            .tip(TR("Show details about this application")),
        Act(help, "showWelcome", TR("&Show Welcome Dialog..."), FirstRun(&KyFirstRun::showWelcomeDialog))
            .tip(TR("Shows the Welcome Dialog again")),
        separator(help),
        Act(help, "helpContents", TR("Merivon &Help..."), Commands(&KyWindowCommands::showHelpContents))
            .tip(TR("Opens the help pages that come with Merivon")),
        Act(help, "onlineManual", TR("&Show Online Manuals..."), Commands(&KyWindowCommands::showOnlineManual))
            .tip(TR("Opens the Merivon Online Manual in your default Web Browser")),
        submenu(help, tutorial, TR("&Tutorial")),
        Act(help, "keyboardShortcuts", TR("&Keyboard Shortcuts..."), Commands(&KyWindowCommands::showKeyboardShortcuts))
            .tip(TR("Show Merivon Keyboard Shortcuts")),
        Act(help, "onlineSupport", TR("&Online Support..."), Commands(&KyWindowCommands::showOnlineSupportSystem))
            .tip(TR("Open a support ticket to request free assistance")),
        separator(help),
        Act(help, "contactUs", TR("&Contact Us (Email)..."), Commands(&KyWindowCommands::openEmailToContactUs))
            .tip(TR("Send us an email to report problems or tell us about your ideas and feature requests for Merivon")),
        Act(help, "recommend", TR("&Recommend to Friends (Email)..."),
            Commands(&KyWindowCommands::openEmailToRecommendUs))
            .tip(TR("Send your friends and colleagues an email and tell them about Merivon")),
        separator(help),
        Act(help, "preferences", TR("&Preferences..."), Hooks([](KyDatabaseHooks* hooks) { hooks->preferences(0); }))
            .keys(TR("Ctrl+,")).tip(TR("Set Preferences for this application")),

        Act(tutorial, "createTutorial", TR("&Create Tutorial Entries"),
            FirstRun([](KyFirstRun* firstRun) { firstRun->createTutorial(nullptr); }))
            .tip(TR("Creates Projects, Contexts and Tasks for the Tutorial")),
        Act(tutorial, "showTutorial", TR("&Show Intro Tutorial..."), FirstRun(&KyFirstRun::showTutorial))
            .tip(TR("Short tutorials to show you the basic features of Merivon (Web)")),

        // Appended to View once Help is complete, only with native full screen.
        separator(view, true),
        Act(view, "fullScreen", TR("&Enter Full Screen..."), Commands(&KyWindowCommands::viewShowFullScreenTriggered))
            .keys(TR("Ctrl+Shift+F")).tip(TR("Show Merivon in Full Screen Mode")).fullScreen(),
    };
}

} // namespace

// The reference stays good until the program ends, and so do references to single rows, because
// the list is const and is not rebuilt. Several windows can therefore make their own actions from
// the same table.
const QList<KyMainWindowActions::Row>& KyMainWindowActions::rows()
{
    // Built on the first call, and C++ guarantees that this happens once even if two threads
    // arrive together. Since the rows hold source texts, it does not matter whether a translator
    // is installed yet at that moment; it matters when create() runs.
    static const QList<Row> table = buildRows();
    return table;
}

// Meant for rows of kind Action, as the others lack the text or the command an action needs. The
// owner becomes the QObject parent and deletes the action with itself. The row's command, menu and
// full screen mark are left unread here, so the caller has to act on them.
QAction* KyMainWindowActions::create(const Row& row, QObject* owner)
{
    // The context must be the same "MainWindow" that TR() records, because a translation is looked
    // up by context and source text together; with another context the English text would show.
    // The lookup happens once, so a translator installed later does not change actions already
    // made.
    const auto tr = [](const char* text) { return QCoreApplication::translate("MainWindow", text); };
    auto* action = new QAction(tr(row.text), owner);
    // The name is set untranslated, so an action can be found by the same name, such as
    // "sendItem", in every language.
    action->setObjectName(QString::fromLatin1(row.name));
    // A row's own sequence comes first and the standard key is only the fallback; a row with
    // neither stays without a shortcut. A QKeySequence made from a standard key holds just the
    // platform's primary binding, so further bindings the platform knows for Cut or Paste are not
    // added to the action.
    if (row.shortcut)
        action->setShortcut(QKeySequence(tr(row.shortcut)));
    else if (row.standardKey != QKeySequence::UnknownKey)
        action->setShortcut(QKeySequence(row.standardKey));
    // This has to follow the block above: setShortcuts() replaces the whole list, so the first
    // shortcut is read back and put in again at the front. Duplicate ends up with Ctrl+Alt+D and
    // then Ctrl+Shift++, and the menu shows the first of the two.
    if (row.extraShortcut)
        action->setShortcuts({ action->shortcut(), QKeySequence(tr(row.extraShortcut)) });
    if (row.icon)
        action->setIcon(QIcon(QString::fromUtf8(row.icon)));
    // Without an icon text of its own, an action derives one from its title by dropping the
    // mnemonic mark and the trailing dots, so rows need a label only where that result would not
    // do. "&Print..." would give "Print" anyway, while "&Add Information" is shortened to
    // "Information".
    if (row.iconText)
        action->setIconText(tr(row.iconText));
    action->setStatusTip(row.statusTip ? tr(row.statusTip) : QString());
    // None leaves a plain command that cannot be checked. Off and On both make the action
    // checkable and differ only in how it starts: Show Library and Show Structure start checked,
    // the other checkable rows unchecked.
    if (row.check != Check::None) {
        action->setCheckable(true);
        // The action has just been made and nothing is connected to it yet, so setting the first
        // mark runs no command. Connecting before this point would let an entry that starts
        // checked announce a toggle nobody asked for.
        action->setChecked(row.check == Check::On);
    }
    // Of all the rows only Send Item By Email starts disabled. This is just the starting state;
    // whatever follows the current task enables it later.
    action->setEnabled(row.enabled);
    return action;
}
