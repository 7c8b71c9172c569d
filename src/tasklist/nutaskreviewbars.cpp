/*
 * Builds the three bars and turns clicks on them into changes of the shown list. Reschedule
 * segments and menu entries pass through RescheduleBar, whose rescheduleRequested brings the date
 * to rescheduleChosenTasks. Trash and completed segments come straight to their click handlers,
 * which do the work or emit a signal and then release the segment. renewReschedule builds texts
 * and menus for the current day, and followCurrentRow matches the enabled segments to the tree's
 * rows, so both must be called again when the day or the chosen row changes.
 */
#include "tasklist/nutaskreviewbars.h"

#include "models/actionmodel.h"
#include "storage/kyclock.h"
#include "storage/kyreschedulebarsetting.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskdatebar.h"
#include "tasklist/rescheduledates.h"
#include "tasklist/reschedulebar.h"
#include "tasklist/reschedulemenus.h"
#include "tasklist/showntasklist.h"
#include "tasklist/taskrescheduler.h"
#include "tasklist/trashrestore.h"
#include "widgets/kysegmentcontrol.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

// The pane is the QObject parent and deletes this object with itself. shown is kept by reference
// and must live as long.
NuTaskReviewBars::NuTaskReviewBars(const ShownTaskList& shown, QWidget* pane)
    : QObject(pane),
      m_shown(shown),
      m_pane(pane)
{
    m_reschedule = new RescheduleBar(pane);
    connect(m_reschedule, &RescheduleBar::rescheduleRequested, this, &NuTaskReviewBars::rescheduleChosenTasks);
    // The date a segment gives from now; invalid for Someday.
    m_reschedule->setSegmentDates(
        [](int segment) { return RescheduleDates::forSegment(segment, KyClock::currentDateTime()); });
    m_trashBar = makeTwoSegmentBar(&m_trashControl, tr("Restore Item"), tr("Empty Trash"));
    m_completedBar = makeTwoSegmentBar(&m_completedControl, tr("Archive completed"), tr("Trash all completed items"));
    // Archiving has no work of its own: offered, it would do nothing.
    m_completedControl->setSegmentEnabled(0, false);
    // The bar gets the click first, because it holds the dates set above and turns a segment into
    // one.
    connect(rescheduleControl(), &KySegmentControlBase::segmentSelected, m_reschedule, &RescheduleBar::segmentClicked);
    connect(m_trashControl, &KySegmentControlBase::segmentSelected, this, &NuTaskReviewBars::trashSegmentClicked);
    connect(m_completedControl, &KySegmentControlBase::segmentSelected, this,
            &NuTaskReviewBars::completedSegmentClicked);
}

// Returns the bar, a child of the pane, and hands the control back through the pointer. The
// segment numbers 0 and 1 follow the order of the two texts, and the click handlers test for these
// numbers.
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
    // Equal stretches on both sides keep the control centred at its own width.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(*control, 0);
    row->addStretch(1);
    // The control was made without a parent; adding its row to the bar's layout makes the bar its
    // parent and so its owner.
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

void NuTaskReviewBars::renewReschedule(KyRescheduleBarSetting::Type barType)
{
    // The two weekday texts are for two and three days ahead: on a Monday they name Wednesday and
    // Thursday.
    const QDate today = KyClock::currentDate();
    m_reschedule->setWeekdayTexts(NuTaskDateBar::longWeekday(today.addDays(2)),
                                  NuTaskDateBar::longWeekday(today.addDays(3)));
    // The bar calls back with a segment number for the menu it wants. Days, weeks and months have
    // menus of their own; another segment gets the hour menu for its number.
    m_reschedule->renewMenus(barType == KyRescheduleBarSetting::WithHourMenus, [this](int segment) {
        switch (segment) {
        case RescheduleDates::ByDays:
            return daysMenu();
        case RescheduleDates::ByWeeks:
            return weeksMenu();
        case RescheduleDates::ByMonths:
            return monthsMenu();
        default:
            return hoursMenu(segment);
        }
    });
}

QMenu* NuTaskReviewBars::hoursMenu(int segment)
{
    QMenu* menu = RescheduleMenus::hoursMenu(segment);
    // An hour entry goes to hourChosen, while entries of the day, week and month menus go to
    // dateChosen.
    connect(menu, &QMenu::triggered, m_reschedule, &RescheduleBar::hourChosen);
    return menu;
}

QMenu* NuTaskReviewBars::daysMenu()
{
    // The entries are worked out from the time passed here, so a menu kept past midnight still
    // offers the dates of the day it was built.
    QMenu* menu = RescheduleMenus::daysMenu(KyClock::currentDateTime());
    connect(menu, &QMenu::triggered, m_reschedule, &RescheduleBar::dateChosen);
    return menu;
}

QMenu* NuTaskReviewBars::weeksMenu()
{
    QMenu* menu = RescheduleMenus::weeksMenu(KyClock::currentDateTime());
    connect(menu, &QMenu::triggered, m_reschedule, &RescheduleBar::dateChosen);
    return menu;
}

QMenu* NuTaskReviewBars::monthsMenu()
{
    QMenu* menu = RescheduleMenus::monthsMenu(KyClock::currentDateTime());
    connect(menu, &QMenu::triggered, m_reschedule, &RescheduleBar::dateChosen);
    return menu;
}

void NuTaskReviewBars::followCurrentRow()
{
    const NuActionTreeWidget& tree = *m_shown.tree;
    m_trashControl->setSegmentEnabled(0, tree.currentIndex().isValid());
    // Restore Item asks for a current index, the reschedule segments for chosen rows. These are
    // separate tests, and rescheduleChosenTasks repeats the second before it acts.
    const bool chosen = !TaskRescheduler::chosenRows(tree).isEmpty();
    KySegmentControl* reschedule = rescheduleControl();
    for (int i = 0; i < reschedule->count(); ++i)
        reschedule->setSegmentEnabled(i, chosen);
}

// Takes the wider of the trash and completed bars: hints of 220 and 300 give 300, or 220 when the
// second is hidden. With both hidden the result is 0, which sets no limit.
int NuTaskReviewBars::leastWidth() const
{
    int width = 0;
    for (QWidget* bar : { m_trashBar, m_completedBar }) {
        // isHidden tells whether the bar itself was hidden, so a bar set to show counts even
        // before the pane is on screen.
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
        if (!TrashRestore::restoreCurrentTask(m_shown.tree, m_shown.model).isEmpty()) {
            // Calls queued for the model are delivered now, so the row is gone before the
            // selection is cleared. Cleared first, the tree could still make a neighbour current
            // when the row leaves.
            QCoreApplication::sendPostedEvents(m_shown.model, QEvent::MetaCall);
            m_shown.tree->selectionModel()->clear();
            // With no current row left, this turns Restore Item off.
            followCurrentRow();
        }
    } else if (segment == 1) {
        emit emptyTrash();
    }
    // The segment works as a push button: unless it is released, it stays selected after its work
    // is done.
    m_trashControl->setSegmentSelected(segment, false);
}

void NuTaskReviewBars::completedSegmentClicked(int segment)
{
    // Releasing the segment at the end can signal again; this test ends that second call before it
    // repeats the work.
    if (!m_completedControl->isSegmentSelected(segment))
        return;
    // "Archive completed" has no work of its own.
    if (segment == 1)
        emit moveAllCompletedToTrash();
    m_completedControl->setSegmentSelected(segment, false);
}

void NuTaskReviewBars::rescheduleChosenTasks(const QDateTime& date)
{
    ActionModel* model = m_shown.model;
    NuActionTreeWidget* tree = m_shown.tree;
    if (!model || TaskRescheduler::chosenRows(*tree).isEmpty())
        return;
    // An editor open on the row writes first; the new date then wins.
    tree->prepareModelChange();
    // The rows are asked for again instead of being kept from the test above, because the editor's
    // write may have changed the model in between.
    const TaskWriter::Result done = TaskRescheduler(*model).reschedule(TaskRescheduler::chosenRows(*tree), date);
    emit reviewDateChanged();
    for (const KyUndoRecord& step : done.undo) {
        // The record lives for one turn of the loop, so a receiver must take what it needs before
        // the signal returns.
        UndoRedoObject record(step);
        emit undoableActionTriggered(&record);
    }
}
