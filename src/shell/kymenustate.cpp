#include "shell/kymenustate.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/kyundohistory.h"
#include "models/projectitem.h"
#include "models/tasklistkind.h"
#include "platform/kyosxsupport.h"
#include "shell/kyeditcommands.h"
#include "shell/kymainwindowactions.h"
#include "shell/mainwindow.h"
#include "storage/kylistids.h"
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
#include <QSettings>
#include <QTextEdit>

namespace {
// An action of the window's table, by name.
QAction* action(const MainWindow* window, const char* name)
{
    return window->action(QLatin1String(name));
}

// Whether new library rows go below this row: a project, a context or their header.
bool takesNewRows(const QModelIndex& row)
{
    const QString type = row.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
    const QString uid = row.siblingAtColumn(ProjectItem::UidColumn).data().toString();
    return type == QLatin1String("P") || type == QLatin1String("C") || uid == KyListIds::Projects
        || uid == KyListIds::Contexts;
}
} // namespace

KyMenuState::KyMenuState(MainWindow* window)
    : m_window(window)
{
    m_actions = KyMainWindowActions::create(this, this);
}

void KyMenuState::clearTaskTypeFilters()
{
    action(m_window, "filterActions")->setChecked(false);
    action(m_window, "filterInformation")->setChecked(false);
    action(m_window, "filterDecisions")->setChecked(false);
}

int KyMenuState::savedItemSorting()
{
    return QSettings().value(QStringLiteral("itemSortOrder"), 0).toInt();
}

void KyMenuState::setItemSorting(int order)
{
    if (order == -1)
        order = savedItemSorting();
    action(m_window, "sortFlagged")->setChecked(order == 0);
    action(m_window, "sortPrioritized")->setChecked(order == 1);
    action(m_window, "sortMostRecent")->setChecked(order == 2);
    action(m_window, "sortDueNext")->setChecked(order == 3);
    action(m_window, "sortAlphabetically")->setChecked(order == 4);
    m_window->actionDock()->setItemSorting(order);
}

void KyMenuState::reviewSettingsChanged()
{
    QSettings settings;
    NuActionDockWidget* pane = m_window->actionDock();
    pane->setRescheduleDisplayBarType(settings.value(QStringLiteral("rescheduleReview"), 2).toInt());
    pane->dayBreakUpdate(true);
    setItemSorting(-1);
}

void KyMenuState::viewToggleRescheduleBarTriggered()
{
    int type = 0;
    if (action(m_window, "showRescheduleBar")->isChecked()) {
        QSettings settings;
        type = settings.value(QStringLiteral("rescheduleReview"), 2).toInt();
        if (type == 0)
            type = 2;
    }
    m_window->actionDock()->setRescheduleDisplayBarType(type);
    m_window->actionDock()->dayBreakUpdate(true);
}

void KyMenuState::viewToggleCompletedTriggered()
{
    m_window->actionDock()->updateCompletedByMenuSelection(action(m_window, "showCompleted")->isChecked());
}

void KyMenuState::viewToggleCompletedButtonTriggered()
{
    action(m_window, "showCompleted")->setChecked(!action(m_window, "showCompleted")->isChecked());
    viewToggleCompletedTriggered();
}

void KyMenuState::viewToggleTaskStructureTriggered()
{
    m_window->actionDock()->updateTaskStructureByMenuSelection(action(m_window, "showStructure")->isChecked());
}

void KyMenuState::viewToggleTaskStructureButtonTriggered()
{
    action(m_window, "showStructure")->setChecked(!action(m_window, "showStructure")->isChecked());
    viewToggleTaskStructureTriggered();
}

void KyMenuState::viewToggleAIDFilter()
{
    m_window->actionDock()->updateAIDByMenuSelection(!action(m_window, "filterActions")->isChecked(),
                                                     !action(m_window, "filterInformation")->isChecked(),
                                                     !action(m_window, "filterDecisions")->isChecked());
}

void KyMenuState::filterCompletedRefresh()
{
    action(m_window, "showCompleted")->setEnabled(m_window->actionDock()->showCompletedMenuEnabled());
}

void KyMenuState::filterTaskStructureRefresh()
{
    action(m_window, "showStructure")->setEnabled(m_window->actionDock()->showTaskStructureMenuEnabled());
}

void KyMenuState::filterShareRefresh()
{
    const bool enabled = m_window->actionDock()->shareMenuEnabled();
    action(m_window, "sendList")->setEnabled(enabled);
    action(m_window, "exportList")->setEnabled(enabled);
}

void KyMenuState::addMenuRefresh()
{
    const bool enabled = m_window->actionDock()->takesNewTasks();
    for (const char* name : { "addTask", "addAction", "addInformation", "addDecision" })
        action(m_window, name)->setEnabled(enabled);
}

void KyMenuState::rescheduleBarRefresh()
{
    action(m_window, "showRescheduleBar")->setChecked(m_window->actionDock()->rescheduleDisplayBarType() > 0);
}

void KyMenuState::updateMenuView()
{
    rescheduleBarRefresh();
    if (m_window->hasFullScreenSupport())
        action(m_window, "fullScreen")
            ->setText(m_window->osxSupport()->appInFullScreenMode() ? MainWindow::tr("Exit Full Screen")
                                                                    : MainWindow::tr("Enter Full Screen"));
}

QWidget* KyMenuState::editTarget()
{
    // The window's own focus widget, also while another window is active. While a
    // menu of the bar has the keyboard (opened by its key), the bar holds the
    // focus: the widget that had it before is the one the menu serves.
    QWidget* focus = m_window->focusWidget();
    if (focus && !qobject_cast<QMenuBar*>(focus) && !qobject_cast<QMenu*>(focus))
        m_editTarget = focus;
    else if (focus)
        focus = m_editTarget;
    return focus;
}

void KyMenuState::updateMenuEdit()
{
    bool undo = false, redo = false, cutCopy = false, paste = false, duplicate = false, selection = false;
    QWidget* focus = editTarget();
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    const bool dashboardShown =
        TaskListKind::of(m_window->projectDock()->currentIndexUID()).page == TaskListKind::Dashboard;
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
            NuActionTreeWidget* view = qobject_cast<NuActionTreeWidget*>(focus);
            if (!view)
                view = m_window->taskTree();
            if (clipboard && clipboard->hasUrls())
                paste = true;
            if (view->currentIndex().isValid()) {
                duplicate = true;
                selection = view->canDeleteCurrentItem();
            }
            const KyUndoHistory* history = m_window->editCommands()->undoHistory();
            undo = history->canUndo();
            redo = history->canRedo();
            if (dashboardShown) {
                duplicate = false;
                paste = false;
            }
        }
    }
    action(m_window, "undo")->setEnabled(undo);
    action(m_window, "redo")->setEnabled(redo);
    action(m_window, "cut")->setEnabled(cutCopy);
    action(m_window, "copy")->setEnabled(cutCopy);
    action(m_window, "paste")->setEnabled(paste);
    action(m_window, "duplicate")->setEnabled(duplicate);
    action(m_window, "delete")->setEnabled(selection);
    if (dashboardShown)
        return;
    const bool taskCurrent = m_window->taskTree()->currentIndex().isValid();
    action(m_window, "deselect")->setEnabled(taskCurrent);
    action(m_window, "sendItem")->setEnabled(taskCurrent);
}

void KyMenuState::updateMenuProject()
{
    const QModelIndex current = m_window->projectDock()->currentIndex();
    QString flagged, category, status, runStatus;
    bool isProject = false;
    if (current.isValid() && current.siblingAtColumn(ProjectItem::TypeColumn).data().toString() == QLatin1String("P")) {
        isProject = true;
        flagged = current.siblingAtColumn(ProjectItem::FlaggedColumn).data().toString();
        category = current.siblingAtColumn(ProjectItem::CategoryColumn).data().toString();
        status = current.siblingAtColumn(ProjectItem::StatusColumn).data().toString();
        runStatus = current.siblingAtColumn(ProjectItem::RunstatusColumn).data().toString();
    }
    MainWindow* w = m_window;
    const QList<QAction*> entries = { action(w, "flagFolder"),      action(w, "typeProject"),
                                      action(w, "typeFolder"),      action(w, "typeMeeting"),
                                      action(w, "statusGreen"),     action(w, "statusYellow"),
                                      action(w, "statusRed"),       action(w, "statusActive"),
                                      action(w, "statusOnHold"),    action(w, "statusCancelled"),
                                      action(w, "statusCompleted") };
    for (QAction* entry : entries)
        entry->setEnabled(isProject);
    w->menu(QStringLiteral("status"))->setEnabled(isProject);
    updateLibraryButtons();
    action(w, "flagFolder")->setChecked(flagged == QLatin1String("1"));
    action(w, "typeFolder")->setChecked(category == QLatin1String("1"));
    action(w, "typeMeeting")->setChecked(category == QLatin1String("2"));
    action(w, "typeProject")->setChecked(category != QLatin1String("1") && category != QLatin1String("2"));
    action(w, "statusYellow")->setChecked(status == QLatin1String("1"));
    action(w, "statusRed")->setChecked(status == QLatin1String("2"));
    action(w, "statusGreen")->setChecked(status != QLatin1String("1") && status != QLatin1String("2"));
    action(w, "statusOnHold")->setChecked(runStatus == QLatin1String("1"));
    action(w, "statusCancelled")->setChecked(runStatus == QLatin1String("2"));
    action(w, "statusCompleted")->setChecked(runStatus == QLatin1String("3"));
    action(w, "statusActive")->setChecked(runStatus != QLatin1String("1") && runStatus != QLatin1String("2")
                                          && runStatus != QLatin1String("3"));
}

void KyMenuState::updateLibraryButtons()
{
    const QList<QPushButton*> buttons = m_window->statusBarButtons();
    buttons.at(0)->setEnabled(m_window->projectDock()->canAddAtCurrent());
    buttons.at(1)->setEnabled(m_window->projectDock()->canDeleteCurrent());
    // Their keys must not fire where they would add nothing, so they follow the row
    // at once, not only when the menu opens. Without a current row the model puts
    // the new row below PROJECTS.
    const QModelIndex current = m_window->projectDock()->currentIndex();
    // The window makes these after the status bar's buttons.
    if (QAction* beside = action(m_window, "addNewProject"))
        beside->setEnabled(!current.isValid() || takesNewRows(current.parent()));
    if (QAction* inside = action(m_window, "addNewSubproject"))
        inside->setEnabled(!current.isValid() || takesNewRows(current));
}
