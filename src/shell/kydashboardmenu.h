#ifndef KYDASHBOARDMENU_H
#define KYDASHBOARDMENU_H

#include <QHash>
#include <QObject>
#include <QString>

class MainWindow;
class QAction;

// The View menu's Project Dashboard Defaults: seven check marks that add or remove
// a fixed list as a dashboard tile and mirror the stored tile list.
class KyDashboardMenu : public QObject
{
    Q_OBJECT
public:
    explicit KyDashboardMenu(MainWindow* window);

    // The actions of its commands, by name.
    const QHash<QString, QAction*>& actions() const { return m_actions; }

    // The tile actions act only while the dashboard is the shown list.
    void enableFor(const QString& shownListUID);

public slots:
    // Adds or removes the fixed list of a tile code (0 Inbox to 6 Everything).
    void toggleProjectDashboard(int order);
    void loadProjectDashboardMenuFromSettings();

private:
    MainWindow* m_window;
    QHash<QString, QAction*> m_actions;
};

#endif // KYDASHBOARDMENU_H
