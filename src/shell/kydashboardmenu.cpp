/*
 * Keeps the dashboard tile actions in step with the shown list and the stored tiles. The action
 * for each tile is looked up by name through TaskListKind on each call, so nothing is cached here
 * and the command lookup must hold the actions before enableFor or the loading of check marks
 * runs. A toggle goes the other way, from a tile code to the stored list and then to the pane.
 */
#include "shell/kydashboardmenu.h"

#include "library/nuprojectdockwidget.h"
#include "models/tasklistkind.h"
#include "shell/kycommandlookup.h"
#include "storage/kylistids.h"
#include "tasklist/kydashboardtilesettings.h"
#include "tasklist/nuactiondockwidget.h"

#include <QAction>

namespace {
// The menu's actions with the lists they add or remove, each named by its list.
QList<QPair<QAction*, const TaskListKind*>> tileActions(const KyCommandLookup& commands)
{
    QList<QPair<QAction*, const TaskListKind*>> tiles;
    for (const TaskListKind& kind : TaskListKind::all()) {
        // A kind without an action name has no menu entry and is passed over.
        if (kind.dashboardAction)
            tiles << qMakePair(commands.action(kind.dashboardAction), &kind);
    }
    return tiles;
}
} // namespace

KyDashboardMenu::KyDashboardMenu(const KyCommandLookup* commands, NuActionDockWidget* pane,
                                 NuProjectDockWidget* library)
    : m_commands(commands)
    , m_pane(pane)
    , m_library(library)
{
}

void KyDashboardMenu::enableFor(const QString& shownListUID)
{
    const bool dashboard = TaskListKind::of(shownListUID).page == TaskListKind::Dashboard;
    for (const auto& tile : tileActions(*m_commands))
        tile.first->setEnabled(dashboard);
}

void KyDashboardMenu::toggleProjectDashboard(int order)
{
    const TaskListKind* list = TaskListKind::ofDashboardTile(order);
    // A code that belongs to no tile changes nothing.
    if (!list)
        return;
    // Stored whichever list is on screen; just the reload below depends on the dashboard being
    // current or shown.
    KyDashboardTileSettings::toggle(QString(list->id));
    // A project dragged from the library onto the dashboard becomes the
    // library's current row while the dashboard stays on screen.
    const QString dashboardUID(KyListIds::ProjectDashboard);
    if (m_library->currentIndexUID() == dashboardUID || m_pane->currentListUID() == dashboardUID)
        m_pane->reloadItemsBySelection(dashboardUID, false, TaskListParams::Kind::ProjectList, 0, 0);
}

void KyDashboardMenu::loadProjectDashboardMenuFromSettings()
{
    const QStringList stored = KyDashboardTileSettings::read();
    for (const auto& [action, list] : tileActions(*m_commands))
        action->setChecked(stored.contains(QString(list->id), Qt::CaseSensitive));
}
