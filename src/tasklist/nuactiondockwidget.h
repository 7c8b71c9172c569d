#ifndef NUACTIONDOCKWIDGET_H
#define NUACTIONDOCKWIDGET_H

#include <QDateTime>
#include <QModelIndex>
#include <QSqlDatabase>
#include <QString>
#include <QWidget>

#include "models/tasklistparams.h"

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
    QString searchText() const { return m_params.searchText; }

    // What the shown list is: the parameters its task model was made from.
    const TaskListParams& listParams() const { return m_params; }
    QString currentListUID() const { return m_params.listUID; }
    int currentLoadFlag() const { return m_params.kind; }
    int itemSorting() const { return m_params.sortOrder; }
    int aidFilter() const { return m_params.aidFilter; }
    int completedFilter() const { return m_params.completedFilter; }
    int taskStructure() const { return m_params.structure; }
    int authenticationLevel() const { return m_params.protectionLevel; }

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

    TaskListParams m_params;
    int m_rescheduleBarType = 0;
    bool m_showCompletedMenuEnabled = true;
    bool m_showTaskStructureMenuEnabled = true;
    bool m_shareMenuEnabled = true;
};

#endif // NUACTIONDOCKWIDGET_H
