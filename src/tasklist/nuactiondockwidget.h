#ifndef NUACTIONDOCKWIDGET_H
#define NUACTIONDOCKWIDGET_H

#include <QDateTime>
#include <QModelIndex>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

#include "models/tasklistparams.h"
#include "models/taskwriter.h"
#include "storage/kyreschedulebarsetting.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskactionbar.h"
#include "tasklist/nutaskadder.h"
#include "tasklist/nutaskdatebar.h"
#include "tasklist/nutaskdrophandler.h"
#include "tasklist/nutasklistshare.h"
#include "tasklist/nutaskreviewbars.h"
#include "tasklist/nutaskscoperow.h"
#include "tasklist/showntasklist.h"

class ActionModel;
class KyDateSegmentControl;
class KySearchField;
class NuListFailureBar;
class NuProjectDashboardWidget;
class QDropEvent;
class QStackedWidget;
class TaskListScopeFollower;
class UndoRedoObject;

// The task list pane: the tasks of the selected list, rebuilt as a new task model
// on every change, with the bars that list needs above and below it (date bar,
// scope row with the search field, reschedule, trash and completed bars, action bar).
// The pane holds the list's state and builds the models; adding, drops, sharing and
// each bar are classes of their own, which read the shown list and act on it.
class NuActionDockWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NuActionDockWidget(QSqlDatabase db, QWidget* parent = nullptr);
    ~NuActionDockWidget() override;

    // Wide enough that every shown bar still reads: the date bar's figures beside
    // their badges, the action bar's labels whole.
    QSize minimumSizeHint() const override;

    NuActionTreeWidget* actionTreeWidget() const { return m_shown.tree; }
    ActionModel* actionModel() const { return m_shown.model; }
    NuProjectDashboardWidget* projectDashboard() const { return m_dashboard; }
    KySearchField* searchField() const { return m_scopeRow->searchField(); }
    KyDateSegmentControl* dateSegmentControl() const { return m_dateBar->control(); }
    // The strip above the rows of a list that could be read only in part.
    const NuListFailureBar* listFailureBar() const { return m_failureBar; }

    // What the shown list is: the parameters its task model was made from.
    const TaskListParams& listParams() const { return m_shown.params; }
    QString currentListUID() const { return m_shown.params.listUID; }
    TaskListParams::Kind currentListKind() const { return m_shown.params.kind; }
    // The shown list as the pane's helpers read it.
    const ShownTaskList& shownList() const { return m_shown; }

    // The bars around the list.
    NuTaskDateBar* dateBar() const { return m_dateBar; }
    NuTaskScopeRow* scopeRow() const { return m_scopeRow; }
    NuTaskReviewBars* reviewBars() const { return m_reviewBars; }
    NuTaskActionBar* actionBar() const { return m_actionBar; }
    NuTaskDropHandler* dropHandler() const { return m_dropHandler; }

    int itemSorting() const { return m_shown.params.sortOrder; }
    KyRescheduleBarSetting::Type rescheduleDisplayBarType() const { return m_rescheduleBarType; }
    bool showCompletedMenuEnabled() const { return m_showCompletedMenuEnabled; }
    bool showTaskStructureMenuEnabled() const { return m_showTaskStructureMenuEnabled; }
    bool shareMenuEnabled() const { return m_shareMenuEnabled; }
    // Whether Add Task and its kin can make a task while the shown list is on show.
    bool takesNewTasks() const;

    // Shows the bars the current list needs; the date bar only with filterByDay.
    void composeAndSetLayout(bool filterByDay);

public slots:
    void reloadItemsBySelection(QString identifier, bool flag, TaskListParams::Kind kind, int aidFilter, int sort);
    // Builds the list's model anew; with rebuildDynamicFilter the scope bar's
    // choices are offered again from the unnarrowed list.
    void reloadWithFilterApplied(bool rebuildDynamicFilter);
    void reloadWithFilterApplied() { reloadWithFilterApplied(true); }
    void setAuthenticationLevel(int level, bool reload);
    void setItemSorting(int sort);
    void setRescheduleDisplayBarType(KyRescheduleBarSetting::Type type);
    void updateAIDByMenuSelection(bool actions, bool information, bool decisions);
    void updateCompletedByMenuSelection(bool showCompleted);
    void updateTaskStructureByMenuSelection(bool showStructure);
    void dayBreakUpdate(bool reload);
    void dayBreakUpdate() { dayBreakUpdate(false); }
    void updateDateSegment(int segment);
    void resetSearch(bool reload = true);
    // Redo and Undo of a deletion (Edit menu, a task tree focused): the task is
    // deleted again or restored, and its own project list, when shown, is read
    // again; every list's counts follow the change feed.
    TaskWriter::Result deleteItemWithUID(QString uid) { return deletionStep(uid, true); }
    TaskWriter::Result undoDeleteItemWithUID(QString uid) { return deletionStep(uid, false); }
    // A project or context got a new name in the library.
    void libraryItemRenamed(const QString& uid, const QString& name);
    void reloadScopeBarForProjects(bool preserveSelection = true);
    void reloadScopeBarForContexts(bool preserveSelection = true);

    void delSelectedItem() { m_shown.tree->delSelectedItem(); }
    void addNewItemAsDefault() { addNewItem(NuTaskAdder::ProjectDefaultType); }
    void addNewItemAsAction() { addNewItem(NuTaskAdder::Action); }
    void addNewItemAsInformation() { addNewItem(NuTaskAdder::Information); }
    void addNewItemAsDecision() { addNewItem(NuTaskAdder::Decision); }
    void addNewItem(NuTaskAdder::TaskType taskType = NuTaskAdder::Action);
    void addNewSubitem() { m_adder->addSubitem(); }
    void sendCurrentItemByEmail() { NuTaskListShare(m_shown, m_shareMenuEnabled, this).sendCurrentItem(); }
    void sendCurrentListByEmail() { NuTaskListShare(m_shown, m_shareMenuEnabled, this).sendList(); }
    void exportCurrentList() { NuTaskListShare(m_shown, m_shareMenuEnabled, this).exportList(); }
    void addNewDropItem(QDropEvent* event) { m_dropHandler->dropOnTree(event); }
    void addURLsDroppedOnProject(QDropEvent* event, QString projectUID, QString reviewDate, QString contextUID)
    {
        m_dropHandler->dropLinksOnProject(event, projectUID, reviewDate, contextUID);
    }

signals:
    void itemSelectionChanged(QModelIndex index);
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
    // The shown list changed whether it takes new tasks.
    void addMenuStatusChanged();
    // A change made here that undo can take back; emitted only for stored changes.
    void undoableActionTriggered(UndoRedoObject* undoObject);

private:
    // The bars, each built and wired to the pane once by the constructor.
    void createDateFilterBar();
    void createReviewBars();
    void createActionBar();
    void refreshDateSegmentBadges();
    // The list's review window: that of a date segment, counted from now.
    void applySegmentWindow(int segment);
    // Tasks got a new review date here: the list, and the date bar of a review list.
    void showRescheduledList();
    void searchFor(const QString& text);
    TaskWriter::Result deletionStep(const QString& uid, bool redo);
    void offerChoicesOnceLoaded(std::function<void()> offer);

    QSqlDatabase m_db;
    QString m_connectionName;
    QStackedWidget* m_stack = nullptr;
    NuListFailureBar* m_failureBar = nullptr;
    // The tree, its model, the list's parameters and the date bar's segments.
    ShownTaskList m_shown;
    NuProjectDashboardWidget* m_dashboard = nullptr;
    // The list still coming whose choices the scope bar offers again once it is in, and
    // how (the last offer asked for while it came).
    QPointer<ActionModel> m_offersOnceLoaded;
    std::function<void()> m_offerOnceLoaded;
    NuTaskScopeRow* m_scopeRow = nullptr;
    // The choices follow the shown list's rows between reloads.
    TaskListScopeFollower* m_scopeFollower = nullptr;
    NuTaskDateBar* m_dateBar = nullptr;
    NuTaskReviewBars* m_reviewBars = nullptr;
    NuTaskActionBar* m_actionBar = nullptr;
    NuTaskAdder* m_adder = nullptr;
    NuTaskDropHandler* m_dropHandler = nullptr;

    KyRescheduleBarSetting::Type m_rescheduleBarType = KyRescheduleBarSetting::NoBar;
    bool m_showCompletedMenuEnabled = true;
    bool m_showTaskStructureMenuEnabled = true;
    bool m_shareMenuEnabled = true;

private slots:
    // Add and Delete are offered only where they can act.
    void updateActionBarButtons();
};

#endif // NUACTIONDOCKWIDGET_H
