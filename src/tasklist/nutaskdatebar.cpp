/*
 * Lays out the row of date segments and keeps a number on those that stand for a day, a week or a
 * month. refreshBadges() builds one filter for each such segment and hands them to the counter
 * together; each answer comes back to showCount(), which stores the number and redraws its
 * segment. Numbers are stored by the segment's index in the long layout, while the control is
 * addressed by position, so longIndex() stands between the two throughout. layoutSegments() has to
 * run before a refresh, as a bar without segments is not counted.
 */
#include "tasklist/nutaskdatebar.h"

#include "models/actionmodel.h"
#include "models/listcountsbeside.h"
#include "models/tasklistkind.h"
#include "models/tasklistparams.h"
#include "storage/kychangefeed.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "tasklist/reviewsegmentwindows.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kydatesegmentfiller.h"
#include "widgets/kytaglabel.h"

#include <QHBoxLayout>

#include <algorithm>

namespace {
// The layout of a bar of that many segments.
ReviewSegmentWindows::Layout layoutOf(int segments)
{
    // The layout is told from the count alone, and every count other than 8 is taken as Long. The
    // 8 must therefore agree with what segmentCount() gives for Short.
    return segments == 8 ? KyReviewDateBarSetting::Short : KyReviewDateBarSetting::Long;
}
} // namespace

NuTaskDateBar::NuTaskDateBar(QWidget* parent)
    : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_control = new KyDateSegmentControl(nullptr);
    m_control->setSelectionBehavior(KySegmentControlBase::SelectOne);
    m_control->setIconSize(QSize(30, 10));
    // In a pane narrower than the bar the segments share its width, so none
    // falls off the edge.
    m_control->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The fillers carry the bar's ground to both edges of the pane.
    m_row->addWidget(new KyDateSegmentFiller(nullptr), 1);
    // Stretch 0 against 1 on either side leaves spare width to the fillers, in equal parts, and
    // keeps the segments in the middle.
    m_row->addWidget(m_control, 0);
    m_row->addWidget(new KyDateSegmentFiller(nullptr), 1);
    m_counts = new ListCountsBeside(this);
    connect(m_counts, &ListCountsBeside::listCounted, this, &NuTaskDateBar::showCount);
}

void NuTaskDateBar::layoutSegments(KyReviewDateBarSetting::Layout layout,
                                   const std::function<QString(QDate)>& dayCaption)
{
    const bool isShort = layout == KyReviewDateBarSetting::Short;
    const int count = ReviewSegmentWindows::segmentCount(layout);
    m_control->setCount(count);
    const QDate today = KyClock::currentDate();
    const auto twoDigits = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    for (int index = 0; index < count; ++index) {
        // The cases below are long-layout indexes, so both layouts share them; the control's
        // setters further down take the position.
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
            // Reached by the day segments other than Today: 5 and 7 to 10. dayCaption must hold a
            // function, since calling an empty one throws.
            const QDate day = today.addDays(ReviewSegmentWindows::dayOffset(segment));
            text = twoDigits(day.day());
            tag = dayCaption(day);
        }
        }
        m_control->setSegmentText(index, text);
        m_control->setSegmentTag(index, tag);
    }
    // This is a position, not a long index: Today stands at 5 in the short bar and at 6 in the
    // long one.
    m_control->setTodaySegment(isShort ? 5 : 6);
    // A position may stand for another segment after a change of layout, so the stored numbers are
    // put on anew.
    showNumbers();
}

bool NuTaskDateBar::refreshBadges(ActionModel* model, const TaskListParams& list)
{
    const int count = m_control->count();
    // A hidden bar's badges are counted when it is shown again.
    if (count == 0 || !model || isHidden())
        return false;
    const ReviewSegmentWindows::Layout layout = layoutOf(count);
    // Taken once, so that all windows of one counting share the same moment, even around midnight.
    const QDateTime now = KyClock::currentDateTime();
    TaskListParams counted;
    counted.listUID = QString(KyListIds::ReviewNextSteps);
    counted.kind = list.kind;
    counted.searchText = list.searchText;
    counted.aidFilter = TaskListParams::AllTypes;
    // What the segment's list would show at the unlocked level.
    counted.protectionLevel = list.protectionLevel;
    QList<TaskListParams> lists;
    // Filled in step with lists: entry n names the segment that list n counts, which is how
    // showCount() finds its way back.
    m_countedSegments.clear();
    // Today first, then the other days, then Week and Month: the wide windows take longest.
    // Segments without a number rank -1.
    const auto rank = [layout](int index) {
        const int segment = ReviewSegmentWindows::longIndex(layout, index);
        if (segment == 6)
            return 0;
        if (segment >= 5 && segment <= 10)
            return 1;
        return segment == 2 ? 2 : segment == 1 ? 3 : -1;
    };
    QList<int> indexes;
    for (int index = 0; index < count; ++index) {
        if (rank(index) >= 0)
            indexes << index;
    }
    // Stable, so days of equal rank stay in bar order. The long layout gives 6, 5, 7, 8, 9, 10, 2,
    // 1.
    std::stable_sort(indexes.begin(), indexes.end(), [&rank](int a, int b) { return rank(a) < rank(b); });
    for (int index : std::as_const(indexes)) {
        // One filter object serves all segments. The list keeps a copy of it, so the next window
        // does not change the entries already added.
        ReviewSegmentWindows::applyWindow(&counted, layout, index, now);
        lists << counted;
        m_countedSegments << ReviewSegmentWindows::longIndex(layout, index);
    }
    m_counts->count(model->connection(), lists);
    return true;
}

bool NuTaskDateBar::movesCounts(const KyChangeBatch& batch)
{
    if (batch.touchesTasks())
        return true;
    // Reached only when the batch touches no task; an empty batch ends in false.
    for (const KyChange& change : batch.changes) {
        if (change.table == QLatin1String("nuprojects"))
            return true;
    }
    return false;
}

bool NuTaskDateBar::isCounting() const
{
    return m_counts->isCounting();
}

void NuTaskDateBar::showCount(int list, int number)
{
    // The number is a position in the last request; one outside it has no segment and is dropped.
    if (list < 0 || list >= m_countedSegments.size())
        return;
    const int segment = m_countedSegments.at(list);
    // Stored even if the bar has meanwhile changed to a layout without this segment; the loop then
    // finds no position, and the number waits for a layout that has it.
    m_numbers.insert(segment, number);
    const int count = m_control->count();
    for (int index = 0; index < count; ++index) {
        if (ReviewSegmentWindows::longIndex(layoutOf(count), index) == segment)
            showNumber(index);
    }
    emit badgesShown();
}

void NuTaskDateBar::showNumbers()
{
    for (int index = 0; index < m_control->count(); ++index)
        showNumber(index);
}

void NuTaskDateBar::showNumber(int index)
{
    const auto number = m_numbers.constFind(ReviewSegmentWindows::longIndex(layoutOf(m_control->count()), index));
    // Only a segment without a stored number loses its icon. A count of 0 is a stored number and
    // still goes to the tag.
    if (number == m_numbers.cend()) {
        m_control->setSegmentIcon(index, QIcon());
        return;
    }
    KyTagLabel tagLabel;
    tagLabel.setLabelStyle(2);
    m_control->setSegmentIcon(index, QIcon(tagLabel.composeNumberTag(*number, 0)));
}

void NuTaskDateBar::clearSelection()
{
    for (int i = 0; i < m_control->count(); ++i)
        m_control->setSegmentSelected(i, false, false);
}

int NuTaskDateBar::segmentForAlias(const QString& listUID)
{
    const TaskListKind& kind = TaskListKind::of(listUID);
    // The stored setting decides, not the bar on show, and every setting other than Short takes
    // the long segment.
    return KyReviewDateBarSetting::stored() == KyReviewDateBarSetting::Short ? kind.shortSegment : kind.longSegment;
}

QDateTime NuTaskDateBar::windowStart(int segment)
{
    return ReviewSegmentWindows::windowStart(KyReviewDateBarSetting::stored(), segment,
                                             KyClock::currentDateTime());
}

QDateTime NuTaskDateBar::windowEnd(int segment)
{
    return ReviewSegmentWindows::windowEnd(KyReviewDateBarSetting::stored(), segment,
                                           KyClock::currentDateTime());
}

QDateTime NuTaskDateBar::segmentDate(int segment)
{
    // The task adder passes the control's selected position, so the segment is counted in the
    // stored layout's bar. The bar must be laid out for that same setting, or the position would
    // mean another date.
    return ReviewSegmentWindows::segmentDate(KyReviewDateBarSetting::stored(), segment, KyClock::currentDateTime());
}

QString NuTaskDateBar::shortWeekday(QDate date)
{
    static const char* const names[] = { QT_TR_NOOP("MON"), QT_TR_NOOP("TUE"), QT_TR_NOOP("WED"),
                                         QT_TR_NOOP("THU"), QT_TR_NOOP("FRI"), QT_TR_NOOP("SAT"),
                                         QT_TR_NOOP("SUN") };
    if (!date.isValid())
        return QString();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so Wednesday, 3, reads names[2]. An
    // invalid date gives 0 and would read before the array, hence the check above.
    return tr(names[date.dayOfWeek() - 1]);
}

QString NuTaskDateBar::longWeekday(QDate date)
{
    static const char* const names[] = { QT_TR_NOOP("Monday"), QT_TR_NOOP("Tuesday"), QT_TR_NOOP("Wednesday"),
                                         QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"), QT_TR_NOOP("Saturday"),
                                         QT_TR_NOOP("Sunday") };
    if (!date.isValid())
        return QString();
    // The array holds the untranslated names; translating at each call lets the result follow the
    // language in use.
    return tr(names[date.dayOfWeek() - 1]);
}
