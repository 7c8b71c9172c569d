#include "tasklist/nuactiondockwidget.h"

#include "models/actionmodel.h"
#include "models/kyundohistory.h"
#include "models/stagedlistload.h"
#include "models/tasklistkind.h"
#include "storage/kychangefeed.h"
#include "storage/kylockwait.h"
#include "storage/kyreschedulebarsetting.h"
#include "storage/kyreviewdatebarsetting.h"
#include "storage/undoredoobject.h"
#include "tasklist/nulistfailurebar.h"
#include "tasklist/nuprojectdashboardwidget.h"
#include "tasklist/nutaskactionbar.h"
#include "tasklist/reschedulebar.h"
#include "tasklist/reviewsegmentwindows.h"
#include "tasklist/tasklistrenames.h"
#include "tasklist/tasklistscope.h"
#include "tasklist/tasklistscopefollower.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kyscopebar.h"
#include "widgets/kysearchfield.h"
#include "widgets/kysegmentcontrol.h"

#include <QItemSelectionModel>
#include <QStackedWidget>
#include <QVBoxLayout>

NuActionDockWidget::NuActionDockWidget(QSqlDatabase db, QWidget* parent)
    : QWidget(parent)
    , m_db(db)
    , m_connectionName(db.connectionName())
{
    m_shown.params.aidFilter = 0;
    m_stack = new QStackedWidget(this);
    m_shown.tree = new NuActionTreeWidget(m_stack);
    m_adder = new NuTaskAdder(m_shown, this);
    m_dropHandler = new NuTaskDropHandler(m_shown, this);
    connect(m_dropHandler, &NuTaskDropHandler::itemSelectionChanged, this, &NuActionDockWidget::itemSelectionChanged);
    connect(m_dropHandler, &NuTaskDropHandler::deactivateFirstRun, this, &NuActionDockWidget::deactivateFirstRun);
    connect(m_dropHandler, &NuTaskDropHandler::reviewDateChanged, this, &NuActionDockWidget::showRescheduledList);
    connect(m_dropHandler, &NuTaskDropHandler::undoableActionTriggered, this,
            &NuActionDockWidget::undoableActionTriggered);
    connect(m_shown.tree, &NuActionTreeWidget::newItemDropped, this, &NuActionDockWidget::addNewDropItem);
    m_rescheduleBarType = KyRescheduleBarSetting::stored();
    connect(m_shown.tree, &NuActionTreeWidget::itemListNeedsReload, this,
            qOverload<>(&NuActionDockWidget::reloadWithFilterApplied));
    // Counts shown in the date bar follow every committed change of a task or a project
    // (a project's protection hides its tasks), after the models have followed it.
    connect(KyChangeFeed::instance(), &KyChangeFeed::settled, this, [this](const KyChangeBatch& batch) {
        if (NuTaskDateBar::movesCounts(batch))
            refreshDateSegmentBadges();
    });
    connect(this, &NuActionDockWidget::itemSelectionChanged, this, &NuActionDockWidget::updateActionBarButtons);
    // The ground comes from the palette: a style-sheet background makes the view add up
    // the height of every row above the visible ones on each paint of a long list.
    QPalette ground = m_shown.tree->palette();
    ground.setColor(QPalette::Base, QColor(128, 132, 143));
    m_shown.tree->setPalette(ground);
    m_shown.tree->setStyleSheet(QStringLiteral(
        "QTreeView {selection-background-color: rgba(0,0,0,0)} "
        "QTreeView::branch:open:has-children:!has-siblings, QTreeView::branch:open:has-children:has-siblings, "
        "QTreeView::branch {border-image: none; image: none;}"));

    // Scope row: the scope bar and the search field side by side.
    m_scopeRow = new NuTaskScopeRow(m_shown, this);
    connect(m_scopeRow, &NuTaskScopeRow::searchDue, this, &NuActionDockWidget::searchFor);
    connect(m_scopeRow, &NuTaskScopeRow::searchCleared, this, [this] { resetSearch(true); });
    connect(m_scopeRow->scopeBar(), &KyScopeBar::selectionChanged, this, [this] { reloadWithFilterApplied(true); });
    connect(m_scopeRow->scopeBar(), &KyScopeBar::filterChanged, this, [this] { reloadWithFilterApplied(false); });
    m_scopeFollower = new TaskListScopeFollower(m_scopeRow->scopeBar(), this);
    // A choice whose rows all left would show an empty list: the whole list shows instead.
    connect(m_scopeFollower, &TaskListScopeFollower::choiceEmptied, this, [this] {
        m_scopeRow->scopeBar()->setSelectedFilterSegment(0);
        reloadWithFilterApplied(true);
    });
    // Bars, top to bottom after the list.
    createDateFilterBar();
    createReviewBars();
    createActionBar();

    m_dashboard = new NuProjectDashboardWidget(m_stack);
    m_stack->addWidget(m_shown.tree);
    m_stack->addWidget(m_dashboard);

    const QList<QWidget*> bars = { m_dateBar, m_scopeRow, m_reviewBars->rescheduleBar(), m_reviewBars->trashBar(),
                                   m_reviewBars->completedBar(), m_actionBar };
    // The bars do not set the pane's least width: a narrow window cuts them off
    // at the right instead of growing past the screen.
    for (QWidget* bar : bars)
        bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    // A list read only in part says so above its rows, while its rows are on show.
    m_failureBar = new NuListFailureBar(this);
    connect(m_shown.tree, &NuActionTreeWidget::shownListChecked, this, [this](const ActionModel* partlyRead) {
        m_failureBar->showFailureOf(m_stack->currentWidget() == m_shown.tree ? partlyRead : nullptr);
    });
    connect(m_stack, &QStackedWidget::currentChanged, m_shown.tree, &NuActionTreeWidget::refreshEmptyListNotice);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_dateBar);
    layout->addWidget(m_scopeRow);
    layout->addWidget(m_failureBar);
    layout->addWidget(m_stack, 1);
    for (QWidget* bar : bars.mid(2))
        layout->addWidget(bar);

    // The first model: an empty list until a library row is selected.
    reloadWithFilterApplied(false);
    composeAndSetLayout(false);
}

void NuActionDockWidget::createDateFilterBar()
{
    m_dateBar = new NuTaskDateBar(this);
    KyDateSegmentControl* control = m_dateBar->control();
    m_shown.dates = control;
    connect(control, &KySegmentControlBase::segmentSelected, this, &NuActionDockWidget::updateDateSegment);
    connect(control, &KyDateSegmentControl::updateSelectedSegment, this, &NuActionDockWidget::updateDateSegment);
    connect(control, &KyDateSegmentControl::itemDroppedOnSegment, m_dropHandler, &NuTaskDropHandler::dropOnDateSegment);
    // Badges of other widths, another least width.
    connect(m_dateBar, &NuTaskDateBar::badgesShown, this, [this] { updateGeometry(); });
}

// The reschedule bar with its menus, and the trash and completed bars.
void NuActionDockWidget::createReviewBars()
{
    m_reviewBars = new NuTaskReviewBars(m_shown, this);
    connect(m_reviewBars, &NuTaskReviewBars::emptyTrash, this, &NuActionDockWidget::emptyTrash);
    connect(m_reviewBars, &NuTaskReviewBars::moveAllCompletedToTrash, this,
            &NuActionDockWidget::moveAllCompletedToTrash);
    connect(m_reviewBars, &NuTaskReviewBars::reviewDateChanged, this, &NuActionDockWidget::showRescheduledList);
    connect(m_reviewBars, &NuTaskReviewBars::undoableActionTriggered, this,
            &NuActionDockWidget::undoableActionTriggered);
    m_reviewBars->renewReschedule(m_rescheduleBarType);
}

void NuActionDockWidget::createActionBar()
{
    m_actionBar = new NuTaskActionBar(this);
    connect(m_actionBar->addButton(), &KyActionBarButton::triggered, this, &NuActionDockWidget::addNewItemAsDefault);
    connect(m_actionBar->completedButton(), &KyActionBarButton::triggered, this,
            &NuActionDockWidget::toggleCompletedTriggered);
    connect(m_actionBar->structureButton(), &KyActionBarButton::triggered, this,
            &NuActionDockWidget::toggleTaskStructureTriggered);
    connect(m_actionBar->authorizeButton(), &KyActionBarButton::triggered, this,
            &NuActionDockWidget::requestAuthenticationTriggered);
    connect(m_actionBar->shareButton(), &KyActionBarButton::triggered, this, &NuActionDockWidget::shareTriggered);
    connect(m_actionBar->deleteButton(), &KyActionBarButton::triggered, this, &NuActionDockWidget::delSelectedItem);
    connect(m_actionBar->previewButton(), &KyActionBarButton::triggered, this, &NuActionDockWidget::previewTriggered);
}

QSize NuActionDockWidget::minimumSizeHint() const
{
    // The bars let the pane's layout squeeze them (they cut off rather than grow the
    // pane); the pane itself keeps the width at which each shown bar still reads.
    QSize least = QWidget::minimumSizeHint();
    int width = least.width();
    if (!m_dateBar->isHidden())
        width = qMax(width, m_dateBar->control()->minimumSizeHint().width());
    if (!m_actionBar->isHidden())
        width = qMax(width, m_actionBar->leastWidth());
    width = qMax(width, m_reviewBars->leastWidth());
    return QSize(width, least.height());
}

NuActionDockWidget::~NuActionDockWidget()
{
    m_shown.tree->setModel(nullptr);
    delete m_shown.model;
}

bool NuActionDockWidget::takesNewTasks() const
{
    return !m_shown.params.listUID.isEmpty() && TaskListKind::of(m_shown.params.listUID).takesNewTasks;
}

void NuActionDockWidget::addNewItem(NuTaskAdder::TaskType taskType)
{
    const QModelIndex row = m_adder->addItem(taskType);
    if (!row.isValid())
        return;
    emit deactivateFirstRun();
    // A row made current by the tree is passed on as itemSelectionChanged already.
    if (m_shown.tree->currentIndex() != row)
        emit itemSelectionChanged(row);
}

void NuActionDockWidget::updateActionBarButtons()
{
    if (!m_actionBar)
        return;
    const bool list = takesNewTasks();
    m_actionBar->offerEdits(list, list && m_shown.tree->canDeleteCurrentItem());
    m_reviewBars->followCurrentRow();
}

void NuActionDockWidget::reloadItemsBySelection(QString identifier, bool flag, TaskListParams::Kind kind, int aidFilter,
                                                int sort)
{
    // Another list takes the shown one away: not under a change that waits for the lock.
    const auto later = [this, identifier, flag, kind, aidFilter, sort] {
        reloadItemsBySelection(identifier, flag, kind, aidFilter, sort);
    };
    if (KyLockWait::putOff(this, "list", later))
        return;
    m_shown.params.listUID = identifier;
    m_shown.tree->setCurrentProjectUID(identifier, kind);
    m_shown.params.windowStart = QDateTime();
    m_shown.params.windowEnd = QDateTime();
    m_shown.params.windowEndExclusive = false;
    m_dateBar->clearSelection();
    m_shown.params.aidFilter = aidFilter;
    m_shown.params.sortOrder = static_cast<TaskListParams::SortOrder>(sort);
    m_shown.params.kind = kind;

    const int segment = NuTaskDateBar::segmentForAlias(identifier);
    if (segment >= 0) {
        // The bars and menus are laid out for the list asked for, an alias as a list of its own.
        composeAndSetLayout(true);
        // An alias is its list's row with a chosen segment: the segment's rows are loaded as
        // that list's, repeating series included, the same rows as a click on the segment.
        const bool alias = TaskListKind::rowListOf(identifier) != identifier;
        m_shown.params.listUID = TaskListKind::rowListOf(identifier);
        m_shown.tree->setCurrentProjectUID(m_shown.params.listUID, kind);
        if (segment < m_dateBar->control()->count()) {
            m_dateBar->control()->setSegmentSelected(segment, true, true);
        } else {
            // Without the date bar an alias still stands for its segment's window.
            if (alias)
                applySegmentWindow(segment);
            reloadWithFilterApplied(true);
        }
        return;
    }
    composeAndSetLayout(false);
    reloadWithFilterApplied(true);
    if (TaskListKind::of(identifier).page == TaskListKind::Dashboard)
        m_dashboard->composeLayout();
}

void NuActionDockWidget::reloadWithFilterApplied(bool rebuildDynamicFilter)
{
    // The model replaced goes, with its writer: not under a change that waits for the lock.
    const auto later = [this, rebuildDynamicFilter] { reloadWithFilterApplied(rebuildDynamicFilter); };
    if (m_shown.model && KyLockWait::putOff(this, "reload", later))
        return;
    m_shown.tree->prepareModelChange();
    TaskListScope::applyTo(*m_scopeRow->scopeBar(), m_shown.params, rebuildDynamicFilter);
    ActionModel* old = m_shown.model;
    QItemSelectionModel* oldSelection = m_shown.tree->selectionModel();
    // The connection may have been opened anew under its name (another database);
    // the handle kept from before then points at the closed one.
    m_db = QSqlDatabase::database(m_connectionName, false);
    // A long list shows its first rows at once and takes in the rest while the
    // window goes on; the model made next drops this one's load.
    const auto loading = StagedListLoad::mayHoldLongLists(m_db) ? ActionModel::Loading::InStages
                                                                : ActionModel::Loading::AtOnce;
    m_shown.model = new ActionModel(m_db, m_shown.params, loading, nullptr);
    m_scopeFollower->follow(m_shown.model);
    m_shown.tree->setCurrentProjectUID(m_shown.params.listUID, m_shown.params.kind);
    m_shown.tree->setModel(m_shown.model);
    for (int column = 1; column < m_shown.model->columnCount(QModelIndex()); ++column)
        m_shown.tree->setColumnHidden(column, true);
    m_shown.tree->expandParentRows();
    // Only the shown model's rows: one replaced may still take in a batch before it goes.
    ActionModel* shown = m_shown.model;
    connect(m_shown.model, &QAbstractItemModel::rowsInserted, this,
            [this, shown](const QModelIndex& parent, int first, int last) {
                if (shown == m_shown.model && !parent.isValid() && shown->isLoading())
                    m_shown.tree->expandParentRows(first, last);
            });
    m_shown.tree->selectionModel()->clear();
    connect(m_shown.tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { emit itemSelectionChanged(current); });
    // Whoever asked for the reload may still hold indexes of the old model.
    if (oldSelection)
        oldSelection->deleteLater();
    if (old) {
        // Its rows still to come are no longer wanted: the reading stops now.
        old->stopLoading();
        // Goes with the pane at the latest, should no later pass of the event loop come.
        old->setParent(this);
        old->deleteLater();
    }
    // The choices come from the whole list: offered again once it is in.
    if (rebuildDynamicFilter) {
        if (m_scopeRow->scopeBar()->selectedSelectionSegment() == TaskListScope::Contexts)
            reloadScopeBarForContexts();
        else
            reloadScopeBarForProjects();
    }
    if (m_actionBar) {
        m_actionBar->showFilters(m_shown.params);
        m_actionBar->offerCommands(m_showCompletedMenuEnabled, m_showTaskStructureMenuEnabled, m_shareMenuEnabled);
    }
    updateActionBarButtons();
}

// A list still coming offers what is in so far, and what all of it holds once it is in:
// the window does not wait for the rest.
void NuActionDockWidget::offerChoicesOnceLoaded(std::function<void()> offer)
{
    if (!m_shown.model->isLoading())
        return;
    m_offerOnceLoaded = std::move(offer);
    if (m_offersOnceLoaded == m_shown.model)
        return;
    m_offersOnceLoaded = m_shown.model;
    ActionModel* shown = m_shown.model;
    connect(m_shown.model, &ActionModel::loaded, this, [this, shown] {
        if (shown == m_shown.model && m_offerOnceLoaded)
            m_offerOnceLoaded();
    });
}

void NuActionDockWidget::reloadScopeBarForProjects(bool preserveSelection)
{
    Q_UNUSED(preserveSelection);
    TaskListScope::offerProjects(*m_scopeRow->scopeBar(), *m_shown.model);
    offerChoicesOnceLoaded([this] { TaskListScope::offerProjects(*m_scopeRow->scopeBar(), *m_shown.model); });
}

void NuActionDockWidget::reloadScopeBarForContexts(bool preserveSelection)
{
    Q_UNUSED(preserveSelection);
    TaskListScope::offerContexts(*m_scopeRow->scopeBar(), *m_shown.model);
    offerChoicesOnceLoaded([this] { TaskListScope::offerContexts(*m_scopeRow->scopeBar(), *m_shown.model); });
}

void NuActionDockWidget::libraryItemRenamed(const QString& uid, const QString& name)
{
    // Rows still to come take the new name as they come.
    if (m_shown.model)
        TaskListRenames::apply(*m_scopeRow->scopeBar(), *m_shown.model, uid, name);
}

void NuActionDockWidget::resetSearch(bool reload)
{
    m_scopeRow->clearSearch();
    m_shown.params.searchText.clear();
    if (!reload)
        return;
    reloadWithFilterApplied(true);
    refreshDateSegmentBadges();
}

void NuActionDockWidget::searchFor(const QString& text)
{
    m_shown.params.searchText = text;
    reloadWithFilterApplied(true);
    // The badges count what the segments show, which the search text narrows.
    refreshDateSegmentBadges();
}

void NuActionDockWidget::setAuthenticationLevel(int level, bool reload)
{
    m_shown.params.protectionLevel = level;
    m_actionBar->showLockLevel(level);
    m_dashboard->setProtectionLevel(level);
    if (!reload)
        return;
    reloadWithFilterApplied(true);
    refreshDateSegmentBadges();
    if (TaskListKind::of(m_shown.params.listUID).page == TaskListKind::Dashboard)
        m_dashboard->composeLayout();
}

void NuActionDockWidget::setItemSorting(int sort)
{
    if (sort == m_shown.params.sortOrder)
        return;
    m_shown.params.sortOrder = static_cast<TaskListParams::SortOrder>(sort);
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::setRescheduleDisplayBarType(KyRescheduleBarSetting::Type type)
{
    m_rescheduleBarType = type;
    emit rescheduleDisplayBarTypeChanged();
}

void NuActionDockWidget::updateAIDByMenuSelection(bool actions, bool information, bool decisions)
{
    m_shown.params.aidFilter = (actions ? TaskListParams::Actions : 0) | (information ? TaskListParams::Information : 0)
        | (decisions ? TaskListParams::Decisions : 0);
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::updateCompletedByMenuSelection(bool showCompleted)
{
    m_shown.params.completedFilter = showCompleted ? TaskListParams::OpenAndCompletedTasks : TaskListParams::OpenTasks;
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::updateTaskStructureByMenuSelection(bool showStructure)
{
    m_shown.params.structure = showStructure ? TaskListParams::Tree : TaskListParams::Flat;
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::dayBreakUpdate(bool reload)
{
    // The new day's list replaces the shown one, its bars and window with it.
    if (KyLockWait::putOff(this, "day", [this, reload] { dayBreakUpdate(reload); }))
        return;
    // Weekday texts and menus of the reschedule bar.
    m_reviewBars->renewReschedule(m_rescheduleBarType);
    if (!TaskListKind::of(m_shown.params.listUID).byReviewDate) {
        composeAndSetLayout(false);
        return;
    }
    // New day numbers, captions, today mark and badges.
    composeAndSetLayout(true);
    // A single day or Someday moves to the new day; the wider segments keep the window
    // they were chosen with until they are chosen again.
    const int selected = m_dateBar->control()->selectedSegment();
    if (reload && selected > 4) {
        applySegmentWindow(selected);
        reloadWithFilterApplied(true);
    }
}

TaskWriter::Result NuActionDockWidget::deletionStep(const QString& uid, bool redo)
{
    if (!m_shown.model)
        return {};
    const TaskWriter::Result done = KyUndoHistory::writeDeletionStep(m_shown.model->writer(), m_shown.model->target(uid), redo);
    // Only the task's own project list shows the change at once; every list's counts follow.
    if (!done.changed.isEmpty() && m_shown.model->getProjectUIDForActionUID(uid) == m_shown.params.listUID)
        reloadWithFilterApplied(true);
    return done;
}

void NuActionDockWidget::updateDateSegment(int segment)
{
    Q_UNUSED(segment);
    applySegmentWindow(m_dateBar->control()->selectedSegment());
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::applySegmentWindow(int segment)
{
    m_shown.params.windowStart = NuTaskDateBar::windowStart(segment);
    m_shown.params.windowEnd = NuTaskDateBar::windowEnd(segment);
    m_shown.params.windowEndExclusive =
        ReviewSegmentWindows::windowEndExclusive(KyReviewDateBarSetting::stored(), segment);
}

void NuActionDockWidget::composeAndSetLayout(bool filterByDay)
{
    const KyReviewDateBarSetting::Layout dateBar = KyReviewDateBarSetting::stored();
    if (dateBar == KyReviewDateBarSetting::NoBar) {
        m_dateBar->hide();
    } else {
        m_dateBar->setVisible(filterByDay);
        m_dateBar->layoutSegments(dateBar, [](QDate day) { return NuTaskDateBar::shortWeekday(day); });
        refreshDateSegmentBadges();
    }

    const TaskListKind& list = TaskListKind::of(m_shown.params.listUID);
    if (list.archive != TaskListKind::NotArchived) {
        const bool completed = list.archive == TaskListKind::CompletedTasks;
        m_scopeRow->show();
        m_reviewBars->showBars(false, !completed, completed);
        m_showCompletedMenuEnabled = false;
        m_showTaskStructureMenuEnabled = false;
        m_shareMenuEnabled = list.shareable;
        m_stack->setCurrentWidget(m_shown.tree);
    } else if (list.page == TaskListKind::Dashboard) {
        m_scopeRow->hide();
        m_reviewBars->showBars(false, false, false);
        m_showCompletedMenuEnabled = false;
        m_showTaskStructureMenuEnabled = false;
        m_shareMenuEnabled = list.shareable;
        m_stack->setCurrentWidget(m_dashboard);
    } else {
        m_scopeRow->show();
        m_reviewBars->showBars(m_rescheduleBarType != KyRescheduleBarSetting::NoBar, false, false);
        m_showCompletedMenuEnabled = true;
        m_shareMenuEnabled = list.shareable;
        m_showTaskStructureMenuEnabled = !list.spansProjects && m_shown.params.kind == TaskListParams::Kind::ProjectList;
        m_stack->setCurrentWidget(m_shown.tree);
    }
    emit filterCompletedMenuStatusChanged();
    emit filterTaskStructureMenuStatusChanged();
    emit filterShareMenuStatusChanged();
    emit addMenuStatusChanged();
    m_actionBar->offerCommands(m_showCompletedMenuEnabled, m_showTaskStructureMenuEnabled, m_shareMenuEnabled);
    // Other bars, other least width.
    updateGeometry();
}

void NuActionDockWidget::showRescheduledList()
{
    if (TaskListKind::of(m_shown.params.listUID).byReviewDate)
        composeAndSetLayout(true);
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::refreshDateSegmentBadges()
{
    m_dateBar->refreshBadges(m_shown.model, m_shown.params);
}
