#include "shell/kydashboardmenu.h"

#include "library/nuprojectdockwidget.h"
#include "shell/kymainwindowactions.h"
#include "shell/mainwindow.h"
#include "storage/kylistids.h"
#include "tasklist/kydashboardtilesettings.h"
#include "tasklist/nuactiondockwidget.h"

#include <QAction>

#include <iterator>

namespace {
// The fixed lists of the menu, by tile code.
const QLatin1String kDashboardTileLists[] = { KyListIds::Inbox,         KyListIds::ReviewOverdue,
                                              KyListIds::ReviewToday,   KyListIds::ReviewThisWeek,
                                              KyListIds::ReviewFlagged, KyListIds::ReviewSomeday,
                                              KyListIds::ReviewEverything };

// The menu's actions, by tile code.
QList<QAction*> tileActions(const QHash<QString, QAction*>& actions)
{
    QList<QAction*> tiles;
    for (const char* name : { "dashboardInbox", "dashboardOverdue", "dashboardToday", "dashboardThisWeek",
                              "dashboardFlagged", "dashboardSomeday", "dashboardEverything" })
        tiles << actions.value(QLatin1String(name));
    return tiles;
}
} // namespace

KyDashboardMenu::KyDashboardMenu(MainWindow* window)
    : m_window(window)
{
    m_actions = KyMainWindowActions::create(this, this);
}

void KyDashboardMenu::enableFor(const QString& shownListUID)
{
    const bool dashboard = shownListUID == KyListIds::ProjectDashboard;
    for (QAction* action : tileActions(m_actions))
        action->setEnabled(dashboard);
}

void KyDashboardMenu::toggleProjectDashboard(int order)
{
    if (order < 0 || order >= int(std::size(kDashboardTileLists)))
        return;
    KyDashboardTileSettings::toggle(QString(kDashboardTileLists[order]));
    // A project dragged from the library onto the dashboard becomes the
    // library's current row while the dashboard stays on screen.
    const QString dashboardUID(KyListIds::ProjectDashboard);
    NuActionDockWidget* pane = m_window->actionDock();
    if (m_window->projectDock()->currentIndexUID() == dashboardUID || pane->currentListUID() == dashboardUID)
        pane->reloadItemsBySelection(dashboardUID, false, 0, 0, 0);
}

void KyDashboardMenu::loadProjectDashboardMenuFromSettings()
{
    const QList<QAction*> actions = tileActions(m_actions);
    const QStringList stored = KyDashboardTileSettings::read();
    for (int i = 0; i < actions.size(); ++i)
        actions.at(i)->setChecked(stored.contains(kDashboardTileLists[i], Qt::CaseSensitive));
}
