#ifndef REPEATSERIESCACHE_H
#define REPEATSERIESCACHE_H

#include "models/tasklistparams.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class KyChangeBatch;

// The open repeating tasks that occur in a review window, kept between counts of
// the same window. Reading every series and testing it in local time costs more
// than the rest of a count at a million tasks, while one command changes one task:
// after the first answer only the tasks the change feed named since are read again.
// Any committed change of another kind than a task's row or context links, or
// of many tasks at once, has the window read whole again.
class RepeatSeriesCache : public QObject
{
    Q_OBJECT
public:
    // Reads the window's occurring series: all of them (onlyTasks empty) or among
    // onlyTasks alone; ok false when the read failed.
    using Read = std::function<QSet<QString>(const QStringList& onlyTasks, bool* ok)>;

    explicit RepeatSeriesCache(QObject* parent = nullptr);

    QSet<QString> occurring(const QSqlDatabase& db, const TaskListParams& counted, const Read& read);
    // Forgets every window: the next answer reads it whole.
    void clear();

    // Beyond this many changed tasks a window is read whole.
    static constexpr int TasksReadAgain = 64;

private:
    struct Window
    {
        QSet<QString> occurring;
        QSet<QString> changed;
    };

    void noteChanges(const KyChangeBatch& batch);

    QHash<QString, Window> m_windows;
};

#endif // REPEATSERIESCACHE_H
