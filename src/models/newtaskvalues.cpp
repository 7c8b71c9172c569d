#include "models/newtaskvalues.h"

#include "models/actionmodel.h"

TaskWriter::NewTask NewTaskValues::inProject(const TaskWriter& writer, const QString& projectUID,
                                             const QString& type)
{
    TaskWriter::NewTask task;
    task.projectUID = projectUID;
    task.type = type.isNull() ? writer.projectDefault(QStringLiteral("task_type"), projectUID) : type;
    task.priority = writer.projectDefault(QStringLiteral("task_priority"), projectUID);
    task.level = writer.projectDefault(QStringLiteral("protectionlevel"), projectUID);
    return task;
}

// Text in every column but progress, which has no value.
QList<QVariant> NewTaskValues::emptyRow()
{
    QList<QVariant> values;
    for (int column = 0; column < ActionModel::TaskColumnCount; ++column)
        values << QString();
    values[ActionModel::ColProgressPercent] = QVariant();
    return values;
}

QList<QVariant> NewTaskValues::row(const TaskWriter::NewTask& task, const QString& uid)
{
    QList<QVariant> values = emptyRow();
    values[ActionModel::ColName] = task.name;
    values[ActionModel::ColUid] = uid;
    values[ActionModel::ColProjectUid] = task.projectUID;
    values[ActionModel::ColPriority] = task.priority;
    values[ActionModel::ColTaskType] = task.type;
    values[ActionModel::ColReviewDt] = task.reviewDate;
    values[ActionModel::ColUrl] = task.link;
    values[ActionModel::ColSuperUid] = task.parentUID;
    values[ActionModel::ColProtectionLevel] = task.level;
    return values;
}

QList<QVariant> NewTaskValues::copiedRow(const QVariantList& copied, const QString& uid)
{
    // The copied values come as stored, one per column; progress is not copied.
    QList<QVariant> values = emptyRow();
    for (int column = 0; column < ActionModel::TaskColumnCount; ++column) {
        const QVariant value = copied.value(column);
        if (column == ActionModel::ColName || column == ActionModel::ColType)
            values[column] = value.toString();
        else if (column != ActionModel::ColProgressPercent)
            values[column] = value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value.toString());
    }
    values[ActionModel::ColUid] = uid;
    return values;
}
