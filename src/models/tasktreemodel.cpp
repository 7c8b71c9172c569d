#include "models/tasktreemodel.h"

#include "models/stagedlistload.h"
#include "models/tasklistkind.h"
#include "models/tasklistloader.h"
#include "models/taskrowdecorationtracker.h"
#include "models/taskrowindex.h"
#include "models/tasktreewalk.h"
#include "storage/kychangefeed.h"
#include "storage/kydberrornotifier.h"
#include "storage/kysideconnection.h"
#include "storage/kytrashrule.h"

#include <algorithm>

TaskTreeModel::TaskTreeModel(QSqlDatabase connection, const TaskListParams& params, QObject* parent)
    : KyTreeModel(parent), m_db(connection), m_params(params)
{
    m_params.parentUID.clear();
    m_rootItem = new Taskling(headerValues(), nullptr);
    setRootNode(m_rootItem);
    // Before the decorations, which find a long list's rows through it.
    m_rowIndex = new TaskRowIndex(this, &m_rootItem, [this](const QModelIndex& index) { return nodeForIndex(index); });
    // The decorations follow the rows from the first load on.
    m_rowDecorations = std::make_unique<TaskRowDecorationTracker>(m_db, *this, *m_rowIndex);
    m_rowDecorations->setListFailed([this] { return !m_loadFailure.isEmpty(); });
}

TaskTreeModel::~TaskTreeModel()
{
    // The decorations may outlive the model on a pool thread.
    m_rowDecorations->setListFailed({});
    StagedListLoad::freeRows(m_rootItem->releaseChildren(), std::move(m_rowDecorations));
}

QString TaskTreeModel::decorationFailureText() const
{
    return m_rowDecorations->failureText();
}

QList<QPair<QString, QString>> TaskTreeModel::shownProjects() const
{
    return m_rowDecorations->shownProjects();
}

QList<QPair<QString, QString>> TaskTreeModel::plainContexts() const
{
    return m_rowDecorations->plainContexts();
}

void TaskTreeModel::noteNestedRows()
{
    m_nestedRows = false;
    for (int row = 0; row < m_rootItem->childCount() && !m_nestedRows; ++row)
        m_nestedRows = m_rootItem->child(row)->childCount() > 0;
}

void TaskTreeModel::readAgain()
{
    if (!StagedListLoad::mayHoldLongLists(m_db) || !KySideConnection::seesSameAs(m_db)) {
        reloadItems();
        return;
    }
    dropStagedLoad();
    beginResetModel();
    // A long list's rows are freed on a thread of their own.
    StagedListLoad::freeRows(m_rootItem->releaseChildren(), nullptr);
    m_nestedRows = false;
    m_loadFailure.clear();
    endResetModel();
    startStagedLoad();
}

void TaskTreeModel::reloadRowDecorations()
{
    m_rowDecorations->loadAll();
    announceRowDecorations(QModelIndex());
}

bool TaskTreeModel::renameInRowDecorations(const QString& uid)
{
    const bool named = m_rowDecorations->rename(uid);
    if (named)
        announceRowDecorations(QModelIndex());
    return named;
}

QList<QVariant> TaskTreeModel::headerValues() const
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

Taskling* TaskTreeModel::nodeForIndex(const QModelIndex& index) const
{
    return static_cast<Taskling*>(KyTreeModel::nodeForIndex(index));
}

QModelIndex TaskTreeModel::indexForNode(Taskling* node) const
{
    if (!node || !node->parent())
        return QModelIndex();
    return KyTreeModel::indexForNode(node);
}

QVariant TaskTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role >= ContextTokensRole && role <= ShownProjectRole)
        return m_rowDecorations->data(nodeForIndex(index), role);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return nodeForIndex(index)->data(index.column());
}

QVariant TaskTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_rootItem->data(section);
    return QVariant();
}

Qt::ItemFlags TaskTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // A list without sub-task rows says so, and views need not ask every row for children.
    return m_nestedRows ? flags : flags | Qt::ItemNeverHasChildren;
}

void TaskTreeModel::startStagedLoad()
{
    // The row index takes each batch in as it comes, not the whole list at the first command.
    m_rowIndex->make();
    m_loadFailure.clear();
    m_staged = new StagedListLoad(m_db, m_params, this);
    connect(m_staged, &StagedListLoad::progressed, this, &TaskTreeModel::takeLoadedRows);
}

void TaskTreeModel::dropStagedLoad()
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

void TaskTreeModel::stopLoading()
{
    dropStagedLoad();
}

// One insertion per pass of the event loop (also of batches that waited for a busy window), so
// the window repaints and takes input between them; the next batch or the end comes in a later pass.
void TaskTreeModel::takeLoadedRows()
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
    insertBatch(*batch);
    if (m_staged)
        m_staged->progressLater();
}

// A batch goes into the tree in one insertion: before the rows added meanwhile, with its
// decorations, the rows of tasks changed since they were read read again. A task added
// meanwhile shows once, as added, though the reading's snapshot may have begun after it
// was written and brought it too.
void TaskTreeModel::insertBatch(StagedListLoad::Batch& batch)
{
    // Rows read before a change that has reached the rows already shown are read again.
    const QStringList changed = m_changedWhileLoading.isEmpty()
        ? QStringList() : TaskTreeWalk::rowUIDsIn(batch.rows, m_changedWhileLoading);
    m_rowDecorations->adoptForNextRows(std::move(batch.decorations));
    const QList<Taskling*> inserted = m_addedWhileLoading.isEmpty() ? QList<Taskling*>() : batch.rows;
    int at = m_rootItem->childCount() - m_rowsAddedWhileLoading;
    beginInsertRows(QModelIndex(), at, at + int(batch.rows.size()) - 1);
    for (Taskling* node : std::as_const(batch.rows)) {
        m_nestedRows = m_nestedRows || node->childCount() > 0;
        m_rootItem->insertChild(at++, node);
    }
    batch.rows.clear();
    endInsertRows();
    // Taken out again after the insertion, as rows go: their counts of projects and
    // contexts, and the first rows of each, stay right.
    if (!inserted.isEmpty())
        takeRowsAddedMeanwhile(inserted);
    if (!changed.isEmpty()) {
        // Rows of these tasks shown before may have been counted under other links.
        m_rowDecorations->recountContexts();
        followTasks(changed);
    }
}

void TaskTreeModel::takeRowsAddedMeanwhile(const QList<Taskling*>& batchRows)
{
    const QSet<QString>& added = m_addedWhileLoading;
    // The batch's rows of those tasks, outermost only (rows below one go with it).
    QList<Taskling*> again;
    for (Taskling* top : batchRows) {
        if (added.contains(top->text(KyTaskColumns::ColUid))) {
            again << top;
            continue;
        }
        top->forEachDescendant([&added, &again](KyTreeNode* below) {
            auto* node = static_cast<Taskling*>(below);
            if (!added.contains(node->text(KyTaskColumns::ColUid)))
                return true;
            for (KyTreeNode* above = node->parentNode(); above; above = above->parentNode()) {
                if (again.contains(static_cast<Taskling*>(above)))
                    return true;
            }
            again << node;
            return true;
        });
    }
    // The last first, so that the places of those before stay.
    for (qsizetype i = again.size() - 1; i >= 0; --i) {
        const QModelIndex row = indexForNode(again.at(i));
        takeRows(row.row(), 1, row.parent());
    }
}

void TaskTreeModel::endStagedLoad()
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

void TaskTreeModel::finishLoading()
{
    if (!m_staged)
        return;
    m_staged->waitUntilRead();
    while (m_staged)
        takeLoadedRows();
}

void TaskTreeModel::appendNode(Taskling* receiver, const QList<QVariant>& values)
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

void TaskTreeModel::takeRows(int row, int count, const QModelIndex& parent)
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

KySeenRow::State TaskTreeModel::seenState(const QString& taskUID)
{
    const QList<Taskling*> nodes = m_rowIndex->rowsOf(taskUID);
    return nodes.isEmpty() ? KySeenRow::Present : seenStateOf(nodes.first());
}

KySeenRow::State TaskTreeModel::seenStateOf(const Taskling* node)
{
    return KyTrashRule::isTrashed(node->data(ColDeletedFlag)) ? KySeenRow::InTrash : KySeenRow::Live;
}

bool TaskTreeModel::refreshTask(const QString& taskUID)
{
    return refreshTask(taskUID, m_rowIndex->rowsOf(taskUID));
}

bool TaskTreeModel::holdsTask(const QString& taskUID) const
{
    bool ok = false;
    return TaskListLoader(m_db).holds(m_params, taskUID, &ok);
}

bool TaskTreeModel::refreshTask(const QString& taskUID, const QList<Taskling*>& nodes)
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

void TaskTreeModel::followChanges(const KyChangeBatch& batch)
{
    // Any row may have changed: the list is read again, once a command still holding one
    // of its rows is done with it.
    if (batch.wholeDatabase) {
        QMetaObject::invokeMethod(this, [this] { readAgain(); }, Qt::QueuedConnection);
        return;
    }
    const QStringList tasks = batch.tasks();
    if (m_staged) {
        for (const QString& uid : tasks)
            m_changedWhileLoading.insert(uid);
    }
    followTasks(tasks);
}

void TaskTreeModel::followTasks(const QStringList& taskUIDs)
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
bool TaskTreeModel::isShownAtListLevel(const QVariant& storedLevel) const
{
    const QString text = storedLevel.isNull() ? QString() : storedLevel.toString().trimmed();
    if (text.isEmpty())
        return true;
    bool ok = false;
    const int level = text.toInt(&ok);
    return ok && level <= m_params.protectionLevel;
}

// A changed task keeps its rows, but the Trash shows only what is in it: a restored row leaves.
bool TaskTreeModel::keepsRowOf(const QVariant& storedLevel, const QVariant& deletedFlag) const
{
    const bool trash = TaskListKind::of(m_params.listUID).archive == TaskListKind::TrashedTasks;
    return isShownAtListLevel(storedLevel) && (!trash || KyTrashRule::isTrashed(deletedFlag));
}

void TaskTreeModel::takeRowsOfHiddenTasks(const QStringList& taskUIDs)
{
    for (const QString& uid : taskUIDs) {
        // Looked at again: the task may have come back, or its rows gone, meanwhile.
        QList<Taskling*> nodes = m_rowIndex->rowsOf(uid);
        if (nodes.isEmpty())
            continue;
        const QList<QVariant> stored = TaskListLoader(m_db).readTask(uid);
        if (stored.size() == TaskColumnCount && keepsRowOf(stored.at(ColProtectionLevel), stored.at(ColDeletedFlag)))
            continue;
        // The tasks below its rows may stay in the list, at its top.
        if (std::any_of(nodes.cbegin(), nodes.cend(), [](const Taskling* node) { return node->childCount() > 0; })) {
            readAgain();
            return;
        }
        while (!nodes.isEmpty()) {
            const QModelIndex row = indexForNode(nodes.first());
            if (row.isValid())
                takeRows(row.row(), 1, row.parent());
            // A row taken may have taken others of the task below it.
            nodes = m_rowIndex->rowsOf(uid);
        }
    }
}

void TaskTreeModel::refreshRowDecorations(const QString& taskUID)
{
    refreshRowDecorations(taskUID, m_rowIndex->rowsOf(taskUID));
}

void TaskTreeModel::refreshRowDecorations(const QString& taskUID, const QList<Taskling*>& nodes)
{
    if (!m_rowDecorations->reread(taskUID, nodes))
        return;
    const QList<int> roles { ContextTokensRole, AttachmentCountRole, ProjectNameRole, ShownProjectRole };
    for (Taskling* node : nodes) {
        const QModelIndex first = indexForNode(node);
        emit dataChanged(first, first.siblingAtColumn(TaskColumnCount - 1), roles);
    }
}

bool TaskTreeModel::rereadRowDecorations(const QString& taskUID)
{
    return m_rowDecorations->reread(taskUID, m_rowIndex->rowsOf(taskUID));
}

void TaskTreeModel::announceRowDecorations(const QModelIndex& parent)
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
