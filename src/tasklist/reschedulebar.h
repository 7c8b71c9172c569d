#ifndef RESCHEDULEBAR_H
#define RESCHEDULEBAR_H

#include <QDateTime>
#include <QWidget>

#include <functional>

class KySegmentControl;
class QAction;
class QLabel;
class QMenu;

// The "Schedule Next Review" bar under the task list: a row of push segments
// (Today, Tomorrow, the two weekdays after, By Days, By Weeks, By Months,
// Someday) that give the chosen tasks a new review date. The far segments carry
// menus of days, weeks and months; in the hour mode the first four carry menus
// of the hours of their day.
//
// The bar only works out the date; rescheduleRequested hands it to whoever
// writes it. A segment never stays selected.
class RescheduleBar : public QWidget
{
    Q_OBJECT
public:
    explicit RescheduleBar(QWidget* parent = nullptr);

    KySegmentControl* segmentControl() const { return m_control; }
    QLabel* caption() const { return m_caption; }

    void setWeekdayTexts(const QString& inTwoDays, const QString& inThreeDays);
    // New menus from menuFor(segment): hour menus on the first four segments only
    // with hourMenus (the others lose theirs), days, weeks and months always. The
    // maker wires each menu's choices to whoever acts on them.
    void renewMenus(bool hourMenus, const std::function<QMenu*(int segment)>& menuFor);
    // The review date a segment gives (invalid: no review date); without it
    // segments and hour entries request nothing.
    void setSegmentDates(std::function<QDateTime(int segment)> dateFor) { m_dateFor = std::move(dateFor); }

    // A segment was selected: its date at the fixed time of day when the
    // settings ask for one; then the segment is let go. A deselection does nothing.
    void segmentClicked(int segment);
    // An hour menu entry: the day of its segment at that hour; the segment is let go.
    void hourChosen(QAction* action);
    // A days, weeks or months entry: its day at the current hour, on the hour.
    void dateChosen(QAction* action);

signals:
    // The date the chosen tasks are to be reviewed at; invalid: no review date.
    void rescheduleRequested(const QDateTime& date);

private:
    KySegmentControl* m_control = nullptr;
    QLabel* m_caption = nullptr;
    std::function<QDateTime(int segment)> m_dateFor;
};

#endif // RESCHEDULEBAR_H
