#include "actionmodel.h"

#include "models/newtaskvalues.h"
#include "models/stagedlistload.h"
#include "models/tasklistcomposer.h"
#include "models/taskrowdecorationtracker.h"
#include "models/taskrowindex.h"
#include "models/taskrowmoves.h"
#include "models/tasktreewalk.h"
#include "storage/kychangefeed.h"
#include "storage/kytrashrule.h"
#include "storage/kydberrornotifier.h"
#include "storage/kydebug.h"
#include "storage/kysideconnection.h"
#include "storage/kysqlrunner.h"
#include "storage/kywritebatch.h"

#include <QSet>

namespace {

QString storedDateText(const QDateTime& dt)
{
    return TaskListComposer::storedDateText(dt);
}

} // namespace

ActionModel::ActionModel(QSqlDatabase connection, const TaskListParams& params, QObject* parent)
    : ActionModel(connection, params, Loading::AtOnce, parent)
{
}

ActionModel::ActionModel(QSqlDatabase connection, const TaskListParams& params, Loading loading,
                         QObject* parent)
    : TaskTreeModel(connection, params, parent)
{
    if (loading == Loading::InStages && KySideConnection::seesSameAs(m_db))
        startStagedLoad();
    else
        reloadItems();
    connect(KyChangeFeed::instance(), &KyChangeFeed::changed, this, &ActionModel::followChanges);
}

ActionModel::~ActionModel() = default;







// The row shows the write once the change feed reports it, as for every other write.
bool ActionModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    kyDebug() << "ActionModel::setData";
    // A cell holds its column's value, shown and edited alike; the other roles are read only.
    if (role != Qt::EditRole && role != Qt::DisplayRole)
        return false;
    if (!value.isValid() || !index.isValid() || index.model() != this)
        return false;
    if (getFieldNameFromColumn(index.column()).isEmpty())
        return false;
    Taskling* node = nodeForIndex(index);
    const TaskWriter::Target task { node->data(ColUid).toString(), seenStateOf(node) };

    QVariant stored;
    if (value.isNull())
        stored = QVariant(QMetaType::fromType<QString>());
    else if (value.metaType().id() == QMetaType::QDateTime)
        stored = storedDateText(value.toDateTime());
    else
        stored = value.toString();

    // A write inside a caller's batch is the caller's to record (a new task's first values).
    const bool ownStep = !KySqlRunner(m_db).inTransaction();
    // A task that is gone meanwhile, or a text that cannot be stored, fails, is
    // announced and leaves the row as it was.
    const TaskWriter::Result written = writer().writeColumn(task, index.column(), stored);
    if (!written.ok)
        return false;
    // Found as wanted already: another program changed the task behind the list.
    if (written.changed.isEmpty())
        refreshTask(task.uid);
    if (index.column() == ColUid && !written.changed.isEmpty()) {
        // The feed knows the task by the uid it had: the row learns its new one here.
        node->setFromDatabase(ColUid, stored);
        m_rowIndex->forget();
        m_rowDecorations->recountContexts();
        refreshTask(stored.toString(), { node });
    }
    if (ownStep) {
        for (const KyUndoRecord& record : written.undo)
            emit undoableChange(record);
    }
    return true;
}

void ActionModel::reload()
{
    kyDebug() << "void ActionModel::reload()";
    // Nothing moves: the pair only has the views lay out and paint again.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void ActionModel::reloadIndex(const QModelIndex& index)
{
    if (!index.isValid() || !index.model())
        return;
    const QAbstractItemModel* model = index.model();
    const QModelIndex parentIndex = index.parent();
    const QModelIndex first = model->index(index.row(), 0, parentIndex);
    const QModelIndex last = model->index(index.row(), ColDuration, parentIndex);
    if (model == this)
        emit dataChanged(first, last);
}

int ActionModel::getColumnFromFieldName(QString name)
{
    return KyTaskColumns::column(name);
}

QString ActionModel::getFieldNameFromColumn(int column)
{
    return KyTaskColumns::name(column);
}

QString ActionModel::createNewUID()
{
    // Another instance or an earlier run may have stored this instant's id already.
    const QString uid = KySqlRunner(m_db).newUniqueUid(QStringLiteral("nuitems"));
    kyDebug() << "createNewUID:" << uid;
    return uid;
}

void ActionModel::addChangeOnTableForUID(QString changeType, QString tableName, QString uid)
{
    if (uid.isEmpty())
        return;
    // No result to give: the statement path announces a refused row.
    if (!KySqlRunner(m_db).logChange(changeType, tableName, uid))
        kyDebug() << "ActionModel: change not logged for" << uid;
}

void ActionModel::dumpTree(Taskling* node, int depth)
{
    kyDebug() << "void ActionModel::dumpTree()";
    if (node && KyDebug::globallyEnabled()) // nothing to walk for while nothing is written
        node->forEachDescendant([&](KyTreeNode* below) {
            kyDebug() << depth + below->depth() - node->depth();
            return true;
        });
}

// ---- list composition and loading ----

void ActionModel::reloadItems()
{
    kyDebug() << "ActionModel::reloadItems()";
    dropStagedLoad();
    beginResetModel();
    m_rootItem->clearChildren();
    TaskListLoader loader(m_db);
    loader.load(m_params, m_rootItem, m_rootItem);
    m_loadFailure = loader.failureText();
    noteNestedRows();
    endResetModel();
}

// ---- creation, changes, contexts and attachments ----

namespace {

// The helpers are made on first use: most models never write.
template <typename T, typename... Args>
T& madeOnce(std::unique_ptr<T>& held, Args&&... args)
{
    if (!held)
        held = std::make_unique<T>(std::forward<Args>(args)...);
    return *held;
}

} // namespace

TaskContextLinks& ActionModel::contextLinks() { return madeOnce(m_contextLinks, m_db); }
TaskAttachmentStore& ActionModel::attachments() { return madeOnce(m_attachments, m_db); }
TaskListNames& ActionModel::listNames() { return madeOnce(m_listNames, m_db); }
TaskWriter& ActionModel::writer() { return madeOnce(m_writer, m_db, contextLinks(), attachments()); }

TaskWriter::Target ActionModel::target(const QString& taskUID)
{
    return { taskUID, seenState(taskUID) };
}

// A new task beside a sub-task goes under the same parent task; otherwise to the top level.
Taskling* ActionModel::receivingNodeForSibling(const QModelIndex& index) const
{
    if (index.isValid() && index.parent().isValid())
        return nodeForIndex(index.parent());
    return m_rootItem;
}



QString ActionModel::appendRowAsSibling(int row, const QModelIndex& index, int taskType, QString name,
                                        QString link, QString reviewDate, QString projectUID, bool addToTree)
{
    Q_UNUSED(row)
    if (projectUID.isEmpty())
        projectUID = m_params.listUID;

    Taskling* receiver = receivingNodeForSibling(index);
    TaskWriter::NewTask task = NewTaskValues::inProject(writer(), projectUID,
                                                        taskType >= 0 ? QString::number(taskType) : QString());
    task.name = name;
    task.parentUID = receiver == m_rootItem ? QString() : receiver->data(ColUid).toString();
    task.link = link;
    task.reviewDate = reviewDate;

    const QString uid = writer().insert(task);
    if (!uid.isEmpty() && addToTree)
        appendNode(receiver, NewTaskValues::row(task, uid));
    return uid;
}

QString ActionModel::appendRowToCollection(QString collectionUID, QString tag, QString url, QString nextReview)
{
    TaskWriter::NewTask task = NewTaskValues::inProject(writer(), collectionUID);
    task.name = tag;
    task.link = url;
    task.reviewDate = nextReview;
    return writer().insert(task);
}

bool ActionModel::appendRowAsChild(int row, const QModelIndex& index, QString projectUID)
{
    Q_UNUSED(row)
    Taskling* receiver = index.isValid() ? nodeForIndex(index.siblingAtColumn(0)) : m_rootItem;
    TaskWriter::NewTask task =
        NewTaskValues::inProject(writer(), projectUID.isEmpty() ? m_params.listUID : projectUID);
    task.name = QStringLiteral("untitled");
    task.parentUID = receiver == m_rootItem ? QString() : receiver->data(ColUid).toString();
    task.withUrl = false;

    const QString uid = writer().insert(task);
    if (uid.isEmpty())
        return false;
    appendNode(receiver, NewTaskValues::row(task, uid));
    return true;
}

bool ActionModel::appendRowAsSiblingUsingTemplate(int row, const QModelIndex& index, QString templateUID)
{
    Q_UNUSED(row)
    QVariantList copied;
    const QString uid = writer().copy(templateUID, &copied);
    if (uid.isEmpty())
        return false;
    appendNode(receivingNodeForSibling(index), NewTaskValues::copiedRow(copied, uid));
    return true;
}

bool ActionModel::setSuperUIDForUID(QString super_uid, QString uid)
{
    TaskRowMoves moves(*this);
    // Told before the write: the change feed reads the task's row again as it is written.
    const bool throughCycle = moves.placedThroughCycle(uid);
    // A write inside a caller's batch is the caller's to record.
    const bool ownStep = !KySqlRunner(m_db).inTransaction();
    KyUndoRecord step;
    if (!writer().setParent(super_uid, seenState(super_uid), uid, seenState(uid), &step))
        return false;
    moves.followNewParent(super_uid, uid, throughCycle);
    if (ownStep && step.isValid())
        emit undoableChange(step);
    return true;
}

void ActionModel::followTaskMovedAway(const QString& uid)
{
    TaskRowMoves(*this).followMovedAway(uid);
}

bool ActionModel::setSuperUIDForUID(const QModelIndex& super_index, QString uid)
{
    QString parentUID;
    if (super_index.isValid())
        parentUID = super_index.sibling(super_index.row(), ColUid).data(Qt::DisplayRole).toString();
    return setSuperUIDForUID(parentUID, uid);
}

// Deletes the tasks of the rows softly and takes out the rows whose task this deleted;
// a row of a task that was deleted already stays, as do all rows when the database refuses.
bool ActionModel::removeRows(int row, int count, const QModelIndex& parent)
{
    const QModelIndex parentIndex = parent.isValid() ? parent.siblingAtColumn(0) : QModelIndex();
    Taskling* parentNode = nodeForIndex(parentIndex);
    if (!parentNode || row < 0 || count < 1 || row + count > parentNode->childCount())
        return false;

    // All or nothing.
    QStringList deleted;
    {
        KyWriteBatch batch(m_db);
        if (!batch.isOpen())
            return false;
        QSet<QString> done;
        for (int i = row; i < row + count; ++i) {
            Taskling* node = parentNode->child(i);
            const QString uid = node->data(ColUid).toString();
            // A task with two rows is deleted once: its second row would find it
            // in the Trash already, as if another program had put it there.
            if (done.contains(uid))
                continue;
            done.insert(uid);
            bool changed = false;
            if (!writer().markDeleted(uid, seenStateOf(node), &changed))
                return false;
            if (changed)
                deleted << uid;
        }
        if (!batch.commit() || deleted.isEmpty())
            return false;
    }
    // From the last row up, so that the rows still to go keep their places.
    for (int i = row + count - 1; i >= row; --i) {
        if (deleted.contains(parentNode->child(i)->data(ColUid).toString()))
            takeRows(i, 1, parentIndex);
    }
    return true;
}

bool ActionModel::removeRowFromView(int row, const QModelIndex& parent)
{
    const QModelIndex parentIndex = parent.isValid() ? parent.siblingAtColumn(0) : QModelIndex();
    Taskling* parentNode = nodeForIndex(parentIndex);
    if (!parentNode || row < 0 || row >= parentNode->childCount())
        return false;
    takeRows(row, 1, parentIndex);
    return true;
}

void ActionModel::reloadProjectNameForIndexFromDatabase(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString uid = index.sibling(index.row(), ColUid).data(Qt::DisplayRole).toString();
    const QString projectUID = listNames().projectOfTask(uid);
    setData(index.sibling(index.row(), ColProjectUid), projectUID, Qt::EditRole);
    emit dataChanged(index.sibling(index.row(), 0), index.sibling(index.row(), ColDuration));
}

// ---- context links ----

bool ActionModel::addContextToUID(QString contextUID, QString taskUID, QString role)
{
    if (!contextLinks().add(contextUID, taskUID, role, seenState(taskUID)))
        return false;
    refreshRowDecorations(taskUID);
    return true;
}

bool ActionModel::removeContextFromUID(QString contextUID, QString taskUID, QString role)
{
    const bool ok = contextLinks().remove(contextUID, taskUID, role, seenState(taskUID));
    refreshRowDecorations(taskUID);
    return ok;
}

void ActionModel::transferTemplateContextsToItemUID(QString templateUID, QString newUID, QString role)
{
    contextLinks().addFromTemplate(templateUID, newUID, role);
    refreshRowDecorations(newUID);
}

void ActionModel::transferDefaultContextsToItemUID(QString projectUID, QString taskUID)
{
    contextLinks().addProjectDefaults(projectUID, taskUID);
    refreshRowDecorations(taskUID);
}

QStringList ActionModel::getProjectsUIDListForModel()
{
    finishLoading();
    QStringList result = projectsUIDListForModel(m_rootItem);
    result.removeDuplicates();
    return result;
}

QStringList ActionModel::getItemsUIDListForModel()
{
    finishLoading();
    QStringList result = itemsUIDListForModel(m_rootItem);
    result.removeDuplicates();
    return result;
}

// ---- attachments ----

bool ActionModel::addAttachmentToUID(QString link, QString taskUID)
{
    const bool stored =
        attachments().store(link, taskUID, seenState(taskUID)) == TaskAttachmentStore::Result::Stored;
    if (stored)
        refreshRowDecorations(taskUID);
    return stored;
}

bool ActionModel::removeAttachment(QString attachmentUID)
{
    const QString owner = TaskRowDecorations::attachmentOwner(m_db, attachmentUID);
    const bool ok = attachments().remove(attachmentUID);
    refreshRowDecorations(owner);
    return ok;
}



// ---- following the change feed, and row decorations ----



// The rows' index finds a task without a walk over the list; a task with several
// rows gives the first in the list's order.
QModelIndex ActionModel::indexForUID(QString uid) const
{
    const QList<Taskling*> rows = m_rowIndex->rowsOf(uid);
    if (rows.size() > 1)
        return parseIndexForUID(m_rootItem, uid);
    return rows.isEmpty() ? QModelIndex() : indexForNode(rows.first());
}








