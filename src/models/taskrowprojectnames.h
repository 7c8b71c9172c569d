#ifndef TASKROWPROJECTNAMES_H
#define TASKROWPROJECTNAMES_H

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "models/taskliststatement.h"

// The names of the projects a list's rows are filed under, and which of their uids name
// no project (a list's id, a context's uid): those rows are shown under the Inbox. Read
// for a whole list at once, so that painting a row needs no statement.
class TaskRowProjectNames
{
public:
    // The statement that reads the names of these projects: of each stored one, or of the
    // whole table where the list holds many; an empty statement where there is nothing to read.
    static TaskListStatement statement(const QSqlDatabase& db, const QStringList& projectUIDs);
    // Holds the names of these projects beside those held, reading them on db by the
    // statement made for them. False, with the database's words, when it failed.
    bool read(const QSqlDatabase& db, const QStringList& projectUIDs, const TaskListStatement& statement,
              QString* failure);

    void clear();
    bool isEmpty() const { return m_names.isEmpty() && m_strayContexts.isEmpty(); }
    // Takes over what other holds, beside what is held here; what both hold is other's now.
    void absorb(TaskRowProjectNames&& other);

    bool hasProject(const QString& projectUID) const;
    // The display name of a list or project uid; the review lists have fixed names.
    // A uid that names no project (a list's id, a context's uid) reads as the Inbox.
    QString projectName(const QString& projectUID) const;
    bool isStrayProject(const QString& projectUID) const;
    // The project a row is shown under: the Inbox for a uid that names no project.
    QString shownProjectUID(const QString& projectUID) const;
    // A project was renamed: its rows show the new name, if it is held.
    void renameProject(const QString& projectUID, const QString& name);

private:
    // From this many distinct project uids on, or in a list of LongList rows, every
    // project's name is read: the project table is far shorter than such a list, and no
    // uid has to be sent. Below FewProjects each is looked up; between, the table is
    // read whole where the list holds a good part of its projects.
    static constexpr int WholeProjectTable = 2000;
    static constexpr int LongList = 20000;
    static constexpr int FewProjects = 256;
    static bool readsAllProjects(const QSqlDatabase& db, const QStringList& projectUIDs);
    static QStringList storedProjectUIDs(const QStringList& projectUIDs);
    // The third column of the statement: a project's name, or a context's uid standing
    // where a project's belongs (the statement reads no name for it).
    enum NameRowKind : int { ProjectNameRow = 0, ContextInProjectsPlace = 1 };

    QHash<QString, QString> m_names;
    QSet<QString> m_strayContexts;
};

#endif // TASKROWPROJECTNAMES_H
