#include "tasklist/nuactiondockwidget.h"

#include "models/actionmodel.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nuprojectdashboardwidget.h"
#include "tasklist/nutaskadder.h"
#include "tasklist/nutaskdrophandler.h"
#include "widgets/kysearchfield.h"
#include "storage/kychangefeed.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "output/kytasklisthtmlwriter.h"
#include "output/kytasklistmailtext.h"
#include "tasklist/nutasklistshare.h"
#include "storage/undoredoobject.h"
#include "tasklist/reschedulebar.h"
#include "tasklist/rescheduledates.h"
#include "tasklist/reschedulemenus.h"
#include "tasklist/reviewsegmentwindows.h"
#include "tasklist/taskrescheduler.h"
#include "tasklist/tasklistrenames.h"
#include "tasklist/tasklistscope.h"
#include "tasklist/trashrestore.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kydatesegmentfiller.h"
#include "widgets/kyfontfallback.h"
#include "widgets/kyscopebar.h"
#include "widgets/kysegmentcontrol.h"
#include "widgets/kytaglabel.h"

#include <QDropEvent>
#include <QTreeView>
#include <QUrl>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {
const QString kDashboard = QString(KyListIds::ProjectDashboard);
const QString kCompleted = QString(KyListIds::Completed);
const QString kDeleted = QString(KyListIds::Deleted);
}

NuActionDockWidget::NuActionDockWidget(QSqlDatabase db, QWidget* parent)
    : QWidget(parent)
    , m_db(db)
    , m_connectionName(db.connectionName())
{
    m_params.aidFilter = 0;
    m_stack = new QStackedWidget(this);
    m_tree = new NuActionTreeWidget(m_stack);
    m_adder = new NuTaskAdder(this);
    m_dropHandler = new NuTaskDropHandler(this);
    connect(m_dropHandler, &NuTaskDropHandler::itemCountInListChanged, this, &NuActionDockWidget::itemCountInListChanged);
    connect(m_dropHandler, &NuTaskDropHandler::itemCountForContextUIDChanged, this,
            &NuActionDockWidget::itemCountForContextUIDChanged);
    connect(m_dropHandler, &NuTaskDropHandler::itemSelectionChanged, this, &NuActionDockWidget::itemSelectionChanged);
    connect(m_dropHandler, &NuTaskDropHandler::itemDateChanged, this, &NuActionDockWidget::itemDateChanged);
    connect(m_dropHandler, &NuTaskDropHandler::deactivateFirstRun, this, &NuActionDockWidget::deactivateFirstRun);
    connect(m_tree, &NuActionTreeWidget::newItemDropped, this, &NuActionDockWidget::addNewDropItem);
    {
        QSettings settings;
        m_rescheduleBarType = settings.value(QStringLiteral("rescheduleReview"), 2).toInt();
    }
    connect(m_tree, &NuActionTreeWidget::itemListNeedsReload, this,
            qOverload<>(&NuActionDockWidget::reloadWithFilterApplied));
    // Counts shown in the date bar follow every committed change of a task,
    // after the models have followed it; the pane's own count signal asks for
    // them too (a change made behind the statement path).
    connect(KyChangeFeed::instance(), &KyChangeFeed::settled, this, [this](const KyChangeBatch& batch) {
        if (batch.touchesTasks())
            refreshDateSegmentBadges();
    });
    connect(this, &NuActionDockWidget::itemCountInListChanged, this, &NuActionDockWidget::refreshDateSegmentBadges);
    connect(this, &NuActionDockWidget::itemSelectionChanged, this, &NuActionDockWidget::updateActionBarButtons);
    // The ground comes from the palette: a style-sheet background makes the view add up
    // the height of every row above the visible ones on each paint of a long list.
    QPalette ground = m_tree->palette();
    ground.setColor(QPalette::Base, QColor(128, 132, 143));
    m_tree->setPalette(ground);
    m_tree->setStyleSheet(QStringLiteral(
        "QTreeView {selection-background-color: rgba(0,0,0,0)} "
        "QTreeView::branch:open:has-children:!has-siblings, QTreeView::branch:open:has-children:has-siblings, "
        "QTreeView::branch {border-image: none; image: none;}"));

    // Scope row: the scope bar and the search field side by side.
    m_scopeRow = new QWidget(this);
    m_scopeBar = new KyScopeBar(m_scopeRow);
    m_scopeBar->setSelectionLabel(tr("Scope:"));
    m_scopeBar->addSelectionSegment(tr("Projects"), QString(KyListIds::Projects));
    m_scopeBar->addSelectionSegment(tr("Contexts"), QString(KyListIds::Contexts));
    m_searchField = new KySearchField(nullptr);
    m_searchField->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_searchField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(0);
    connect(m_searchTimer, &QTimer::timeout, this, &NuActionDockWidget::startSearch);
    m_searchField->installEventFilter(this);
    connect(m_searchField, &QLineEdit::returnPressed, this, [this]() { m_searchAgain = true; });
    connect(m_searchField, &QLineEdit::returnPressed, this, &NuActionDockWidget::startSearch);
    connect(m_searchField, &QLineEdit::textChanged, this, &NuActionDockWidget::startSearch);
    connect(m_searchField, &KySearchField::clearClicked, this, [this]() { resetSearch(true); });
    connect(m_scopeBar, &KyScopeBar::selectionChanged, this, &NuActionDockWidget::scopebarSelectionChanged);
    connect(m_scopeBar, &KyScopeBar::filterChanged, this, &NuActionDockWidget::scopebarFilterChanged);
    auto* scopeLayout = new QHBoxLayout(m_scopeRow);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    scopeLayout->setSpacing(0);
    scopeLayout->addWidget(m_scopeBar, 1);
    scopeLayout->addWidget(m_searchField);

    // Bars, top to bottom after the list.
    m_dateFilterBar = createDateFilterBar();
    m_dateBarWidget = new QWidget(this);
    m_dateBarWidget->setLayout(m_dateFilterBar);

    m_rescheduleBar = createReviewBar();
    m_trashBar = createTwoSegmentBar(&m_trashSegmentControl, tr("Restore Item"), tr("Empty Trash"));
    connect(m_trashSegmentControl, &KySegmentControlBase::segmentSelected, this,
            &NuActionDockWidget::clickedReviewTrashSegment);
    m_completedBar = createTwoSegmentBar(&m_completedSegmentControl, tr("Archive completed"),
                                         tr("Trash all completed items"));
    connect(m_completedSegmentControl, &KySegmentControlBase::segmentSelected, this,
            &NuActionDockWidget::clickedReviewCompletedSegment);
    // Archiving has no work of its own: offered, it would do nothing.
    m_completedSegmentControl->setSegmentEnabled(0, false);
    m_actionBar = createActionBar();
    m_actionBarWidget = new QWidget(this);
    m_actionBarWidget->setLayout(m_actionBar);

    m_dashboard = new NuProjectDashboardWidget(m_stack);
    m_stack->addWidget(m_tree);
    m_stack->addWidget(m_dashboard);

    // The bars do not set the pane's least width: a narrow window cuts them off
    // at the right instead of growing past the screen.
    for (QWidget* bar : { m_dateBarWidget, m_scopeRow, m_rescheduleBar, m_trashBar, m_completedBar,
                          m_actionBarWidget })
        bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_dateBarWidget);
    layout->addWidget(m_scopeRow);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_rescheduleBar);
    layout->addWidget(m_trashBar);
    layout->addWidget(m_completedBar);
    layout->addWidget(m_actionBarWidget);

    // The first model: an empty list until a library row is selected.
    reloadWithFilterApplied(false);
    composeAndSetLayout(false);
}

QWidget* NuActionDockWidget::createTwoSegmentBar(KySegmentControl** control, const QString& first,
                                                 const QString& second)
{
    auto* bar = new QWidget(this);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(5);
    *control = new KySegmentControl(nullptr);
    (*control)->setCount(2);
    (*control)->setSelectionBehavior(KySegmentControlBase::SelectOne);
    (*control)->setIconSize(QSize(30, 10));
    (*control)->setSegmentText(0, first);
    (*control)->setSegmentText(1, second);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(*control, 0);
    row->addStretch(1);
    column->addLayout(row);
    column->addSpacing(7);
    return bar;
}

QHBoxLayout* NuActionDockWidget::createDateFilterBar()
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    m_dateSegmentControl = new KyDateSegmentControl(nullptr);
    m_dateSegmentControl->setSelectionBehavior(KySegmentControlBase::SelectOne);
    m_dateSegmentControl->setIconSize(QSize(30, 10));
    // In a pane narrower than the bar the segments share its width, so none
    // falls off the edge.
    m_dateSegmentControl->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The fillers carry the bar's ground to both edges of the pane.
    bar->addWidget(new KyDateSegmentFiller(nullptr), 1);
    bar->addWidget(m_dateSegmentControl, 0);
    bar->addWidget(new KyDateSegmentFiller(nullptr), 1);
    connect(m_dateSegmentControl, &KySegmentControlBase::segmentSelected, this, &NuActionDockWidget::updateDateSegment);
    connect(m_dateSegmentControl, &KyDateSegmentControl::updateSelectedSegment, this,
            &NuActionDockWidget::updateDateSegment);
    connect(m_dateSegmentControl, &KyDateSegmentControl::itemDroppedOnSegment, this,
            &NuActionDockWidget::moveDropItemToDateSegment);
    return bar;
}

QSize NuActionDockWidget::minimumSizeHint() const
{
    // The bars let the pane's layout squeeze them (they cut off rather than grow the
    // pane); the pane itself keeps the width at which each shown bar still reads.
    QSize least = QWidget::minimumSizeHint();
    int width = least.width();
    if (!m_dateBarWidget->isHidden())
        width = qMax(width, m_dateSegmentControl->minimumSizeHint().width());
    if (!m_actionBarWidget->isHidden()) {
        int buttons = 0;
        for (int i = 0; i < m_actionBar->count(); ++i) {
            if (QWidget* button = m_actionBar->itemAt(i)->widget())
                buttons += qMax(button->minimumSizeHint().width(), button->minimumWidth());
        }
        width = qMax(width, buttons);
    }
    for (QWidget* bar : { m_trashBar, m_completedBar }) {
        if (!bar->isHidden())
            width = qMax(width, bar->sizeHint().width());
    }
    return QSize(width, least.height());
}

QWidget* NuActionDockWidget::currentPage() const
{
    return m_stack->currentWidget();
}

NuActionDockWidget::~NuActionDockWidget()
{
    m_tree->setModel(nullptr);
    delete m_model;
}

QHBoxLayout* NuActionDockWidget::createActionBar()
{
    auto* bar = new QHBoxLayout;
    // One continuous dark bar: the blank buttons fill the gaps between the groups.
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    auto blank = [bar](bool expanding) {
        auto* button = new KyActionBarButton(0, QString(), QPixmap(), nullptr);
        button->setSizePolicy(expanding ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
        bar->addWidget(button);
    };
    // A button takes its label's width; a pane too narrow for the bar squeezes the
    // buttons down to their pictures, which shortens the labels instead of letting
    // one button cover the next.
    auto labelled = [bar](const QString& label, const char* picture) {
        auto* button = new KyActionBarButton(1, label, QPixmap(QString::fromLatin1(picture)), nullptr);
        button->setMinimumWidth(button->pixmap().width() + 8);
        bar->addWidget(button);
        return button;
    };
    blank(false);
    m_addButton = labelled(tr("Add Task"), ":icons2/actionBarIconAdd21px.png");
    connect(m_addButton, &KyActionBarButton::triggered, this, &NuActionDockWidget::addNewItemAsDefault);
    blank(true);
    m_completedButton = labelled(tr("Show Completed"), ":icons2/actionBarIconCheckboxOn21px.png");
    connect(m_completedButton, &KyActionBarButton::triggered, this, &NuActionDockWidget::toggleViewCompleted);
    m_structureButton = labelled(tr("Hide Structure"), ":icons2/actionBarIconStructureOff21px.png");
    connect(m_structureButton, &KyActionBarButton::triggered, this, &NuActionDockWidget::toggleViewTaskStructure);
    m_authorizeButton = labelled(tr("Authorize"), ":icons2/actionBarIconLockL0_21px.png");
    connect(m_authorizeButton, &KyActionBarButton::triggered, this, &NuActionDockWidget::requestViewAuthentication);
    blank(true);
    m_shareButton = labelled(tr("Share"), ":icons2/actionBarIconShare21px.png");
    connect(m_shareButton, &KyActionBarButton::triggered, this, &NuActionDockWidget::eventForwarderShareTriggered);
    m_deleteButton = labelled(tr("Delete"), ":icons2/actionBarIconDelete21px.png");
    connect(m_deleteButton, &KyActionBarButton::triggered, this, &NuActionDockWidget::delSelectedItem);
    blank(false);
    connect(labelled(tr("Preview"), ":icons2/actionBarIconPreview21px.png"), &KyActionBarButton::triggered, this,
            &NuActionDockWidget::eventForwarderPreviewTriggered);
    blank(false);
    return bar;
}

void NuActionDockWidget::addNewItem(int taskType)
{
    m_adder->addItem(taskType);
}

void NuActionDockWidget::addNewSubitem()
{
    m_adder->addSubitem();
}

void NuActionDockWidget::addNewItemAsDefault() { addNewItem(-1); }
void NuActionDockWidget::addNewItemAsAction() { addNewItem(0); }
void NuActionDockWidget::addNewItemAsInformation() { addNewItem(1); }
void NuActionDockWidget::addNewItemAsDecision() { addNewItem(2); }

void NuActionDockWidget::sendCurrentItemByEmail() { NuTaskListShare(this).sendCurrentItem(); }
void NuActionDockWidget::sendCurrentListByEmail() { NuTaskListShare(this).sendList(); }
void NuActionDockWidget::exportCurrentList() { NuTaskListShare(this).exportList(); }

QString NuActionDockWidget::composeMailBody(QModelIndex index, int depth) const
{
    return KyTaskListMailText::composeOutline(m_model, index, depth);
}

QString NuActionDockWidget::composeHTMLTRBody(QModelIndex index, int depth) const
{
    return KyTaskListHtmlWriter(m_model).composeRows(index, depth);
}

void NuActionDockWidget::eventForwarderShareTriggered() { emit shareTriggered(); }
void NuActionDockWidget::eventForwarderPreviewTriggered() { emit previewTriggered(); }
void NuActionDockWidget::delSelectedItem() { m_tree->delSelectedItem(); }

void NuActionDockWidget::updateActionBarButtons()
{
    if (!m_addButton)
        return;
    const bool list = !m_params.listUID.isEmpty() && m_params.listUID != kDashboard;
    m_addButton->setEnabled(list);
    m_deleteButton->setEnabled(list && m_tree->canDeleteCurrentItem());
    // Restore Item and the reschedule bar work on the current task only.
    m_trashSegmentControl->setSegmentEnabled(0, m_tree->currentIndex().isValid());
    const bool chosen = !TaskRescheduler::chosenRows(*m_tree).isEmpty();
    for (int i = 0; i < m_rescheduleSegmentControl->count(); ++i)
        m_rescheduleSegmentControl->setSegmentEnabled(i, chosen);
}

void NuActionDockWidget::reloadItemsBySelection(QString identifier, bool flag, int loadFlag, int aidFilter, int sort)
{
    Q_UNUSED(flag);
    m_params.listUID = identifier;
    m_tree->setCurrentProjectUID(identifier, loadFlag);
    m_params.windowStart = QDateTime();
    m_params.windowEnd = QDateTime();
    m_params.windowEndExclusive = false;
    for (int i = 0; i < m_dateSegmentControl->count(); ++i)
        m_dateSegmentControl->setSegmentSelected(i, false, false);
    m_params.aidFilter = aidFilter;
    m_params.sortOrder = static_cast<TaskListParams::SortOrder>(sort);
    m_params.kind = static_cast<TaskListParams::Kind>(loadFlag);

    QSettings settings;
    const bool shortLayout = settings.value(QStringLiteral("reviewTimeSelection"), 2).toInt() == 1;
    int segment = -1;
    if (identifier == KyListIds::ReviewNextSteps)
        segment = shortLayout ? 4 : 6;
    else if (identifier == KyListIds::ReviewOverdue)
        segment = 3;
    else if (identifier == KyListIds::ReviewToday)
        segment = shortLayout ? 5 : 6;
    else if (identifier == KyListIds::ReviewThisWeek)
        segment = 2;
    else if (identifier == KyListIds::ReviewSomeday)
        segment = shortLayout ? 7 : 11;

    if (segment >= 0) {
        composeAndSetLayout(true);
        if (segment < m_dateSegmentControl->count())
            m_dateSegmentControl->setSegmentSelected(segment, true, true);
        else
            reloadWithFilterApplied(true);
        // The aliases are Review Next Steps with a chosen segment.
        m_params.listUID = QString(KyListIds::ReviewNextSteps);
        m_tree->setCurrentProjectUID(m_params.listUID, loadFlag);
        return;
    }
    composeAndSetLayout(false);
    reloadWithFilterApplied(true);
    if (identifier == kDashboard)
        m_dashboard->composeLayout();
}

void NuActionDockWidget::reloadWithFilterApplied(bool rebuildDynamicFilter)
{
    m_tree->prepareModelChange();
    TaskListScope::applyTo(*m_scopeBar, m_params, rebuildDynamicFilter);
    ActionModel* old = m_model;
    QItemSelectionModel* oldSelection = m_tree->selectionModel();
    // The connection may have been opened anew under its name (another database);
    // the handle kept from before then points at the closed one.
    m_db = QSqlDatabase::database(m_connectionName, false);
    m_model = new ActionModel(m_db, m_params, nullptr);
    m_tree->setCurrentProjectUID(m_params.listUID, m_params.kind);
    m_tree->setModel(m_model);
    for (int column = 1; column < m_model->columnCount(QModelIndex()); ++column)
        m_tree->setColumnHidden(column, true);
    m_tree->expandParentRows();
    m_tree->selectionModel()->clear();
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { emit itemSelectionChanged(current); });
    // Whoever asked for the reload may still hold indexes of the old model.
    if (oldSelection)
        oldSelection->deleteLater();
    if (old)
        old->deleteLater();
    if (rebuildDynamicFilter)
        TaskListScope::offerChoices(*m_scopeBar, *m_model);
    updateToggleButtons();
    updateActionBarButtons();
}

void NuActionDockWidget::scopebarSelectionChanged()
{
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::scopebarFilterChanged()
{
    reloadWithFilterApplied(false);
}

void NuActionDockWidget::reloadScopeBarForProjects(bool preserveSelection)
{
    Q_UNUSED(preserveSelection);
    TaskListScope::offerProjects(*m_scopeBar, *m_model);
}

void NuActionDockWidget::reloadScopeBarForContexts(bool preserveSelection)
{
    Q_UNUSED(preserveSelection);
    TaskListScope::offerContexts(*m_scopeBar, *m_model);
}

void NuActionDockWidget::libraryItemRenamed(const QString& uid, const QString& name)
{
    if (m_model)
        TaskListRenames::apply(*m_scopeBar, *m_model, uid, name);
}

void NuActionDockWidget::updateToggleButtons()
{
    if (!m_completedButton)
        return;
    const bool showsCompleted = (int(m_params.completedFilter) & 2) != 0;
    m_completedButton->setLabel(showsCompleted ? tr("Hide Completed") : tr("Show Completed"));
    m_completedButton->setPixmap(QPixmap(showsCompleted ? QStringLiteral(":icons2/actionBarIconCheckboxOff21px.png")
                                                        : QStringLiteral(":icons2/actionBarIconCheckboxOn21px.png")));
    const bool flat = m_params.structure != TaskListParams::Tree;
    m_structureButton->setLabel(flat ? tr("Show Structure") : tr("Hide Structure"));
    m_structureButton->setPixmap(QPixmap(flat ? QStringLiteral(":icons2/actionBarIconStructureOn21px.png")
                                              : QStringLiteral(":icons2/actionBarIconStructureOff21px.png")));
    m_completedButton->setEnabled(m_showCompletedMenuEnabled);
    m_structureButton->setEnabled(m_showTaskStructureMenuEnabled);
    m_completedButton->update();
    m_structureButton->update();
}

void NuActionDockWidget::resetSearch(bool reload)
{
    {
        const QSignalBlocker quiet(m_searchField);
        m_searchField->setText(QString());
    }
    m_params.searchText.clear();
    if (reload)
        reloadWithFilterApplied(true);
}

bool NuActionDockWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchField) {
        if (event->type() == QEvent::KeyPress)
            m_keyInSearchField = true;
        else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut)
            m_keyInSearchField = false;
    }
    return QWidget::eventFilter(watched, event);
}

void NuActionDockWidget::startSearch()
{
    // A keystroke's search waits until the keys queued behind it are in the field,
    // so that a search made stale by the next key is never run.
    if (m_keyInSearchField && sender() != m_searchTimer) {
        m_keyInSearchField = false;
        m_searchTimer->start();
        return;
    }
    m_searchTimer->stop();
    const bool again = std::exchange(m_searchAgain, false);
    if (m_searchField->text() == m_params.searchText && !again)
        return;
    m_params.searchText = m_searchField->text();
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::setAuthenticationLevel(int level, bool reload)
{
    m_params.protectionLevel = level;
    if ((level >= 0 && level <= 5) || level == 99)
        m_authorizeButton->setPixmap(QPixmap(QStringLiteral(":icons2/actionBarIconLockL%1_21px.png").arg(level)));
    if (reload)
        reloadWithFilterApplied(true);
}

void NuActionDockWidget::requestViewAuthentication()
{
    emit requestAuthenticationTriggered();
}

void NuActionDockWidget::toggleViewCompleted()
{
    emit toggleCompletedTriggered();
}

void NuActionDockWidget::toggleViewTaskStructure()
{
    emit toggleTaskStructureTriggered();
}

void NuActionDockWidget::clickedReviewTrashSegment(int segment)
{
    // The deselection below comes back here and stops at this test.
    if (!m_trashSegmentControl->isSegmentSelected(segment))
        return;
    if (segment == 0) {
        const QString restored = TrashRestore::restoreCurrentTask(m_tree, m_model);
        if (!restored.isEmpty()) {
            emit itemCountInListChanged(restored);
            reloadWithFilterApplied(true);
        }
    } else if (segment == 1) {
        emit emptyTrash();
    }
    m_trashSegmentControl->setSegmentSelected(segment, false);
}

void NuActionDockWidget::clickedReviewCompletedSegment(int segment)
{
    if (!m_completedSegmentControl->isSegmentSelected(segment))
        return;
    // "Archive completed" has no work of its own.
    if (segment == 1)
        emit moveAllCompletedToTrash();
    m_completedSegmentControl->setSegmentSelected(segment, false);
}

void NuActionDockWidget::setItemSorting(int sort)
{
    if (sort == m_params.sortOrder)
        return;
    m_params.sortOrder = static_cast<TaskListParams::SortOrder>(sort);
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::setRescheduleDisplayBarType(int type)
{
    m_rescheduleBarType = type;
    emit rescheduleDisplayBarTypeChanged();
}

void NuActionDockWidget::updateAIDByMenuSelection(bool actions, bool information, bool decisions)
{
    m_params.aidFilter = (actions ? TaskListParams::Actions : 0) | (information ? TaskListParams::Information : 0)
        | (decisions ? TaskListParams::Decisions : 0);
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::updateCompletedByMenuSelection(bool showCompleted)
{
    m_params.completedFilter = static_cast<TaskListParams::CompletedFilter>(showCompleted ? 3 : 1);
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::updateTaskStructureByMenuSelection(bool showStructure)
{
    m_params.structure = showStructure ? TaskListParams::Tree : TaskListParams::Flat;
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::dayBreakUpdate(bool reload)
{
    // Weekday texts and menus of the reschedule bar.
    renewRescheduleBar();
    if (m_params.listUID != KyListIds::ReviewNextSteps) {
        composeAndSetLayout(false);
        return;
    }
    // New day numbers, captions, today mark and badges.
    composeAndSetLayout(true);
    // A single day or Someday moves to the new day; the wider segments keep the window
    // they were chosen with until they are chosen again.
    const int selected = m_dateSegmentControl->selectedSegment();
    if (reload && selected > 4) {
        ReviewSegmentWindows::applyWindow(&m_params, ReviewSegmentWindows::currentLayout(), selected,
                                          KyClock::currentDateTime());
        reloadWithFilterApplied(true);
    }
}

void NuActionDockWidget::deleteItemWithUID(QString uid)
{
    // Only the task's own project list shows the change at once; every list's counts follow.
    if (m_model) {
        m_model->checkAndMarkAsDeleted(uid);
        if (m_model->getProjectUIDForActionUID(uid) == m_params.listUID)
            reloadWithFilterApplied(true);
    }
    emit itemCountInListChanged(uid);
}

void NuActionDockWidget::undoDeleteItemWithUID(QString uid)
{
    if (m_model) {
        m_model->undeleteItem(uid);
        if (m_model->getProjectUIDForActionUID(uid) == m_params.listUID)
            reloadWithFilterApplied(true);
    }
    emit itemCountInListChanged(uid);
}

void NuActionDockWidget::addURLsDroppedOnProject(QDropEvent* event, QString projectUID, QString reviewDate,
                                                 QString contextUID)
{
    m_dropHandler->dropLinksOnProject(event, projectUID, reviewDate, contextUID);
}

void NuActionDockWidget::addNewDropItem(QDropEvent* event)
{
    m_dropHandler->dropOnTree(event);
}

void NuActionDockWidget::addNewItem(QUrl url, QString title)
{
    m_dropHandler->addLink(url, title);
}

void NuActionDockWidget::updateDateSegment(int segment)
{
    Q_UNUSED(segment);
    const int selected = m_dateSegmentControl->selectedSegment();
    ReviewSegmentWindows::applyWindow(&m_params, ReviewSegmentWindows::currentLayout(), selected,
                                      KyClock::currentDateTime());
    reloadWithFilterApplied(true);
}

QDateTime NuActionDockWidget::startDTSForSegment(int segment) const
{
    return ReviewSegmentWindows::windowStart(ReviewSegmentWindows::currentLayout(), segment,
                                             KyClock::currentDateTime());
}

QDateTime NuActionDockWidget::endDTSForSegment(int segment) const
{
    return ReviewSegmentWindows::windowEnd(ReviewSegmentWindows::currentLayout(), segment,
                                           KyClock::currentDateTime());
}

QDateTime NuActionDockWidget::getDateTimeForFilterSegment(int segment) const
{
    QSettings settings;
    return ReviewSegmentWindows::segmentDate(settings.value(QStringLiteral("reviewTimeSelection"), 2).toInt(),
                                             segment, KyClock::currentDateTime());
}

QString NuActionDockWidget::getWeekdayAsShortString(QDate date) const
{
    static const char* const names[] = { QT_TR_NOOP("MON"), QT_TR_NOOP("TUE"), QT_TR_NOOP("WED"),
                                         QT_TR_NOOP("THU"), QT_TR_NOOP("FRI"), QT_TR_NOOP("SAT"),
                                         QT_TR_NOOP("SUN") };
    if (!date.isValid())
        return QString();
    return tr(names[date.dayOfWeek() - 1]);
}

QString NuActionDockWidget::getWeekdayAsString(QDate date) const
{
    static const char* const names[] = { QT_TR_NOOP("Monday"), QT_TR_NOOP("Tuesday"), QT_TR_NOOP("Wednesday"),
                                         QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"), QT_TR_NOOP("Saturday"),
                                         QT_TR_NOOP("Sunday") };
    if (!date.isValid())
        return QString();
    return tr(names[date.dayOfWeek() - 1]);
}

void NuActionDockWidget::moveDropItemToDateSegment(QDropEvent* event, int segment)
{
    m_dropHandler->dropOnDateSegment(event, segment);
}

void NuActionDockWidget::composeAndSetLayout(bool filterByDay)
{
    QSettings settings;
    const int setting = settings.value(QStringLiteral("reviewTimeSelection"), 2).toInt();
    if (setting == 0) {
        m_dateBarWidget->hide();
    } else {
        m_dateBarWidget->setVisible(filterByDay);
        layoutDateSegments(setting);
    }

    const QString& list = m_params.listUID;
    if (list == kCompleted || list == kDeleted) {
        const bool completed = list == kCompleted;
        m_scopeRow->show();
        m_rescheduleBar->hide();
        m_completedBar->setVisible(completed);
        m_trashBar->setVisible(!completed);
        m_showCompletedMenuEnabled = false;
        m_showTaskStructureMenuEnabled = false;
        m_shareMenuEnabled = true;
        m_stack->setCurrentWidget(m_tree);
    } else if (list == kDashboard) {
        m_scopeRow->hide();
        m_rescheduleBar->hide();
        m_completedBar->hide();
        m_trashBar->hide();
        m_showCompletedMenuEnabled = false;
        m_showTaskStructureMenuEnabled = false;
        m_shareMenuEnabled = false;
        m_stack->setCurrentWidget(m_dashboard);
    } else {
        m_scopeRow->show();
        m_rescheduleBar->setVisible(m_rescheduleBarType != 0);
        m_completedBar->hide();
        m_trashBar->hide();
        m_showCompletedMenuEnabled = true;
        m_shareMenuEnabled = true;
        const bool reviewList = list == KyListIds::ReviewNextSteps || list == KyListIds::ReviewFlagged
            || list == KyListIds::ReviewEverything;
        m_showTaskStructureMenuEnabled = !reviewList && m_params.kind == TaskListParams::ProjectList;
        m_stack->setCurrentWidget(m_tree);
    }
    emit filterCompletedMenuStatusChanged();
    emit filterTaskStructureMenuStatusChanged();
    emit filterShareMenuStatusChanged();
    m_completedButton->setEnabled(m_showCompletedMenuEnabled);
    m_structureButton->setEnabled(m_showTaskStructureMenuEnabled);
    m_shareButton->setEnabled(m_shareMenuEnabled);
    // Other bars, other least width.
    updateGeometry();
}

void NuActionDockWidget::layoutDateSegments(int setting)
{
    const ReviewSegmentWindows::Layout layout = ReviewSegmentWindows::layoutForSetting(setting);
    const bool isShort = layout == ReviewSegmentWindows::Short;
    const int count = ReviewSegmentWindows::segmentCount(layout);
    m_dateSegmentControl->setCount(count);
    const QDate today = KyClock::currentDate();
    const auto twoDigits = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    for (int index = 0; index < count; ++index) {
        m_dateSegmentControl->setSegmentIcon(index, QIcon());
        const int segment = ReviewSegmentWindows::longIndex(layout, index);
        QString text;
        QString tag;
        switch (segment) {
        case 0: tag = tr("Everything"); break;
        case 1: text = twoDigits(today.month()); tag = tr("Month"); break;
        case 2: text = twoDigits(today.weekNumber()); tag = tr("Week"); break;
        case 3: tag = tr("Overdue"); break;
        case 4: tag = tr("Upcoming"); break;
        case 6: text = twoDigits(today.day()); tag = QStringLiteral("Today"); break;
        case 11: tag = tr("Someday"); break;
        default: {
            const QDate day = today.addDays(ReviewSegmentWindows::dayOffset(segment));
            text = twoDigits(day.day());
            tag = getWeekdayAsShortString(day);
        }
        }
        m_dateSegmentControl->setSegmentText(index, text);
        m_dateSegmentControl->setSegmentTag(index, tag);
    }
    m_dateSegmentControl->setTodaySegment(isShort ? 5 : 6);
    refreshDateSegmentBadges();
}

void NuActionDockWidget::refreshDateSegmentBadges()
{
    const int count = m_dateSegmentControl->count();
    // A hidden bar's badges are counted when it is shown again.
    if (count == 0 || !m_model || m_dateBarWidget->isHidden())
        return;
    const ReviewSegmentWindows::Layout layout = count == 8 ? ReviewSegmentWindows::Short : ReviewSegmentWindows::Long;
    KyTagLabel tagLabel;
    tagLabel.setLabelStyle(2);
    const QDateTime now = KyClock::currentDateTime();
    TaskListParams counted;
    counted.listUID = QString(KyListIds::ReviewNextSteps);
    counted.kind = m_params.kind;
    counted.searchText = m_params.searchText;
    counted.aidFilter = TaskListParams::AllTypes;
    for (int index = 0; index < count; ++index) {
        const int segment = ReviewSegmentWindows::longIndex(layout, index);
        const bool badge = segment == 1 || segment == 2 || (segment >= 5 && segment <= 10);
        if (!badge)
            continue;
        ReviewSegmentWindows::applyWindow(&counted, layout, index, now);
        const int tasks = m_model->getCountForModel(counted);
        m_dateSegmentControl->setSegmentIcon(index, QIcon(tagLabel.composeNumberTag(tasks, 0)));
    }
    updateGeometry();
}

QWidget* NuActionDockWidget::createReviewBar()
{
    m_reschedule = new RescheduleBar(this);
    m_rescheduleSegmentControl = m_reschedule->segmentControl();
    renewRescheduleBar();
    connect(m_rescheduleSegmentControl, &KySegmentControlBase::segmentSelected, this,
            &NuActionDockWidget::clickedReviewSegment);
    connect(m_reschedule, &RescheduleBar::hourMenuTriggered, this,
            &NuActionDockWidget::clickedReviewSegmentRescheduleToHourMenu);
    connect(m_reschedule, &RescheduleBar::dateMenuTriggered, this,
            &NuActionDockWidget::clickedReviewSegmentRescheduleToDateMenu);
    connect(m_reschedule, &RescheduleBar::rescheduleRequested, this, &NuActionDockWidget::rescheduleChosenTasks);
    return m_reschedule;
}

void NuActionDockWidget::renewRescheduleBar()
{
    const QDate today = KyClock::currentDate();
    m_reschedule->setWeekdayTexts(getWeekdayAsString(today.addDays(2)), getWeekdayAsString(today.addDays(3)));
    m_reschedule->renewMenus(m_rescheduleBarType == 2, KyClock::currentDateTime());
}

QMenu* NuActionDockWidget::createHoursMenuForSegment(int segment)
{
    QMenu* menu = RescheduleMenus::hoursMenu(segment);
    connect(menu, &QMenu::triggered, this, &NuActionDockWidget::clickedReviewSegmentRescheduleToHourMenu);
    return menu;
}

QMenu* NuActionDockWidget::createDaysMenuForSegment(int)
{
    QMenu* menu = RescheduleMenus::daysMenu(KyClock::currentDateTime());
    connect(menu, &QMenu::triggered, this, &NuActionDockWidget::clickedReviewSegmentRescheduleToDateMenu);
    return menu;
}

QMenu* NuActionDockWidget::createWeeksMenuForSegment(int)
{
    QMenu* menu = RescheduleMenus::weeksMenu(KyClock::currentDateTime());
    connect(menu, &QMenu::triggered, this, &NuActionDockWidget::clickedReviewSegmentRescheduleToDateMenu);
    return menu;
}

QMenu* NuActionDockWidget::createMonthsMenuForSegment(int)
{
    QMenu* menu = RescheduleMenus::monthsMenu(KyClock::currentDateTime());
    connect(menu, &QMenu::triggered, this, &NuActionDockWidget::clickedReviewSegmentRescheduleToDateMenu);
    return menu;
}

QDateTime NuActionDockWidget::reviewDTSForSegment(int segment) const
{
    return RescheduleDates::forSegment(segment, KyClock::currentDateTime());
}

void NuActionDockWidget::clickedReviewSegment(int newseg)
{
    m_reschedule->segmentClicked(newseg);
}

void NuActionDockWidget::clickedReviewSegmentRescheduleToHourMenu(QAction* tAction)
{
    m_reschedule->hourChosen(tAction);
}

void NuActionDockWidget::clickedReviewSegmentRescheduleToDateMenu(QAction* tAction)
{
    m_reschedule->dateChosen(tAction);
}

void NuActionDockWidget::rescheduleChosenTasks(const QDateTime& date)
{
    if (!m_model || TaskRescheduler::chosenRows(*m_tree).isEmpty())
        return;
    // An editor open on the row writes first; the new date then wins.
    m_tree->prepareModelChange();
    const QList<KyUndoRecord::DateChange> changes =
        TaskRescheduler(*m_model).reschedule(TaskRescheduler::chosenRows(*m_tree), date);
    if (m_params.listUID == KyListIds::ReviewNextSteps)
        composeAndSetLayout(true);
    reloadWithFilterApplied(true);
    emit itemDateChanged();
    if (!changes.isEmpty()) {
        UndoRedoObject record(KyUndoRecord::reviewDatesChanged(changes));
        emit undoableActionTriggered(&record);
    }
}
