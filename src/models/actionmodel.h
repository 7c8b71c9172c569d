#ifndef ACTIONMODEL_H
#define ACTIONMODEL_H

#include "models/kytreemodel.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "models/taskattachmentstore.h"
#include "models/taskcontextlinks.h"
#include "models/tasklistloader.h"
#include "models/tasklistnames.h"
#include "models/tasklistparams.h"
#include "models/taskrowdecorationtracker.h"
#include "models/taskliststatement.h"
#include "models/taskling.h"
#include "models/tasktreewalk.h"
#include "models/taskwriter.h"
#include "storage/kyquoting.h"
#include "storage/kyseenrow.h"
#include "storage/kytaskcolumns.h"

class KyChangeBatch;
class KySqlRows;
class StagedListLoad;
class TaskRowIndex;

// The tree model of one task list.
//
// The tree lives here; the work behind it is done by TaskListLoader (reading and
// counting), TaskWriter (task rows), TaskContextLinks (context links),
// TaskAttachmentStore (attachments), TaskListNames (names), NewTaskValues (new
// rows) and TaskRowDecorationTracker (what a row paints beside its columns).
//
// Its columns (ColName, ColUid, ...) are the task table's, KyTaskColumns.
class ActionModel : public KyTreeModel, public KyTaskColumns
{
    Q_OBJECT
public:
    // What a row paints beside its columns; every column of the row answers them.
    enum RowRole {
        ContextTokensRole = Qt::UserRole + 1, // QList<QStringList>: context uid, role letter, name
        AttachmentCountRole,                  // int
        ProjectNameRole,                      // QString: the name of the task's project or list
        ShownProjectRole                      // QString: the project uid the row is listed under
                                              // (the Inbox for a uid that names no project)
    };
    static constexpr TaskListParams::Kind DashboardTileKind = TaskListParams::DashboardTile;
    using TaskListStatement = ::TaskListStatement;

    // How a model reads its list: all of it before the constructor returns, or in
    // batches read on a thread of its own while the window goes on, the first one a
    // screenful (loaded() follows the last; where no other connection can see what
    // this one sees, it is read at once after all).
    enum class Loading { AtOnce, InStages };

    // Loads the list at once; params.parentUID is not used (a list starts at its top level).
    ActionModel(QSqlDatabase connection, const TaskListParams& params, QObject* parent = nullptr);
    ActionModel(QSqlDatabase connection, const TaskListParams& params, Loading loading,
                QObject* parent = nullptr);
    ActionModel(QSqlDatabase connection, QString listUID, int kind, QString searchText,
                QDateTime windowStart, QDateTime windowEnd, int aidFilter, int completedFilter,
                int structure, QString projectScope, QString contextScope, int sortOrder,
                int protectionLevel, QObject* parent = nullptr);
    ~ActionModel() override;

    // ---- the item model ----
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Takes out only the rows whose task the call deleted; false when none was.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // The node of a valid index, the root for an invalid one.
    Taskling* nodeForIndex(const QModelIndex& index) const;
    // The column-0 index of a node; invalid for the root and for null.
    QModelIndex indexForNode(Taskling* node) const;

    // ---- operations by their design names ----
    // Loading, lookups and the statement path.
    void reloadItems();
    void reload();
    void reloadIndex(const QModelIndex& index);
    QModelIndex indexForUID(QString uid) const;
    QModelIndex parseIndexForUID(Taskling* node, QString uid) const
    {
        return indexForNode(TaskTreeWalk::firstWithUID(node, uid));
    }
    QString searchString() const { return m_params.searchText; }
    static int getColumnFromFieldName(QString name);
    static QString getFieldNameFromColumn(int column);
    static QString escapeString(QString text) { return KyQuoting::doubleSingleQuotes(text); }
    QString createNewUID();
    void addChangeOnTableForUID(QString changeType, QString tableName, QString uid);
    void dumpTree(Taskling* node, int depth);
    TaskListStatement composeModelSQL(bool count, QString parentUID, QString listUID, int kind,
                                      int loadMode, QString searchText, QDateTime windowStart,
                                      QDateTime windowEnd, int aidFilter, int completedFilter,
                                      int structure, QString projectScope, QString contextScope,
                                      int protectionLevel) const;
    void setupModelDataFromDatabase(QSqlDatabase connection, Taskling* parentNode,
                                    QString parentUID, QString listUID, int kind, int loadMode,
                                    QString searchText, QDateTime windowStart,
                                    QDateTime windowEnd, int aidFilter, int completedFilter,
                                    int structure, QString projectScope, QString contextScope,
                                    int protectionLevel);
    // The 25 column values of the row the rows stand on.
    QList<QVariant> buildQListFromDBRecord(const KySqlRows& row) const
    {
        return TaskListLoader::valuesFromRow(row);
    }
    int getCountForModel(QString parentUID, QString listUID, int kind, int loadMode,
                         QString searchText, QDateTime windowStart, QDateTime windowEnd,
                         int aidFilter, int completedFilter = 1, QString projectScope = QString(),
                         QString contextScope = QString());

    // New tasks. The uid results are empty when the database refused the task.
    // Project defaults for new tasks: a single digit as text, "0" otherwise.
    QString defaultTaskPriorityForProjectUID(QString projectUID)
    {
        return writer().projectDefault(QStringLiteral("task_priority"), projectUID);
    }
    QString defaultTaskTypeForProjectUID(QString projectUID)
    {
        return writer().projectDefault(QStringLiteral("task_type"), projectUID);
    }
    QString defaultTaskSecurityLevelForProjectUID(QString projectUID)
    {
        return writer().projectDefault(QStringLiteral("protectionlevel"), projectUID);
    }
    QString appendRowAsSibling(int row, const QModelIndex& index, int taskType, QString name,
                               QString link, QString reviewDate, QString projectUID, bool addToTree);
    bool appendRowAsChild(int row, const QModelIndex& index) { return appendRowAsChild(row, index, QString()); }
    // The same, filed in the given project (empty: the list's own id).
    bool appendRowAsChild(int row, const QModelIndex& index, QString projectUID);
    bool appendRowAsSiblingUsingTemplate(int row, const QModelIndex& index, QString templateUID);
    QString appendRowToCollection(QString collectionUID, QString tag, QString url, QString nextReview);

    // Task changes, each decided by the writer's operation (see TaskWriter). The
    // bool results are false only when the database refused the change, or when
    // the task is no longer as this list shows it (another program deleted,
    // trashed or restored it meanwhile): each write carries the row's state as
    // shown (seenState), and a task the list holds no row of need only be there.
    // changed, when given, tells whether the task's row changed (a completed or
    // deleted task is left as it is).
    bool checkAndMarkAsCompleted(QString uid, bool* changed = nullptr)
    {
        const TaskWriter::Result done = writer().complete(target(uid));
        if (changed)
            *changed = !done.changed.isEmpty();
        return done.ok;
    }
    bool uncompleteItem(QString uid) { return writer().reopen(target(uid)).ok; }
    bool checkAndMarkAsDeleted(QString uid, bool* changed = nullptr)
    {
        return writer().markDeleted(uid, seenState(uid), changed);
    }
    // A restored task whose project is in the Trash or gone goes to the Inbox.
    bool undeleteItem(QString uid) { return writer().restore(target(uid)).ok; }
    bool hasOpenSubtasks(QString uid) { return writer().hasOpenSubtasks(uid); }
    bool hasUndeletedSubtasks(QString uid) { return writer().hasUndeletedSubtasks(uid); }
    QStringList getSubtasksUIDListForTaskUID(QString uid) { return writer().descendants(uid); }
    // The task's row, with the rows below it, goes below its new parent's row (or to the
    // top level) where a load of the list would place it; a list that cannot place it so
    // is read again in stages.
    bool setSuperUIDForUID(QString super_uid, QString uid);
    bool setSuperUIDForUID(const QModelIndex& super_index, QString uid);
    // A task of the list was moved to another list behind the model (dropped on the
    // library): its row leaves, with the rows below it, when the task is no longer in
    // this project's list; otherwise the list is read again in stages.
    void followTaskMovedAway(const QString& uid);
    bool moveNuItemToNuProject(QString taskUID, QString projectUID)
    {
        return writer().moveToList(taskUID, seenState(taskUID), projectUID);
    }
    bool setReviewDateForUID(QDateTime nextreview, QString uid)
    {
        return writer().reschedule({ target(uid) }, TaskWriter::storedDate(nextreview)).ok;
    }
    bool removeRowFromView(int row, const QModelIndex& parent);
    void reloadProjectNameForIndexFromDatabase(const QModelIndex& index);

    // Context links of tasks, plain ("") or in a role ("R", "A", "C", "I").
    bool addContextToUID(QString contextUID, QString taskUID, QString role);
    bool removeContextFromUID(QString contextUID, QString taskUID, QString role);
    void transferTemplateContextsToItemUID(QString templateUID, QString newUID, QString role);
    void transferDefaultContextsToItemUID(QString projectUID, QString taskUID);
    QStringList getContextUIDListForActionUID(QString taskUID, QString role)
    {
        return contextLinks().contextUIDs(taskUID, role);
    }
    QList<QStringList> getContextRACIUIDListForActionUID(QString taskUID) { return contextLinks().roleTokens(taskUID); }
    QString getContextsForUID(QString taskUID, QString role) { return contextLinks().contextNames(taskUID, role); }

    // Projects, tasks and contexts of the loaded tree (scope bar).
    QStringList getProjectsUIDListForModel();
    QStringList projectsUIDListForModel(Taskling* node) { return TaskTreeWalk::columnValuesBelow(node, ColProjectUid); }
    QStringList getItemsUIDListForModel();
    QStringList itemsUIDListForModel(Taskling* node) { return TaskTreeWalk::columnValuesBelow(node, ColUid); }
    QStringList getContextsUIDListForModel() { return contextLinks().plainContextsOf(getItemsUIDListForModel()); }

    // Names and values.
    QString getProjectNameForProjectUID(QString projectUID) { return listNames().listName(projectUID); }
    int getProjectStatusForProjectUID(QString projectUID) { return listNames().projectStatus(projectUID); }
    QString getProjectUIDForActionUID(QString taskUID) { return listNames().projectOfTask(taskUID); }
    QString getContextNameForContextUID(QString contextUID) { return listNames().contextName(contextUID); }
    QString getItemNameForItemUID(QString taskUID) { return listNames().taskName(taskUID); }

    // Attachments.
    bool addAttachmentToUID(QString link, QString taskUID);
    int getAttachmentCountForUID(QString taskUID) { return attachments().count(taskUID); }
    QList<QObject*> getAttachmentNameListForUID(QString taskUID) { return attachments().records(taskUID); }
    QString getAttachmentNamesForUID(QString taskUID) { return attachments().links(taskUID); }
    QString getAttachmentLinkForUID(QString attachmentUID) { return attachments().link(attachmentUID); }
    QVariant getAttachmentForUID(QString attachmentUID) { return attachments().content(attachmentUID); }
    QString saveAttachmentToTempForUID(QString attachmentUID)
    {
        return attachments().saveToTemporaryFile(attachmentUID);
    }
    bool removeAttachment(QString attachmentUID);
    // ---- end of the operations by their design names ----

    // The projects the rows are shown under (ShownProjectRole), each once in the order of
    // its first row, with its name (ProjectNameRole): the scope bar's choices, found
    // without asking each row through the item model.
    QList<QPair<QString, QString>> shownProjects() const { return m_rowDecorations->shownProjects(); }
    // The contexts linked in the plain role to the rows' tasks (ContextTokensRole with no
    // role letter), each once in the order of its first row, as uid and name: the scope
    // bar's choices, found without asking each row through the item model.
    QList<QPair<QString, QString>> plainContexts() const { return m_rowDecorations->plainContexts(); }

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
    QString decorationFailureText() const { return m_rowDecorations->failureText(); }
    // The parameters the model was made with.
    const TaskListParams& listParams() const { return m_params; }
    // The connection the model reads and writes.
    QSqlDatabase connection() const { return m_db; }
    // The open tasks of a list given as parameters, at its protection level; its window
    // may end just before its end.
    int getCountForModel(const TaskListParams& params) { return TaskListLoader(m_db).count(params); }

    // The trash bar's restore: the deletion mark goes, the deletion time stays.
    bool restoreFromTrash(QString uid) { return writer().restore(target(uid), true).ok; }
    // What this list shows of a task: in the Trash or not, from its row; a task
    // the list holds no row of need only be there. A command that groups writes
    // of this model (many completions, a new task and its flag) holds a
    // KyWriteBatch on connection() for them.
    KySeenRow::State seenState(const QString& taskUID);
    // The task as a write of this list aims at it.
    TaskWriter::Target target(const QString& taskUID);
    // The operations that change tasks of this list, made on first use on its
    // connection; the rows follow what they write through the change feed.
    TaskWriter& writer();
    // Why the last addAttachmentToUID stored nothing (an unfit link, or the database refused the
    // row), in words for the user; empty after a success.
    QString attachmentErrorText() const { return m_attachments ? m_attachments->errorText() : QString(); }

    // Reads the decorations of one task of the list again (its links or attachments changed).
    void refreshRowDecorations(const QString& taskUID);
    // The same reading without announcing it, for a caller that reports the rows changed
    // itself. Answers whether the task has rows here.
    bool rereadRowDecorations(const QString& taskUID);
    // Reads the decorations of the whole list again.
    void reloadRowDecorations()
    {
        m_rowDecorations->loadAll();
        announceRowDecorations(QModelIndex());
    }
    // A project or context was renamed: the rows show the name stored now, rows of a load
    // still to come as well; nothing else is read again. False when uid names neither.
    bool renameInRowDecorations(const QString& uid)
    {
        const bool named = m_rowDecorations->rename(uid);
        if (named)
            announceRowDecorations(QModelIndex());
        return named;
    }
    // Reads one task again into its rows after it changed behind the model (moved to
    // another project, a change taken back); the rows stay where they are, each announced
    // as changed. Answers whether the task has rows here and was read.
    bool refreshTask(const QString& taskUID);

signals:
    // A load in stages has taken in its last row.
    void loaded();
    // A write through setData that Undo can take back (a completion or a review
    // date changed), once the write is committed. A write inside a caller's
    // batch is the caller's to record and is not reported here.
    void undoableChange(const KyUndoRecord& record);

private:
    // Moves rows whose parent link changed, reaching into the tree and the load.
    friend class TaskRowMoves;
    // Inserts a staged load's batches into the tree.
    friend class StagedBatchMerge;

    QList<QVariant> headerValues() const;
    // Whether any top row has rows below it, as a load tells it.
    void noteNestedRows()
    {
        m_nestedRows = false;
        for (int row = 0; row < m_rootItem->childCount() && !m_nestedRows; ++row)
            m_nestedRows = m_rootItem->child(row)->childCount() > 0;
    }
    void startStagedLoad();
    void dropStagedLoad();
    void takeLoadedRows();
    void endStagedLoad();
    // The model's parameters with the ones a caller passes one by one.
    TaskListParams paramsFor(QString parentUID, QString listUID, int kind, QString searchText,
                             QDateTime windowStart, QDateTime windowEnd, int aidFilter,
                             int completedFilter, int structure, QString projectScope,
                             QString contextScope, int protectionLevel) const;

    // The write half's helpers, made on first use on the write connection.
    TaskContextLinks& contextLinks();
    TaskAttachmentStore& attachments();
    TaskListNames& listNames();
    Taskling* receivingNodeForSibling(const QModelIndex& index) const;
    void appendNode(Taskling* receiver, const QList<QVariant>& values);
    void takeRows(int row, int count, const QModelIndex& parent);

    // Follows the change feed: the rows of every changed task are read again,
    // and a task that is gone or now above the list's protection level leaves
    // the list (on the next turn of the event loop, so that a command still
    // holding one of its rows is done with it first).
    void followChanges(const KyChangeBatch& batch);
    void followTasks(const QStringList& taskUIDs);
    bool refreshTask(const QString& taskUID, const QList<Taskling*>& nodes);
    void refreshRowDecorations(const QString& taskUID, const QList<Taskling*>& nodes);
    bool isShownAtListLevel(const QVariant& storedLevel) const;
    // Whether a row whose task changed stays in this list.
    bool keepsRowOf(const QVariant& storedLevel, const QVariant& deletedFlag) const;
    static KySeenRow::State seenStateOf(const Taskling* node);
    void takeRowsOfHiddenTasks(const QStringList& taskUIDs);
    void announceRowDecorations(const QModelIndex& parent);

    // The one connection the list is read from and written to.
    QSqlDatabase m_db;
    TaskListParams m_params;
    Taskling* m_rootItem = nullptr;
    QString m_insertionListUID;
    // Whether any row has sub-task rows below it.
    bool m_nestedRows = false;
    QString m_loadFailure;

    std::unique_ptr<TaskContextLinks> m_contextLinks;
    std::unique_ptr<TaskAttachmentStore> m_attachments;
    std::unique_ptr<TaskWriter> m_writer;
    std::unique_ptr<TaskListNames> m_listNames;
    std::unique_ptr<TaskRowDecorationTracker> m_rowDecorations;
    TaskRowIndex* m_rowIndex = nullptr;

    // The load in stages under way, null once every row is in.
    StagedListLoad* m_staged = nullptr;
    // Tasks changed since it began: their rows may have been read before the change.
    QSet<QString> m_changedWhileLoading;
    // New rows added at the end of the top level meanwhile; loaded rows go before them.
    int m_rowsAddedWhileLoading = 0;
    // The tasks of rows added meanwhile (at any level): a batch does not bring them again.
    QSet<QString> m_addedWhileLoading;
};

#endif // ACTIONMODEL_H
