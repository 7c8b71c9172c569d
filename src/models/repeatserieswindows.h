#ifndef REPEATSERIESWINDOWS_H
#define REPEATSERIESWINDOWS_H

#include "models/tasklistparams.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class KyChangeBatch;

// The open repeating tasks that occur in a review window, kept between counts of
// the same window. Reading every series and testing it in local time costs more
// than the rest of a count at a million tasks, while one command changes one task:
// after the first answer only the tasks noted as changed since are read again.
// Any committed change of another kind than a task's row or context links, or
// of many tasks at once, has the window read whole again. The change feed tells only
// of this program's commits: whoever keeps windows reads them whole after anyone else
// may have written (ListCountsBeside asks KyDataVersion).
// Not shared between threads: whoever holds it uses it on one thread at a time, and
// hands it on with the changes to note.
class RepeatSeriesWindows
{
public:
    // Reads the window's occurring series: all of them (onlyTasks empty) or among
    // onlyTasks alone; ok false when the read failed.
    using Read = std::function<QSet<QString>(const QStringList& onlyTasks, bool* ok)>;

    // Windows are kept by the database they were read from, not by the connection: a
    // connection beside another one of the same database gets the same answers.
    QSet<QString> occurring(const QSqlDatabase& db, const TaskListParams& counted, const Read& read);
    // Forgets every window: the next answer reads it whole.
    void clear();
    // Notes a committed change: what it touched is read again at the next answer.
    void noteChanges(const KyChangeBatch& batch);

    // Beyond this many changed tasks a window is read whole.
    static constexpr int TasksReadAgain = 64;

private:
    struct Window
    {
        QSet<QString> occurring;
        QSet<QString> changed;
    };

    QHash<QString, Window> m_windows;
};

#endif // REPEATSERIESWINDOWS_H
