#ifndef ACTIONMODEL_H
#define ACTIONMODEL_H

#include "models/kytreemodel.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "models/tasklistparams.h"
#include "models/taskliststatement.h"

#include "models/taskattachmentstore.h"
#include "models/taskcontextlinks.h"
#include "models/tasklistnames.h"
#include "models/taskwriter.h"

#include <memory>

class KyChangeBatch;
class Taskling;
class DataObject;
class KySqlRows;
class TaskRowDecorations;

// The tree model of one task list.
class ActionModel : public KyTreeModel
{
    Q_OBJECT
public:
    // ---- core, list composition and loading ----
    // The 25 task columns; the field name of each is the nuitems column it holds.
    enum Column {
        ColName = 0, ColType, ColUid, ColProjectUid, ColPriority, ColStartDt, ColEndDt,
        ColCompletedDt, ColFlagged, ColCategory, ColTaskType, ColTaskOwner, ColDelegatedTo,
        ColInformOnProgress, ColComment, ColReviewDt, ColConsulted, ColLocation, ColUrl,
        ColDeletedFlag, ColRepeat, ColDuration, ColSuperUid, ColProtectionLevel,
        ColProgressPercent, TaskColumnCount
    };
    using TaskListKind = TaskListParams::Kind;
    static constexpr TaskListKind ProjectListKind = TaskListParams::ProjectList;
    static constexpr TaskListKind ContextListKind = TaskListParams::ContextList;
    static constexpr TaskListKind DashboardTileKind = TaskListParams::DashboardTile;

    using TaskListStatement = ::TaskListStatement;

    // Loads the list at once; params.parentUID is not used (a list starts at its top level).
    ActionModel(QSqlDatabase connection, const TaskListParams& params, QObject* parent = nullptr);
    ActionModel(QSqlDatabase connection, QString listUID, int kind, QString searchText,
                QDateTime windowStart, QDateTime windowEnd, int aidFilter, int completedFilter,
                int structure, QString projectScope, QString contextScope, int sortOrder,
                int protectionLevel, QObject* parent = nullptr);
    ~ActionModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void reloadItems();
    void reload();
    void reloadIndex(const QModelIndex& index);
    QModelIndex indexForUID(QString uid) const;
    QModelIndex parseIndexForUID(Taskling* node, QString uid) const;
    QString searchString() const;
    // Why the last load of the list failed (the database's words); empty when it
    // was read. The view says so instead of calling the list empty.
    QString loadFailureText() const { return m_loadFailure; }
    // The parameters the model was made with.
    const TaskListParams& listParams() const { return m_params; }
    // The connection the model reads and writes.
    QSqlDatabase connection() const { return m_writeDb; }

    static int getColumnFromFieldName(QString name);
    static QString getFieldNameFromColumn(int column);
    static QString escapeString(QString text);
    QString createNewUID();
    // Runs one statement with its bound values on the write connection; false on failure.
    bool runCommand(QString sql, const QVariantList& values = QVariantList());
    void addChangeOnTableForUID(QString changeType, QString tableName, QString uid);
    void dumpTree(Taskling* node, int depth);

    // The node of a valid index, the root for an invalid one.
    Taskling* nodeForIndex(const QModelIndex& index) const;
    // The column-0 index of a node; invalid for the root.
    QModelIndex indexForNode(Taskling* node) const;
    Taskling* rootItem() const { return m_rootItem; }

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
    QList<QVariant> buildQListFromDBRecord(const KySqlRows& row) const;
    int getCountForModel(QString parentUID, QString listUID, int kind, int loadMode,
                         QString searchText, QDateTime windowStart, QDateTime windowEnd,
                         int aidFilter, int completedFilter = 1, QString projectScope = QString(),
                         QString contextScope = QString());
    // The same count for a list given as parameters, whose window may end just before its end.
    int getCountForModel(const TaskListParams& params);

    // The coarse LIKE pattern for a search text; searchMatches() decides in full.
    static QString searchPattern(const QString& searchText);
    // Does any of the fields contain the search text, in any letter case (Unicode)?
    static bool searchMatches(const QStringList& fields, const QString& searchText);
    // The statement that selects repeating task candidates for a review window.
    // With a sort order (0 to 4) the candidates come in the list's own order.
    static TaskListStatement composeRepeatSQL(const QDateTime& windowStart,
                                              const QDateTime& windowEnd, int completedFilter,
                                              int protectionLevel, int sortOrder = -1);

protected:
    // Members the write side uses as well.
    QSqlDatabase m_writeDb;
    bool m_caseSensitiveSearch = false;
    QSqlDatabase m_loadDb;
    TaskListParams m_params;
    int m_loadMode = 0;
    Taskling* m_rootItem = nullptr;
    QString m_insertionListUID;
    // Whether any row has sub-task rows below it.
    bool m_nestedRows = false;
    QString m_loadFailure;

private:
    QList<QVariant> headerValues() const;
    // The model's parameters with the ones a caller passes one by one.
    TaskListParams paramsFor(QString parentUID, QString listUID, int kind, QString searchText,
                             QDateTime windowStart, QDateTime windowEnd, int aidFilter,
                             int completedFilter, int structure, QString projectScope,
                             QString contextScope, int protectionLevel) const;

public:
    // ---- end core, list composition and loading ----


    // ---- creation, changes, contexts and attachments ----
    // Each operation forwards to TaskWriter (task rows), TaskContextLinks (context
    // links), TaskAttachmentStore (attachments) or TaskListNames (names), and keeps
    // the loaded tree in step.
    // Project defaults for new tasks: a single digit as text, "0" otherwise.
    QString defaultTaskPriorityForProjectUID(QString projectUID);
    QString defaultTaskTypeForProjectUID(QString projectUID);
    QString defaultTaskSecurityLevelForProjectUID(QString projectUID);

    // New tasks. The uid results are empty when the database refused the task.
    QString appendRowAsSibling(int row, const QModelIndex& index, int taskType, QString name,
                               QString link, QString reviewDate, QString projectUID, bool addToTree);
    bool appendRowAsChild(int row, const QModelIndex& index);
    // The same, filed in the given project (empty: the list's own id).
    bool appendRowAsChild(int row, const QModelIndex& index, QString projectUID);
    bool appendRowAsSiblingUsingTemplate(int row, const QModelIndex& index, QString templateUID);
    QString appendRowToCollection(QString collectionUID, QString tag, QString url, QString nextReview);

    // Task changes. The bool results are false only when the database refused the change.
    // changed, when given, tells whether the task's row changed (a completed or
    // deleted task is left as it is).
    bool checkAndMarkAsCompleted(QString uid, bool* changed = nullptr);
    bool uncompleteItem(QString uid);
    bool checkAndMarkAsDeleted(QString uid, bool* changed = nullptr);
    // A restored task whose project is in the Trash or gone goes to the Inbox.
    bool undeleteItem(QString uid);
    // The trash bar's restore: the deletion mark goes, the deletion time stays.
    bool restoreFromTrash(QString uid);
    bool hasOpenSubtasks(QString uid);
    bool hasUndeletedSubtasks(QString uid);
    QStringList getSubtasksUIDListForTaskUID(QString uid);
    bool setSuperUIDForUID(QString super_uid, QString uid);
    bool setSuperUIDForUID(const QModelIndex& super_index, QString uid);
    bool moveNuItemToNuProject(QString taskUID, QString projectUID);
    bool setReviewDateForUID(QDateTime nextreview, QString uid);
    // Takes out only the rows whose task the call deleted; false when none was.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRowFromView(int row, const QModelIndex& parent);
    void reloadProjectNameForIndexFromDatabase(const QModelIndex& index);

    // Context links of tasks, plain ("") or in a role ("R", "A", "C", "I").
    bool addContextToUID(QString contextUID, QString taskUID, QString role);
    bool removeContextFromUID(QString contextUID, QString taskUID, QString role);
    void transferTemplateContextsToItemUID(QString templateUID, QString newUID, QString role);
    void transferDefaultContextsToItemUID(QString projectUID, QString taskUID);
    QStringList getContextUIDListForActionUID(QString taskUID, QString role);
    QList<QStringList> getContextRACIUIDListForActionUID(QString taskUID);
    QString getContextsForUID(QString taskUID, QString role);

    // Projects, tasks and contexts of the loaded tree (scope bar).
    QStringList getProjectsUIDListForModel();
    QStringList projectsUIDListForModel(Taskling* node);
    QStringList getItemsUIDListForModel();
    QStringList itemsUIDListForModel(Taskling* node);
    QStringList getContextsUIDListForModel();

    // Names and values.
    QString getProjectNameForProjectUID(QString projectUID);
    int getProjectStatusForProjectUID(QString projectUID);
    QString getProjectUIDForActionUID(QString taskUID);
    QString getContextNameForContextUID(QString contextUID);
    QString getItemNameForItemUID(QString taskUID);

    // Attachments.
    bool addAttachmentToUID(QString link, QString taskUID);
    // Why the last addAttachmentToUID stored nothing (an unfit link, or the database refused the
    // row), in words for the user; empty after a success.
    QString attachmentErrorText() const;
    int getAttachmentCountForUID(QString taskUID);
    QList<QObject*> getAttachmentNameListForUID(QString taskUID);
    QString getAttachmentNamesForUID(QString taskUID);
    QString getAttachmentLinkForUID(QString attachmentUID);
    QVariant getAttachmentForUID(QString attachmentUID);
    QString saveAttachmentToTempForUID(QString attachmentUID);
    bool removeAttachment(QString attachmentUID);

    // The private folder (mode 0700) that opened attachments are written to, made once per run.
    static QString temporaryAttachmentFolder();
    // Removes that folder with every file in it; the next opening makes a new one.
    static void removeTemporaryAttachmentFolder();
    // Groups the writes of one command (many completions, deletions, new tasks) into one
    // transaction on the write connection; calls nest, the outermost one commits. A caller that
    // groups writes of this model uses these rather than a transaction of its own.
    // finishWriteBatch(false) rolls back; the result is whether the writes took effect.
    bool beginWriteBatch();
    bool finishWriteBatch(bool ok);

    // Largest file that is taken in as an attachment.
    static constexpr qint64 MaxAttachmentFileSize = TaskAttachmentStore::MaxFileSize;

private:
    // The write half's helpers, made on first use on the write connection.
    TaskWriter& writer();
    TaskContextLinks& contextLinks();
    TaskAttachmentStore& attachments();
    TaskListNames& listNames();
    Taskling* receivingNodeForSibling(const QModelIndex& index) const;
    void appendNode(Taskling* receiver, const QList<QVariant>& values);
    void takeRows(int row, int count, const QModelIndex& parent);

    std::unique_ptr<TaskContextLinks> m_contextLinks;
    std::unique_ptr<TaskAttachmentStore> m_attachments;
    std::unique_ptr<TaskWriter> m_writer;
    std::unique_ptr<TaskListNames> m_listNames;

public:
    // ---- end creation, changes, contexts and attachments ----


    // ---- row decorations ----
    // What a row paints beside its columns; every column of the row answers them.
    enum RowRole {
        ContextTokensRole = Qt::UserRole + 1, // QList<QStringList>: context uid, role letter, name
        AttachmentCountRole,                  // int
        ProjectNameRole,                      // QString: the name of the task's project or list
        ShownProjectRole                      // QString: the project uid the row is listed under
                                              // (the Inbox for a uid that names no project)
    };
    // Reads the decorations of one task of the list again (its links or attachments changed).
    void refreshRowDecorations(const QString& taskUID);
    // The same reading without announcing it, for a caller that reports the rows changed
    // itself. Answers whether the task has rows here.
    bool rereadRowDecorations(const QString& taskUID);
    // Reads the decorations of the whole list again (a project or context was renamed).
    void reloadRowDecorations();
    // Reads one task again into its rows after it changed behind the model (moved to
    // another project, a change taken back); the rows stay where they are, each announced
    // as changed. Answers whether the task has rows here and was read.
    bool refreshTask(const QString& taskUID);
    // Follows the change feed: the rows of every changed task are read again,
    // and a task that is gone or now above the list's protection level leaves
    // the list (on the next turn of the event loop, so that a command still
    // holding one of its rows is done with it first).
    void followChanges(const KyChangeBatch& batch);

private:
    bool isShownAtListLevel(const QVariant& storedLevel) const;
    void takeRowsOfHiddenTasks(const QStringList& taskUIDs);
    void connectRowDecorations();
    QVariant rowDecoration(const QModelIndex& index, int role) const;
    void loadRowDecorations();
    void announceRowDecorations(const QModelIndex& parent);
    void addRowDecorations(const QList<Taskling*>& nodes);
    QList<Taskling*> nodesWithUID(const QString& taskUID) const;

    std::unique_ptr<TaskRowDecorations> m_rowDecorations;

public:
    // ---- end row decorations ----
};

#endif // ACTIONMODEL_H
