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
#include "storage/kyclock.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskactionbar.h"
#include "tasklist/nutaskadder.h"
#include "tasklist/nutaskdatebar.h"
#include "tasklist/nutaskdrophandler.h"
#include "tasklist/nutasklistshare.h"
#include "tasklist/nutaskreviewbars.h"
#include "tasklist/nutaskscoperow.h"
#include "tasklist/reschedulebar.h"
#include "tasklist/rescheduledates.h"

class ActionModel;
class KyDateSegmentControl;
class KySearchField;
class NuListFailureBar;
class NuProjectDashboardWidget;
class QAction;
class QDropEvent;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class TaskListScopeFollower;
class UndoRedoObject;

// The task list pane: the tasks of the selected list, rebuilt as a new task model
// on every change, with the bars that list needs above and below it (date bar,
// scope row with the search field, reschedule, trash and completed bars, action bar).
// The pane holds the list's state and builds the models; adding, drops, sharing and
// each bar are classes of their own, and most operations below hand over to them.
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
    KySearchField* searchField() const { return m_scopeRow->searchField(); }
    KyDateSegmentControl* dateSegmentControl() const { return m_dateBar->control(); }
    // The strip above the rows of a list that could be read only in part.
    const NuListFailureBar* listFailureBar() const { return m_failureBar; }

    // What the shown list is: the parameters its task model was made from.
    const TaskListParams& listParams() const { return m_params; }
    QString currentListUID() const { return m_params.listUID; }
    TaskListParams::Kind currentListKind() const { return m_params.kind; }

    // The bars around the list.
    NuTaskDateBar* dateBar() const { return m_dateBar; }
    NuTaskScopeRow* scopeRow() const { return m_scopeRow; }
    NuTaskReviewBars* reviewBars() const { return m_reviewBars; }
    NuTaskActionBar* actionBar() const { return m_actionBar; }

    int itemSorting() const { return m_params.sortOrder; }
    int rescheduleDisplayBarType() const { return m_rescheduleBarType; }
    bool showCompletedMenuEnabled() const { return m_showCompletedMenuEnabled; }
    bool showTaskStructureMenuEnabled() const { return m_showTaskStructureMenuEnabled; }
    bool shareMenuEnabled() const { return m_shareMenuEnabled; }
    // Whether Add Task and its kin can make a task while the shown list is on show.
    bool takesNewTasks() const;

    // Shows the bars the current list needs; the date bar only with filterByDay.
    void composeAndSetLayout(bool filterByDay);

    // Menus of the reschedule bar, without parent; their choices reach the pane's slots.
    QMenu* createHoursMenuForSegment(int segment) { return m_reviewBars->hoursMenu(segment); }
    QMenu* createDaysMenuForSegment(int) { return m_reviewBars->daysMenu(); }
    QMenu* createWeeksMenuForSegment(int) { return m_reviewBars->weeksMenu(); }
    QMenu* createMonthsMenuForSegment(int) { return m_reviewBars->monthsMenu(); }
    // The review date a reschedule segment gives from now; invalid for Someday.
    QDateTime reviewDTSForSegment(int segment) const
    {
        return RescheduleDates::forSegment(segment, KyClock::currentDateTime());
    }
    // The review window of a date segment and the date a task gets under it.
    QDateTime startDTSForSegment(int segment) const { return NuTaskDateBar::windowStart(segment); }
    QDateTime endDTSForSegment(int segment) const { return NuTaskDateBar::windowEnd(segment); }
    QDateTime getDateTimeForFilterSegment(int segment) const { return NuTaskDateBar::segmentDate(segment); }
    QString getWeekdayAsShortString(QDate date) const { return NuTaskDateBar::shortWeekday(date); }
    QString getWeekdayAsString(QDate date) const { return NuTaskDateBar::longWeekday(date); }
    // The list mail's outline and the HTML export's rows of one task and its sub-tasks.
    QString composeMailBody(QModelIndex index, int depth) const;
    QString composeHTMLTRBody(QModelIndex index, int depth) const;

public slots:
    void reloadItemsBySelection(QString identifier, bool flag, int loadFlag, int aidFilter, int sort);
    // Builds the list's model anew; with rebuildDynamicFilter the scope bar's
    // choices are offered again from the unnarrowed list.
    void reloadWithFilterApplied(bool rebuildDynamicFilter);
    void reloadWithFilterApplied() { reloadWithFilterApplied(true); }
    void setAuthenticationLevel(int level, bool reload);
    void setItemSorting(int sort);
    void setRescheduleDisplayBarType(int type);
    void updateAIDByMenuSelection(bool actions, bool information, bool decisions);
    void updateCompletedByMenuSelection(bool showCompleted);
    void updateTaskStructureByMenuSelection(bool showStructure);
    void dayBreakUpdate(bool reload);
    void dayBreakUpdate() { dayBreakUpdate(false); }
    void updateDateSegment(int segment);
    void resetSearch(bool reload = true);
    void startSearch();
    // Redo and Undo of a deletion (Edit menu, a task tree focused): the task is
    // deleted again or restored, and its own project list, when shown, is read
    // again; every list's counts follow the change feed.
    TaskWriter::Result deleteItemWithUID(QString uid) { return deletionStep(uid, true); }
    TaskWriter::Result undoDeleteItemWithUID(QString uid) { return deletionStep(uid, false); }
    // A project or context got a new name in the library.
    void libraryItemRenamed(const QString& uid, const QString& name);
    void reloadScopeBarForProjects(bool preserveSelection = true);
    void reloadScopeBarForContexts(bool preserveSelection = true);

    void scopebarSelectionChanged() { reloadWithFilterApplied(true); }
    void scopebarFilterChanged() { reloadWithFilterApplied(false); }
    void requestViewAuthentication() { emit requestAuthenticationTriggered(); }
    void toggleViewCompleted() { emit toggleCompletedTriggered(); }
    void toggleViewTaskStructure() { emit toggleTaskStructureTriggered(); }
    void delSelectedItem() { m_tree->delSelectedItem(); }
    void addNewItemAsDefault() { addNewItem(NuTaskAdder::ProjectDefaultType); }
    void addNewItemAsAction() { addNewItem(NuTaskAdder::Action); }
    void addNewItemAsInformation() { addNewItem(NuTaskAdder::Information); }
    void addNewItemAsDecision() { addNewItem(NuTaskAdder::Decision); }
    void addNewItem(NuTaskAdder::TaskType taskType = NuTaskAdder::Action);
    void addNewSubitem() { m_adder->addSubitem(); }
    void sendCurrentItemByEmail() { NuTaskListShare(this).sendCurrentItem(); }
    void sendCurrentListByEmail() { NuTaskListShare(this).sendList(); }
    void exportCurrentList() { NuTaskListShare(this).exportList(); }
    // The reschedule bar: a segment, an hour or a date of its menus gives the
    // selected tasks (or the current one) their new review date.
    void clickedReviewSegment(int newseg) { m_reviewBars->rescheduleBar()->segmentClicked(newseg); }
    void clickedReviewSegmentRescheduleToHourMenu(QAction* tAction)
    {
        m_reviewBars->rescheduleBar()->hourChosen(tAction);
    }
    void clickedReviewSegmentRescheduleToDateMenu(QAction* tAction)
    {
        m_reviewBars->rescheduleBar()->dateChosen(tAction);
    }
    void clickedReviewTrashSegment(int segment) { m_reviewBars->trashSegmentClicked(segment); }
    void clickedReviewCompletedSegment(int segment) { m_reviewBars->completedSegmentClicked(segment); }
    void addNewDropItem(QDropEvent* event) { m_dropHandler->dropOnTree(event); }
    void moveDropItemToDateSegment(QDropEvent* event, int segment) { m_dropHandler->dropOnDateSegment(event, segment); }
    void addURLsDroppedOnProject(QDropEvent* event, QString projectUID, QString reviewDate, QString contextUID)
    {
        m_dropHandler->dropLinksOnProject(event, projectUID, reviewDate, contextUID);
    }
    void addNewItem(QUrl url, QString title) { m_dropHandler->addLink(url, title); }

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
    QHBoxLayout* createDateFilterBar();
    QWidget* createReviewBar();
    QWidget* createReviewTrashBar();
    QWidget* createReviewCompletedBar();
    QHBoxLayout* createActionBar();
    void refreshDateSegmentBadges();
    // The list's review window: that of a date segment, counted from now.
    void applySegmentWindow(int segment);
    TaskWriter::Result deletionStep(const QString& uid, bool redo);
    void offerChoicesOnceLoaded(std::function<void()> offer);

    QSqlDatabase m_db;
    QString m_connectionName;
    QStackedWidget* m_stack = nullptr;
    NuListFailureBar* m_failureBar = nullptr;
    NuActionTreeWidget* m_tree = nullptr;
    NuProjectDashboardWidget* m_dashboard = nullptr;
    ActionModel* m_model = nullptr;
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

    TaskListParams m_params;
    int m_rescheduleBarType = 0;
    bool m_showCompletedMenuEnabled = true;
    bool m_showTaskStructureMenuEnabled = true;
    bool m_shareMenuEnabled = true;

private slots:
    void eventForwarderShareTriggered() { emit shareTriggered(); }
    void eventForwarderPreviewTriggered() { emit previewTriggered(); }
    // Add and Delete are offered only where they can act.
    void updateActionBarButtons();
};

#endif // NUACTIONDOCKWIDGET_H
