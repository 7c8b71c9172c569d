#ifndef NUACTIONDOCKWIDGET_H
#define NUACTIONDOCKWIDGET_H

#include <QDateTime>
#include <QModelIndex>
#include <QSqlDatabase>
#include <QString>
#include <QWidget>

class ActionModel;
class NuActionTreeWidget;
class NuProjectDashboardWidget;
class QDropEvent;
class KySearchField;
class QStackedWidget;

// The task list pane. This version shows the tasks of the selected list, rebuilt
// as a new task model on every change, and adds tasks; bars, search, mail and
// drops are not built yet.
class NuActionDockWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NuActionDockWidget(QSqlDatabase db, QWidget* parent = nullptr);
    ~NuActionDockWidget() override;

    NuActionTreeWidget* actionTreeWidget() const { return m_tree; }
    ActionModel* actionModel() const { return m_model; }
    NuProjectDashboardWidget* projectDashboard() const { return m_dashboard; }
    KySearchField* searchField() const { return m_searchField; }
    QString searchText() const { return m_search; }

    QString currentListUID() const { return m_listUID; }
    int currentLoadFlag() const { return m_loadFlag; }
    int itemSorting() const { return m_sort; }
    int aidFilter() const { return m_aidFilter; }
    int completedFilter() const { return m_completedFilter; }
    int taskStructure() const { return m_structure; }
    int authenticationLevel() const { return m_authenticationLevel; }

    int rescheduleDisplayBarType() const { return m_rescheduleBarType; }
    bool showCompletedMenuEnabled() const { return m_showCompletedMenuEnabled; }
    bool showTaskStructureMenuEnabled() const { return m_showTaskStructureMenuEnabled; }
    bool shareMenuEnabled() const { return m_shareMenuEnabled; }

    void createActionBar();

public slots:
    void addNewItemAsDefault();
    void addNewItemAsAction();
    void addNewItemAsInformation();
    void addNewItemAsDecision();
    void sendCurrentItemByEmail();
    void sendCurrentListByEmail();
    void exportCurrentList();
    void reloadItemsBySelection(QString identifier, bool flag, int loadFlag, int aidFilter, int sort);
    void reloadWithFilterApplied(bool recount);
    void resetSearch(bool reload = false);
    void startSearch();
    void setAuthenticationLevel(int level, bool reload);
    void setItemSorting(int sort);
    void setRescheduleDisplayBarType(int type);
    void updateAIDByMenuSelection(bool actions, bool information, bool decisions);
    void updateCompletedByMenuSelection(bool showCompleted);
    void updateTaskStructureByMenuSelection(bool showStructure);
    void dayBreakUpdate(bool reload);
    void deleteItemWithUID(QString uid);
    void undoDeleteItemWithUID(QString uid);
    void addURLsDroppedOnProject(QDropEvent* event, QString projectUID, QString reviewDate, QString contextUID);
    void updateDateSegment(int segment);
    void moveDropItemToDateSegment(QDropEvent* event, int segment);

signals:
    void itemSelectionChanged(QModelIndex index);
    void itemCountInListChanged(QString uid);
    void itemCountForContextUIDChanged(QString uid);
    void itemDateChanged();
    void emptyTrash();
    void moveAllCompletedToTrash();
    void shareTriggered();
    void previewTriggered();
    void deactivateFirstRun();
    void rescheduleDisplayBarTypeChanged();
    void itemListNeedsReload();
    void toggleCompletedTriggered();
    void toggleTaskStructureTriggered();
    void requestAuthenticationTriggered();
    void filterCompletedMenuStatusChanged();
    void filterTaskStructureMenuStatusChanged();
    void filterShareMenuStatusChanged();

private:
    void addNewItem(int taskType);
    void updateMenuStatus();

    QSqlDatabase m_db;
    QStackedWidget* m_stack = nullptr;
    NuActionTreeWidget* m_tree = nullptr;
    NuProjectDashboardWidget* m_dashboard = nullptr;
    KySearchField* m_searchField = nullptr;
    ActionModel* m_model = nullptr;

    QString m_listUID;
    int m_loadFlag = 0;
    QString m_search;
    QDateTime m_windowFrom;
    QDateTime m_windowTo;
    int m_aidFilter = 7;
    int m_completedFilter = 1;
    int m_structure = 0;
    QString m_projectScope;
    QString m_contextScope;
    int m_sort = 0;
    int m_authenticationLevel = 0;
    int m_rescheduleBarType = 0;
    bool m_showCompletedMenuEnabled = true;
    bool m_showTaskStructureMenuEnabled = true;
    bool m_shareMenuEnabled = true;
};

#endif // NUACTIONDOCKWIDGET_H
