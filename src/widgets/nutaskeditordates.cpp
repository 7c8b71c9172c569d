#include "widgets/nutaskeditordates.h"

#include <QLineEdit>
#include <QModelIndex>

#include "panels/nucalendarinspector.h"
#include "panels/nurepeatinspector.h"
#include "storage/kyclock.h"
#include "storage/kystoreddates.h"
#include "storage/kytaskcolumns.h"

namespace {
const char* const kLoading = "loadingTask";

QLineEdit* field(QWidget* editor, const char* name)
{
    return editor ? editor->findChild<QLineEdit*>(QLatin1String(name)) : nullptr;
}

QString stored(const QModelIndex& index, int column)
{
    return index.sibling(index.row(), column).data(Qt::DisplayRole).toString();
}

bool repeats(const QString& rule)
{
    return rule.size() >= 3 && QStringLiteral("dwmy").contains(rule.at(0));
}

// The review date the editor holds as stored date text, its time of day kept while the
// field shows the stored date; empty when the field holds none that reads.
QString reviewOf(QWidget* editor, const QModelIndex& index)
{
    const QLineEdit* review = field(editor, "dateLineEdit");
    if (!review)
        return QString();
    const QString storedReview = stored(index, KyTaskColumns::ColReviewDt);
    if (index.isValid() && KyStoredDates::read(storedReview).isValid()
        && review->text() == NuCalendarInspector::editorDateText(storedReview))
        return storedReview;
    return KyStoredDates::fromTyped(review->text());
}

} // namespace

void NuTaskEditorDates::setLoading(QWidget* editor, bool loading)
{
    if (editor)
        editor->setProperty(kLoading, loading);
}

void NuTaskEditorDates::ruleChosen(QWidget* editor, const QModelIndex& row, NuCalendarInspector* calendar,
                                   NuRepeatInspector* repeatPicker)
{
    if (!editor || editor->property(kLoading).toBool())
        return;
    QLineEdit* repeat = field(editor, "repeatEdit");
    QLineEdit* start = field(editor, "dateLineEdit2");
    if (!repeat || !start || !repeats(repeat->text()))
        return;
    // A series begins at its start: without one it never occurs.
    if (!KyStoredDates::read(start->text()).isValid()) {
        QString first = reviewOf(editor, row);
        if (first.isEmpty()) {
            const QDateTime now = KyClock::currentDateTimeUtc();
            first = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()), Qt::UTC)
                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
        }
        start->setText(first);
        if (calendar)
            calendar->presetStartDate(first);
    }
    // "Every week at" with no day never occurs: the start's weekday is taken.
    const QString rule = repeat->text();
    if (rule.at(0) == QLatin1Char('w') && rule.size() == 11 && !rule.mid(4).contains(QLatin1Char('1'))) {
        const int weekday = KyStoredDates::read(start->text()).date().dayOfWeek() % 7; // 0 Sunday
        QString withDay = rule;
        withDay[4 + weekday] = QLatin1Char('1');
        repeat->setText(withDay);
        // The picker shows the day it took.
        if (repeatPicker)
            repeatPicker->setSelectedRepeatString(row, withDay);
    }
}
