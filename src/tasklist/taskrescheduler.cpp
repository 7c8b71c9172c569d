#include "tasklist/taskrescheduler.h"

#include "models/actionmodel.h"
#include "models/tasklistcomposer.h"
#include "storage/kywritebatch.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QSet>

TaskRescheduler::TaskRescheduler(ActionModel& model)
    : m_model(model)
{
}

QModelIndexList TaskRescheduler::chosenRows(const QAbstractItemView& view)
{
    QModelIndexList rows;
    if (QItemSelectionModel* selection = view.selectionModel())
        rows = selection->selectedRows(0);
    if (rows.isEmpty() && view.currentIndex().isValid())
        rows << view.currentIndex().siblingAtColumn(0);
    return rows;
}

QList<TaskRescheduler::Change> TaskRescheduler::reschedule(const QModelIndexList& rows, const QDateTime& date)
{
    const QVariant after = date.isValid() ? QVariant(TaskListComposer::storedDateText(date))
                                          : QVariant(QMetaType::fromType<QString>());
    QList<Change> changes;
    QSet<QString> seen;
    for (const QModelIndex& row : rows) {
        if (!row.isValid() || row.model() != &m_model)
            continue;
        const QString uid = row.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
        if (uid.isEmpty() || seen.contains(uid))
            continue;
        seen.insert(uid);
        const QVariant before = row.siblingAtColumn(KyTaskColumns::ColReviewDt).data();
        changes.append({ uid, before.isNull() ? QVariant(QMetaType::fromType<QString>()) : before, after });
    }
    if (changes.isEmpty())
        return changes;

    KyWriteBatch batch(m_model.connection());
    if (!batch.isOpen())
        return {};
    for (const Change& change : std::as_const(changes)) {
        if (!m_model.setReviewDateForUID(date, change.taskUid))
            return {};
    }
    if (!batch.commit())
        return {};
    return changes;
}
