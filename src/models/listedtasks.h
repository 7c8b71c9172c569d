#ifndef LISTEDTASKS_H
#define LISTEDTASKS_H

#include <QString>
#include <QStringView>

#include <cstddef>

// Finds which tasks of a long read a list holds, one task at a time, without the
// caller making a text of each uid read.
class ListedTasks
{
public:
    virtual ~ListedTasks();
    // A key of the uid for listedUID (its hash, say), made once per uid.
    virtual size_t keyOf(QStringView uid) = 0;
    // The uid text the list holds for the task (shared), or a null text when it holds none.
    virtual QString listedUID(QStringView uid, size_t key) = 0;
};

#endif // LISTEDTASKS_H
