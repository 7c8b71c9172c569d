/*
 * Turns view rows into writer targets, looked up by uid, and passes them to the model's writer in
 * a single call.
 */
#include "tasklist/taskrescheduler.h"

#include "models/actionmodel.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

TaskRescheduler::TaskRescheduler(ActionModel& model)
    : m_model(model)
{
}

QModelIndexList TaskRescheduler::chosenRows(const QAbstractItemView& view)
{
    QModelIndexList rows;
    if (QItemSelectionModel* selection = view.selectionModel())
        rows = selection->selectedRows(0);
    // The current cell may be in any column; column 0 matches what selectedRows(0) yields.
    if (rows.isEmpty() && view.currentIndex().isValid())
        rows << view.currentIndex().siblingAtColumn(0);
    return rows;
}

TaskWriter::Result TaskRescheduler::reschedule(const QModelIndexList& rows, const QDateTime& date)
{
    QList<TaskWriter::Target> tasks;
    for (const QModelIndex& row : rows) {
        // A row of another model, such as a proxy's, is skipped, since targets are looked up in
        // m_model.
        if (!row.isValid() || row.model() != &m_model)
            continue;
        const QString uid = row.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
        if (!uid.isEmpty())
            tasks << m_model.target(uid);
    }
    if (tasks.isEmpty())
        return {};
    return m_model.writer().reschedule(tasks, TaskWriter::storedDate(date));
}
