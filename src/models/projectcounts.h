#ifndef PROJECTCOUNTS_H
#define PROJECTCOUNTS_H

#include "storage/kysqlrunner.h"

#include <QHash>
#include <QSet>
#include <QString>

class KyTreeLinks;

// Open-task counts of projects and contexts at a protection level: grouped
// statements for whole branches, one statement for a single row. Tasks of a
// project that the level hides (the project or one above it is protected
// above the level) count for no context, and a hidden project counts 0.
class ProjectCounts
{
public:
    explicit ProjectCounts(const KySqlRunner& runner);

    // Open tasks per project uid; ok is false when the statement failed. Tasks filed
    // under a list's id or a context's uid are counted for the Inbox.
    QHash<QString, qint64> perProject(int level, bool* ok) const;
    // Open tasks per context uid, each link once (a task linked in two roles
    // counts twice, as its context's list shows it twice), tasks of hidden
    // projects left out. A non-null onlyContext limits it to that context.
    QHash<QString, qint64> perContext(int level, const QSet<QString>& hidden, const QString& onlyContext,
                                      bool* ok) const;

    // The count text of one row: the number, or empty when a statement failed.
    QString projectCount(const QString& projectUid, int level) const;
    QString contextCount(const QString& contextUid, int level) const;

    // Projects the level hides, read from the table; ok false on failure.
    QSet<QString> hiddenProjects(int level, bool* ok) const;
    // The same over links already read; levelOf holds each project's own level.
    static QSet<QString> hiddenProjects(const KyTreeLinks& links, const QHash<QString, int>& levelOf, int level);

    // A project's own level from its stored value: none or empty is 0, text
    // that is no number counts as the highest level.
    static int projectLevel(const QVariant& value);
    static bool isHiddenAt(int projectLevel, int unlockedLevel);
    static QString countText(const QHash<QString, qint64>& counts, bool ok, const QString& uid);
    // Whether the level hides the project: it or a project above it lies above the level.
    bool isProjectHidden(const QString& projectUid, int level) const;

private:
    // Whether a statement may name these indexes: SQLite, and the file has them all.
    bool hasIndexes(const QStringList& names) const;
    QHash<QString, qint64> perContextByUid(int level, const QSet<QString>& hidden, const QString& onlyContext,
                                           bool* ok) const;
    void foldStrayIntoInbox(QHash<QString, qint64>* counts, bool* ok) const;

    KySqlRunner m_runner;
};

#endif // PROJECTCOUNTS_H
