#ifndef PROJECTLOOKUPS_H
#define PROJECTLOOKUPS_H

#include "storage/kysqlrunner.h"

#include <QString>
#include <QStringList>

// Reads about projects, contexts and their tasks that the library and the
// main window ask for: ancestry, descendants and names. Every walk over
// stored links is KyDescendantWalk's, so a stored cycle ends it.
class ProjectLookups
{
public:
    explicit ProjectLookups(const KySqlRunner& runner);

    // True when candidateUid is uid itself or lies above it (table: nuprojects
    // or nucontexts).
    bool isSuperOf(const QString& table, const QString& candidateUid, const QString& uid) const;
    // Every row below uid, each once, each followed by the rows below it.
    QStringList descendants(const QString& table, const QString& uid) const;

    QString projectUidForTask(const QString& taskUid) const;
    // Subjects of the contexts assigned to a project in a role (empty: plain), ", " between.
    QString contextSubjectsForProject(const QString& projectUid, const QString& role) const;
    QString projectName(const QString& projectUid) const;
    // The project's tasks, each followed by the tasks that name it as their project.
    QStringList taskUidsForProject(const QString& projectUid) const;
    // Whether any of uids names a row that is not deleted (table: nuitems,
    // nuprojects or nucontexts).
    bool anyLive(const QString& table, const QStringList& uids) const;
    // Whether the context is assigned to a task that is not deleted.
    bool contextHasLiveTask(const QString& contextUid) const;

private:
    KySqlRunner m_runner;
};

#endif // PROJECTLOOKUPS_H
