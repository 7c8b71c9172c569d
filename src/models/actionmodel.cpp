#include "actionmodel.h"

#include "models/tasklistcomposer.h"
#include "models/tasklistloader.h"
#include "models/taskling.h"
#include "storage/kyclock.h"
#include "storage/kydbhelper.h"
#include "storage/kydebug.h"
#include "storage/kydescendantwalk.h"
#include "storage/kyfilelink.h"
#include "storage/kyhelper.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"

#include <QSet>

// ---- core, list composition and loading ----

namespace {

const char* const kFieldNames[ActionModel::TaskColumnCount] = {
    "name", "type", "uid", "nuprojects_uid", "priority", "start_dt", "end_dt", "completed_dt",
    "flagged", "category", "task_type", "task_owner", "delegatedto", "informonprogress",
    "comment", "review_dt", "consulted", "location", "url", "deleted_flag", "repeat",
    "duration", "super_uid", "protectionlevel", "progresspercent"};

QString storedDateText(const QDateTime& dt)
{
    return TaskListComposer::storedDateText(dt);
}

} // namespace

ActionModel::ActionModel(QSqlDatabase connection, const TaskListParams& params, QObject* parent)
    : KyTreeModel(parent),
      m_writeDb(connection),
      m_caseSensitiveSearch(false),
      m_loadDb(connection),
      m_params(params),
      m_loadMode(0)
{
    m_params.parentUID.clear();
    m_rootItem = new Taskling(headerValues(), nullptr);
    setRootNode(m_rootItem);
    reloadItems();
}

namespace {

TaskListParams paramsOf(QString listUID, int kind, QString searchText, QDateTime windowStart,
                        QDateTime windowEnd, int aidFilter, int completedFilter, int structure,
                        QString projectScope, QString contextScope, int sortOrder,
                        int protectionLevel)
{
    TaskListParams p;
    p.listUID = listUID;
    p.kind = static_cast<TaskListParams::Kind>(kind);
    p.searchText = searchText;
    p.windowStart = windowStart;
    p.windowEnd = windowEnd;
    p.aidFilter = aidFilter;
    p.completedFilter = static_cast<TaskListParams::CompletedFilter>(completedFilter);
    p.structure = static_cast<TaskListParams::Structure>(structure);
    p.projectScope = projectScope;
    p.contextScope = contextScope;
    p.sortOrder = static_cast<TaskListParams::SortOrder>(sortOrder);
    p.protectionLevel = protectionLevel;
    return p;
}

} // namespace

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

ActionModel::~ActionModel() = default;

QList<QVariant> ActionModel::headerValues() const
{
    QList<QVariant> values;
    values << tr("Task") << tr("Type") << tr("UID") << QStringLiteral("nuprojects_uid");
    // The remaining labels are the field names themselves, offered for translation.
    for (int column = ColPriority; column < TaskColumnCount; ++column)
        values << tr(kFieldNames[column]);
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

QModelIndex ActionModel::index(int row, int column, const QModelIndex& parent) const
{
    return KyTreeModel::index(row, column, parent);
}

QModelIndex ActionModel::parent(const QModelIndex& index) const
{
    return KyTreeModel::parent(index);
}

int ActionModel::rowCount(const QModelIndex& parent) const
{
    return KyTreeModel::rowCount(parent);
}

int ActionModel::columnCount(const QModelIndex& parent) const
{
    return KyTreeModel::columnCount(parent);
}

QVariant ActionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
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
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool ActionModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Q_UNUSED(role);
    kyDebug() << "ActionModel::setData";
    if (!value.isValid() || !index.isValid() || index.model() != this)
        return false;
    const QString field = getFieldNameFromColumn(index.column());
    if (field.isEmpty())
        return false;
    Taskling* node = nodeForIndex(index);
    const QString uid = node->data(ColUid).toString();

    QVariant stored;
    if (value.isNull())
        stored = QVariant(QMetaType::fromType<QString>());
    else if (value.metaType().id() == QMetaType::QDateTime)
        stored = storedDateText(value.toDateTime());
    else
        stored = value.toString();

    // The field name comes from the fixed column list, the values are bound.
    KySqlRunner runner(m_writeDb);
    bool changed = false;
    if (!runner.writeIfAny(QStringLiteral("update nuitems set %1 = ? where uid = ?").arg(field),
                           {stored, uid}, QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid,
                           &changed)) {
        kyDebug() << QVariant(runner.lastErrorText());
        return false;
    }
    node->setData(index.column(), stored);
    emit dataChanged(index, index);
    reloadIndex(index);
    emit layoutAboutToBeChanged();
    emit layoutChanged();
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

QModelIndex ActionModel::indexForUID(QString uid) const
{
    return parseIndexForUID(m_rootItem, uid);
}

QModelIndex ActionModel::parseIndexForUID(Taskling* node, QString uid) const
{
    if (!node)
        return QModelIndex();
    // Depth-first pre-order without recursion; the tree is finite and acyclic
    // (nodes are owned by exactly one parent), so no visited set is needed here.
    QList<Taskling*> stack;
    for (int i = node->childCount() - 1; i >= 0; --i)
        stack.append(node->child(i));
    while (!stack.isEmpty()) {
        Taskling* current = stack.takeLast();
        if (current->data(ColUid).toString() == uid)
            return createIndex(current->row(), 0, current);
        for (int i = current->childCount() - 1; i >= 0; --i)
            stack.append(current->child(i));
    }
    return QModelIndex();
}

QString ActionModel::searchString() const
{
    return m_params.searchText;
}

int ActionModel::getColumnFromFieldName(QString name)
{
    for (int column = 0; column < TaskColumnCount; ++column) {
        if (name == QLatin1String(kFieldNames[column]))
            return column;
    }
    return -1;
}

QString ActionModel::getFieldNameFromColumn(int column)
{
    if (column < 0 || column >= TaskColumnCount)
        return QString();
    return QString::fromLatin1(kFieldNames[column]);
}

QString ActionModel::escapeString(QString text)
{
    return KyHelper::dbescapeString(text);
}

QString ActionModel::createNewUID()
{
    const QString uid = KyHelper::createNewUID();
    kyDebug() << "createNewUID:" << uid;
    return uid;
}

bool ActionModel::runCommand(QString sql, const QVariantList& values)
{
    kyDebug() << "void ActionModel::runCommand(QString sql): " << sql;
    KySqlRunner runner(m_writeDb);
    const bool ok = runner.run(sql, values);
    if (!ok)
        kyDebug() << QVariant(runner.lastErrorText());
    return ok;
}

void ActionModel::addChangeOnTableForUID(QString changeType, QString tableName, QString uid)
{
    if (uid.isEmpty())
        return;
    KyDBHelper::writeChangeLog(m_writeDb, changeType, tableName, uid);
}

void ActionModel::dumpTree(Taskling* node, int depth)
{
    kyDebug() << "void ActionModel::dumpTree()";
    if (!node)
        return;
    QList<QPair<Taskling*, int>> stack;
    for (int i = node->childCount() - 1; i >= 0; --i)
        stack.append(qMakePair(node->child(i), depth + 1));
    while (!stack.isEmpty()) {
        const auto entry = stack.takeLast();
        kyDebug() << entry.second;
        for (int i = entry.first->childCount() - 1; i >= 0; --i)
            stack.append(qMakePair(entry.first->child(i), entry.second + 1));
    }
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
    p.listUID = listUID;
    p.kind = static_cast<TaskListParams::Kind>(kind);
    p.searchText = searchText;
    p.windowStart = windowStart;
    p.windowEnd = windowEnd;
    p.aidFilter = aidFilter;
    p.completedFilter = static_cast<TaskListParams::CompletedFilter>(completedFilter);
    p.structure = static_cast<TaskListParams::Structure>(structure);
    p.projectScope = projectScope;
    p.contextScope = contextScope;
    p.protectionLevel = protectionLevel;
    return p;
}

QString ActionModel::searchPattern(const QString& searchText)
{
    return TaskListComposer::searchPattern(searchText);
}

bool ActionModel::searchMatches(const QStringList& fields, const QString& searchText)
{
    for (const QString& field : fields) {
        if (field.contains(searchText, Qt::CaseInsensitive))
            return true;
    }
    return false;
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

ActionModel::TaskListStatement ActionModel::composeRepeatSQL(const QDateTime& windowStart,
                                                             const QDateTime& windowEnd,
                                                             int completedFilter,
                                                             int protectionLevel,
                                                             int sortOrder)
{
    return TaskListComposer::repeatStatement(windowStart, windowEnd, completedFilter,
                                             protectionLevel, sortOrder);
}

QList<QVariant> ActionModel::buildQListFromDBRecord(const KySqlRows& row) const
{
    return TaskListLoader::valuesFromRow(row);
}

void ActionModel::reloadItems()
{
    kyDebug() << "ActionModel::reloadItems()";
    beginResetModel();
    m_rootItem->clearChildren();
    setupModelDataFromDatabase(m_loadDb, m_rootItem, m_params.parentUID, m_params.listUID,
                               m_params.kind, m_loadMode, m_params.searchText,
                               m_params.windowStart, m_params.windowEnd, m_params.aidFilter,
                               m_params.completedFilter, m_params.structure,
                               m_params.projectScope, m_params.contextScope,
                               m_params.protectionLevel);
    endResetModel();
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
    TaskListLoader(connection).load(paramsFor(parentUID, listUID, kind, searchText, windowStart,
                                              windowEnd, aidFilter, completedFilter, structure,
                                              projectScope, contextScope, protectionLevel),
                                    parentNode, m_rootItem);
    kyDebug() << "ActionModel::setupModelDataFromDatabase done.";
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
    return TaskListLoader(m_writeDb).count(paramsFor(parentUID, listUID, kind, searchText,
                                                     windowStart, windowEnd, aidFilter, 1, 0,
                                                     QString(), QString(), 0));
}

// ---- end core, list composition and loading ----


// ---- creation, changes, contexts and attachments ----

#include "models/dataobject.h"
#include "models/taskling.h"
#include "storage/kyclock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

QString nowStoredText()
{
    return storedDateText(KyClock::currentDateTimeUtc());
}

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// Bound as empty text, never as NULL (a null QString binds as NULL).
QString nonNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Prepares the statement, binds the values in order and runs it; failures go to the trace only.
bool execBound(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql)) {
        kyDebug() << "\"" << query.lastError() << "\"";
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec()) {
        kyDebug() << "\"" << query.lastError() << "\"";
        return false;
    }
    return true;
}

// The first column of the last row, as the single-value lookups read it.
QVariant lastValue(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    QVariant value;
    if (!execBound(query, sql, values))
        return value;
    while (query.next())
        value = query.value(0);
    return value;
}

QString lastText(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    return lastValue(db, sql, values).toString();
}

// A role letter as stored; a fixed-width column may hand back the plain letter as a blank.
QString roleFromDb(const QVariant& value)
{
    return value.toString().trimmed();
}

// Values as a freshly loaded row holds them: text, null for NULL.
QVariant nodeValueFromDb(const QVariant& value)
{
    if (value.isNull())
        return nullText();
    return QVariant(value.toString());
}

// Temporary folder for opened attachments: private, made on first use, removed on request or at exit.
std::unique_ptr<QTemporaryDir>& attachmentFolder()
{
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

bool isSafeExtensionChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

} // namespace

// Groups the statements of one command; nested calls join the outer group.
bool ActionModel::beginWriteBatch()
{
    if (m_writeBatchDepth++ == 0)
        m_writeBatchOpen = m_writeDb.transaction();
    return true;
}

bool ActionModel::finishWriteBatch(bool ok)
{
    if (--m_writeBatchDepth > 0 || !m_writeBatchOpen)
        return ok;
    m_writeBatchOpen = false;
    QSqlDatabase db = m_writeDb;
    if (ok) {
        if (db.commit())
            return true;
        kyDebug() << "\"" << db.lastError() << "\"";
    }
    db.rollback();
    return false;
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
    const int position = receiver->childCount();
    beginInsertRows(indexForNode(receiver), position, position);
    receiver->appendChild(new Taskling(values, receiver));
    endInsertRows();
}

void ActionModel::takeRows(int row, int count, const QModelIndex& parent)
{
    Taskling* parentNode = nodeForIndex(parent);
    beginRemoveRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        Taskling* child = parentNode->child(row);
        parentNode->removeChild(child);
        delete child;
    }
    endRemoveRows();
}

QString ActionModel::insertEnding() const
{
    if (m_writeDb.driver()->hasFeature(QSqlDriver::LastInsertId))
        return QStringLiteral(")");
    return QStringLiteral(") returning id");
}

// Only a single digit is taken; anything else stored there falls back to "0".
QString ActionModel::projectDefault(const QString& column, const QString& projectUID)
{
    static const QStringList allowed = { QStringLiteral("task_priority"), QStringLiteral("task_type"),
                                         QStringLiteral("protectionlevel") };
    if (!allowed.contains(column))
        return QStringLiteral("0");
    const QString value = lastText(m_writeDb,
                                   QStringLiteral("select %1 from nuprojects where uid=?").arg(column),
                                   { projectUID }).trimmed();
    if (value.length() != 1 || !value.at(0).isDigit() || value.at(0).unicode() > '9')
        return QStringLiteral("0");
    return value;
}

QString ActionModel::defaultTaskPriorityForProjectUID(QString projectUID)
{
    return projectDefault(QStringLiteral("task_priority"), projectUID);
}

QString ActionModel::defaultTaskTypeForProjectUID(QString projectUID)
{
    return projectDefault(QStringLiteral("task_type"), projectUID);
}

QString ActionModel::defaultTaskSecurityLevelForProjectUID(QString projectUID)
{
    return projectDefault(QStringLiteral("protectionlevel"), projectUID);
}

QString ActionModel::appendRowAsSibling(int row, const QModelIndex& index, int taskType, QString name,
                                        QString link, QString reviewDate, QString projectUID, bool addToTree)
{
    Q_UNUSED(row)
    if (projectUID.isEmpty())
        projectUID = m_insertionListUID;

    Taskling* receiver = receivingNodeForSibling(index);
    const QString parentUID = receiver == m_rootItem ? QString() : receiver->data(2).toString();

    const QString type = taskType >= 0 ? QString::number(taskType) : defaultTaskTypeForProjectUID(projectUID);
    const QString priority = defaultTaskPriorityForProjectUID(projectUID);
    const QString level = defaultTaskSecurityLevelForProjectUID(projectUID);

    const QString uid = insertNewTask(projectUID, name, parentUID, type, priority, level, link, reviewDate);
    if (uid.isEmpty())
        return QString();

    if (addToTree) {
        QList<QVariant> nodeValues;
        for (int column = 0; column < 25; ++column)
            nodeValues << QString();
        nodeValues[0] = name;
        nodeValues[2] = uid;
        nodeValues[3] = projectUID;
        nodeValues[4] = priority;
        nodeValues[10] = type;
        nodeValues[15] = reviewDate;
        nodeValues[18] = link;
        nodeValues[22] = parentUID;
        nodeValues[23] = level;
        nodeValues[24] = QVariant();
        appendNode(receiver, nodeValues);
    }
    return uid;
}

QString ActionModel::appendRowToCollection(QString collectionUID, QString tag, QString url, QString nextReview)
{
    const QString type = defaultTaskTypeForProjectUID(collectionUID);
    const QString priority = defaultTaskPriorityForProjectUID(collectionUID);
    const QString level = defaultTaskSecurityLevelForProjectUID(collectionUID);
    return insertNewTask(collectionUID, tag, QString(), type, priority, level, url, nextReview);
}

QString ActionModel::insertNewTask(const QString& projectUID, const QString& name, const QString& parentUID,
                                   const QString& type, const QString& priority, const QString& level,
                                   const QString& link, const QString& reviewDate)
{
    const QString created = nowStoredText();
    const QString uid = createNewUID();

    QString sql = QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, super_uid, task_type, priority, "
                                 "protectionlevel, url, created_dt");
    QVariantList values = { uid, projectUID, nonNull(name), parentUID.isEmpty() ? nullText() : QVariant(parentUID),
                            type.toInt(), priority.toInt(), level.toInt(), nonNull(link), created };
    if (!reviewDate.isEmpty()) {
        sql += QStringLiteral(", review_dt");
        values << reviewDate;
    }
    sql += QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?, ?, ?");
    if (!reviewDate.isEmpty())
        sql += QStringLiteral(", ?");
    sql += insertEnding();

    beginWriteBatch();
    QSqlQuery query(m_writeDb);
    bool ok = execBound(query, sql, values);
    if (ok) {
        addChangeOnTableForUID(QStringLiteral("INSERT"), QStringLiteral("nuitems"), uid);
        if (!link.isEmpty())
            ok = storeAttachment(link, uid) != AttachmentResult::Failed;
        if (ok)
            ok = linkDefaultContexts(projectUID, uid);
    }
    if (!finishWriteBatch(ok))
        return QString();
    return uid;
}

bool ActionModel::appendRowAsChild(int row, const QModelIndex& index)
{
    Q_UNUSED(row)
    Taskling* receiver = index.isValid() ? nodeForIndex(index) : m_rootItem;
    const QString parentUID = receiver == m_rootItem ? QString() : receiver->data(2).toString();
    const QString projectUID = m_insertionListUID;

    const QString type = defaultTaskTypeForProjectUID(projectUID);
    const QString priority = defaultTaskPriorityForProjectUID(projectUID);
    const QString level = defaultTaskSecurityLevelForProjectUID(projectUID);
    const QString created = nowStoredText();
    const QString uid = createNewUID();
    const QString name = QStringLiteral("untitled");

    beginWriteBatch();
    QSqlQuery query(m_writeDb);
    bool ok = execBound(query,
                        QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, super_uid, task_type, priority, "
                                       "protectionlevel, created_dt) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                        { uid, projectUID, name, parentUID.isEmpty() ? nullText() : QVariant(parentUID),
                          type.toInt(), priority.toInt(), level.toInt(), created });
    if (ok) {
        addChangeOnTableForUID(QStringLiteral("INSERT"), QStringLiteral("nuitems"), uid);
        ok = linkDefaultContexts(projectUID, uid);
    }
    if (!finishWriteBatch(ok))
        return false;

    QList<QVariant> nodeValues;
    for (int column = 0; column < 25; ++column)
        nodeValues << QString();
    nodeValues[0] = name;
    nodeValues[2] = uid;
    nodeValues[3] = projectUID;
    nodeValues[4] = priority;
    nodeValues[10] = type;
    nodeValues[22] = parentUID;
    nodeValues[23] = level;
    nodeValues[24] = QVariant();
    appendNode(receiver, nodeValues);
    return true;
}

bool ActionModel::appendRowAsSiblingUsingTemplate(int row, const QModelIndex& index, QString templateUID)
{
    Q_UNUSED(row)
    if (templateUID.isEmpty())
        return false;

    static const QString columns = QStringLiteral(
        "uid, name, type, nuprojects_uid, priority, start_dt, end_dt, completed_dt, flagged, category, "
        "task_type, task_owner, delegatedto, informonprogress, comment, review_dt, consulted, location, url, "
        "deleted_flag, repeat, duration, super_uid, protectionlevel");
    QVariantList values;
    {
        QSqlQuery read(m_writeDb);
        if (!execBound(read, QStringLiteral("select %1 from nuitems where uid=?").arg(columns), { templateUID })
            || !read.next())
            return false;
        for (int i = 0; i < 24; ++i)
            values << read.value(i);
    }

    Taskling* receiver = receivingNodeForSibling(index);
    const QString created = nowStoredText();
    const QString uid = createNewUID();
    values[0] = uid;

    QVariantList bound;
    for (const QVariant& value : values)
        bound << (value.toString().isEmpty() ? nullText() : value);
    bound << created;

    QString placeholders;
    for (int i = 0; i < 25; ++i)
        placeholders += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");

    beginWriteBatch();
    QSqlQuery insert(m_writeDb);
    bool ok = execBound(insert,
                        QStringLiteral("insert into nuitems (%1, created_dt) values (%2").arg(columns, placeholders)
                            + insertEnding(),
                        bound);
    if (ok) {
        addChangeOnTableForUID(QStringLiteral("INSERT"), QStringLiteral("nuitems"), uid);
        ok = copyContextLinks(templateUID, uid);
    }
    if (!finishWriteBatch(ok))
        return false;

    QList<QVariant> nodeValues;
    nodeValues << values.at(1).toString() << values.at(2).toString() << uid;
    for (int i = 3; i < 24; ++i)
        nodeValues << nodeValueFromDb(values.at(i));
    nodeValues << QVariant();
    appendNode(receiver, nodeValues);
    return true;
}

bool ActionModel::checkAndMarkAsCompleted(QString uid)
{
    QSqlQuery query(m_writeDb);
    if (!execBound(query, QStringLiteral("update nuitems set completed_dt=? where uid=? and completed_dt is null"),
                   { nowStoredText(), uid }))
        return false;
    if (query.numRowsAffected() > 0)
        addChangeOnTableForUID(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid);
    return true;
}

bool ActionModel::uncompleteItem(QString uid)
{
    QSqlQuery query(m_writeDb);
    if (!execBound(query, QStringLiteral("update nuitems set completed_dt = null where uid=?"), { uid }))
        return false;
    if (query.numRowsAffected() > 0)
        addChangeOnTableForUID(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid);
    return true;
}

bool ActionModel::checkAndMarkAsDeleted(QString uid)
{
    QSqlQuery query(m_writeDb);
    if (!execBound(query,
                   QStringLiteral("update nuitems set deleted_flag=1, deleted_dt=? where uid=? "
                                  "and (deleted_flag is null or deleted_flag = 0)"),
                   { nowStoredText(), uid }))
        return false;
    if (query.numRowsAffected() > 0)
        addChangeOnTableForUID(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid);
    return true;
}

bool ActionModel::undeleteItem(QString uid)
{
    QSqlQuery query(m_writeDb);
    if (!execBound(query, QStringLiteral("update nuitems set deleted_flag = null, deleted_dt=null where uid=?"),
                   { uid }))
        return false;
    if (query.numRowsAffected() > 0)
        addChangeOnTableForUID(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid);
    return true;
}

namespace {
// Whether the task has a direct sub-task with a uid that meets the fixed condition.
bool hasSubtaskWhere(QSqlDatabase db, const char* condition, const QString& uid)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("select uid from nuitems where ") + QLatin1String(condition)
                       + QStringLiteral(" and super_uid=?")))
        return false;
    query.addBindValue(uid);
    if (!query.exec())
        return false;
    while (query.next()) {
        if (!query.value(0).toString().isEmpty())
            return true;
    }
    return false;
}
} // namespace

bool ActionModel::hasOpenSubtasks(QString uid)
{
    return hasSubtaskWhere(m_writeDb, "completed_dt is null and (deleted_flag=0 or deleted_flag is null)", uid);
}

bool ActionModel::hasUndeletedSubtasks(QString uid)
{
    return hasSubtaskWhere(m_writeDb, "(deleted_flag=0 or deleted_flag is null)", uid);
}

// Depth first, each task followed by its own descendants; the shared walk reads every
// link below the task in one statement and cuts any cycle a sync partner may have stored.
QStringList ActionModel::getSubtasksUIDListForTaskUID(QString uid)
{
    return KyDescendantWalk(QStringLiteral("nuitems"), KySqlRunner(m_writeDb))
        .descendantsDepthFirst(uid);
}

bool ActionModel::setSuperUIDForUID(QString super_uid, QString uid)
{
    if (uid.isEmpty())
        return false;
    // A task never goes below itself or one of its own descendants.
    if (!super_uid.isEmpty() && (super_uid == uid || getSubtasksUIDListForTaskUID(uid).contains(super_uid)))
        return false;

    QSqlQuery query(m_writeDb);
    bool ok;
    if (super_uid.isEmpty())
        ok = execBound(query, QStringLiteral("update nuitems set super_uid = NULL where uid=?"), { uid });
    else
        ok = execBound(query, QStringLiteral("update nuitems set super_uid = ? where uid=?"), { super_uid, uid });
    if (!ok)
        return false;
    if (query.numRowsAffected() > 0)
        addChangeOnTableForUID(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid);
    reloadItems();
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    return true;
}

bool ActionModel::setSuperUIDForUID(const QModelIndex& super_index, QString uid)
{
    QString parentUID;
    if (super_index.isValid())
        parentUID = super_index.sibling(super_index.row(), 2).data(Qt::DisplayRole).toString();
    return setSuperUIDForUID(parentUID, uid);
}

bool ActionModel::moveNuItemToNuProject(QString taskUID, QString projectUID)
{
    QSqlQuery query(m_writeDb);
    bool ok;
    if (projectUID == KyListIds::Deleted)
        ok = execBound(query, QStringLiteral("update nuitems set deleted_flag=1 where uid=?"), { taskUID });
    else if (projectUID == KyListIds::Completed)
        ok = execBound(query, QStringLiteral("update nuitems set completed_dt=? where uid=?"),
                       { nowStoredText(), taskUID });
    else
        ok = execBound(query,
                       QStringLiteral("update nuitems set nuprojects_uid=?, deleted_flag=null, completed_dt=null "
                                      "where uid=?"),
                       { projectUID, taskUID });
    if (!ok) {
        kyDebug() << "DB:" << query.lastError();
        return false;
    }
    if (query.numRowsAffected() > 0)
        addChangeOnTableForUID(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), taskUID);
    return true;
}

bool ActionModel::setReviewDateForUID(QDateTime nextreview, QString uid)
{
    QSqlQuery query(m_writeDb);
    bool ok;
    if (!nextreview.isNull() && nextreview.isValid())
        ok = execBound(query, QStringLiteral("update nuitems set review_dt = ? where uid=?"),
                       { storedDateText(nextreview), uid });
    else
        ok = execBound(query, QStringLiteral("update nuitems set review_dt = NULL where uid=?"), { uid });
    if (!ok)
        return false;
    if (query.numRowsAffected() > 0)
        addChangeOnTableForUID(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid);
    return true;
}

// Deletes the tasks of the rows softly and takes the rows out; when the database refuses,
// nothing is deleted and the rows stay.
bool ActionModel::removeRows(int row, int count, const QModelIndex& parent)
{
    const QModelIndex parentIndex = parent.isValid() ? parent.siblingAtColumn(0) : QModelIndex();
    Taskling* parentNode = nodeForIndex(parentIndex);
    if (!parentNode || row < 0 || count < 1 || row + count > parentNode->childCount())
        return false;

    QStringList uids;
    for (int i = row; i < row + count; ++i)
        uids << parentNode->child(i)->data(2).toString();

    bool ok = true;
    if (uids.size() > 1)
        beginWriteBatch();
    for (const QString& uid : uids) {
        if (!checkAndMarkAsDeleted(uid)) {
            ok = false;
            break;
        }
    }
    if (uids.size() > 1)
        ok = finishWriteBatch(ok);
    if (!ok)
        return false;

    takeRows(row, count, parentIndex);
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
    const QString uid = index.sibling(index.row(), 2).data(Qt::DisplayRole).toString();
    const QString projectUID = lastText(m_writeDb,
                                        QStringLiteral("select nuprojects_uid from nuitems where uid=?"), { uid });
    const QModelIndex projectCell = index.sibling(index.row(), 3);
    setData(projectCell, projectUID, Qt::EditRole);
    emit dataChanged(index.sibling(index.row(), 0), index.sibling(index.row(), 21));
}

// ---- context links ----

bool ActionModel::insertContextLink(const QString& contextUID, const QString& taskUID, const QString& role)
{
    const QString linkUID = createNewUID();
    QSqlQuery query(m_writeDb);
    if (!execBound(query,
                   QStringLiteral("insert into nuitemcontext (itemuid, contextuid, uid, type) values (?, ?, ?, ?)"),
                   { taskUID, contextUID, linkUID, nonNull(role) }))
        return false;
    addChangeOnTableForUID(QStringLiteral("INSERT"), QStringLiteral("nuitemcontext"), linkUID);
    return true;
}

bool ActionModel::addContextToUID(QString contextUID, QString taskUID, QString role)
{
    if (contextUID.isEmpty() || taskUID.isEmpty())
        return false;
    {
        QSqlQuery test(m_writeDb);
        if (!execBound(test, QStringLiteral("select uid from nuitemcontext where itemuid=? and contextuid=?"),
                       { taskUID, contextUID }))
            return false;
        if (test.next())
            return true;
    }
    return insertContextLink(contextUID, taskUID, role);
}

bool ActionModel::removeContextFromUID(QString contextUID, QString taskUID, QString role)
{
    const QString linkUID = lastText(m_writeDb,
                                     QStringLiteral("select uid from nuitemcontext where itemuid=? and contextuid=? "
                                                    "and type =?"),
                                     { taskUID, contextUID, nonNull(role) });
    if (linkUID.isEmpty())
        return true;
    QSqlQuery query(m_writeDb);
    if (!execBound(query, QStringLiteral("delete from nuitemcontext where uid=?"), { linkUID }))
        return false;
    if (query.numRowsAffected() > 0)
        addChangeOnTableForUID(QStringLiteral("DELETE"), QStringLiteral("nuitemcontext"), linkUID);
    return true;
}

void ActionModel::transferTemplateContextsToItemUID(QString templateUID, QString newUID, QString role)
{
    const QStringList contexts = getContextUIDListForActionUID(templateUID, role);
    for (const QString& contextUID : contexts)
        addContextToUID(contextUID, newUID, role);
}

void ActionModel::transferDefaultContextsToItemUID(QString projectUID, QString taskUID)
{
    linkDefaultContexts(projectUID, taskUID);
}

bool ActionModel::linkDefaultContexts(const QString& projectUID, const QString& taskUID)
{
    // The reading statement is released before the writes, so a refused write cannot strand it.
    QList<QPair<QString, QString>> links;
    {
        QSqlQuery query(m_writeDb);
        if (!execBound(query, QStringLiteral("select contextuid, type from nuprojectcontext where projectuid=?"),
                       { projectUID }))
            return false;
        while (query.next())
            links << qMakePair(query.value(0).toString(), roleFromDb(query.value(1)));
    }
    for (const auto& link : links) {
        if (!addContextToUID(link.first, taskUID, link.second))
            return false;
    }
    return true;
}

// Every link of the task, in every role, goes to the copy.
bool ActionModel::copyContextLinks(const QString& fromTaskUID, const QString& toTaskUID)
{
    QList<QPair<QString, QString>> links;
    {
        QSqlQuery query(m_writeDb);
        if (!execBound(query,
                       QStringLiteral("select contextuid, type from nuitemcontext where itemuid=? order by id"),
                       { fromTaskUID }))
            return false;
        while (query.next()) {
            const auto link = qMakePair(query.value(0).toString(), roleFromDb(query.value(1)));
            if (!link.first.isEmpty() && !links.contains(link))
                links << link;
        }
    }
    for (const auto& link : links) {
        if (!insertContextLink(link.first, toTaskUID, link.second))
            return false;
    }
    return true;
}

QStringList ActionModel::getContextUIDListForActionUID(QString taskUID, QString role)
{
    QString rolePart;
    QVariantList values;
    if (role == QLatin1String("ALL")) {
    } else if (role.isEmpty()) {
        rolePart = QStringLiteral("(ic.type = '' or ic.type is null) and ");
    } else {
        rolePart = QStringLiteral("ic.type = ? and ");
        values << nonNull(role);
    }
    values << taskUID;
    QSqlQuery query(m_writeDb);
    QStringList result;
    if (!execBound(query,
                   QStringLiteral("select cs.uid from nucontexts cs, nuitemcontext ic where cs.uid = ic.contextuid and ")
                       + rolePart + QStringLiteral("ic.itemuid=? order by cs.subject"),
                   values))
        return result;
    while (query.next())
        result << query.value(0).toString();
    return result;
}

QList<QStringList> ActionModel::getContextRACIUIDListForActionUID(QString taskUID)
{
    QList<QStringList> result;
    QSqlQuery query(m_writeDb);
    if (!execBound(query,
                   QStringLiteral("select cs.uid, ic.type, cs.subject from nucontexts cs, nuitemcontext ic "
                                  "where cs.uid = ic.contextuid "
                                  "and (ic.type = '' or ic.type is null or ic.type ='R' or ic.type='A' "
                                  "or ic.type ='C' or ic.type='I') "
                                  "and ic.itemuid=? order by ic.type desc nulls last, cs.subject"),
                   { taskUID }))
        return result;
    while (query.next())
        result << QStringList { query.value(0).toString(), roleFromDb(query.value(1)), query.value(2).toString() };
    return result;
}

QString ActionModel::getContextsForUID(QString taskUID, QString role)
{
    QString rolePart;
    QVariantList values;
    if (role.isEmpty()) {
        rolePart = QStringLiteral("(ic.type = '' or ic.type is null)");
    } else {
        rolePart = QStringLiteral("ic.type = ?");
        values << nonNull(role);
    }
    values << taskUID;
    QSqlQuery query(m_writeDb);
    QStringList names;
    if (!execBound(query,
                   QStringLiteral("select cs.uid, cs.super_uid, cs.subject, cs.type, cs.viewsettings "
                                  "from nucontexts cs, nuitemcontext ic where cs.uid = ic.contextuid and ")
                       + rolePart + QStringLiteral(" and ic.itemuid=? order by cs.subject"),
                   values))
        return QString();
    while (query.next())
        names << query.value(2).toString();
    return names.join(QStringLiteral(", "));
}

namespace {
// The non-empty values of one column below a node, depth first.
QStringList columnValuesBelow(Taskling* node, int column)
{
    QStringList result;
    if (!node)
        return result;
    for (int i = 0; i < node->childCount(); ++i) {
        Taskling* child = node->child(i);
        const QString value = child->data(column).toString();
        if (!value.isEmpty())
            result << value;
        result << columnValuesBelow(child, column);
    }
    return result;
}
} // namespace

QStringList ActionModel::projectsUIDListForModel(Taskling* node)
{
    return columnValuesBelow(node, 3);
}

QStringList ActionModel::getProjectsUIDListForModel()
{
    QStringList result = projectsUIDListForModel(m_rootItem);
    result.removeDuplicates();
    return result;
}

QStringList ActionModel::itemsUIDListForModel(Taskling* node)
{
    return columnValuesBelow(node, 2);
}

QStringList ActionModel::getItemsUIDListForModel()
{
    QStringList result = itemsUIDListForModel(m_rootItem);
    result.removeDuplicates();
    return result;
}

QStringList ActionModel::getContextsUIDListForModel()
{
    const QStringList items = getItemsUIDListForModel();
    QStringList result;
    // In slices, to stay inside every driver's limit on bound values.
    const int slice = 500;
    for (int start = 0; start < items.size(); start += slice) {
        const QStringList part = items.mid(start, slice);
        QStringList marks;
        QVariantList values;
        for (const QString& uid : part) {
            marks << QStringLiteral("?");
            values << uid;
        }
        QSqlQuery query(m_writeDb);
        if (!execBound(query,
                       QStringLiteral("select distinct ac.uid from nuitemcontext nui, nucontexts ac "
                                      "where ac.uid=nui.contextuid and (nui.type is null or nui.type='') "
                                      "and nui.itemuid in (")
                           + marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
                       values))
            continue;
        while (query.next()) {
            const QString uid = query.value(0).toString();
            if (!result.contains(uid))
                result << uid;
        }
    }
    return result;
}

namespace {
const QHash<QString, QString>& reviewListNames()
{
    static const QHash<QString, QString> names = {
        { QString(KyListIds::ReviewOverdue), QStringLiteral("Overdue") },
        { QString(KyListIds::ReviewToday), QStringLiteral("Today") },
        { QString(KyListIds::ReviewThisWeek), QStringLiteral("This Week") },
        { QString(KyListIds::ReviewFlagged), QStringLiteral("Flagged") },
        { QString(KyListIds::ReviewSomeday), QStringLiteral("Someday") },
        { QString(KyListIds::ReviewEverything), QStringLiteral("Everything") },
    };
    return names;
}
} // namespace

QString ActionModel::getProjectNameForProjectUID(QString projectUID)
{
    const auto fixed = reviewListNames().constFind(projectUID);
    if (fixed != reviewListNames().constEnd())
        return fixed.value();
    return lastText(m_writeDb, QStringLiteral("select name from nuprojects where uid=?"), { projectUID });
}

int ActionModel::getProjectStatusForProjectUID(QString projectUID)
{
    if (reviewListNames().contains(projectUID))
        return -1;
    return lastText(m_writeDb, QStringLiteral("select status from nuprojects where uid=?"), { projectUID })
        .trimmed()
        .toInt();
}

QString ActionModel::getProjectUIDForActionUID(QString taskUID)
{
    return lastText(m_writeDb, QStringLiteral("select nuprojects_uid from nuitems where uid=?"), { taskUID });
}

QString ActionModel::getContextNameForContextUID(QString contextUID)
{
    return lastText(m_writeDb, QStringLiteral("select subject from nucontexts where uid=?"), { contextUID });
}

QString ActionModel::getItemNameForItemUID(QString taskUID)
{
    return lastText(m_writeDb, QStringLiteral("select name from nuitems where uid=?"), { taskUID });
}

// ---- attachments ----

QString ActionModel::attachmentErrorText() const
{
    return m_attachmentError;
}

bool ActionModel::addAttachmentToUID(QString link, QString taskUID)
{
    return storeAttachment(link, taskUID) == AttachmentResult::Stored;
}

ActionModel::AttachmentResult ActionModel::storeAttachment(const QString& link, const QString& taskUID)
{
    kyDebug() << "addAttachment toUID:" << taskUID;
    m_attachmentError.clear();
    if (taskUID.isEmpty()) {
        m_attachmentError = tr("The attachment belongs to no task.");
        return AttachmentResult::Refused;
    }

    if (link.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(link);
        const QString host = url.host();
        const QString path = KyFileLink::localPath(link);
        if (path.isEmpty() || !QDir::isAbsolutePath(path)
            || !(host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)) {
            m_attachmentError = tr("The link does not name a file on this computer.");
            return AttachmentResult::Refused;
        }
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile()) {
            m_attachmentError = tr("\"%1\" is not a file that can be attached.").arg(path);
            return AttachmentResult::Refused;
        }
        if (info.size() > MaxAttachmentFileSize) {
            m_attachmentError = tr("\"%1\" is larger than %2 MB and cannot be attached.")
                                    .arg(path)
                                    .arg(MaxAttachmentFileSize / (1024 * 1024));
            return AttachmentResult::Refused;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_attachmentError = tr("\"%1\" cannot be read.").arg(path);
            return AttachmentResult::Refused;
        }
        // Read at most one byte past the cap, so a file that grows meanwhile is still caught.
        const QByteArray content = file.read(MaxAttachmentFileSize + 1);
        if (content.size() > MaxAttachmentFileSize || file.error() != QFileDevice::NoError) {
            m_attachmentError = tr("\"%1\" cannot be read.").arg(path);
            return AttachmentResult::Refused;
        }
        file.close();

        const QString uid = createNewUID();
        QSqlQuery query(m_writeDb);
        if (!execBound(query,
                       QStringLiteral("insert into nuattachments (uid, itemuid, link, att_type, attachment) "
                                      "values (?, ?, ?, ?, ?)"),
                       { uid, taskUID, link, QStringLiteral("FILE"), content.toBase64() }))
            return AttachmentResult::Failed;
        addChangeOnTableForUID(QStringLiteral("INSERT"), QStringLiteral("nuattachments"), uid);
        return AttachmentResult::Stored;
    }

    const QString uid = createNewUID();
    QSqlQuery query(m_writeDb);
    if (!execBound(query,
                   QStringLiteral("insert into nuattachments (uid, itemuid, link, att_type) values (?, ?, ?, 'URL')"),
                   { uid, taskUID, link }))
        return AttachmentResult::Failed;
    addChangeOnTableForUID(QStringLiteral("INSERT"), QStringLiteral("nuattachments"), uid);
    return AttachmentResult::Stored;
}

int ActionModel::getAttachmentCountForUID(QString taskUID)
{
    return lastValue(m_writeDb, QStringLiteral("select count(*) from nuattachments where itemuid=?"),
                     { taskUID })
        .toInt();
}

QList<QObject*> ActionModel::getAttachmentNameListForUID(QString taskUID)
{
    kyDebug() << "getAttachmentNameListForUID:" << taskUID;
    QList<QObject*> result;
    QSqlQuery query(m_writeDb);
    if (!execBound(query,
                   QStringLiteral("select uid, link, rating, comment, att_type from nuattachments "
                                  "where itemuid=? order by link"),
                   { taskUID }))
        return result;

    const QString pictureIcon = QStringLiteral("qrc:Pictomill Desktop/build/InspectorIconPictureMemo32.png");
    const QString voiceIcon = QStringLiteral("qrc:Pictomill Desktop/build/InspectorIconVoiceMemo32.png");
    const QString webIcon = QStringLiteral("qrc:Pictomill Desktop/build/InspectorIconWebLink32.png");
    const QString clipIcon = QStringLiteral("qrc:Pictomill Desktop/build/InspectorIconPaperClip32.png");
    while (query.next()) {
        const QString uid = query.value(0).toString();
        const QString link = query.value(1).toString();
        const QString type = query.value(4).toString();
        QString label = QStringLiteral("Attachment");
        QString icon = clipIcon;
        if (type == QLatin1String("PictureMemo")) {
            label = QStringLiteral("Image");
            icon = pictureIcon;
        } else if (type == QLatin1String("VoiceMemo")) {
            label = QStringLiteral("Audio");
            icon = voiceIcon;
        } else if (type == QLatin1String("URL")) {
            label = QStringLiteral("Web Link");
            icon = webIcon;
        } else if (type == QLatin1String("FILE")) {
            const QString extension = link.mid(link.lastIndexOf(QLatin1Char('.')) + 1);
            if (extension == QLatin1String("jpg") || extension == QLatin1String("png")
                || extension == QLatin1String("gif") || extension == QLatin1String("jpeg")) {
                label = QStringLiteral("Image");
                icon = pictureIcon;
            } else {
                label = QStringLiteral("File");
            }
        }
        result << new DataObject(label, link, icon, uid, type);
    }
    return result;
}

QString ActionModel::getAttachmentNamesForUID(QString taskUID)
{
    QSqlQuery query(m_writeDb);
    QStringList links;
    if (!execBound(query, QStringLiteral("select link from nuattachments where itemuid=? order by link"),
                   { taskUID }))
        return QString();
    while (query.next())
        links << query.value(0).toString();
    return links.join(QStringLiteral(", "));
}

QString ActionModel::getAttachmentLinkForUID(QString attachmentUID)
{
    return lastText(m_writeDb, QStringLiteral("select link from nuattachments where uid=? order by link"),
                    { attachmentUID });
}

QVariant ActionModel::getAttachmentForUID(QString attachmentUID)
{
    QSqlQuery query(m_writeDb);
    QVariant value;
    if (!execBound(query, QStringLiteral("select attachment from nuattachments where uid=?"), { attachmentUID }))
        return value;
    while (query.next())
        value = query.value(0);
    return value;
}

QString ActionModel::temporaryAttachmentFolder()
{
    std::unique_ptr<QTemporaryDir>& folder = attachmentFolder();
    if (!folder || !folder->isValid() || !QFileInfo(folder->path()).isDir()) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/merivon-attachments-XXXXXX"));
        if (!folder->isValid()) {
            folder.reset();
            return QString();
        }
        QFile::setPermissions(folder->path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return folder->path();
}

void ActionModel::removeTemporaryAttachmentFolder()
{
    attachmentFolder().reset();
}

QString ActionModel::saveAttachmentToTempForUID(QString attachmentUID)
{
    kyDebug() << "ActionModel::saveAttachmentToTempForUID:" << attachmentUID;
    QSqlQuery query(m_writeDb);
    if (!execBound(query, QStringLiteral("select attachment, link, att_type from nuattachments where uid=?"),
                   { attachmentUID }))
        return QString();

    QString path;
    while (query.next()) {
        const QString link = query.value(1).toString();
        const QString type = query.value(2).toString();
        QString extension = QStringLiteral("txt");
        if (type == QLatin1String("PictureMemo")) {
            extension = QStringLiteral("jpg");
        } else if (type == QLatin1String("VoiceMemo")) {
            extension = QStringLiteral("caf");
        } else if (type == QLatin1String("FILE")) {
            const QString fileName = link.mid(link.lastIndexOf(QLatin1Char('/')) + 1);
            const int dot = fileName.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0) {
                QString safe;
                for (const QChar c : fileName.mid(dot + 1)) {
                    if (isSafeExtensionChar(c))
                        safe += c;
                }
                extension = safe.left(16);
                if (extension.isEmpty())
                    extension = QStringLiteral("txt");
            }
        }

        path.clear();
        const QString folder = temporaryAttachmentFolder();
        if (folder.isEmpty())
            continue;
        const QString stem = folder + QLatin1Char('/') + QStringLiteral("NU_")
                             + KyClock::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
        // Created exclusively, readable by the user alone; a name taken in the same millisecond gets a number.
        for (int attempt = 0; attempt < 1000 && path.isEmpty(); ++attempt) {
            const QString candidate = stem + (attempt ? QStringLiteral("-%1").arg(attempt) : QString())
                                      + QLatin1Char('.') + extension;
            QFile file(candidate);
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                continue;
            kyDebug() << "saveAttachmentToTempForUID=" << candidate;
            const QByteArray content = QByteArray::fromBase64(query.value(0).toByteArray());
            const bool written = file.write(content) == content.size() && file.flush();
            file.close();
            if (written)
                path = candidate;
            else
                file.remove();
            break;
        }
    }
    return path;
}

bool ActionModel::removeAttachment(QString attachmentUID)
{
    QSqlQuery query(m_writeDb);
    if (!execBound(query, QStringLiteral("delete from nuattachments where uid=?"), { attachmentUID }))
        return false;
    if (query.numRowsAffected() > 0)
        addChangeOnTableForUID(QStringLiteral("DELETE"), QStringLiteral("nuattachments"), attachmentUID);
    return true;
}

// ---- end creation, changes, contexts and attachments ----
