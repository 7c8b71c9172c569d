#ifndef NUACTIONDOCKWIDGET_H
#define NUACTIONDOCKWIDGET_H

#include <QDateTime>
#include <QModelIndex>
#include <QSqlDatabase>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "models/tasklistparams.h"

class ActionModel;
class KyActionBarButton;
class KyDateSegmentControl;
class KyScopeBar;
class KySegmentControl;
class NuActionTreeWidget;
class NuTaskAdder;
class NuTaskDropHandler;
class QHBoxLayout;
class NuProjectDashboardWidget;
class QDropEvent;
class KySearchField;
class QStackedWidget;
class QTimer;
class QAction;
class QMenu;
class RescheduleBar;
class UndoRedoObject;

// The task list pane: the tasks of the selected list, rebuilt as a new task model
// on every change, with the bars that list needs above and below it (date bar,
// scope row with the search field, reschedule, trash and completed bars, action bar).
class NuActionDockWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NuActionDockWidget(QSqlDatabase db, QWidget* parent = nullptr);
    ~NuActionDockWidget() override;

    // Wide enough that every shown bar still reads: the date bar's figures beside
    // their badges, the action bar's labels whole.
    QSize minimumSizeHint() const override;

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

    QHBoxLayout* createActionBar();
    QHBoxLayout* createDateFilterBar();
    // The reschedule bar with its menus, its segments wired to the clickedReviewSegment slots.
    QWidget* createReviewBar();
    // Menus of the reschedule bar, without parent; their choices reach the pane's slots.
    QMenu* createHoursMenuForSegment(int segment);
    QMenu* createDaysMenuForSegment(int segment);
    QMenu* createWeeksMenuForSegment(int segment);
    QMenu* createMonthsMenuForSegment(int segment);
    // The review date a reschedule segment gives from now; invalid for Someday.
    QDateTime reviewDTSForSegment(int segment) const;
    // Shows the bars the current list needs; the date bar only with filterByDay.
    void composeAndSetLayout(bool filterByDay);

    // The review window of a date segment and the date a task gets under it.
    QDateTime startDTSForSegment(int segment) const;
    QDateTime endDTSForSegment(int segment) const;
    QDateTime getDateTimeForFilterSegment(int segment) const;
    QString getWeekdayAsShortString(QDate date) const;
    QString getWeekdayAsString(QDate date) const;

    KyDateSegmentControl* dateSegmentControl() const { return m_dateSegmentControl; }
    QWidget* dateFilterBarWidget() const { return m_dateBarWidget; }
    KyScopeBar* scopeBar() const { return m_scopeBar; }
    QWidget* scopeRow() const { return m_scopeRow; }
    QWidget* rescheduleBar() const { return m_rescheduleBar; }
    KySegmentControl* rescheduleSegmentControl() const { return m_rescheduleSegmentControl; }
    QWidget* trashBar() const { return m_trashBar; }
    QWidget* completedBar() const { return m_completedBar; }
    QWidget* actionBarWidget() const { return m_actionBarWidget; }
    KyActionBarButton* completedButton() const { return m_completedButton; }
    KyActionBarButton* structureButton() const { return m_structureButton; }
    KyActionBarButton* authorizeButton() const { return m_authorizeButton; }
    KyActionBarButton* shareButton() const { return m_shareButton; }
    KyActionBarButton* addButton() const { return m_addButton; }
    KyActionBarButton* deleteButton() const { return m_deleteButton; }
    QWidget* currentPage() const;
    QDateTime windowStart() const { return m_params.windowStart; }
    QDateTime windowEnd() const { return m_params.windowEnd; }

    // The list mail's outline and the HTML export's rows of one task and its sub-tasks.
    QString composeMailBody(QModelIndex index, int depth) const;
    QString composeHTMLTRBody(QModelIndex index, int depth) const;

public slots:
    void addNewItemAsDefault();
    void addNewItemAsAction();
    void addNewItemAsInformation();
    void addNewItemAsDecision();
    // taskType 0 Action, 1 Information, 2 Decision, -1 the project's default type.
    void addNewItem(int taskType = 0);
    void addNewSubitem();
    void sendCurrentItemByEmail();
    void sendCurrentListByEmail();
    void exportCurrentList();
    void reloadItemsBySelection(QString identifier, bool flag, int loadFlag, int aidFilter, int sort);
    // Builds the list's model anew; with rebuildDynamicFilter the scope bar's
    // choices are offered again from the unnarrowed list.
    void reloadWithFilterApplied(bool rebuildDynamicFilter);
    void reloadWithFilterApplied() { reloadWithFilterApplied(true); }
    void scopebarSelectionChanged();
    void scopebarFilterChanged();
    void reloadScopeBarForProjects(bool preserveSelection = true);
    void reloadScopeBarForContexts(bool preserveSelection = true);
    // A project or context got a new name in the library.
    void libraryItemRenamed(const QString& uid, const QString& name);
    void requestViewAuthentication();
    void toggleViewCompleted();
    void toggleViewTaskStructure();
    void clickedReviewTrashSegment(int segment);
    void clickedReviewCompletedSegment(int segment);
    // Counts the date bar's badges again (after the list's data changed).
    void refreshDateSegmentBadges();
    void resetSearch(bool reload = true);
    void startSearch();
    void setAuthenticationLevel(int level, bool reload);
    void setItemSorting(int sort);
    void setRescheduleDisplayBarType(int type);
    void updateAIDByMenuSelection(bool actions, bool information, bool decisions);
    void updateCompletedByMenuSelection(bool showCompleted);
    void updateTaskStructureByMenuSelection(bool showStructure);
    void dayBreakUpdate(bool reload);
    void dayBreakUpdate() { dayBreakUpdate(false); }
    void deleteItemWithUID(QString uid);
    void undoDeleteItemWithUID(QString uid);
    void delSelectedItem();
    void addURLsDroppedOnProject(QDropEvent* event, QString projectUID, QString reviewDate, QString contextUID);
    void updateDateSegment(int segment);
    void moveDropItemToDateSegment(QDropEvent* event, int segment);
    // The reschedule bar: a segment, an hour or a date of its menus gives the
    // selected tasks (or the current one) their new review date.
    void clickedReviewSegment(int newseg);
    void clickedReviewSegmentRescheduleToHourMenu(QAction* tAction);
    void clickedReviewSegmentRescheduleToDateMenu(QAction* tAction);
    void addNewDropItem(QDropEvent* event);
    void addNewItem(QUrl url, QString title);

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
    // A change made here that undo can take back; emitted only for stored changes.
    void undoableActionTriggered(UndoRedoObject* undoObject);

private:
    void updateToggleButtons();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void layoutDateSegments(int setting);
    void renewRescheduleBar();
    void rescheduleChosenTasks(const QDateTime& date);
    QWidget* createTwoSegmentBar(KySegmentControl** control, const QString& first, const QString& second);

    QSqlDatabase m_db;
    QString m_connectionName;
    QStackedWidget* m_stack = nullptr;
    NuActionTreeWidget* m_tree = nullptr;
    NuProjectDashboardWidget* m_dashboard = nullptr;
    KySearchField* m_searchField = nullptr;
    ActionModel* m_model = nullptr;
    KyScopeBar* m_scopeBar = nullptr;
    QWidget* m_scopeRow = nullptr;
    QHBoxLayout* m_dateFilterBar = nullptr;
    QWidget* m_dateBarWidget = nullptr;
    KyDateSegmentControl* m_dateSegmentControl = nullptr;
    QWidget* m_rescheduleBar = nullptr;
    KySegmentControl* m_rescheduleSegmentControl = nullptr;
    RescheduleBar* m_reschedule = nullptr;
    QWidget* m_trashBar = nullptr;
    KySegmentControl* m_trashSegmentControl = nullptr;
    QWidget* m_completedBar = nullptr;
    KySegmentControl* m_completedSegmentControl = nullptr;
    QHBoxLayout* m_actionBar = nullptr;
    QWidget* m_actionBarWidget = nullptr;
    KyActionBarButton* m_addButton = nullptr;
    KyActionBarButton* m_deleteButton = nullptr;
    KyActionBarButton* m_completedButton = nullptr;
    KyActionBarButton* m_structureButton = nullptr;
    KyActionBarButton* m_authorizeButton = nullptr;
    KyActionBarButton* m_shareButton = nullptr;
    NuTaskAdder* m_adder = nullptr;
    NuTaskDropHandler* m_dropHandler = nullptr;

    TaskListParams m_params;
    // Typed text is searched once the keys already waiting have been handled.
    QTimer* m_searchTimer = nullptr;
    bool m_keyInSearchField = false;
    // Return searches again even when the text is the one already searched.
    bool m_searchAgain = false;
    int m_rescheduleBarType = 0;
    bool m_showCompletedMenuEnabled = true;
    bool m_showTaskStructureMenuEnabled = true;
    bool m_shareMenuEnabled = true;

private slots:
    void eventForwarderShareTriggered();
    void eventForwarderPreviewTriggered();
    // Add and Delete are offered only where they can act.
    void updateActionBarButtons();
};

#endif // NUACTIONDOCKWIDGET_H
