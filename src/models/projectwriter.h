#ifndef PROJECTWRITER_H
#define PROJECTWRITER_H

#include "storage/kysqlrunner.h"

#include <QString>
#include <QVariant>

// The library's writes to projects, contexts and their tasks. Every write
// goes through KySqlRunner together with its change-log row: a write that
// fails or changes no row is refused as a whole and announced to the user.
// The library shows live projects and contexts only, so a write aimed at one
// that another program deleted or trashed meanwhile is refused the same way.
// Nothing here knows the tree; ProjectModel mirrors a success in its rows.
class ProjectWriter
{
public:
    explicit ProjectWriter(const KySqlRunner& runner);

    // A new project (type "P") or context (type "C") named name below
    // parentUid (top level when empty). Answers the new uid, empty on failure.
    QString insertRow(const QString& type, const QString& name, const QString& parentUid);

    // One field of a project; integer fields take a number or empty text
    // (stored as NULL). False for an unknown field or a text that is no number.
    bool writeProjectField(const QString& uid, const QString& field, const QString& value);
    bool renameContext(const QString& uid, const QString& subject);

    // Moves a project or context below targetUid, or to the top level when
    // targetUid is empty. Both rows must exist and be live, and a move below
    // the row itself or one of its descendants is refused.
    bool moveBelow(const QString& table, const QString& uid, const QString& targetUid);

    // deleted_flag 1 on one project or context row, as the user saw it.
    bool markDeleted(const QString& table, const QString& uid, KySeenRow::State seen);
    // Removes every task and project assignment of a context, all or nothing.
    bool removeContextAssignments(const QString& contextUid);

    QString lastErrorText() const { return m_runner.lastErrorText(); }

private:
    KySqlRunner m_runner;
};

#endif // PROJECTWRITER_H
