#ifndef KYDASHBOARDMENU_H
#define KYDASHBOARDMENU_H

#include <QObject>
#include <QString>

class KyCommandLookup;
class NuActionDockWidget;
class NuProjectDockWidget;

// The View menu's Project Dashboard Defaults: seven check marks that add or remove
// a fixed list as a dashboard tile and mirror the stored tile list.
class KyDashboardMenu : public QObject
{
    Q_OBJECT
public:
    // The tile actions are found among the window's commands once it has made them.
    KyDashboardMenu(const KyCommandLookup* commands, NuActionDockWidget* pane, NuProjectDockWidget* library);

    // The tile actions act only while the dashboard is the shown list.
    void enableFor(const QString& shownListUID);

public slots:
    // Adds or removes the fixed list of a tile code (0 Inbox to 6 Everything).
    void toggleProjectDashboard(int order);
    void loadProjectDashboardMenuFromSettings();

private:
    const KyCommandLookup* m_commands;
    NuActionDockWidget* m_pane;
    NuProjectDockWidget* m_library;
};

#endif // KYDASHBOARDMENU_H
