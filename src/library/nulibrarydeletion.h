#ifndef NULIBRARYDELETION_H
#define NULIBRARYDELETION_H

#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>

class ProjectModel;

// Deleting one library row: what it takes along and the question to ask first.
//
// A project goes with every task filed in it or in one of its stored
// sub-projects (sub-tasks, completed tasks and tasks above the unlocked
// protection level included) and with those sub-projects; a context goes with
// its sub-contexts and with every task and project assignment of all of them.
// The question is needed whenever anything besides the row itself would go.
class NuLibraryDeletion
{
public:
    NuLibraryDeletion(ProjectModel* model, const QModelIndex& row);

    // A project or context row.
    bool isDeletable() const { return m_deletable; }
    bool needsQuestion() const { return m_hasChildren || m_hasItems; }
    QString questionTitle() const;
    QString questionText() const;

    // Writes the delete in one transaction, then takes the row out of the
    // tree. False (nothing changed) when the database refused, or the row or
    // its model went away meanwhile.
    bool run();

private:
    bool runProject();
    bool runContext();

    QPointer<ProjectModel> m_model;
    QPersistentModelIndex m_row;
    QString m_uid;
    bool m_deletable = false;
    bool m_project = false;
    // Sub-rows, in the tree or stored and not yet deleted.
    bool m_hasChildren = false;
    // A project's tasks not yet deleted; a context's assignments to such tasks.
    bool m_hasItems = false;
    // The tasks a project delete marks deleted, sub-projects' tasks included.
    QStringList m_taskUIDs;
    QStringList m_descendants;
};

#endif // NULIBRARYDELETION_H
