#ifndef TASKROWDECORATIONTRACKER_H
#define TASKROWDECORATIONTRACKER_H

#include "models/taskrowdecorations.h"

#include <QHash>
#include <QModelIndex>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class KyTreeModel;
class Taskling;
class TaskRowIndex;

// Keeps the decorations of a task list in step with its rows: read for the whole
// list after a (re)load, for new rows as they arrive, and for a project name a
// changed row needs. Announcing what changed is the model's business.
class TaskRowDecorationTracker
{
public:
    // Follows the model's resets, insertions and changes from now on; rows finds the
    // rows of a task.
    TaskRowDecorationTracker(const QSqlDatabase& db, KyTreeModel& model, TaskRowIndex& rows);
    // Whether the list's own load failed and said so: a failed decoration read is not
    // told on top of it.
    void setListFailed(std::function<bool()> listFailed) { m_listFailed = std::move(listFailed); }

    // The value of one of the model's decoration roles for a row.
    QVariant data(const Taskling* node, int role) const;
    // The projects the rows are shown under, each once in the order of its first row,
    // with its name: one look per project, not per row. The rows of each project and the
    // first of them are kept as rows come, go and change project, so that the answer
    // walks no row but to find the first row of a project whose first row went.
    QList<QPair<QString, QString>> shownProjects() const;
    // A row's project text changed from before (its task moved to another list).
    void rowProjectChanged(Taskling* node, const QString& before);
    // The contexts linked in the plain role to the rows' tasks, each once in the order of
    // its first row, as uid and name. The rows linked to each are counted as rows come
    // and go, so the answer looks at the list's first rows only, and at the tasks of a
    // context none of those shows; kept until rows or links change.
    QList<QPair<QString, QString>> plainContexts() const;
    // Reads the decorations of every row again.
    void loadAll();
    // Why decorations could not all be read since the last load; empty when they were.
    const QString& failureText() const { return m_failure; }
    // The first failure since the load is told once, unless the list's own was told.
    void noteFailure(const QString& failure);
    // Reads nothing more, for decorations freed after their model: the connection is
    // let go, on the model's thread, so that nothing holds it once the model is gone.
    void letGoOfConnection();
    // The decorations of the rows the model inserts next, read already beside them:
    // that insertion reads nothing.
    void adoptForNextRows(TaskRowDecorations&& read);
    // Reads one task's decorations again (nodes: its rows); false when it has none.
    bool reread(const QString& taskUID, const QList<Taskling*>& nodes);
    // A row's task changed, or rows may show other tokens than they were counted with:
    // the contexts' rows are counted again when next asked.
    void recountContexts();
    // A project or context was renamed: the rows show the name stored now, and so do
    // the rows of a staged load still to come, read under the old one. Answers whether
    // the list held it.
    bool rename(const QString& uid);

private:
    // The model's node of an index (the root for an invalid one): its nodes are Tasklings.
    Taskling* nodeAt(const QModelIndex& index) const;
    Taskling* root() const;
    void addNodes(const QList<Taskling*>& nodes);
    void addMissingProjects(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void forgetContexts();
    void countRows(const QList<Taskling*>& nodes, qint64 sign);
    void countTask(const QString& taskUID, qint64 rows);
    // The projects' rows counted again by a walk when next asked.
    void recountProjects() const;
    void countProjectRows(const QList<Taskling*>& nodes, qint64 sign);
    void countProjectRow(const QString& project, Taskling* node, qint64 sign);
    void takeBatchProjectRows();
    void projectRowsMoved(const QList<Taskling*>& nodes);
    QStringList walkAllProjects() const;
    bool findFirstRows() const;
    QList<QPair<QString, QString>> walkAllContexts() const;
    QList<QPair<QString, QString>> plainContextsOf(const QString& taskUID) const;
    QStringList applyRenames(TaskRowDecorations& read) const;
    void readAgain(const QStringList& tasks);
    // Reads through m_decorations with a failure told once, by the model for its list,
    // not by each of the statements that failed with it.
    bool told(const std::function<bool()>& read);
    bool add(const QStringList& tasks, const QStringList& projects)
    {
        return told([&] { return m_decorations.add(tasks, projects); });
    }

    QSqlDatabase m_db;
    KyTreeModel& m_model;
    std::function<bool()> m_listFailed;
    TaskRowDecorations m_decorations;
    bool m_nextRowsRead = false;
    // Whether the rows are those of a staged load as its batches brought them, none
    // changed, moved or taken out since: then the projects given with the batches from
    // m_projectsFrom on are the rows' projects in the order of their first rows.
    bool m_projectsAsBatched = false;
    qsizetype m_projectsFrom = 0;
    // The rows linked in the plain role to each context, while m_contextRowsKnown; the
    // answer of plainContexts until rows or links change.
    mutable QHash<QString, qint64> m_contextRows;
    mutable bool m_contextRowsKnown = true;
    mutable std::optional<QList<QPair<QString, QString>>> m_offeredContexts;
    // The rows of each project text the list shows, and the first of each, while
    // m_projectRowsKnown; those of the batch inserted next wait in m_batchProjectRows.
    mutable TaskRowDecorations::ProjectRowCounts m_projectRows;
    mutable bool m_projectRowsKnown = false;
    TaskRowDecorations::ProjectRowCounts m_batchProjectRows;
    // Whether rows came since the first batch other than with a batch.
    bool m_rowsBesideBatches = false;
    // Names renamed during a staged load, for its batches still to come.
    QHash<QString, QString> m_renamedContexts;
    QHash<QString, QString> m_renamedProjects;
    TaskRowIndex& m_rows;
    QString m_failure;
};

#endif // TASKROWDECORATIONTRACKER_H
