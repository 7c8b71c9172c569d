#ifndef TASKLISTSTATEMENT_H
#define TASKLISTSTATEMENT_H

#include <QString>
#include <QVariantList>

// One composed statement: fixed clause text with '?' placeholders, and the values
// bound to them in order. An empty text means there is nothing to run.
class TaskListStatement
{
public:
    QString sql;
    QVariantList values;

    bool isEmpty() const { return sql.isEmpty(); }
};

#endif // TASKLISTSTATEMENT_H
