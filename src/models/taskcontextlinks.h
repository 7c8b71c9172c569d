#ifndef TASKCONTEXTLINKS_H
#define TASKCONTEXTLINKS_H

#include "storage/kyseenrow.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The links between tasks and contexts: plain ("") or in a role ("R", "A",
// "C", "I"). Each write and its change-log row commit together; operations
// that write several links do so in one transaction.
class TaskContextLinks
{
public:
    explicit TaskContextLinks(const QSqlDatabase& db);

    // The user links a context, shown live, to a task as they saw it (taskSeen):
    // true when the link exists afterwards; a context is linked to a task at
    // most once, whatever the role. A task or context no longer as seen fails.
    bool add(const QString& contextUID, const QString& taskUID, const QString& role, KySeenRow::State taskSeen);
    // Removes the link with exactly that role letter; true also when there is
    // none, as long as the task is as the user saw it.
    bool remove(const QString& contextUID, const QString& taskUID, const QString& role, KySeenRow::State taskSeen);
    // The template's contexts of one role, added to the task.
    bool addFromTemplate(const QString& templateUID, const QString& taskUID, const QString& role);
    // The project's default contexts with their role letters.
    bool addProjectDefaults(const QString& projectUID, const QString& taskUID);
    // The template's links written for its copy, one per context: the plain
    // link where there is one, else the first of R, A, C, I.
    bool copyOnePerContext(const QString& fromTaskUID, const QString& toTaskUID);

    // Context uids by context name; "ALL" every role, "" plain links, else that letter.
    QStringList contextUIDs(const QString& taskUID, const QString& role) const;
    // [context uid, role letter, context name] of the plain and the four role links.
    QList<QStringList> roleTokens(const QString& taskUID) const;
    // Context names joined by ", ".
    QString contextNames(const QString& taskUID, const QString& role) const;
    // The distinct contexts linked plainly to any of the tasks.
    QStringList plainContextsOf(const QStringList& taskUIDs) const;

private:
    // Links of a new task taken from elsewhere (a template, its project's
    // defaults): both rows need only be there.
    bool addTaken(const QString& contextUID, const QString& taskUID, const QString& role);
    bool link(const QString& contextUID, const QString& taskUID, const QString& role, const KySeenRow& task,
              KySeenRow::State contextSeen);
    bool insert(const QString& contextUID, const QString& taskUID, const QString& role, const KySeenRow& task,
                KySeenRow::State contextSeen);
    QSqlDatabase m_db;
};

#endif // TASKCONTEXTLINKS_H
