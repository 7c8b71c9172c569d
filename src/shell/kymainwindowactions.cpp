#include "kymainwindowactions.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"

#include <QtGlobal>

// Texts are translated in the main window's context when the actions are made.
#define TR(text) QT_TRANSLATE_NOOP("MainWindow", text)

namespace {

using Row = KyMainWindowActions::Row;
using Menu = QMenu* MainWindow::*;
using Member = QAction* MainWindow::*;
using Kind = KyMainWindowActions::Kind;
using Check = KyMainWindowActions::Check;
using Made = KyMainWindowActions::Made;
using WindowSlot = KyMainWindowActions::WindowSlot;
using PaneSlot = KyMainWindowActions::PaneSlot;
using LibrarySlot = KyMainWindowActions::LibrarySlot;
using TreeSlot = KyMainWindowActions::LibraryTreeSlot;
using Call = KyMainWindowActions::Call;

// One action row, its optional properties added in a chain.
struct Act : Row
{
    Act(Menu holder, Member member, const char* title, KyMainWindowActions::Slot reaches)
    {
        kind = Kind::Action;
        menu = holder;
        action = member;
        text = title;
        slot = reaches;
    }
    Act& keys(const char* sequence) { shortcut = sequence; return *this; }
    Act& key(QKeySequence::StandardKey standard) { standardKey = standard; return *this; }
    Act& alsoKeys(const char* sequence) { extraShortcut = sequence; return *this; }
    Act& picture(const char* path, const char* label = nullptr) { icon = path; iconText = label; return *this; }
    Act& label(const char* text) { iconText = text; return *this; }
    Act& tip(const char* text) { statusTip = text; return *this; }
    Act& checkable(bool on) { check = on ? Check::On : Check::Off; return *this; }
    Act& disabled() { enabled = false; return *this; }
    Act& fullScreen() { fullScreenOnly = true; return *this; }
};

Row separator(Menu holder, bool fullScreen = false)
{
    Row row;
    row.kind = Kind::Separator;
    row.menu = holder;
    row.fullScreenOnly = fullScreen;
    return row;
}

Row submenu(Menu holder, Menu member, const char* title, Made made = Made::ByParent)
{
    Row row;
    row.kind = Kind::Submenu;
    row.menu = holder;
    row.submenu = member;
    row.text = title;
    row.made = made;
    return row;
}

QList<Row> buildRows()
{
    const Menu bar = nullptr;
    const Menu file = &MainWindow::fileMenu;
    const Menu edit = &MainWindow::editMenu;
    const Menu view = &MainWindow::viewMenu;
    const Menu dashboard = &MainWindow::projectDashboardMenu;
    const Menu aid = &MainWindow::aidFilterMenu;
    const Menu sort = &MainWindow::sortOrderMenu;
    const Menu project = &MainWindow::projectMenu;
    const Menu status = &MainWindow::statusMenu;
    const Menu item = &MainWindow::itemMenu;
    const Menu share = &MainWindow::shareMenu;
    const Menu window = &MainWindow::windowMenu;
    const Menu help = &MainWindow::helpMenu;
    const Menu tutorial = &MainWindow::tutorialMenu;
    const char* const addActionIcon = ":/Pictomill Desktop/build/RibbonButtonAddAction32px.png";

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

        Act(file, &MainWindow::addTaskAct, TR("&Add Task"), PaneSlot(&NuActionDockWidget::addNewItemAsDefault))
            .keys(TR("Ctrl++")).picture(addActionIcon, TR("Task"))
            .tip(TR("Adds a new Task to the currently selected Collection. Task type is derived from the Project Defaults")),
        Act(file, &MainWindow::addActionAct, TR("&Add Action"), PaneSlot(&NuActionDockWidget::addNewItemAsAction))
            .picture(addActionIcon, TR("Action")).tip(TR("Adds a new Action Item to the currently selected Collection")),
        Act(file, &MainWindow::addInformationAct, TR("&Add Information"),
            PaneSlot(&NuActionDockWidget::addNewItemAsInformation))
            .picture(":/Pictomill Desktop/build/RibbonButtonAddInformation16px.png", TR("Information"))
            .tip(TR("Adds a new Information Item to the currently selected Collection")),
        Act(file, &MainWindow::addDecisionAct, TR("&Add Decision"), PaneSlot(&NuActionDockWidget::addNewItemAsDecision))
            .picture(":/Pictomill Desktop/build/RibbonButtonAddDecision16px.png", TR("Decision"))
            .tip(TR("Adds a new Decision Item to the currently selected Collection")),
        separator(file),
        Act(file, &MainWindow::addProjectAct, TR("Add &Project"), LibrarySlot(&NuProjectDockWidget::addCollection))
            .keys(TR("Ctrl+Shift+N")).picture(":icons2/FolderIconMonoProject22.png").tip(TR("Create a new Project")),
        Act(file, &MainWindow::addContextAct, TR("Add &Context"), LibrarySlot(&NuProjectDockWidget::addContext))
            .keys(TR("Alt+Ctrl+Shift+N")).picture(":icons2/ContextProjectBarIcon22px.png")
            .tip(TR("Create a new Context")),
        separator(file),
        Act(file, &MainWindow::importAct, TR("Import..."), WindowSlot(&MainWindow::import))
            .keys(TR("Ctrl+Alt+I")).picture(":icons2/crystal/png/32x32/actions/db_comit.png")
            .tip(TR("Import Tasks and Projects from other Applications")),
        separator(file),
        Act(file, &MainWindow::newWindowAct, TR("&New Window"), WindowSlot(&MainWindow::newWindow))
            .key(QKeySequence::New).label(TR("New Window")).tip(TR("Create a new Taskling Window")),
        Act(file, &MainWindow::closeWindowAct, TR("Close Window"), WindowSlot(&MainWindow::closeActiveWindow))
            .keys(TR("Ctrl+W")).tip(TR("Close")),
        separator(file),
        Act(file, &MainWindow::pageSetupAct, TR("&Page Setup..."), WindowSlot(&MainWindow::printPageSetup))
            .keys(TR("Ctrl+Shift+P")).picture(":/Pictomill Desktop/DocumentPrintPageSetup32px.png", TR("Page Setup"))
            .tip(TR("Show Page Setup dialog to configure Print output")),
        Act(file, &MainWindow::printAct, TR("&Print..."), WindowSlot(&MainWindow::print))
            .key(QKeySequence::Print).picture(":/icons2/crystal/png/32x32/actions/document-print.png", TR("Print"))
            .tip(TR("Print current List")),
        separator(file),
        Act(file, &MainWindow::quitAct, TR("&Quit"), WindowSlot(&MainWindow::quit))
            .keys(TR("Ctrl+Q")).tip(TR("Quit the Application")),

        Act(edit, &MainWindow::undoAct, TR("&Undo"), WindowSlot(&MainWindow::undo))
            .key(QKeySequence::Undo).picture(":/res/smallUndo.png").tip(TR("Undo last action")),
        Act(edit, &MainWindow::redoAct, TR("&Redo"), WindowSlot(&MainWindow::redo))
            .key(QKeySequence::Redo).picture(":/res/smallRedo.png").tip(TR("Redo last undone action")),
        separator(edit),
        Act(edit, &MainWindow::cutAct, TR("&Cut"), WindowSlot(&MainWindow::cut))
            .key(QKeySequence::Cut).picture(":/icons2/crystal_clear/png/16x16/actions/edit-cut.png")
            .tip(TR("Cut current selection to Pasteboard")),
        Act(edit, &MainWindow::copyAct, TR("&Copy"), WindowSlot(&MainWindow::copy))
            .key(QKeySequence::Copy).picture(":/icons2/crystal_clear/png/16x16/actions/edit-copy.png")
            .tip(TR("Copy current selection to Pasteboard")),
        Act(edit, &MainWindow::pasteAct, TR("&Paste"), WindowSlot(&MainWindow::paste))
            .key(QKeySequence::Paste).picture(":/icons2/crystal_clear/png/32x32/actions/edit-paste.png")
            .tip(TR("Paste content of Pasteboard")),
        // On layouts where "+" needs Shift (US), Ctrl+Shift++ arrives as Ctrl++ and adds
        // a task instead, so the menu shows a keystroke that every layout delivers and
        // Ctrl+Shift++ still works where the layout gives it.
        Act(edit, &MainWindow::duplicateAct, TR("&Duplicate"), WindowSlot(&MainWindow::duplicate))
            .keys(TR("Ctrl+Alt+D")).alsoKeys(TR("Ctrl+Shift++"))
            .picture(":/icons2/crystal_clear/png/16x16/actions/document-new.png").tip(TR("Duplicate selected item")),
        Act(edit, &MainWindow::deselectAct, TR("&Deselect"), WindowSlot(&MainWindow::deselectItem))
            .keys(TR("Ctrl+D")).picture(":/icons2/crystal/png/16x16/actions/edit-clear.png")
            .tip(TR("Deselect the current selection")),
        separator(edit),
        Act(edit, &MainWindow::deleteAct, TR("&Delete"), WindowSlot(&MainWindow::deleteItem))
            .key(QKeySequence::Delete).picture(":/icons2/crystal_clear/png/16x16/actions/edit-delete.png")
            .tip(TR("Delete the current selection")),
        separator(edit),
        Act(edit, &MainWindow::findAct, TR("&Find"), WindowSlot(&MainWindow::findItem))
            .key(QKeySequence::Find).picture(":icons/06-magnifying-glass.png")
            .tip(TR("Activate the Search Field to find entries")),

        // The library's check mark follows the settings when the window reads them.
        Act(view, &MainWindow::showLibraryAct, TR("Show Library"), WindowSlot(&MainWindow::toggleProjectDock))
            .keys(TR("Ctrl+0")).picture(":icons2/ProjectDockToggle32px.png")
            .tip(TR("Show/Hide the Library Dock with Focus views, Projects and Contexts")).checkable(true),
        separator(view),
        Act(view, &MainWindow::goInboxAct, TR("&Inbox"), WindowSlot(&MainWindow::goToInbox))
            .keys(TR("Ctrl+1")).picture(":icons/QuickEntryInboxIconGray22.png").tip(TR("Show Inbox in Merivon window")),
        Act(view, &MainWindow::goProjectDashboardAct, TR("&Project Dashboard"),
            WindowSlot(&MainWindow::goToProjectDashboard))
            .keys(TR("Ctrl+2")).picture(":icons2/ListProjectDashboardMono22px.png")
            .tip(TR("Show Project Dashboard in Merivon window")),
        Act(view, &MainWindow::goReviewNextStepsAct, TR("&Review Next Steps"), WindowSlot(&MainWindow::goToReviewNextSteps))
            .keys(TR("Ctrl+3")).picture(":icons2/ListReviewByDateMono22px.png")
            .tip(TR("Show Review Next Steps in Merivon window")),
        Act(view, &MainWindow::goReviewNextStepsTodayAct, TR("&Review Next Steps for Today"),
            WindowSlot(&MainWindow::goToReviewNextStepsToday))
            .keys(TR("Ctrl+T")).picture(":icons2/ListReviewByDateMono22px.png")
            .tip(TR("Show Today in Review Next Steps view in Merivon window")),
        Act(view, &MainWindow::goReviewFlaggedAct, TR("&Review Flagged"), WindowSlot(&MainWindow::goToReviewFlagged))
            .keys(TR("Ctrl+4")).picture(":icons2/ListReviewByFlaggedMono22px.png")
            .tip(TR("Show Review Flagged in Merivon window")),
        Act(view, &MainWindow::goReviewEverythingAct, TR("&Review Everything"),
            WindowSlot(&MainWindow::goToReviewEverything))
            .picture(":icons2/ListReviewEverythingMono22px.png").tip(TR("Show Review Everything in Merivon window")),
        Act(view, &MainWindow::goCompletedAct, TR("&Completed"), WindowSlot(&MainWindow::goToCompleted))
            .keys(TR("Ctrl+5")).picture(":icons/CompletedBoxIcon22.png").tip(TR("Show Completed in Merivon window")),
        Act(view, &MainWindow::goTrashAct, TR("&Trash"), WindowSlot(&MainWindow::goToTrash))
            .keys(TR("Ctrl+6")).picture(":icons/TrashIcon22.png").tip(TR("Show Trash in Merivon window")),
        separator(view),
        submenu(view, dashboard, TR("&Project Dashboard Defaults"), Made::Separately),
        separator(view),
        submenu(view, aid, TR("&AID Filter"), Made::Separately),
        submenu(view, sort, TR("&Sort Order"), Made::Separately),
        separator(view),
        Act(view, &MainWindow::showRescheduleBarAct, TR("&Show Schedule Next Review Bar"),
            WindowSlot(&MainWindow::viewToggleRescheduleBarTriggered))
            .keys(TR("Ctrl+Shift+R")).tip(TR("Shows the quick reschedule bar below the item list")).checkable(false),
        Act(view, &MainWindow::authorizeAct, TR("&Authorize..."), WindowSlot(&MainWindow::viewAuthenticateTriggered))
            .keys(TR("Ctrl+Shift+S")).tip(TR("Change Authorization Level")),
        separator(view),
        Act(view, &MainWindow::showCompletedAct, TR("&Show Completed"),
            WindowSlot(&MainWindow::viewToggleCompletedTriggered))
            .keys(TR("Ctrl+Shift+C")).picture(":icons2/ActionCheckboxOn32px.png")
            .tip(TR("Shows completed items in current list")).checkable(false),
        Act(view, &MainWindow::showStructureAct, TR("&Show Structure"),
            WindowSlot(&MainWindow::viewToggleTaskStructureTriggered))
            .keys(TR("Ctrl+Shift+T")).picture(":icons2/ActionStructureOn32px.png")
            .tip(TR("Shows subtasks as structure (indented)")).checkable(true),

        Act(dashboard, &MainWindow::dashboardInboxAct, TR("&Inbox"),
            WindowSlot(&MainWindow::viewChangeProjectDashboardInbox))
            .tip(TR("Toggle Inbox Display in Project Dashboard")).checkable(false),
        Act(dashboard, &MainWindow::dashboardOverdueAct, TR("&Overdue"),
            WindowSlot(&MainWindow::viewChangeProjectDashboardOverdue))
            .tip(TR("Toggle Display of Overdue List in Project Dashboard")).checkable(false),
        Act(dashboard, &MainWindow::dashboardTodayAct, TR("&Today"),
            WindowSlot(&MainWindow::viewChangeProjectDashboardToday))
            .tip(TR("Toggle Display of Today List in Project Dashboard")).checkable(false),
        Act(dashboard, &MainWindow::dashboardThisWeekAct, TR("&This Week"),
            WindowSlot(&MainWindow::viewChangeProjectDashboardThisWeek))
            .tip(TR("Toggle Display of This Week List in Project Dashboard")).checkable(false),
        Act(dashboard, &MainWindow::dashboardFlaggedAct, TR("&Flagged"),
            WindowSlot(&MainWindow::viewChangeProjectDashboardFlagged))
            .tip(TR("Toggle Display of Flagged List in Project Dashboard")).checkable(false),
        Act(dashboard, &MainWindow::dashboardSomedayAct, TR("&Someday"),
            WindowSlot(&MainWindow::viewChangeProjectDashboardSomeday))
            .tip(TR("Toggle Display of Someday List in Project Dashboard")).checkable(false),
        Act(dashboard, &MainWindow::dashboardEverythingAct, TR("&Everything"),
            WindowSlot(&MainWindow::viewChangeProjectDashboardEverything))
            .tip(TR("Toggle Display of Everything List in Project Dashboard")).checkable(false),

        // The three filters reach one slot, which reads all three check marks.
        Act(aid, &MainWindow::filterActionsAct, TR("&Filter Actions"), WindowSlot(&MainWindow::viewToggleAIDFilter))
            .keys(TR("Ctrl+Shift+A")).picture(":icons2/aid-box-action.png")
            .tip(TR("Hide tasks marked as Actions in current list")).checkable(false),
        Act(aid, &MainWindow::filterInformationAct, TR("&Filter Information"),
            WindowSlot(&MainWindow::viewToggleAIDFilter))
            .keys(TR("Ctrl+Shift+I")).picture(":icons2/aid-box-information.png")
            .tip(TR("Hide tasks marked as Information in current list")).checkable(false),
        Act(aid, &MainWindow::filterDecisionsAct, TR("&Filter Decisions"), WindowSlot(&MainWindow::viewToggleAIDFilter))
            .keys(TR("Ctrl+Shift+D")).picture(":icons2/aid-box-decision.png")
            .tip(TR("Hide tasks marked as Decision in current list")).checkable(false),

        Act(sort, &MainWindow::sortFlaggedAct, TR("&Flagged"), WindowSlot(&MainWindow::viewChangeSortToFlagged))
            .tip(TR("Order item list by Flagged, Priority, Date")).checkable(false),
        Act(sort, &MainWindow::sortPrioritizedAct, TR("&Prioritized"), WindowSlot(&MainWindow::viewChangeSortToPrioritized))
            .tip(TR("Order item list by Priority, Date")).checkable(false),
        Act(sort, &MainWindow::sortMostRecentAct, TR("&Most Recent Entries"),
            WindowSlot(&MainWindow::viewChangeSortToMostRecent))
            .tip(TR("Newest entries first")).checkable(false),
        Act(sort, &MainWindow::sortDueNextAct, TR("&Due Next"), WindowSlot(&MainWindow::viewChangeSortToDueNext))
            .tip(TR("Order by Due Date descending")).checkable(false),
        Act(sort, &MainWindow::sortAlphabeticallyAct, TR("&Alphabetically"),
            WindowSlot(&MainWindow::viewChangeSortToAlphabetically))
            .tip(TR("Order by Alphabet ascending (A-Z)")).checkable(false),

        Act(project, &MainWindow::flagFolderAct, TR("&Flag Folder"),
            TreeSlot(&NuProjectTreeWidget::setSelectedFolderTypeToggleFlagging))
            .picture(":icons2/ActionFlagOnSmall32px.png").tip(TR("Flag/Unflag the currently selected Project"))
            .checkable(false),
        separator(project),
        Act(project, &MainWindow::typeProjectAct, TR("&Project"),
            TreeSlot(&NuProjectTreeWidget::setSelectedFolderTypeProject))
            .picture(":icons2/FolderIconMonoProject22.png").tip(TR("Set the Project Type to Generic Project"))
            .checkable(false),
        Act(project, &MainWindow::typeFolderAct, TR("&Folder"), TreeSlot(&NuProjectTreeWidget::setSelectedFolderTypeFolder))
            .picture(":icons2/FolderIconMonoFolder22.png").tip(TR("Set the Project Type to Generic Folder"))
            .checkable(false),
        Act(project, &MainWindow::typeMeetingAct, TR("&Meeting"),
            TreeSlot(&NuProjectTreeWidget::setSelectedFolderTypeMeeting))
            .picture(":icons2/FolderIconMonoMeeting22.png").tip(TR("Set the Project Type to Meeting")).checkable(false),
        separator(project),
        submenu(project, status, TR("Status")),
        separator(project),
        Act(project, &MainWindow::addNewProjectAct, TR("&Add Collection/Context"),
            LibrarySlot(&NuProjectDockWidget::addNewProject))
            .keys(TR("Ctrl+K")).tip(TR("Add a Project or Context beside the selected one")),
        Act(project, &MainWindow::addNewSubprojectAct, TR("&Add New Sub-Collection/Sub-Context"),
            LibrarySlot(&NuProjectDockWidget::addNewSubproject))
            .keys(TR("Ctrl+Shift+K")).tip(TR("Add a Project or Context inside the selected one")),

        Act(status, &MainWindow::statusGreenAct, TR("&Green"), TreeSlot(&NuProjectTreeWidget::setSelectedFolderStatusGreen))
            .tip(TR("Set the Project status to Green")).checkable(false),
        Act(status, &MainWindow::statusYellowAct, TR("&Yellow"),
            TreeSlot(&NuProjectTreeWidget::setSelectedFolderStatusYellow))
            .tip(TR("Set the Project status to Yellow")).checkable(false),
        Act(status, &MainWindow::statusRedAct, TR("&Red"), TreeSlot(&NuProjectTreeWidget::setSelectedFolderStatusRed))
            .tip(TR("Set the Project status to Red")).checkable(false),
        separator(status),
        Act(status, &MainWindow::statusActiveAct, TR("&Active"),
            TreeSlot(&NuProjectTreeWidget::setSelectedFolderStatusActive))
            .picture(":icons2/FolderIconMonoFolder32px.png").tip(TR("Set the Project run status to Active"))
            .checkable(false),
        Act(status, &MainWindow::statusOnHoldAct, TR("&On Hold"),
            TreeSlot(&NuProjectTreeWidget::setSelectedFolderStatusOnHold))
            .picture(":icons2/RunStatusPause10px.png").tip(TR("Set the Project run status to On Hold")).checkable(false),
        Act(status, &MainWindow::statusCancelledAct, TR("&Canceled"),
            TreeSlot(&NuProjectTreeWidget::setSelectedFolderStatusCancelled))
            .picture(":icons2/RunStatusStop10px.png").tip(TR("Set the Project run status to Canceled")).checkable(false),
        Act(status, &MainWindow::statusCompletedAct, TR("&Completed"),
            TreeSlot(&NuProjectTreeWidget::setSelectedFolderStatusCompleted))
            .picture(":icons2/RunStatusCompleted10px.png").tip(TR("Set the Project run status to Completed"))
            .checkable(false),

        separator(item),
        Act(item, &MainWindow::moveCompletedToTrashAct, TR("&Move all Completed to Trash"),
            LibrarySlot(&NuProjectDockWidget::moveAllCompletedToTrash))
            .tip(TR("Moves all completed Items to the trash")),
        separator(item),
        Act(item, &MainWindow::emptyTrashAct, TR("&Empty Trash"), LibrarySlot(&NuProjectDockWidget::emptyTrash))
            .tip(TR("Removes all entry from the trash permanently")),

        // Enabled once a task is current (the Edit menu's state decides).
        Act(share, &MainWindow::sendItemAct, TR("Send Item By Email..."),
            PaneSlot(&NuActionDockWidget::sendCurrentItemByEmail))
            .picture(":/icons2/crystal/png/32x32/actions/mail-send.png", TR("Send Email (Item)"))
            .tip(TR("Sends currently selected Item by Email")).disabled(),
        Act(share, &MainWindow::sendListAct, TR("Send Task List By Email..."),
            PaneSlot(&NuActionDockWidget::sendCurrentListByEmail))
            .picture(":/icons2/crystal/png/32x32/actions/mail-post_to.png", TR("Send by Email"))
            .tip(TR("Sends currently selected List by Email")),
        separator(share),
        Act(share, &MainWindow::exportListAct, TR("Export Task List..."), PaneSlot(&NuActionDockWidget::exportCurrentList))
            .picture(":/icons2/crystal/png/32x32/actions/db_update.png", TR("Export List"))
            .tip(TR("Exports the currently diplayed Task List to a file")),

        Act(window, &MainWindow::previewAct, TR("&Preview"), WindowSlot(&MainWindow::togglePropsWindow))
            .picture(":/Pictomill Desktop/build/RibbonButtonPreview32px.png", TR("Preview"))
            .tip(TR("Display/Hide Preview for attachments")),

        Act(help, &MainWindow::aboutAct, TR("&About Merivon..."), WindowSlot(&MainWindow::about))
            .tip(TR("Show details about this application")),
        Act(help, &MainWindow::showWelcomeAct, TR("&Show Welcome Dialog..."), WindowSlot(&MainWindow::showWelcomeDialog))
            .tip(TR("Shows the Welcome Dialog again")),
        separator(help),
        Act(help, &MainWindow::onlineManualAct, TR("&Show Online Manuals..."), WindowSlot(&MainWindow::showOnlineManual))
            .tip(TR("Opens the Merivon Online Manual in your default Web Browser")),
        submenu(help, tutorial, TR("&Tutorial")),
        Act(help, &MainWindow::keyboardShortcutsAct, TR("&Keyboard Shortcuts..."),
            WindowSlot(&MainWindow::showKeyboardShortcuts))
            .tip(TR("Show Merivon Keyboard Shortcuts")),
        Act(help, &MainWindow::onlineSupportAct, TR("&Online Support..."),
            WindowSlot(&MainWindow::showOnlineSupportSystem))
            .tip(TR("Open a support ticket to request free assistance")),
        separator(help),
        Act(help, &MainWindow::contactUsAct, TR("&Contact Us (Email)..."), WindowSlot(&MainWindow::openEmailToContactUs))
            .tip(TR("Send us an email to report problems or tell us about your ideas and feature requests for Merivon")),
        Act(help, &MainWindow::recommendAct, TR("&Recommend to Friends (Email)..."),
            WindowSlot(&MainWindow::openEmailToRecommendUs))
            .tip(TR("Send your friends and colleagues an email and tell them about Merivon")),
        separator(help),
        Act(help, &MainWindow::preferencesAct, TR("&Preferences..."), Call([](MainWindow* w) { w->preferences(0); }))
            .keys(TR("Ctrl+,")).tip(TR("Set Preferences for this application")),

        Act(tutorial, &MainWindow::createTutorialAct, TR("&Create Tutorial Entries"),
            Call([](MainWindow* w) { w->createTutorial(nullptr); }))
            .tip(TR("Creates Projects, Contexts and Tasks for the Tutorial")),
        Act(tutorial, &MainWindow::showTutorialAct, TR("&Show Intro Tutorial..."), WindowSlot(&MainWindow::showTutorial))
            .tip(TR("Short tutorials to show you the basic features of Merivon (Web)")),

        // Appended to View once Help is complete, only with native full screen.
        separator(view, true),
        Act(view, &MainWindow::fullScreenAct, TR("&Enter Full Screen..."),
            WindowSlot(&MainWindow::viewShowFullScreenTriggered))
            .keys(TR("Ctrl+Shift+F")).tip(TR("Show Merivon in Full Screen Mode")).fullScreen(),
    };
}

} // namespace

const QList<KyMainWindowActions::Row>& KyMainWindowActions::rows()
{
    static const QList<Row> table = buildRows();
    return table;
}
