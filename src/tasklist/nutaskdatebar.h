#ifndef NUTASKDATEBAR_H
#define NUTASKDATEBAR_H

#include "models/repeatseriescache.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>

class ActionModel;
class KyDateSegmentControl;
class QHBoxLayout;
class TaskListParams;

// The date filter bar over the task list of Review Next Steps: a row of date
// segments between two fillers that carry its ground to the pane's edges. It lays
// the segments out for the review setting with today's figures and captions, and
// shows on the segments with a number how many open tasks their window holds.
// Windows and dates are computed from the setting and the clock at each call.
class NuTaskDateBar : public QWidget
{
    Q_OBJECT
public:
    explicit NuTaskDateBar(QWidget* parent = nullptr);

    KyDateSegmentControl* control() const { return m_control; }
    QHBoxLayout* segmentRow() const { return m_row; }

    // Segments, figures and captions for a "reviewTimeSelection" value other than 0.
    void layoutSegments(int setting);
    // The number badges, counted with the list's kind, search text and protection level; false when
    // nothing was counted (no segments, no model, or the bar hidden).
    bool refreshBadges(ActionModel* model, const TaskListParams& list);
    void clearSelection();

    // The segment a review alias opens Review Next Steps with; -1 for any other list.
    static int segmentForAlias(const QString& listUID);
    static QDateTime windowStart(int segment);
    static QDateTime windowEnd(int segment);
    // The review date a task gets when it is added under or dropped on the segment.
    static QDateTime segmentDate(int segment);
    static QString shortWeekday(QDate date);
    static QString longWeekday(QDate date);

private:
    KyDateSegmentControl* m_control = nullptr;
    QHBoxLayout* m_row = nullptr;
    // The segments' repeating tasks, read again after a change only for the tasks it touched.
    RepeatSeriesCache m_series;
};

#endif // NUTASKDATEBAR_H
