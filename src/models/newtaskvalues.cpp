/*
 * Builds a task's values in memory, from its project's defaults to the full column row a list
 * shows. A new task goes through inProject and then row, while a copy goes straight to copiedRow
 * with its stored values. Both rows start from emptyRow and overwrite it by column index.
 */
#include "models/newtaskvalues.h"

#include "storage/kytaskcolumns.h"

TaskWriter::NewTask NewTaskValues::inProject(const TaskWriter& writer, const QString& projectUID,
                                             const QString& type)
{
    TaskWriter::NewTask task;
    task.projectUID = projectUID;
    // Only a null type takes the project's default; an empty but non-null one is kept as given.
    task.type = type.isNull() ? writer.defaultTaskTypeForProjectUID(projectUID) : type;
    task.priority = writer.defaultTaskPriorityForProjectUID(projectUID);
    task.level = writer.defaultTaskSecurityLevelForProjectUID(projectUID);
    return task;
}

// Text in every column but progress, which has no value.
QList<QVariant> NewTaskValues::emptyRow()
{
    // One entry per column must exist before callers assign by index.
    QList<QVariant> values;
    for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column)
        values << QString();
    values[KyTaskColumns::ColProgressPercent] = QVariant();
    return values;
}

QList<QVariant> NewTaskValues::row(const TaskWriter::NewTask& task, const QString& uid)
{
    QList<QVariant> values = emptyRow();
    values[KyTaskColumns::ColName] = task.name;
    values[KyTaskColumns::ColUid] = uid;
    values[KyTaskColumns::ColProjectUid] = task.projectUID;
    values[KyTaskColumns::ColPriority] = task.priority;
    values[KyTaskColumns::ColTaskType] = task.type;
    values[KyTaskColumns::ColReviewDt] = task.reviewDate;
    values[KyTaskColumns::ColUrl] = task.link;
    values[KyTaskColumns::ColSuperUid] = task.parentUID;
    values[KyTaskColumns::ColProtectionLevel] = task.level;
    return values;
}

QList<QVariant> NewTaskValues::copiedRow(const QVariantList& copied, const QString& uid)
{
    // The copied values come as stored, one per column; progress is not copied.
    QList<QVariant> values = emptyRow();
    for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column) {
        // A list shorter than the columns yields an invalid value here, which ends as null text
        // instead of an out-of-range read.
        const QVariant value = copied.value(column);
        // Name and type turn null into plain text; the other columns keep null as a null of string
        // type.
        if (column == KyTaskColumns::ColName || column == KyTaskColumns::ColType)
            values[column] = value.toString();
        else if (column != KyTaskColumns::ColProgressPercent)
            values[column] = value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value.toString());
    }
    // Set after the loop, which has just filled this column with the source task's uid.
    values[KyTaskColumns::ColUid] = uid;
    return values;
}
