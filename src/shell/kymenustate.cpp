#include "shell/kymenustate.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/kyundohistory.h"
#include "models/projectitem.h"
#include "models/tasklistkind.h"
#include "platform/kyosxsupport.h"
#include "shell/kyeditcommands.h"
#include "shell/mainwindow.h"
#include "storage/kylistids.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>

namespace {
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
}

void KyMenuState::clearTaskTypeFilters()
{
    m_window->filterActionsAct->setChecked(false);
    m_window->filterInformationAct->setChecked(false);
    m_window->filterDecisionsAct->setChecked(false);
}

int KyMenuState::savedItemSorting()
{
    return QSettings().value(QStringLiteral("itemSortOrder"), 0).toInt();
}

void KyMenuState::setItemSorting(int order)
{
    if (order == -1)
        order = savedItemSorting();
    m_window->sortFlaggedAct->setChecked(order == 0);
    m_window->sortPrioritizedAct->setChecked(order == 1);
    m_window->sortMostRecentAct->setChecked(order == 2);
    m_window->sortDueNextAct->setChecked(order == 3);
    m_window->sortAlphabeticallyAct->setChecked(order == 4);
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
    if (m_window->showRescheduleBarAct->isChecked()) {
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
    m_window->actionDock()->updateCompletedByMenuSelection(m_window->showCompletedAct->isChecked());
}

void KyMenuState::viewToggleCompletedButtonTriggered()
{
    m_window->showCompletedAct->setChecked(!m_window->showCompletedAct->isChecked());
    viewToggleCompletedTriggered();
}

void KyMenuState::viewToggleTaskStructureTriggered()
{
    m_window->actionDock()->updateTaskStructureByMenuSelection(m_window->showStructureAct->isChecked());
}

void KyMenuState::viewToggleTaskStructureButtonTriggered()
{
    m_window->showStructureAct->setChecked(!m_window->showStructureAct->isChecked());
    viewToggleTaskStructureTriggered();
}

void KyMenuState::viewToggleAIDFilter()
{
    m_window->actionDock()->updateAIDByMenuSelection(!m_window->filterActionsAct->isChecked(),
                                                     !m_window->filterInformationAct->isChecked(),
                                                     !m_window->filterDecisionsAct->isChecked());
}

void KyMenuState::filterCompletedRefresh()
{
    m_window->showCompletedAct->setEnabled(m_window->actionDock()->showCompletedMenuEnabled());
}

void KyMenuState::filterTaskStructureRefresh()
{
    m_window->showStructureAct->setEnabled(m_window->actionDock()->showTaskStructureMenuEnabled());
}

void KyMenuState::filterShareRefresh()
{
    const bool enabled = m_window->actionDock()->shareMenuEnabled();
    m_window->sendListAct->setEnabled(enabled);
    m_window->exportListAct->setEnabled(enabled);
}

void KyMenuState::updateMenuView()
{
    m_window->showRescheduleBarAct->setChecked(m_window->actionDock()->rescheduleDisplayBarType() > 0);
    if (m_window->hasFullScreenSupport())
        m_window->fullScreenAct->setText(m_window->osxSupport()->appInFullScreenMode() ? MainWindow::tr("Exit Full Screen")
                                                                                       : MainWindow::tr("Enter Full Screen"));
}

void KyMenuState::updateMenuEdit()
{
    bool undo = false, redo = false, cutCopy = false, paste = false, duplicate = false, selection = false;
    QWidget* focus = QApplication::focusWidget();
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
    m_window->undoAct->setEnabled(undo);
    m_window->redoAct->setEnabled(redo);
    m_window->cutAct->setEnabled(cutCopy);
    m_window->copyAct->setEnabled(cutCopy);
    m_window->pasteAct->setEnabled(paste);
    m_window->duplicateAct->setEnabled(duplicate);
    m_window->deleteAct->setEnabled(selection);
    if (dashboardShown)
        return;
    const bool taskCurrent = m_window->taskTree()->currentIndex().isValid();
    m_window->deselectAct->setEnabled(taskCurrent);
    m_window->sendItemAct->setEnabled(taskCurrent);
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
    const QList<QAction*> entries = { w->flagFolderAct,   w->typeProjectAct,  w->typeFolderAct,
                                      w->typeMeetingAct,  w->statusGreenAct,  w->statusYellowAct,
                                      w->statusRedAct,    w->statusActiveAct, w->statusOnHoldAct,
                                      w->statusCancelledAct, w->statusCompletedAct };
    for (QAction* action : entries)
        action->setEnabled(isProject);
    w->statusMenu->setEnabled(isProject);
    updateLibraryButtons();
    w->flagFolderAct->setChecked(flagged == QLatin1String("1"));
    w->typeFolderAct->setChecked(category == QLatin1String("1"));
    w->typeMeetingAct->setChecked(category == QLatin1String("2"));
    w->typeProjectAct->setChecked(category != QLatin1String("1") && category != QLatin1String("2"));
    w->statusYellowAct->setChecked(status == QLatin1String("1"));
    w->statusRedAct->setChecked(status == QLatin1String("2"));
    w->statusGreenAct->setChecked(status != QLatin1String("1") && status != QLatin1String("2"));
    w->statusOnHoldAct->setChecked(runStatus == QLatin1String("1"));
    w->statusCancelledAct->setChecked(runStatus == QLatin1String("2"));
    w->statusCompletedAct->setChecked(runStatus == QLatin1String("3"));
    w->statusActiveAct->setChecked(runStatus != QLatin1String("1") && runStatus != QLatin1String("2")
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
    if (m_window->addNewProjectAct)
        m_window->addNewProjectAct->setEnabled(!current.isValid() || takesNewRows(current.parent()));
    if (m_window->addNewSubprojectAct)
        m_window->addNewSubprojectAct->setEnabled(!current.isValid() || takesNewRows(current));
}
