#ifndef LISTEDTASKS_H
#define LISTEDTASKS_H

#include <QString>
#include <QStringView>

// Finds which tasks of a long read a list holds, one task at a time, without the
// caller making a text of each uid read.
class ListedTasks
{
public:
    virtual ~ListedTasks();
    // The uid text the list holds for the task (shared), or a null text when it holds none.
    virtual QString listedUID(QStringView uid) = 0;
};

#endif // LISTEDTASKS_H
