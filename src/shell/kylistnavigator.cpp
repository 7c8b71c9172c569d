#include "shell/kylistnavigator.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/kyitemsortsetting.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "models/tasklistkind.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucollectiondetailsinspector.h"
#include "shell/kydashboardmenu.h"
#include "shell/kymenustate.h"
#include "storage/kylockwait.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"

KyListNavigator::KyListNavigator(const Parts& parts)
    : m_parts(parts)
{
}

void KyListNavigator::goToProject(const QString& uid)
{
    // Another list, and the library row chosen for it, not under a change that waits.
    if (KyLockWait::putOff(this, "go", [this, uid] { goToProject(uid); }))
        return;
    ProjectModel* model = m_parts.library->projectModel();
    if (!model)
        return;
    const QString rowList = TaskListKind::rowListOf(uid);
    const QModelIndex row = model->indexForUID(rowList);
    if (!row.isValid())
        return;
    m_parts.library->projectTreeWidget()->setCurrentIndex(row);
    showList(row, rowList == uid ? QString() : uid);
}

void KyListNavigator::reloadCurrentProjectSelection()
{
    showRow(m_parts.library->projectTreeWidget()->currentIndex());
}

void KyListNavigator::showList(const QModelIndex& row, const QString& listUID)
{
    if (!row.isValid() || !row.model())
        return;
    // The list shown, the inspector's and the preview's rows are replaced: not under a
    // change that waits for the lock. The row is asked for again then, if still there.
    const QPersistentModelIndex kept(row);
    if (KyLockWait::putOff(this, "list", [this, kept, listUID] { showList(kept, listUID); }))
        return;
    NuActionDockWidget* pane = m_parts.pane;
    const QString type = row.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
    const QString rowUID = row.siblingAtColumn(ProjectItem::UidColumn).data().toString();
    m_parts.pane->actionTreeWidget()->prepareModelChange();
    pane->resetSearch(false);
    const bool context = type == QLatin1String("C");
    m_parts.menuState->clearTaskTypeFilters();
    const QString identifier = listUID.isEmpty() ? rowUID : listUID;
    // Loaded once, in the stored order; the sort menu's mark then follows without a reload.
    const int sort = KyItemSortSetting::stored();
    pane->reloadItemsBySelection(identifier, true,
                                 context ? TaskListParams::Kind::ContextList : TaskListParams::Kind::ProjectList, 0, sort);
    m_parts.menuState->setItemSorting(sort);
    m_parts.inspector->loadItemFromIndex(row);
    showTask(QModelIndex());
    m_parts.dashboardMenu->enableFor(identifier);
}

void KyListNavigator::showTask(const QModelIndex& row)
{
    m_parts.preview->loadItemFromIndex(row);
    emit shownTaskChanged();
}

void KyListNavigator::showTaskUID(const QString& uid)
{
    m_parts.preview->loadItemFromUID(uid);
    emit shownTaskChanged();
}
