#ifndef TASKRESCHEDULER_H
#define TASKRESCHEDULER_H

#include <QDateTime>
#include <QList>
#include <QModelIndexList>
#include <QString>
#include <QVariant>

#include "models/taskwriter.h"

class ActionModel;
class QAbstractItemView;

// Gives tasks of a loaded list a new review date: one task or many, all in one
// transaction, so that either every task has its new date (with its change-log
// row) or none changed.
class TaskRescheduler
{
public:
    explicit TaskRescheduler(ActionModel& model);

    // The rows a command of the view works on: the selected rows, or the
    // current row when none is selected; empty without either.
    static QModelIndexList chosenRows(const QAbstractItemView& view);

    // Stores the date (an invalid one removes the review date) for the task of
    // each row, a task listed twice once, by the writer's operation: its one
    // undo step holds every date it changed, in row order.
    TaskWriter::Result reschedule(const QModelIndexList& rows, const QDateTime& date);

private:
    ActionModel& m_model;
};

#endif // TASKRESCHEDULER_H
