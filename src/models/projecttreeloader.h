#ifndef PROJECTTREELOADER_H
#define PROJECTTREELOADER_H

#include "models/kytreelinks.h"
#include "models/projectcounts.h"
#include "storage/kysqlrunner.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class ProjectItem;

// Reads the project and context rows with their open-task counts at one
// protection level, and hangs them below the library's header rows.
//
// A handful of statements, however many rows there are; the tree is built with
// an explicit stack, so any depth loads. Deleted rows, and rows below them,
// are left out, as are projects the level hides and rows whose parent is not
// loaded. Stored cycles follow KyTreeLinks' rule, so their rows show once.
class ProjectTreeLoader
{
public:
    ProjectTreeLoader(const KySqlRunner& runner, int protectionLevel);

    // Project rows and their counts.
    void readProjects();
    // Context rows and their counts (reads the project rows as well: tasks of
    // hidden projects do not count).
    void readContexts();

    // Appends the rows below superUid (the top level when empty) to parent;
    // without descend only that one level.
    void appendProjects(ProjectItem* parent, const QString& superUid, bool descend) const;
    void appendContexts(ProjectItem* parent, const QString& superUid, bool descend) const;

    // A project's count text from the grouped counts read (also for the Inbox).
    QString projectCountText(const QString& projectUid) const;
    QSet<QString> hiddenProjects() const { return m_hidden; }

    // A new row's values: name, type letter, uid and seven texts.
    static QList<QVariant> rowValues(const QString& name, const QString& type, const QString& uid,
                                     const QStringList& rest);

private:
    struct ProjectRow
    {
        QString name;
        QStringList fields; // category, flagged, status, runstatus, task_priority, task_type
    };

    KySqlRunner m_runner;
    int m_level;

    bool m_projectsRead = false;
    bool m_projectRowsOk = false;
    KyTreeLinks m_projectLinks;
    QList<ProjectRow> m_projects;
    QSet<QString> m_hidden;
    QHash<QString, qint64> m_projectCounts;
    bool m_projectCountsOk = false;

    KyTreeLinks m_contextLinks;
    QStringList m_subjects;
    QHash<QString, qint64> m_contextCounts;
    bool m_contextCountsOk = false;
};

#endif // PROJECTTREELOADER_H
