#ifndef LISTEDTASKS_H
#define LISTEDTASKS_H

#include <QString>
#include <QStringView>

#include <cstddef>

// Finds which tasks of a long read a list holds, one task at a time, without the
// caller making a text of each uid read. A reader looks a uid up a few rows after it
// was read and tells the finder of it before (readAhead, steps 0 to AheadSteps - 1 in
// turn), so that the look-up finds in the cache what it reads: a long list's rows lie
// all over memory, and otherwise each look-up waits for it several times.
class ListedTasks
{
public:
    static constexpr int AheadSteps = 3;

    virtual ~ListedTasks();
    // A key of the uid for the calls below (its hash, say), made once per uid.
    virtual size_t keyOf(QStringView uid) = 0;
    // May fetch what the look-up of the uid of this key reads after step.
    virtual void readAhead(size_t key, int step) = 0;
    // The uid text the list holds for the task (shared), or a null text when it holds none.
    virtual QString listedUID(QStringView uid, size_t key) = 0;
};

#endif // LISTEDTASKS_H
