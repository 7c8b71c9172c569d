#ifndef PROJECTTRASH_H
#define PROJECTTRASH_H

#include "storage/kysqlrunner.h"

#include <QStringList>
#include <QVariantList>

// The Completed and Trash lists as the library's trash commands see them, at
// one protection level, and the two commands: move every completed task to
// the Trash, and empty the Trash for good. Each command is one transaction.
class ProjectTrash
{
public:
    ProjectTrash(const KySqlRunner& runner, int protectionLevel);

    // Uids the lists show; ok is false when the statement failed.
    QStringList completedTasks(bool* ok = nullptr) const;
    QStringList trashedTasks(bool* ok = nullptr) const;

    bool moveAllCompletedToTrash();
    // Removes exactly the tasks the Trash shows, with their context links,
    // attachments and predecessor links. A task below one of them that is not
    // removed (not deleted, or above the unlocked level) stays as a top-level
    // task of its own project. Then the file is compacted.
    bool emptyTrash();

private:
    QStringList listed(const QString& where, QVariantList values, bool* ok) const;

    KySqlRunner m_runner;
    int m_level;
};

#endif // PROJECTTRASH_H
