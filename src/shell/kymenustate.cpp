/*
 * Keeps the menus in step with the window: some slots read a check mark and hand it to the task
 * pane, others read the pane, the library's current row, the focus widget, the clipboard or the
 * undo history and write enabled states and marks. Actions are looked up by name at each call, so
 * the lookup has to be filled before a slot runs. QAction::setChecked() does not emit triggered,
 * so writing a mark never runs a command connected to that signal.
 */
#include "shell/kymenustate.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/kyitemsortsetting.h"
#include "models/kyundohistory.h"
#include "models/projectitem.h"
#include "models/tasklistkind.h"
#include "platform/kyosxsupport.h"
#include "shell/kycommandlookup.h"
#include "storage/kylistids.h"
#include "storage/kyreschedulebarsetting.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTextEdit>

namespace {
// Whether new library rows go below this row: a project, a context or their header.
bool takesNewRows(const QModelIndex& row)
{
    // Both values come from the row's own sibling columns, so an index in any column will do. An
    // invalid index, such as the parent of a top-level row, reads as empty strings and matches
    // neither type letter.
    const QString type = row.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
    const QString uid = row.siblingAtColumn(ProjectItem::UidColumn).data().toString();
    return type == QLatin1String("P") || type == QLatin1String("C") || uid == KyListIds::Projects
        || uid == KyListIds::Contexts;
}
} // namespace

KyMenuState::KyMenuState(const Parts& parts)
    : m_parts(parts)
{
}

// Except in updateLibraryButtons(), callers use the result without a null check, so the names here
// must stay in step with the command table.
QAction* KyMenuState::action(const char* name) const
{
    return m_parts.commands->action(name);
}

// Only the marks change here; the pane's filter is not told, since setChecked() does not trigger
// the actions.
void KyMenuState::clearTaskTypeFilters()
{
    action("filterActions")->setChecked(false);
    action("filterInformation")->setChecked(false);
    action("filterDecisions")->setChecked(false);
}

void KyMenuState::setItemSorting(int order)
{
    // The placeholder has to be resolved before the comparisons: with SortDueNext stored, -1
    // becomes that order, only sortDueNext is set to checked, and the pane receives the real order
    // instead of -1.
    if (order == -1)
        order = KyItemSortSetting::stored();
    action("sortFlagged")->setChecked(order == TaskListParams::SortFlagged);
    action("sortPrioritized")->setChecked(order == TaskListParams::SortPrioritized);
    action("sortMostRecent")->setChecked(order == TaskListParams::SortMostRecent);
    action("sortDueNext")->setChecked(order == TaskListParams::SortDueNext);
    action("sortAlphabetically")->setChecked(order == TaskListParams::SortAlphabetically);
    m_parts.pane->setItemSorting(order);
}

// Reads the stored settings again and applies them to the pane. The stored bar type replaces
// whatever the View menu last chose; the bar's mark is not written here but by
// rescheduleBarRefresh().
void KyMenuState::reviewSettingsChanged()
{
    NuActionDockWidget* pane = m_parts.pane;
    pane->setRescheduleDisplayBarType(KyRescheduleBarSetting::stored());
    pane->dayBreakUpdate(true);
    setItemSorting(-1);
}

void KyMenuState::viewToggleRescheduleBarTriggered()
{
    // An unchecked mark gives NoBar. A checked one gives the stored type, but if that is itself
    // NoBar, Default takes its place, or the mark would be on with no bar to show. The choice is
    // not stored here.
    KyRescheduleBarSetting::Type type = KyRescheduleBarSetting::NoBar;
    if (action("showRescheduleBar")->isChecked()) {
        type = KyRescheduleBarSetting::stored();
        if (type == KyRescheduleBarSetting::NoBar)
            type = KyRescheduleBarSetting::Default;
    }
    m_parts.pane->setRescheduleDisplayBarType(type);
    m_parts.pane->dayBreakUpdate(true);
}

// A checkable action flips its mark before it emits triggered, so isChecked() is already the state
// the user asked for.
void KyMenuState::viewToggleCompletedTriggered()
{
    m_parts.pane->updateCompletedByMenuSelection(action("showCompleted")->isChecked());
}

void KyMenuState::viewToggleCompletedButtonTriggered()
{
    // The button does not go through the action, so the mark is flipped by hand, and the slot is
    // then called directly because setChecked() emits no triggered signal.
    action("showCompleted")->setChecked(!action("showCompleted")->isChecked());
    viewToggleCompletedTriggered();
}

void KyMenuState::viewToggleTaskStructureTriggered()
{
    m_parts.pane->updateTaskStructureByMenuSelection(action("showStructure")->isChecked());
}

void KyMenuState::viewToggleTaskStructureButtonTriggered()
{
    action("showStructure")->setChecked(!action("showStructure")->isChecked());
    viewToggleTaskStructureTriggered();
}

// The marks are passed on inverted: with only filterActions checked the pane gets false, true,
// true, and with no mark set it gets true three times.
void KyMenuState::viewToggleAIDFilter()
{
    m_parts.pane->updateAIDByMenuSelection(!action("filterActions")->isChecked(),
                                                     !action("filterInformation")->isChecked(),
                                                     !action("filterDecisions")->isChecked());
}

void KyMenuState::filterCompletedRefresh()
{
    action("showCompleted")->setEnabled(m_parts.pane->showCompletedMenuEnabled());
}

void KyMenuState::filterTaskStructureRefresh()
{
    action("showStructure")->setEnabled(m_parts.pane->showTaskStructureMenuEnabled());
}

void KyMenuState::filterShareRefresh()
{
    const bool enabled = m_parts.pane->shareMenuEnabled();
    action("sendList")->setEnabled(enabled);
    action("exportList")->setEnabled(enabled);
}

void KyMenuState::addMenuRefresh()
{
    const bool enabled = m_parts.pane->takesNewTasks();
    for (const char* name : { "addTask", "addAction", "addInformation", "addDecision" })
        action(name)->setEnabled(enabled);
}

void KyMenuState::rescheduleBarRefresh()
{
    // The test is an ordering, not an inequality: NoBar has to stay below the types that show a
    // bar.
    action("showRescheduleBar")->setChecked(m_parts.pane->rescheduleDisplayBarType() > KyRescheduleBarSetting::NoBar);
}

void KyMenuState::updateMenuView()
{
    rescheduleBarRefresh();
    // The command table can limit rows to platforms with native full-screen windows, so this
    // action is looked up only after the check.
    if (KyOSXSupport::hasFullScreenSupport())
        action("fullScreen")->setText(m_parts.fullScreen->appInFullScreenMode() ? tr("Exit Full Screen")
                                                                                : tr("Enter Full Screen"));
}

QWidget* KyMenuState::editTarget()
{
    // The window's own focus widget, also while another window is active. While a
    // menu of the bar has the keyboard (opened by its key), the bar holds the
    // focus: the widget that had it before is the one the menu serves.
    QWidget* focus = m_parts.window->focusWidget();
    // An ordinary focus widget is remembered for the time a menu takes the focus. The remembered
    // pointer is a QPointer, so it reads null if that widget has been destroyed meanwhile. With no
    // focus widget at all the result is null, and the remembered one stays.
    if (focus && !qobject_cast<QMenuBar*>(focus) && !qobject_cast<QMenu*>(focus))
        m_editTarget = focus;
    else if (focus)
        focus = m_editTarget;
    return focus;
}

void KyMenuState::updateMenuEdit()
{
    // Everything starts as false, so without a focus widget, or with one of a type not handled
    // below, these seven entries end up disabled.
    bool undo = false, redo = false, cutCopy = false, paste = false, duplicate = false, selection = false;
    QWidget* focus = editTarget();
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    const bool dashboardShown =
        TaskListKind::of(m_parts.library->currentIndexUID()).page == TaskListKind::Dashboard;
    if (focus) {
        if (auto* line = qobject_cast<QLineEdit*>(focus)) {
            undo = line->isUndoAvailable();
            redo = line->isRedoAvailable();
            selection = line->hasSelectedText();
            cutCopy = selection;
            paste = clipboard && (clipboard->hasText() || clipboard->hasUrls() || clipboard->hasHtml());
        } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
            undo = text->document()->isUndoAvailable();
            redo = text->document()->isRedoAvailable();
            selection = text->textCursor().hasSelection();
            cutCopy = selection;
            paste = text->canPaste();
        } else if (qobject_cast<NuActionTreeWidget*>(focus) || qobject_cast<NuProjectTreeWidget*>(focus)) {
            // With the focus in the library tree the cast gives null and the pane's task tree
            // stands in, so Duplicate and Delete then follow the current task, not the library
            // row.
            NuActionTreeWidget* view = qobject_cast<NuActionTreeWidget*>(focus);
            if (!view)
                view = m_parts.pane->actionTreeWidget();
            // In the trees only URLs enable Paste; plain text on the clipboard does not, unlike in
            // a line edit.
            if (clipboard && clipboard->hasUrls())
                paste = true;
            if (view->currentIndex().isValid()) {
                duplicate = true;
                selection = view->canDeleteCurrentItem();
            }
            // The trees share the window's undo history, whereas text fields answer from their
            // own.
            undo = m_parts.undoHistory->canUndo();
            redo = m_parts.undoHistory->canRedo();
            // This has to come after the checks above, as it withdraws what they allowed. Undo,
            // Redo and Delete keep their results on the Dashboard.
            if (dashboardShown) {
                duplicate = false;
                paste = false;
            }
        }
    }
    action("undo")->setEnabled(undo);
    action("redo")->setEnabled(redo);
    action("cut")->setEnabled(cutCopy);
    action("copy")->setEnabled(cutCopy);
    action("paste")->setEnabled(paste);
    action("duplicate")->setEnabled(duplicate);
    action("delete")->setEnabled(selection);
    if (dashboardShown)
        return;
    // Reached only when the Dashboard is not shown; there these two entries keep their previous
    // state. They depend on the current task alone, wherever the focus is.
    const bool taskCurrent = m_parts.pane->actionTreeWidget()->currentIndex().isValid();
    action("deselect")->setEnabled(taskCurrent);
    action("sendItem")->setEnabled(taskCurrent);
}

void KyMenuState::updateMenuProject()
{
    const QModelIndex current = m_parts.library->currentIndex();
    // For a row that is no project these stay empty, so the comparisons below fall to the
    // defaults: typeProject, statusGreen and statusActive are set to checked, though disabled.
    QString flagged, category, status, runStatus;
    bool isProject = false;
    if (current.isValid() && current.siblingAtColumn(ProjectItem::TypeColumn).data().toString() == QLatin1String("P")) {
        isProject = true;
        flagged = current.siblingAtColumn(ProjectItem::FlaggedColumn).data().toString();
        category = current.siblingAtColumn(ProjectItem::CategoryColumn).data().toString();
        status = current.siblingAtColumn(ProjectItem::StatusColumn).data().toString();
        runStatus = current.siblingAtColumn(ProjectItem::RunstatusColumn).data().toString();
    }
    const QList<QAction*> entries = { action("flagFolder"),      action("typeProject"),
                                      action("typeFolder"),      action("typeMeeting"),
                                      action("statusGreen"),     action("statusYellow"),
                                      action("statusRed"),       action("statusActive"),
                                      action("statusOnHold"),    action("statusCancelled"),
                                      action("statusCompleted") };
    for (QAction* entry : entries)
        entry->setEnabled(isProject);
    m_parts.commands->menu(QStringLiteral("status"))->setEnabled(isProject);
    updateLibraryButtons();
    action("flagFolder")->setChecked(flagged == QLatin1String("1"));
    action("typeFolder")->setChecked(category == QLatin1String("1"));
    action("typeMeeting")->setChecked(category == QLatin1String("2"));
    // The default mark is the negation of the others, so an empty or unknown value still selects
    // an entry: category "2" marks typeMeeting, while "" or "7" marks typeProject. Status and run
    // status work the same way.
    action("typeProject")->setChecked(category != QLatin1String("1") && category != QLatin1String("2"));
    action("statusYellow")->setChecked(status == QLatin1String("1"));
    action("statusRed")->setChecked(status == QLatin1String("2"));
    action("statusGreen")->setChecked(status != QLatin1String("1") && status != QLatin1String("2"));
    action("statusOnHold")->setChecked(runStatus == QLatin1String("1"));
    action("statusCancelled")->setChecked(runStatus == QLatin1String("2"));
    action("statusCompleted")->setChecked(runStatus == QLatin1String("3"));
    action("statusActive")->setChecked(runStatus != QLatin1String("1") && runStatus != QLatin1String("2")
                                          && runStatus != QLatin1String("3"));
}

void KyMenuState::updateLibraryButtons()
{
    m_parts.addButton->setEnabled(m_parts.library->canAddAtCurrent());
    m_parts.deleteButton->setEnabled(m_parts.library->canDeleteCurrent());
    // Their keys must not fire where they would add nothing, so they follow the row
    // at once, not only when the menu opens. Without a current row the model puts
    // the new row below PROJECTS.
    const QModelIndex current = m_parts.library->currentIndex();
    // The window makes these after the status bar's buttons.
    if (QAction* beside = action("addNewProject"))
        beside->setEnabled(!current.isValid() || takesNewRows(current.parent()));
    // A sibling needs a parent that takes rows, a child needs the current row itself to. On a
    // project directly below the projects header both are enabled; on a top-level header only this
    // one is, as its parent is invalid.
    if (QAction* inside = action("addNewSubproject"))
        inside->setEnabled(!current.isValid() || takesNewRows(current));
}
