#ifndef ACTIONMODEL_H
#define ACTIONMODEL_H

#include "models/tasktreemodel.h"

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
#include "models/taskrowreader.h"
#include "models/tasklistparams.h"
#include "models/taskling.h"
#include "models/tasktreewalk.h"
#include "models/taskwriter.h"
#include "storage/kyquoting.h"
#include "storage/kyseenrow.h"
#include "storage/kytaskcolumns.h"

class KySqlRows;

// The tree model of one task list.
//
// The tree lives here; the work behind it is done by TaskListLoader (reading and
// counting), TaskWriter (task rows), TaskContextLinks (context links),
// TaskAttachmentStore (attachments), TaskListNames (names), NewTaskValues (new
// rows); the rows and how they follow the database are TaskTreeModel's.
//
// Its columns (ColName, ColUid, ...) are the task table's, KyTaskColumns.
class ActionModel : public TaskTreeModel
{
    Q_OBJECT
public:
    // How a model reads its list: all of it before the constructor returns, or in
    // batches read on a thread of its own while the window goes on, the first one a
    // screenful (loaded() follows the last; where no other connection can see what
    // this one sees, it is read at once after all).
    enum class Loading { AtOnce, InStages };

    // Loads the list at once; params.parentUID is not used (a list starts at its top level).
    ActionModel(QSqlDatabase connection, const TaskListParams& params, QObject* parent = nullptr);
    ActionModel(QSqlDatabase connection, const TaskListParams& params, Loading loading,
                QObject* parent = nullptr);
    ~ActionModel() override;

    // ---- the item model ----
    // Writes the cell's field for Qt::EditRole and Qt::DisplayRole; false for other roles.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Takes out only the rows whose task the call deleted; false when none was.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // ---- the list and its tasks ----
    // Loading, lookups and the statement path.
    void reloadItems() override;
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
    // The 25 column values of the row the rows stand on.
    QList<QVariant> buildQListFromDBRecord(const KySqlRows& row) const
    {
        return TaskRowReader::valuesFromRow(row);
    }
    // New tasks. The uid results are empty when the database refused the task.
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
    // is read again in stages. A changed parent is one undo step (undoableChange).
    bool setSuperUIDForUID(QString super_uid, QString uid);
    bool setSuperUIDForUID(const QModelIndex& super_index, QString uid);
    // A task of the list was moved to another list behind the model (dropped on the
    // library): its row leaves when the task is no longer in this project's list, with
    // the rows below it, or without them when their tasks stay in the list (they go to
    // its top); otherwise the list is read again in stages.
    void followTaskMovedAway(const QString& uid);
    // The task alone, its parent kept; filed into a project it is open and out of the Trash.
    bool moveNuItemToNuProject(QString taskUID, QString projectUID)
    {
        return writer().moveToList(target(taskUID), { projectUID, false, true, false }).ok;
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

    // The trash bar's restore: the deletion mark goes, the deletion time stays.
    bool restoreFromTrash(QString uid) { return writer().restore(target(uid), true).ok; }
    // The task as a write of this list aims at it.
    TaskWriter::Target target(const QString& taskUID);
    // The operations that change tasks of this list, made on first use on its
    // connection; the rows follow what they write through the change feed.
    TaskWriter& writer();
    // Why the last addAttachmentToUID stored nothing (an unfit link, or the database refused the
    // row), in words for the user; empty after a success.
    QString attachmentErrorText() const { return m_attachments ? m_attachments->errorText() : QString(); }

signals:
    // A write through setData or setSuperUIDForUID that Undo can take back (a
    // completion, a review date or a parent changed), once the write is committed. A write inside a caller's
    // batch is the caller's to record and is not reported here.
    void undoableChange(const KyUndoRecord& record);

private:
    // The write half's helpers, made on first use on the write connection.
    TaskContextLinks& contextLinks();
    TaskAttachmentStore& attachments();
    TaskListNames& listNames();
    Taskling* receivingNodeForSibling(const QModelIndex& index) const;

    std::unique_ptr<TaskContextLinks> m_contextLinks;
    std::unique_ptr<TaskAttachmentStore> m_attachments;
    std::unique_ptr<TaskWriter> m_writer;
    std::unique_ptr<TaskListNames> m_listNames;
};

#endif // ACTIONMODEL_H
