#ifndef TASKROWDECORATIONTRACKER_H
#define TASKROWDECORATIONTRACKER_H

#include "models/taskrowdecorations.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

class ActionModel;
class Taskling;

// Keeps the decorations of a task list in step with its rows: read for the whole
// list after a (re)load, for new rows as they arrive, and for a project name a
// changed row needs. Announcing what changed is the model's business.
class TaskRowDecorationTracker
{
public:
    // Follows the model's resets, insertions and changes from now on; listed finds
    // the rows of a task once the model is reset.
    TaskRowDecorationTracker(const QSqlDatabase& db, ActionModel& model, TaskRowDecorations::ListedUID listed);

    // The value of one of the model's decoration roles for a row.
    QVariant data(const Taskling* node, int role) const;
    // The projects the rows are shown under, each once in the order of its first row,
    // with its name: one look per project, not per row.
    QList<QPair<QString, QString>> shownProjects() const;
    // The contexts linked in the plain role to the rows' tasks, each once in the order of
    // its first row, as uid and name: what a staged load's batches noted while the rows are
    // those they brought, else one walk over the rows, kept until rows or links change.
    QList<QPair<QString, QString>> plainContexts() const;
    // Reads the decorations of every row again.
    void loadAll();
    // The decorations of the rows the model inserts next, read already beside them:
    // that insertion reads nothing.
    void adoptForNextRows(TaskRowDecorations&& read);
    // Reads one task's decorations again (nodes: its rows); false when it has none.
    bool reread(const QString& taskUID, const QList<Taskling*>& nodes);

private:
    Taskling* root() const;
    void addNodes(const QList<Taskling*>& nodes);
    void addMissingProjects(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void forgetContexts();
    QList<QPair<QString, QString>> plainContextsOf(const QString& taskUID) const;

    ActionModel& m_model;
    TaskRowDecorations m_decorations;
    bool m_nextRowsRead = false;
    // Whether the rows are those of a staged load as its batches brought them, none
    // changed, moved or taken out since: then the projects given with the batches from
    // m_projectsFrom on are the rows' projects in the order of their first rows.
    bool m_projectsAsBatched = false;
    qsizetype m_projectsFrom = 0;
    // The same for the plain contexts the batches noted, and the walk's answer otherwise.
    bool m_contextsAsBatched = false;
    qsizetype m_contextsFrom = 0;
    mutable std::optional<QList<QPair<QString, QString>>> m_walkedContexts;
    TaskRowDecorations::ListedUID m_listed;
};

#endif // TASKROWDECORATIONTRACKER_H
