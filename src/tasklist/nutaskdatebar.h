#ifndef NUTASKDATEBAR_H
#define NUTASKDATEBAR_H

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

#include "storage/kyreviewdatebarsetting.h"

class ActionModel;
class KyChangeBatch;
class KyDateSegmentControl;
class ListCountsBeside;
class QHBoxLayout;
class TaskListParams;

// The date filter bar over the task list of Review Next Steps: a row of date
// segments between two fillers that carry its ground to the pane's edges. It lays
// the segments out for the review setting with today's figures and captions, and
// shows on the segments with a number how many open tasks their window holds. The
// numbers are counted beside the window's thread: a segment shows its last number
// until the new one is in. Windows and dates are computed from the setting and the
// clock at each call.
class NuTaskDateBar : public QWidget
{
    Q_OBJECT
public:
    explicit NuTaskDateBar(QWidget* parent = nullptr);

    KyDateSegmentControl* control() const { return m_control; }
    QHBoxLayout* segmentRow() const { return m_row; }

    // Segments, figures and captions for a layout other than NoBar; a day segment's
    // caption is dayCaption of its date.
    void layoutSegments(KyReviewDateBarSetting::Layout layout, const std::function<QString(QDate)>& dayCaption);
    // Counts the number badges anew, with the list's kind, search text and protection level
    // and today's windows; badgesShown() follows once they are in. False when nothing is
    // counted (no segments, no model, or the bar hidden).
    bool refreshBadges(ActionModel* model, const TaskListParams& list);
    // Whether a committed change may move the numbers: a task's, or a project's (its
    // protection level hides or shows its tasks).
    static bool movesCounts(const KyChangeBatch& batch);
    // A counting of the badges runs or waits to run.
    bool isCounting() const;
    ListCountsBeside* counts() const { return m_counts; }
    void clearSelection();

    // The segment a review alias opens Review Next Steps with; -1 for any other list.
    static int segmentForAlias(const QString& listUID);
    static QDateTime windowStart(int segment);
    static QDateTime windowEnd(int segment);
    // The review date a task gets when it is added under or dropped on the segment.
    static QDateTime segmentDate(int segment);
    static QString shortWeekday(QDate date);
    static QString longWeekday(QDate date);

signals:
    // New numbers are shown: the bar may have another size.
    void badgesShown();

private:
    void showCount(int list, int number);
    // Puts each segment's last number on it (none where it has none).
    void showNumbers();
    void showNumber(int index);

    KyDateSegmentControl* m_control = nullptr;
    QHBoxLayout* m_row = nullptr;
    ListCountsBeside* m_counts = nullptr;
    // The segments (by their index in the long layout) the last counting asked for, and the
    // last number counted for each segment.
    QList<int> m_countedSegments;
    QHash<int, int> m_numbers;
};

#endif // NUTASKDATEBAR_H
