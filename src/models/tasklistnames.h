#ifndef TASKLISTNAMES_H
#define TASKLISTNAMES_H

#include <QSqlDatabase>
#include <QString>

// Names and small values of lists, projects, contexts and tasks, read for the
// views around a task list.
class TaskListNames
{
public:
    explicit TaskListNames(const QSqlDatabase& db);

    // The review lists have fixed names; any other uid names a project row.
    QString listName(const QString& listUID) const;
    // 0 green, 1 yellow, 2 red; -1 for a review list.
    int projectStatus(const QString& projectUID) const;
    QString projectOfTask(const QString& taskUID) const;
    QString contextName(const QString& contextUID) const;
    QString taskName(const QString& taskUID) const;

private:
    QString text(const QString& sql, const QString& uid) const;
    QSqlDatabase m_db;
};

#endif // TASKLISTNAMES_H
