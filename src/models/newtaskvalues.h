#ifndef NEWTASKVALUES_H
#define NEWTASKVALUES_H

#include "models/taskwriter.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The values a new task is stored with and the row that shows it in a loaded
// list, so that a new row needs no statement to read it back.
class NewTaskValues
{
public:
    // A task filed in projectUID with the project's default priority and protection
    // level, and its default type unless type is given.
    static TaskWriter::NewTask inProject(const TaskWriter& writer, const QString& projectUID,
                                         const QString& type = QString());
    // The column values of the row of a task just stored under uid.
    static QList<QVariant> row(const TaskWriter::NewTask& task, const QString& uid);
    // The column values of the row of a copy stored under uid, from the values
    // TaskWriter::copy hands back.
    static QList<QVariant> copiedRow(const QVariantList& copied, const QString& uid);

private:
    static QList<QVariant> emptyRow();
};

#endif // NEWTASKVALUES_H
