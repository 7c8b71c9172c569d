#include "tasklist/nutaskreviewbars.h"

#include "models/actionmodel.h"
#include "models/tasklistkind.h"
#include "storage/kyclock.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/rescheduledates.h"
#include "tasklist/reschedulebar.h"
#include "tasklist/reschedulemenus.h"
#include "tasklist/taskrescheduler.h"
#include "tasklist/trashrestore.h"
#include "widgets/kysegmentcontrol.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

NuTaskReviewBars::NuTaskReviewBars(NuActionDockWidget* pane)
    : QObject(pane),
      m_pane(pane)
{
    m_reschedule = new RescheduleBar(pane);
    connect(m_reschedule, &RescheduleBar::rescheduleRequested, this, &NuTaskReviewBars::rescheduleChosenTasks);
    m_reschedule->setSegmentDates([pane](int segment) { return pane->reviewDTSForSegment(segment); });
    m_trashBar = makeTwoSegmentBar(&m_trashControl, tr("Restore Item"), tr("Empty Trash"));
    m_completedBar = makeTwoSegmentBar(&m_completedControl, tr("Archive completed"), tr("Trash all completed items"));
    // Archiving has no work of its own: offered, it would do nothing.
    m_completedControl->setSegmentEnabled(0, false);
}

QWidget* NuTaskReviewBars::makeTwoSegmentBar(KySegmentControl** control, const QString& first, const QString& second)
{
    auto* bar = new QWidget(m_pane);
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

KySegmentControl* NuTaskReviewBars::rescheduleControl() const
{
    return m_reschedule->segmentControl();
}

void NuTaskReviewBars::showBars(bool reschedule, bool trash, bool completed)
{
    m_reschedule->setVisible(reschedule);
    m_trashBar->setVisible(trash);
    m_completedBar->setVisible(completed);
}

void NuTaskReviewBars::renewReschedule(int barType)
{
    const QDate today = KyClock::currentDate();
    m_reschedule->setWeekdayTexts(m_pane->getWeekdayAsString(today.addDays(2)),
                                  m_pane->getWeekdayAsString(today.addDays(3)));
    // The pane's menu builders: their choices reach the pane's slots.
    m_reschedule->renewMenus(barType == RescheduleDates::WithHourMenus, [this](int segment) {
        switch (segment) {
        case RescheduleDates::ByDays:
            return m_pane->createDaysMenuForSegment(segment);
        case RescheduleDates::ByWeeks:
            return m_pane->createWeeksMenuForSegment(segment);
        case RescheduleDates::ByMonths:
            return m_pane->createMonthsMenuForSegment(segment);
        default:
            return m_pane->createHoursMenuForSegment(segment);
        }
    });
}

QMenu* NuTaskReviewBars::hoursMenu(int segment)
{
    QMenu* menu = RescheduleMenus::hoursMenu(segment);
    connect(menu, &QMenu::triggered, m_pane, &NuActionDockWidget::clickedReviewSegmentRescheduleToHourMenu);
    return menu;
}

QMenu* NuTaskReviewBars::daysMenu()
{
    QMenu* menu = RescheduleMenus::daysMenu(KyClock::currentDateTime());
    connect(menu, &QMenu::triggered, m_pane, &NuActionDockWidget::clickedReviewSegmentRescheduleToDateMenu);
    return menu;
}

QMenu* NuTaskReviewBars::weeksMenu()
{
    QMenu* menu = RescheduleMenus::weeksMenu(KyClock::currentDateTime());
    connect(menu, &QMenu::triggered, m_pane, &NuActionDockWidget::clickedReviewSegmentRescheduleToDateMenu);
    return menu;
}

QMenu* NuTaskReviewBars::monthsMenu()
{
    QMenu* menu = RescheduleMenus::monthsMenu(KyClock::currentDateTime());
    connect(menu, &QMenu::triggered, m_pane, &NuActionDockWidget::clickedReviewSegmentRescheduleToDateMenu);
    return menu;
}

void NuTaskReviewBars::followCurrentRow()
{
    const NuActionTreeWidget& tree = *m_pane->actionTreeWidget();
    m_trashControl->setSegmentEnabled(0, tree.currentIndex().isValid());
    const bool chosen = !TaskRescheduler::chosenRows(tree).isEmpty();
    KySegmentControl* reschedule = rescheduleControl();
    for (int i = 0; i < reschedule->count(); ++i)
        reschedule->setSegmentEnabled(i, chosen);
}

int NuTaskReviewBars::leastWidth() const
{
    int width = 0;
    for (QWidget* bar : { m_trashBar, m_completedBar }) {
        if (!bar->isHidden())
            width = qMax(width, bar->sizeHint().width());
    }
    return width;
}

void NuTaskReviewBars::trashSegmentClicked(int segment)
{
    // The deselection below comes back here and stops at this test.
    if (!m_trashControl->isSegmentSelected(segment))
        return;
    if (segment == 0) {
        // The restored row leaves the list as its change comes back (nothing is read again),
        // and the current task with it: no other row becomes the one to restore next.
        if (!TrashRestore::restoreCurrentTask(m_pane->actionTreeWidget(), m_pane->actionModel()).isEmpty()) {
            QCoreApplication::sendPostedEvents(m_pane->actionModel(), QEvent::MetaCall);
            m_pane->actionTreeWidget()->selectionModel()->clear();
            followCurrentRow();
        }
    } else if (segment == 1) {
        emit emptyTrash();
    }
    m_trashControl->setSegmentSelected(segment, false);
}

void NuTaskReviewBars::completedSegmentClicked(int segment)
{
    if (!m_completedControl->isSegmentSelected(segment))
        return;
    // "Archive completed" has no work of its own.
    if (segment == 1)
        emit moveAllCompletedToTrash();
    m_completedControl->setSegmentSelected(segment, false);
}

void NuTaskReviewBars::rescheduleChosenTasks(const QDateTime& date)
{
    ActionModel* model = m_pane->actionModel();
    NuActionTreeWidget* tree = m_pane->actionTreeWidget();
    if (!model || TaskRescheduler::chosenRows(*tree).isEmpty())
        return;
    // An editor open on the row writes first; the new date then wins.
    tree->prepareModelChange();
    const TaskWriter::Result done = TaskRescheduler(*model).reschedule(TaskRescheduler::chosenRows(*tree), date);
    if (TaskListKind::of(m_pane->currentListUID()).byReviewDate)
        m_pane->composeAndSetLayout(true);
    m_pane->reloadWithFilterApplied(true);
    for (const KyUndoRecord& step : done.undo) {
        UndoRedoObject record(step);
        emit undoableActionTriggered(&record);
    }
}
