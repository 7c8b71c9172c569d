#ifndef RESCHEDULEBAR_H
#define RESCHEDULEBAR_H

#include <QDateTime>
#include <QWidget>

class KySegmentControl;
class QAction;
class QLabel;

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
    // New menus counted from now: hour menus on the first four segments only
    // with hourMenus (the others lose theirs), days, weeks and months always.
    void renewMenus(bool hourMenus, const QDateTime& now);

    // A segment was selected: its date at the fixed time of day when the
    // settings ask for one; then the segment is let go. A deselection does nothing.
    void segmentClicked(int segment);
    // An hour menu entry: the day of its segment at that hour; the segment is let go.
    void hourChosen(QAction* action);
    // A days, weeks or months entry: its day at the current hour, on the hour.
    void dateChosen(QAction* action);

signals:
    void hourMenuTriggered(QAction* action);
    void dateMenuTriggered(QAction* action);
    // The date the chosen tasks are to be reviewed at; invalid: no review date.
    void rescheduleRequested(const QDateTime& date);

private:
    KySegmentControl* m_control = nullptr;
    QLabel* m_caption = nullptr;
};

#endif // RESCHEDULEBAR_H
