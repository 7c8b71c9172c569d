#ifndef TASKCONTEXTLINKS_H
#define TASKCONTEXTLINKS_H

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

    // True when the link exists afterwards; a context is linked to a task at
    // most once, whatever the role.
    bool add(const QString& contextUID, const QString& taskUID, const QString& role);
    // Removes the link with exactly that role letter; true also when there is none.
    bool remove(const QString& contextUID, const QString& taskUID, const QString& role);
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
    bool insert(const QString& contextUID, const QString& taskUID, const QString& role);
    QSqlDatabase m_db;
};

#endif // TASKCONTEXTLINKS_H
