#include "actionmodel.h"

#include "models/newtaskvalues.h"
#include "models/stagedbatchmerge.h"
#include "models/stagedlistload.h"
#include "models/tasklistcomposer.h"
#include "models/tasklistkind.h"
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

TaskListParams paramsOf(QString listUID, int kind, QString searchText, QDateTime windowStart,
                        QDateTime windowEnd, int aidFilter, int completedFilter, int structure,
                        QString projectScope, QString contextScope, int sortOrder,
                        int protectionLevel)
{
    TaskListParams p;
    p.setFilter(listUID, kind, searchText, windowStart, windowEnd, aidFilter, completedFilter,
                structure, projectScope, contextScope, protectionLevel);
    p.sortOrder = static_cast<TaskListParams::SortOrder>(sortOrder);
    return p;
}

} // namespace

ActionModel::ActionModel(QSqlDatabase connection, const TaskListParams& params, QObject* parent)
    : ActionModel(connection, params, Loading::AtOnce, parent)
{
}

ActionModel::ActionModel(QSqlDatabase connection, const TaskListParams& params, Loading loading,
                         QObject* parent)
    : KyTreeModel(parent), m_db(connection), m_params(params)
{
    m_params.parentUID.clear();
    StagedListLoad::fixHeapThresholds();
    m_rootItem = new Taskling(headerValues(), nullptr);
    setRootNode(m_rootItem);
    // Before the decorations, which find a long list's rows through it.
    m_rowIndex = new TaskRowIndex(this, &m_rootItem, [this](const QModelIndex& index) { return nodeForIndex(index); });
    // The decorations follow the rows from the first load on.
    m_rowDecorations = std::make_unique<TaskRowDecorationTracker>(m_db, *this, *m_rowIndex);
    if (loading == Loading::InStages && KySideConnection::seesSameAs(m_db))
        startStagedLoad();
    else
        reloadItems();
    connect(KyChangeFeed::instance(), &KyChangeFeed::changed, this, &ActionModel::followChanges);
}

ActionModel::ActionModel(QSqlDatabase connection, QString listUID, int kind, QString searchText,
                         QDateTime windowStart, QDateTime windowEnd, int aidFilter,
                         int completedFilter, int structure, QString projectScope,
                         QString contextScope, int sortOrder, int protectionLevel, QObject* parent)
    : ActionModel(connection,
                  paramsOf(listUID, kind, searchText, windowStart, windowEnd, aidFilter,
                           completedFilter, structure, projectScope, contextScope, sortOrder,
                           protectionLevel),
                  parent)
{
}

ActionModel::~ActionModel()
{
    StagedListLoad::freeRows(m_rootItem->takeChildren(), std::move(m_rowDecorations));
}

QList<QVariant> ActionModel::headerValues() const
{
    QList<QVariant> values;
    // The columns' labels are their field names, offered for translation, but for these.
    for (int column = 0; column < TaskColumnCount; ++column)
        values << tr(KyTaskColumns::name(column).toLatin1().constData());
    values[ColName] = tr("Task");
    values[ColType] = tr("Type");
    values[ColUid] = tr("UID");
    values[ColProjectUid] = QStringLiteral("nuprojects_uid");
    return values;
}

Taskling* ActionModel::nodeForIndex(const QModelIndex& index) const
{
    return static_cast<Taskling*>(KyTreeModel::nodeForIndex(index));
}

QModelIndex ActionModel::indexForNode(Taskling* node) const
{
    if (!node || !node->parent())
        return QModelIndex();
    return KyTreeModel::indexForNode(node);
}

QVariant ActionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role >= ContextTokensRole && role <= ShownProjectRole)
        return m_rowDecorations->data(nodeForIndex(index), role);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return nodeForIndex(index)->data(index.column());
}

QVariant ActionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_rootItem->data(section);
    return QVariant();
}

Qt::ItemFlags ActionModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // A list without sub-task rows says so, and views need not ask every row for children.
    return m_nestedRows ? flags : flags | Qt::ItemNeverHasChildren;
}

// The row shows the write once the change feed reports it, as for every other write.
bool ActionModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Q_UNUSED(role);
    kyDebug() << "ActionModel::setData";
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

TaskListParams ActionModel::paramsFor(QString parentUID, QString listUID, int kind,
                                      QString searchText, QDateTime windowStart,
                                      QDateTime windowEnd, int aidFilter, int completedFilter,
                                      int structure, QString projectScope, QString contextScope,
                                      int protectionLevel) const
{
    TaskListParams p = m_params;
    p.parentUID = parentUID;
    p.setFilter(listUID, kind, searchText, windowStart, windowEnd, aidFilter, completedFilter,
                structure, projectScope, contextScope, protectionLevel);
    return p;
}

ActionModel::TaskListStatement ActionModel::composeModelSQL(
    bool count, QString parentUID, QString listUID, int kind, int loadMode, QString searchText,
    QDateTime windowStart, QDateTime windowEnd, int aidFilter, int completedFilter, int structure,
    QString projectScope, QString contextScope, int protectionLevel) const
{
    Q_UNUSED(loadMode);
    return TaskListComposer::listStatement(
        paramsFor(parentUID, listUID, kind, searchText, windowStart, windowEnd, aidFilter,
                  completedFilter, structure, projectScope, contextScope, protectionLevel),
        count);
}

void ActionModel::reloadItems()
{
    kyDebug() << "ActionModel::reloadItems()";
    dropStagedLoad();
    beginResetModel();
    m_rootItem->clearChildren();
    // The model's own parameters as given, the form of its window's end included.
    m_insertionListUID = m_params.listUID;
    TaskListLoader loader(m_db);
    loader.load(m_params, m_rootItem, m_rootItem);
    m_loadFailure = loader.failureText();
    noteNestedRows();
    endResetModel();
}

void ActionModel::startStagedLoad()
{
    // The row index takes each batch in as it comes, not the whole list at the first command.
    m_rowIndex->make();
    m_insertionListUID = m_params.listUID;
    m_loadFailure.clear();
    m_staged = new StagedListLoad(m_db, m_params, this);
    connect(m_staged, &StagedListLoad::progressed, this, &ActionModel::takeLoadedRows);
}

void ActionModel::dropStagedLoad()
{
    if (!m_staged)
        return;
    disconnect(m_staged, nullptr, this, nullptr); // perhaps inside its own signal
    // Its threads stop now, not when the object goes in a later pass.
    m_staged->stop();
    m_staged->deleteLater();
    m_staged = nullptr;
    m_changedWhileLoading.clear();
    m_addedWhileLoading.clear();
    m_rowsAddedWhileLoading = 0;
}

void ActionModel::stopLoading()
{
    dropStagedLoad();
}

// One insertion per pass of the event loop (also of batches that waited for a busy window), so
// the window repaints and takes input between them; the next batch or the end comes in a later pass.
void ActionModel::takeLoadedRows()
{
    // After the first screenful, waiting batches come in together: the view lays out all rows per insertion.
    const bool shown = m_rootItem->childCount() > m_rowsAddedWhileLoading;
    bool ended = false;
    const std::unique_ptr<StagedListLoad::Batch> batch =
        m_staged ? m_staged->takeBatch(shown ? StagedListLoad::JoinedRows : 0, &ended) : nullptr;
    if (!batch) {
        if (ended)
            endStagedLoad();
        return;
    }
    StagedBatchMerge(*this).insert(*batch);
    if (m_staged)
        m_staged->progressLater();
}

void ActionModel::endStagedLoad()
{
    const bool read = !m_staged->couldNotOpen();
    m_loadFailure = m_staged->failureText();
    const QString decorationFailure = m_staged->decorationFailureText();
    dropStagedLoad();
    // Without another connection the list is read here after all.
    if (!read)
        reloadItems();
    else if (!m_loadFailure.isEmpty() && m_rowDecorations->failureText().isEmpty()
             && KyDBErrorNotifier::instance()->reportsReadsOn(m_db.connectionName()))
        KyDBErrorNotifier::instance()->reportReadFailure(m_loadFailure);
    if (read)
        m_rowDecorations->noteFailure(decorationFailure);
    emit loaded();
}


void ActionModel::finishLoading()
{
    if (!m_staged)
        return;
    m_staged->waitUntilRead();
    while (m_staged)
        takeLoadedRows();
}

void ActionModel::setupModelDataFromDatabase(QSqlDatabase connection, Taskling* parentNode,
                                             QString parentUID, QString listUID, int kind,
                                             int loadMode, QString searchText,
                                             QDateTime windowStart, QDateTime windowEnd,
                                             int aidFilter, int completedFilter, int structure,
                                             QString projectScope, QString contextScope,
                                             int protectionLevel)
{
    Q_UNUSED(loadMode);
    kyDebug() << "ActionModel::setupModelDataFromDatabase.";
    if (!parentNode)
        parentNode = m_rootItem;
    m_insertionListUID = listUID;
    TaskListLoader loader(connection);
    loader.load(paramsFor(parentUID, listUID, kind, searchText, windowStart, windowEnd, aidFilter,
                          completedFilter, structure, projectScope, contextScope, protectionLevel),
                parentNode, m_rootItem);
    if (parentNode == m_rootItem)
        m_loadFailure = loader.failureText();
}

int ActionModel::getCountForModel(QString parentUID, QString listUID, int kind, int loadMode,
                                  QString searchText, QDateTime windowStart, QDateTime windowEnd,
                                  int aidFilter, int completedFilter, QString projectScope,
                                  QString contextScope)
{
    // Always the open tasks without scope, whatever the last three arguments say.
    Q_UNUSED(loadMode);
    Q_UNUSED(completedFilter);
    Q_UNUSED(projectScope);
    Q_UNUSED(contextScope);
    return TaskListLoader(m_db).count(paramsFor(parentUID, listUID, kind, searchText,
                                                     windowStart, windowEnd, aidFilter, 1, 0,
                                                     QString(), QString(), 0));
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

void ActionModel::appendNode(Taskling* receiver, const QList<QVariant>& values)
{
    if (receiver != m_rootItem)
        m_nestedRows = true;
    else if (m_staged)
        ++m_rowsAddedWhileLoading;
    if (m_staged)
        m_addedWhileLoading.insert(values.value(ColUid).toString());
    const int position = receiver->childCount();
    beginInsertRows(indexForNode(receiver), position, position);
    receiver->appendChild(new Taskling(values, receiver));
    endInsertRows();
}

void ActionModel::takeRows(int row, int count, const QModelIndex& parent)
{
    Taskling* parentNode = nodeForIndex(parent);
    if (m_staged && parentNode == m_rootItem) {
        const int added = m_rootItem->childCount() - m_rowsAddedWhileLoading;
        m_rowsAddedWhileLoading -= qMax(0, row + count - qMax(row, added));
    }
    beginRemoveRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        Taskling* child = parentNode->child(row);
        parentNode->removeChild(child);
        delete child;
    }
    endRemoveRows();
}

QString ActionModel::appendRowAsSibling(int row, const QModelIndex& index, int taskType, QString name,
                                        QString link, QString reviewDate, QString projectUID, bool addToTree)
{
    Q_UNUSED(row)
    if (projectUID.isEmpty())
        projectUID = m_insertionListUID;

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
        NewTaskValues::inProject(writer(), projectUID.isEmpty() ? m_insertionListUID : projectUID);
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
    return TaskRowMoves(*this).setParent(super_uid, uid);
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

KySeenRow::State ActionModel::seenState(const QString& taskUID)
{
    const QList<Taskling*> nodes = m_rowIndex->rowsOf(taskUID);
    return nodes.isEmpty() ? KySeenRow::Present : seenStateOf(nodes.first());
}

KySeenRow::State ActionModel::seenStateOf(const Taskling* node)
{
    return KyTrashRule::isTrashed(node->data(ColDeletedFlag)) ? KySeenRow::InTrash : KySeenRow::Live;
}

// ---- following the change feed, and row decorations ----

bool ActionModel::refreshTask(const QString& taskUID)
{
    return refreshTask(taskUID, m_rowIndex->rowsOf(taskUID));
}

bool ActionModel::refreshTask(const QString& taskUID, const QList<Taskling*>& nodes)
{
    if (nodes.isEmpty())
        return false;
    const QList<QVariant> stored = TaskListLoader(m_db).readTask(taskUID);
    if (stored.size() != TaskColumnCount)
        return false;
    for (Taskling* node : nodes) {
        const QString project = node->text(ColProjectUid);
        for (int column = 0; column < TaskColumnCount; ++column)
            node->setFromDatabase(column, stored.at(column));
        m_rowDecorations->rowProjectChanged(node, project);
        const QModelIndex first = indexForNode(node);
        emit dataChanged(first, first.siblingAtColumn(TaskColumnCount - 1));
    }
    refreshRowDecorations(taskUID, nodes);
    return true;
}

// The rows' index finds a task without a walk over the list; a task with several
// rows gives the first in the list's order.
QModelIndex ActionModel::indexForUID(QString uid) const
{
    const QList<Taskling*> rows = m_rowIndex->rowsOf(uid);
    if (rows.size() > 1)
        return parseIndexForUID(m_rootItem, uid);
    return rows.isEmpty() ? QModelIndex() : indexForNode(rows.first());
}

void ActionModel::followChanges(const KyChangeBatch& batch)
{
    const QStringList tasks = batch.tasks();
    if (m_staged) {
        for (const QString& uid : tasks)
            m_changedWhileLoading.insert(uid);
    }
    followTasks(tasks);
}

void ActionModel::followTasks(const QStringList& taskUIDs)
{
    QStringList toCheck;
    for (const QString& uid : taskUIDs) {
        const QList<Taskling*> nodes = m_rowIndex->rowsOf(uid);
        if (nodes.isEmpty())
            continue;
        if (!refreshTask(uid, nodes) || !keepsRowOf(nodes.first()->data(ColProtectionLevel),
                                                    nodes.first()->data(ColDeletedFlag)))
            toCheck << uid;
    }
    if (!toCheck.isEmpty())
        QMetaObject::invokeMethod(this, [this, toCheck] { takeRowsOfHiddenTasks(toCheck); }, Qt::QueuedConnection);
}

// The list statements' rule: no level, or an empty one, is 0; text that is no
// number is above every level.
bool ActionModel::isShownAtListLevel(const QVariant& storedLevel) const
{
    const QString text = storedLevel.isNull() ? QString() : storedLevel.toString().trimmed();
    if (text.isEmpty())
        return true;
    bool ok = false;
    const int level = text.toInt(&ok);
    return ok && level <= m_params.protectionLevel;
}

// A changed task keeps its rows, but the Trash shows only what is in it: a restored row leaves.
bool ActionModel::keepsRowOf(const QVariant& storedLevel, const QVariant& deletedFlag) const
{
    const bool trash = TaskListKind::of(m_params.listUID).archive == TaskListKind::TrashedTasks;
    return isShownAtListLevel(storedLevel) && (!trash || KyTrashRule::isTrashed(deletedFlag));
}

void ActionModel::takeRowsOfHiddenTasks(const QStringList& taskUIDs)
{
    for (const QString& uid : taskUIDs) {
        // Looked at again: the task may have come back, or its rows gone, meanwhile.
        QList<Taskling*> nodes = m_rowIndex->rowsOf(uid);
        if (nodes.isEmpty())
            continue;
        const QList<QVariant> stored = TaskListLoader(m_db).readTask(uid);
        if (stored.size() == TaskColumnCount && keepsRowOf(stored.at(ColProtectionLevel), stored.at(ColDeletedFlag)))
            continue;
        while (!nodes.isEmpty()) {
            const QModelIndex row = indexForNode(nodes.first());
            if (row.isValid())
                takeRows(row.row(), 1, row.parent());
            // A row taken may have taken others of the task below it.
            nodes = m_rowIndex->rowsOf(uid);
        }
    }
}

void ActionModel::refreshRowDecorations(const QString& taskUID)
{
    refreshRowDecorations(taskUID, m_rowIndex->rowsOf(taskUID));
}

void ActionModel::refreshRowDecorations(const QString& taskUID, const QList<Taskling*>& nodes)
{
    if (!m_rowDecorations->reread(taskUID, nodes))
        return;
    const QList<int> roles { ContextTokensRole, AttachmentCountRole, ProjectNameRole, ShownProjectRole };
    for (Taskling* node : nodes) {
        const QModelIndex first = indexForNode(node);
        emit dataChanged(first, first.siblingAtColumn(TaskColumnCount - 1), roles);
    }
}

bool ActionModel::rereadRowDecorations(const QString& taskUID)
{
    return m_rowDecorations->reread(taskUID, m_rowIndex->rowsOf(taskUID));
}

void ActionModel::announceRowDecorations(const QModelIndex& parent)
{
    const QList<int> roles { ContextTokensRole, AttachmentCountRole, ProjectNameRole, ShownProjectRole };
    QList<QModelIndex> parents { parent };
    while (!parents.isEmpty()) {
        const QModelIndex current = parents.takeLast();
        const int rows = rowCount(current);
        if (rows == 0)
            continue;
        emit dataChanged(index(0, 0, current), index(rows - 1, TaskColumnCount - 1, current), roles);
        // Only rows with rows below them: a long list's rows mostly have none.
        for (Taskling* below : TaskTreeWalk::childrenWithRowsBelow(nodeForIndex(current)))
            parents << indexForNode(below);
    }
}
