#include "shell/kylistnavigator.h"

#include "library/nuprojecttreewidget.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "models/tasklistkind.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucollectiondetailsinspector.h"
#include "shell/kydashboardmenu.h"
#include "shell/kymainwindowactions.h"
#include "shell/kymenustate.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"

KyListNavigator::KyListNavigator(MainWindow* window)
    : m_window(window)
{
    m_actions = KyMainWindowActions::create(this, this);
}

void KyListNavigator::goToProject(const QString& uid)
{
    ProjectModel* model = m_window->libraryModel();
    if (!model)
        return;
    const QString rowList = TaskListKind::rowListOf(uid);
    const QModelIndex row = model->indexForUID(rowList);
    if (!row.isValid())
        return;
    m_window->libraryTree()->setCurrentIndex(row);
    showList(row, rowList == uid ? QString() : uid);
}

void KyListNavigator::reloadCurrentProjectSelection()
{
    showRow(m_window->libraryTree()->currentIndex());
}

void KyListNavigator::showList(const QModelIndex& row, const QString& listUID)
{
    if (!row.isValid() || !row.model())
        return;
    NuActionDockWidget* pane = m_window->actionDock();
    const QString type = row.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
    const QString rowUID = row.siblingAtColumn(ProjectItem::UidColumn).data().toString();
    m_window->taskTree()->prepareModelChange();
    pane->resetSearch(false);
    const bool context = type == QLatin1String("C");
    m_window->menuState()->clearTaskTypeFilters();
    const QString identifier = listUID.isEmpty() ? rowUID : listUID;
    // Loaded once, in the stored order; the sort menu's mark then follows without a reload.
    const int sort = KyMenuState::savedItemSorting();
    pane->reloadItemsBySelection(identifier, true, context ? 1 : 0, 0, sort);
    m_window->menuState()->setItemSorting(sort);
    m_window->inspector()->loadItemFromIndex(row);
    showTask(QModelIndex());
    m_window->dashboardMenu()->enableFor(identifier);
}

void KyListNavigator::showTask(const QModelIndex& row)
{
    m_window->attachmentsPreview()->loadItemFromIndex(row);
    m_window->menuState()->updateMenuEdit();
}

void KyListNavigator::showTaskUID(const QString& uid)
{
    m_window->attachmentsPreview()->loadItemFromUID(uid);
    m_window->menuState()->updateMenuEdit();
}
