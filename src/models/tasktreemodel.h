#ifndef TASKTREEMODEL_H
#define TASKTREEMODEL_H

#include "models/kytreemodel.h"
#include "models/taskling.h"
#include "models/tasklistparams.h"
#include "models/stagedlistload.h"
#include "models/taskrowdecorationtracker.h"
#include "models/taskrowroles.h"
#include "storage/kyseenrow.h"
#include "storage/kytaskcolumns.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class KyChangeBatch;
class TaskRowIndex;

// The rows of one task list as a tree, and how they follow the database: the loads in
// stages, the change feed, the decorations beside the columns. ActionModel adds the
// list's own load and the operations on its tasks; the helpers that move rows
// (TaskRowMoves) work on this.
class TaskTreeModel : public KyTreeModel, public KyTaskColumns, public TaskRowRoles
{
    Q_OBJECT
public:
    ~TaskTreeModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The node of a valid index, the root for an invalid one.
    Taskling* nodeForIndex(const QModelIndex& index) const;
    // The column-0 index of a node; invalid for the root and for null.
    QModelIndex indexForNode(Taskling* node) const;

    // Empties the tree and reads the list again at once.
    virtual void reloadItems() = 0;

    // The projects the rows are shown under (ShownProjectRole), each once in the order of
    // its first row, with its name (ProjectNameRole): the scope bar's choices, found
    // without asking each row through the item model.
    QList<QPair<QString, QString>> shownProjects() const;
    // The contexts linked in the plain role to the rows' tasks (ContextTokensRole with no
    // role letter), each once in the order of its first row, as uid and name: the scope
    // bar's choices, found without asking each row through the item model.
    QList<QPair<QString, QString>> plainContexts() const;

    // Rows of a load in stages are still to come. Rows added meanwhile (a new
    // task) stay after the loaded ones.
    bool isLoading() const { return m_staged != nullptr; }
    // Takes in every row still to come, waiting for them: for a caller that acts on
    // the whole list (mail, export, the scope bar's choices).
    void finishLoading();
    // The list is no longer shown (another took its place): rows still to come are not
    // read further, at once, though the model itself may go only later.
    void stopLoading();

    // Why the last load of the list failed (the database's words); empty when it
    // was read. The view says so instead of calling the list empty.
    QString loadFailureText() const { return m_loadFailure; }
    // Why the rows' contexts, attachments or project names could not all be read since
    // the last load; empty when they were.
    QString decorationFailureText() const;
    // The parameters the model was made with.
    const TaskListParams& listParams() const { return m_params; }
    // The connection the model reads and writes.
    QSqlDatabase connection() const { return m_db; }

    // What this list shows of a task: in the Trash or not, from its row; a task
    // the list holds no row of need only be there. A command that groups writes
    // of this model (many completions, a new task and its flag) holds a
    // KyWriteBatch on connection() for them.
    KySeenRow::State seenState(const QString& taskUID);

    // Reads the decorations of one task of the list again (its links or attachments changed).
    void refreshRowDecorations(const QString& taskUID);
    // The same reading without announcing it, for a caller that reports the rows changed
    // itself. Answers whether the task has rows here.
    bool rereadRowDecorations(const QString& taskUID);
    // Reads the decorations of the whole list again.
    void reloadRowDecorations();
    // A project or context was renamed: the rows show the name stored now, rows of a load
    // still to come as well; nothing else is read again. False when uid names neither.
    bool renameInRowDecorations(const QString& uid);
    // Reads one task again into its rows after it changed behind the model (moved to
    // another project, a change taken back); the rows stay where they are, each announced
    // as changed. Answers whether the task has rows here and was read.
    bool refreshTask(const QString& taskUID);
    // Whether the list as it is loaded holds the task now (a load would read it);
    // false too when that cannot be read.
    bool holdsTask(const QString& taskUID) const;

signals:
    // A load in stages has taken in its last row.
    void loaded();

protected:
    // An empty tree of the list with its column labels; params.parentUID is not used
    // (a list starts at its top level).
    TaskTreeModel(QSqlDatabase connection, const TaskListParams& params, QObject* parent);

    // Moves rows whose parent link changed, reaching into the tree and the load.
    friend class TaskRowMoves;

    // Whether any top row has rows below it, as a load tells it.
    void noteNestedRows();
    // Reads the list again on a thread of its own (at once where no other connection can
    // read beside the model's, or the task table is short).
    void readAgain();
    void startStagedLoad();
    void dropStagedLoad();
    void appendNode(Taskling* receiver, const QList<QVariant>& values);
    void takeRows(int row, int count, const QModelIndex& parent);
    static KySeenRow::State seenStateOf(const Taskling* node);

    // Follows the change feed: the rows of every changed task are read again,
    // and a task that is gone or now above the list's protection level leaves
    // the list (on the next turn of the event loop, so that a command still
    // holding one of its rows is done with it first). A batch that may have
    // changed any row has the whole list read again, as late.
    void followChanges(const KyChangeBatch& batch);
    void followTasks(const QStringList& taskUIDs);
    bool refreshTask(const QString& taskUID, const QList<Taskling*>& nodes);

    // The one connection the list is read from and written to.
    QSqlDatabase m_db;
    TaskListParams m_params;
    Taskling* m_rootItem = nullptr;
    // Whether any row has sub-task rows below it.
    bool m_nestedRows = false;
    QString m_loadFailure;
    std::unique_ptr<TaskRowDecorationTracker> m_rowDecorations;
    TaskRowIndex* m_rowIndex = nullptr;

private:
    QList<QVariant> headerValues() const;
    void takeLoadedRows();
    // Takes the batch's rows into the tree; the batch keeps none.
    void insertBatch(StagedListLoad::Batch& batch);
    // Takes out the rows of the batch just inserted whose task was added meanwhile.
    void takeRowsAddedMeanwhile(const QList<Taskling*>& batchRows);
    void endStagedLoad();
    void refreshRowDecorations(const QString& taskUID, const QList<Taskling*>& nodes);
    bool isShownAtListLevel(const QVariant& storedLevel) const;
    // Whether a row whose task changed stays in this list.
    bool keepsRowOf(const QVariant& storedLevel, const QVariant& deletedFlag) const;
    void takeRowsOfHiddenTasks(const QStringList& taskUIDs);
    void announceRowDecorations(const QModelIndex& parent);

    // The load in stages under way, null once every row is in.
    StagedListLoad* m_staged = nullptr;
    // Tasks changed since it began: their rows may have been read before the change.
    QSet<QString> m_changedWhileLoading;
    // New rows added at the end of the top level meanwhile; loaded rows go before them.
    int m_rowsAddedWhileLoading = 0;
    // The tasks of rows added meanwhile (at any level): a batch does not bring them again.
    QSet<QString> m_addedWhileLoading;
};

#endif // TASKTREEMODEL_H
