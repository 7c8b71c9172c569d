#ifndef NUTASKREVIEWBARS_H
#define NUTASKREVIEWBARS_H

#include <QObject>
#include <QString>

#include "storage/kyreschedulebarsetting.h"

class KySegmentControl;
class QDateTime;
class QMenu;
class QWidget;
class RescheduleBar;
class UndoRedoObject;
struct ShownTaskList;

// The bars under the task list, rows of push segments that act on the list: the
// reschedule bar, which gives the chosen tasks a new review date, the trash bar
// (Restore Item, Empty Trash) and the completed bar (Trash all completed items).
// The pane shows the ones its list needs; their segments and menus act here.
class NuTaskReviewBars : public QObject
{
    Q_OBJECT
public:
    // The bars are made as pane's children; they act on the list shown.
    NuTaskReviewBars(const ShownTaskList& shown, QWidget* pane);

    RescheduleBar* rescheduleBar() const { return m_reschedule; }
    KySegmentControl* rescheduleControl() const;
    QWidget* trashBar() const { return m_trashBar; }
    KySegmentControl* trashControl() const { return m_trashControl; }
    QWidget* completedBar() const { return m_completedBar; }
    KySegmentControl* completedControl() const { return m_completedControl; }

    void showBars(bool reschedule, bool trash, bool completed);
    // Weekday texts and menus of the reschedule bar for today; hour menus only for
    // WithHourMenus.
    void renewReschedule(KyRescheduleBarSetting::Type barType);
    // Menus of the reschedule bar, without parent; their choices reschedule the chosen tasks.
    QMenu* hoursMenu(int segment);
    QMenu* daysMenu();
    QMenu* weeksMenu();
    QMenu* monthsMenu();
    // Restore Item and the reschedule segments work on the tree's current task only.
    void followCurrentRow();
    // The width at which the shown trash or completed bar still reads.
    int leastWidth() const;

signals:
    void emptyTrash();
    void moveAllCompletedToTrash();
    void undoableActionTriggered(UndoRedoObject* undoObject);
    // The chosen tasks got a new review date: the list and the date bar are to be
    // shown anew (before the step is offered to Undo).
    void reviewDateChanged();

private:
    QWidget* makeTwoSegmentBar(KySegmentControl** control, const QString& first, const QString& second);
    void rescheduleChosenTasks(const QDateTime& date);
    void trashSegmentClicked(int segment);
    void completedSegmentClicked(int segment);

    const ShownTaskList& m_shown;
    QWidget* m_pane;
    RescheduleBar* m_reschedule = nullptr;
    QWidget* m_trashBar = nullptr;
    KySegmentControl* m_trashControl = nullptr;
    QWidget* m_completedBar = nullptr;
    KySegmentControl* m_completedControl = nullptr;
};

#endif // NUTASKREVIEWBARS_H
