#include "actionmodel.h"

#include "models/taskling.h"
#include "storage/kyclock.h"
#include "storage/kydbhelper.h"
#include "storage/kydebug.h"
#include "storage/kyfilelink.h"
#include "storage/kyhelper.h"
#include "storage/kylistids.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// ---- core, list composition and loading ----

namespace {

const char* const kFieldNames[ActionModel::TaskColumnCount] = {
    "name", "type", "uid", "nuprojects_uid", "priority", "start_dt", "end_dt", "completed_dt",
    "flagged", "category", "task_type", "task_owner", "delegatedto", "informonprogress",
    "comment", "review_dt", "consulted", "location", "url", "deleted_flag", "repeat",
    "duration", "super_uid", "protectionlevel", "progresspercent"};

const char kStoredDateFormat[] = "yyyy-MM-dd HH:mm:ss +0000";

QString storedDateText(const QDateTime& dt)
{
    return dt.toUTC().toString(QLatin1String(kStoredDateFormat));
}

} // namespace

ActionModel::ActionModel(QSqlDatabase connection, const TaskListParams& params, QObject* parent)
    : QAbstractItemModel(parent),
      m_writeDb(connection),
      m_caseSensitiveSearch(false),
      m_loadDb(connection),
      m_params(params),
      m_loadMode(0)
{
    m_params.parentUID.clear();
    m_rootItem = new Taskling(headerValues(), nullptr);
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

ActionModel::~ActionModel()
{
    delete m_rootItem;
}

QList<QVariant> ActionModel::headerValues() const
{
    QList<QVariant> values;
    values << tr("Task") << tr("Type") << tr("UID") << QStringLiteral("nuprojects_uid");
    // The remaining labels are the field names themselves, offered for translation.
    static const char* const labels[] = {
        QT_TR_NOOP("priority"), QT_TR_NOOP("start_dt"), QT_TR_NOOP("end_dt"),
        QT_TR_NOOP("completed_dt"), QT_TR_NOOP("flagged"), QT_TR_NOOP("category"),
        QT_TR_NOOP("task_type"), QT_TR_NOOP("task_owner"), QT_TR_NOOP("delegatedto"),
        QT_TR_NOOP("informonprogress"), QT_TR_NOOP("comment"), QT_TR_NOOP("review_dt"),
        QT_TR_NOOP("consulted"), QT_TR_NOOP("location"), QT_TR_NOOP("url"),
        QT_TR_NOOP("deleted_flag"), QT_TR_NOOP("repeat"), QT_TR_NOOP("duration"),
        QT_TR_NOOP("super_uid"), QT_TR_NOOP("protectionlevel"), QT_TR_NOOP("progresspercent")};
    for (const char* label : labels)
        values << tr(label);
    return values;
}

Taskling* ActionModel::nodeForIndex(const QModelIndex& index) const
{
    if (index.isValid() && index.model() == this)
        return static_cast<Taskling*>(index.internalPointer());
    return m_rootItem;
}

QModelIndex ActionModel::indexForNode(Taskling* node) const
{
    if (!node || node == m_rootItem || !node->parent())
        return QModelIndex();
    const int row = node->row();
    if (row < 0)
        return QModelIndex();
    return createIndex(row, 0, node);
}

QModelIndex ActionModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    Taskling* parentNode = nodeForIndex(parent);
    Taskling* childNode = parentNode->child(row);
    if (!childNode)
        return QModelIndex();
    return createIndex(row, column, childNode);
}

QModelIndex ActionModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    Taskling* node = static_cast<Taskling*>(index.internalPointer());
    Taskling* parentNode = node ? node->parent() : nullptr;
    if (!parentNode || parentNode == m_rootItem)
        return QModelIndex();
    return createIndex(parentNode->row(), 0, parentNode);
}

int ActionModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return nodeForIndex(parent)->childCount();
}

int ActionModel::columnCount(const QModelIndex& parent) const
{
    return nodeForIndex(parent)->columnCount();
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
    QSqlQuery query(m_writeDb);
    query.prepare(QStringLiteral("update nuitems set %1 = ? where uid = ?").arg(field));
    query.addBindValue(stored);
    query.addBindValue(uid);
    if (!query.exec()) {
        kyDebug() << query.lastError();
        return false;
    }
    kyDebug() << query.lastError();
    node->setData(index.column(), stored);
    addChangeOnTableForUID(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid);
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
    return text.replace(QLatin1Char('\''), QLatin1String("''"));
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
    QSqlQuery query(m_writeDb);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        ok = query.exec();
    }
    if (!ok)
        kyDebug() << query.lastError();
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

// ---- list composition ----

namespace {

const char kRowColumns[] =
    "uid, name, type, nuprojects_uid, priority, start_dt, end_dt, completed_dt, flagged, "
    "category, task_type, task_owner, delegatedto, informonprogress, comment, review_dt, "
    "consulted, location, url, deleted_flag, repeat, duration, super_uid, protectionlevel, "
    "progresspercent ";

// Statement positions of the searched text fields (the search form adds "task" at 25).
const int kSearchPositions[] = {1, 17, 25, 11, 12, 13};
const int kSearchTaskPosition = 25;

QString rowColumns(const QString& prefix)
{
    if (prefix.isEmpty())
        return QLatin1String(kRowColumns);
    QStringList names;
    for (int i = 0; i < ActionModel::TaskColumnCount; ++i) {
        // statement order: uid, name, type, then columns 3 to 24
        const int column = i == 0 ? ActionModel::ColUid : i == 1 ? ActionModel::ColName
                         : i == 2 ? ActionModel::ColType : i;
        names << prefix + ActionModel::getFieldNameFromColumn(column);
    }
    return names.join(QLatin1String(", ")) + QLatin1Char(' ');
}

// Open tasks first, as SQLite orders NULL before any text; written out so that
// PostgreSQL, which puts NULL last by default, gives the same order.
QString sortOrderClause(int sortOrder, const QString& p)
{
    const QString open = QStringLiteral(" order by %1completed_dt asc nulls first").arg(p);
    switch (sortOrder) {
    case 0:
        return open + QStringLiteral(", %1flagged desc, %1priority desc, %1review_dt asc nulls first").arg(p);
    case 1:
        return open + QStringLiteral(", %1priority desc, %1review_dt asc nulls first").arg(p);
    case 2:
        return open + QStringLiteral(", %1created_dt desc nulls last").arg(p);
    case 3:
        return open + QStringLiteral(", coalesce(%1review_dt, %1end_dt, 'ZZZZZ')").arg(p);
    case 4:
        return open + QStringLiteral(", upper(%1name) asc nulls first, %1flagged desc, %1priority desc").arg(p);
    default:
        return QString();
    }
}

QString typeClause(int aidFilter, const QString& p)
{
    if (aidFilter == 0 || aidFilter == 7)
        return QString();
    QStringList parts;
    if (aidFilter & 1)
        parts << QStringLiteral("%1task_type=0 or %1task_type is null ").arg(p);
    if (aidFilter & 2)
        parts << QStringLiteral("%1task_type=1 ").arg(p);
    if (aidFilter & 4)
        parts << QStringLiteral("%1task_type=2 ").arg(p);
    if (parts.isEmpty())
        return QStringLiteral(" and (1=0) ");
    return QStringLiteral(" and (") + parts.join(QLatin1String(" or ")) + QStringLiteral(") ");
}

// An empty text in the level column counts as no level; the cast keeps the
// test valid on PostgreSQL, where the column is an integer.
QString protectionClause(const QString& p)
{
    return QStringLiteral(" and (%1protectionlevel <= ? or %1protectionlevel is null or "
                          "cast(%1protectionlevel as varchar(10))='')").arg(p);
}

QString completedClause(int completedFilter, const QString& p)
{
    if (completedFilter == 1)
        return QStringLiteral("and %1completed_dt is null ").arg(p);
    if (completedFilter == 2)
        return QStringLiteral("and %1completed_dt is not null ").arg(p);
    return QString();
}

bool isOpenEnd(const QDateTime& end)
{
    return end.isValid() && end.toLocalTime().date() == QDate(9999, 12, 31);
}

QDateTime todayAt(int hour, int minute)
{
    return QDateTime(KyClock::currentDate(), QTime(hour, minute));
}

} // namespace

QString ActionModel::searchPattern(const QString& searchText)
{
    // A coarse filter the database can run the same way on both drivers: ASCII
    // letters in lower case, every other character as a single-character wildcard.
    // searchMatches() then decides with full Unicode case folding.
    QString pattern = QStringLiteral("%");
    const QList<uint> codePoints = searchText.toUcs4();
    for (uint cp : codePoints) {
        if (cp >= 0x80) {
            pattern += QLatin1Char('_');
            continue;
        }
        const QChar c = QChar(char16_t(cp));
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('!'))
            pattern += QLatin1Char('!');
        pattern += c.toLower();
    }
    pattern += QLatin1Char('%');
    return pattern;
}

bool ActionModel::searchMatches(const QStringList& fields, const QString& searchText)
{
    for (const QString& field : fields) {
        if (field.contains(searchText, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool ActionModel::searchMatchesRow(const QSqlQuery& query, const QString& searchText)
{
    QStringList fields;
    for (int position : kSearchPositions)
        fields << query.value(position).toString();
    return searchMatches(fields, searchText);
}

ActionModel::TaskListStatement ActionModel::composeModelSQL(
    bool count, QString parentUID, QString listUID, int kind, int loadMode, QString searchText,
    QDateTime windowStart, QDateTime windowEnd, int aidFilter, int completedFilter, int structure,
    QString projectScope, QString contextScope, int protectionLevel) const
{
    Q_UNUSED(loadMode);
    TaskListStatement st;
    const bool search = !searchText.isEmpty();
    const bool contextForm = !search && kind == ContextListKind;
    const QString p = contextForm ? QStringLiteral("nu.") : QString();

    // 1. scope clause
    QString scope;
    QVariantList scopeValues;
    if (!projectScope.isEmpty()) {
        scope += QStringLiteral(" and %1nuprojects_uid=?").arg(p);
        scopeValues << projectScope;
    }
    if (!contextScope.isEmpty()) {
        if (contextScope == KyListIds::DisplayNone) {
            scope += QStringLiteral(" and not exists (select 1 from nuitemcontext nuc where "
                                    "nuc.itemuid=%1uid and nuc.contextuid is not null)")
                         .arg(contextForm ? p : QStringLiteral("nuitems."));
        } else {
            scope += QStringLiteral(" and %1uid in (select itemuid from nuitemcontext where "
                                    "contextuid=? and (type is null or type=''))").arg(p);
            scopeValues << contextScope;
        }
    }

    const QString protection = protectionClause(p);

    // 2. search over all tasks
    if (search) {
        const QString selectList = count ? QStringLiteral("count(*) ")
                                         : QLatin1String(kRowColumns) + QStringLiteral(", task ");
        const QString pattern = searchPattern(searchText);
        st.sql = QStringLiteral("select ") + selectList
               + QStringLiteral("from nuitems where ( lower(name) like ? escape '!' "
                                "or lower(location) like ? escape '!' "
                                "or lower(task) like ? escape '!' "
                                "or lower(task_owner) like ? escape '!' "
                                "or lower(delegatedto) like ? escape '!' "
                                "or lower(informonprogress) like ? escape '!' ) ")
               + QStringLiteral("and (deleted_flag=0 or deleted_flag is null) ")
               + completedClause(completedFilter, QString()) + scope + protection
               + (count ? QString() : sortOrderClause(m_params.sortOrder, QString()));
        for (int i = 0; i < 6; ++i)
            st.values << pattern;
        st.values << scopeValues << protectionLevel;
        return st;
    }

    // 3. context list
    if (contextForm) {
        st.sql = QStringLiteral("select ") + (count ? QStringLiteral("count(*) ") : rowColumns(p))
               + QStringLiteral("from nuitems nu, nuitemcontext ac where (nu.deleted_flag=0 or "
                                "nu.deleted_flag is null) ")
               + completedClause(completedFilter, p)
               + QStringLiteral("and ac.itemuid=nu.uid and ac.contextuid=?") + scope + protection
               + typeClause(aidFilter, p)
               + (count ? QString() : sortOrderClause(m_params.sortOrder, p));
        st.values << listUID << scopeValues << protectionLevel;
        return st;
    }
    if (kind != ProjectListKind && kind != DashboardTileKind)
        return st;

    // 4./5. select list and order
    const QString selectList = count ? QStringLiteral("count(*) ") : QLatin1String(kRowColumns);
    QString order;
    if (listUID == KyListIds::Completed)
        order = count ? QString() : QStringLiteral(" order by completed_dt desc");
    else if (kind == DashboardTileKind) {
        if (count)
            order = QStringLiteral(" limit 5");
        else if (completedFilter == 2)
            order = QStringLiteral(" order by completed_dt desc limit 5");
        else
            order = QStringLiteral(" order by completed_dt asc nulls first, flagged desc, "
                                   "priority desc, end_dt asc nulls first limit 5");
    } else if (!count)
        order = sortOrderClause(m_params.sortOrder, QString());

    // 7. body
    const QString notDeleted = QStringLiteral(" (deleted_flag=0 or deleted_flag is null) ");
    const QString completed = completedClause(completedFilter, QString());
    QString body = QStringLiteral("select ") + selectList;
    QVariantList bodyValues;
    if (listUID == KyListIds::Deleted) {
        if (parentUID.isEmpty()) {
            body += QStringLiteral("from nuitems where (super_uid=? or deleted_flag=1)");
            bodyValues << QString(KyListIds::Deleted);
        } else {
            body += QStringLiteral("from nuitems where super_uid=? and deleted_flag=1");
            bodyValues << parentUID;
        }
    } else if (listUID == KyListIds::Completed) {
        body += QStringLiteral("from nuitems where completed_dt is not null and (deleted_flag=0 or "
                               "deleted_flag is null)");
    } else if (listUID == KyListIds::ReviewNextSteps) {
        body += QStringLiteral("from nuitems where") + notDeleted + completed;
        const bool openEnd = isOpenEnd(windowEnd);
        if (windowStart.isValid() && windowEnd.isValid()) {
            if (openEnd)
                body += QStringLiteral("and (review_dt >= ? or review_dt is null)");
            else
                body += QStringLiteral("and (review_dt >= ? and review_dt <= ?)");
            bodyValues << storedDateText(windowStart);
            if (!openEnd)
                bodyValues << storedDateText(windowEnd);
        } else if (windowStart.isValid()) {
            body += QStringLiteral("and (review_dt >= ?)");
            bodyValues << storedDateText(windowStart);
        } else if (windowEnd.isValid() && !openEnd) {
            body += QStringLiteral("and review_dt <= ?");
            bodyValues << storedDateText(windowEnd);
        }
    } else if (listUID == KyListIds::ReviewOverdue) {
        body += QStringLiteral("from nuitems where") + notDeleted + completed
              + QStringLiteral("and review_dt <= ?");
        bodyValues << storedDateText(todayAt(0, 0));
    } else if (listUID == KyListIds::ReviewToday
               || listUID == KyListIds::ReviewThisWeek) {
        QDateTime from = todayAt(0, 0);
        QDateTime to = todayAt(23, 59);
        if (listUID == KyListIds::ReviewThisWeek) {
            const int weekday = KyClock::currentDate().dayOfWeek();
            from = QDateTime(KyClock::currentDate().addDays(-weekday), QTime(0, 0));
            to = QDateTime(KyClock::currentDate().addDays(7 - weekday), QTime(23, 59));
        }
        body += QStringLiteral("from nuitems where") + notDeleted + completed
              + QStringLiteral("and review_dt >= ? and review_dt <= ?");
        bodyValues << storedDateText(from) << storedDateText(to);
    } else if (listUID == KyListIds::ReviewSomeday) {
        body += QStringLiteral("from nuitems where") + notDeleted + completed
              + QStringLiteral("and review_dt is null");
    } else if (listUID == KyListIds::ReviewFlagged) {
        body += QStringLiteral("from nuitems where") + notDeleted + QStringLiteral("and flagged=1 ")
              + completed;
    } else if (listUID == KyListIds::ReviewEverything) {
        body += QStringLiteral("from nuitems where") + notDeleted + completed;
    } else {
        QString superClause;
        if (structure == 0) {
            if (parentUID.isEmpty())
                superClause = QStringLiteral(" (super_uid='' or super_uid is null) and");
            else {
                superClause = QStringLiteral(" (super_uid=?) and");
                bodyValues << parentUID;
            }
        }
        QString projectCompleted = completed;
        if (completedFilter == 1)
            projectCompleted = QStringLiteral("and (completed_dt='' or completed_dt is null) ");
        body += QStringLiteral("from nuitems where") + superClause + notDeleted + projectCompleted
              + QStringLiteral(" and nuprojects_uid=?");
        bodyValues << listUID;
    }

    // 8.
    st.sql = body + scope + protection + typeClause(aidFilter, QString()) + order;
    st.values << bodyValues << scopeValues << protectionLevel;
    return st;
}

// ---- list loading ----

bool ActionModel::execStatement(QSqlQuery& query, const TaskListStatement& statement)
{
    if (statement.isEmpty())
        return false;
    query.setForwardOnly(true);
    if (!query.prepare(statement.sql)) {
        kyDebug() << query.lastError();
        return false;
    }
    for (const QVariant& value : statement.values)
        query.addBindValue(value);
    if (!query.exec()) {
        kyDebug() << query.lastError();
        return false;
    }
    return true;
}

QList<QVariant> ActionModel::buildQListFromDBRecord(QSqlQuery query) const
{
    return valuesFromRow(query);
}

QList<QVariant> ActionModel::valuesFromRow(const QSqlQuery& query)
{
    QList<QVariant> values;
    values.reserve(TaskColumnCount);
    for (int column = 0; column < TaskColumnCount; ++column) {
        const int position = column == ColName ? 1 : column == ColType ? 2 : column == ColUid ? 0 : column;
        const QVariant value = query.value(position);
        if (value.isNull())
            values << QVariant(QMetaType::fromType<QString>());
        else
            values << value.toString();
    }
    return values;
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
    kyDebug() << "ActionModel::setupModelDataFromDatabase.";
    if (!parentNode)
        parentNode = m_rootItem;
    m_insertionListUID = listUID;

    const bool nested = searchText.isEmpty() && kind == ProjectListKind
                     && listUID != KyListIds::Completed
                     && listUID != KyListIds::Deleted
                     && !listUID.startsWith(KyListIds::InternalPrefix) && structure == 0;

    if (nested) {
        // One statement for the whole project; the tree is built from super_uid in memory,
        // so the number of statements does not grow with the number of tasks.
        const TaskListStatement st = composeModelSQL(false, QString(), listUID, kind, loadMode,
                                                     searchText, windowStart, windowEnd,
                                                     aidFilter, completedFilter, 1, projectScope,
                                                     contextScope, protectionLevel);
        QSqlQuery query(connection);
        if (execStatement(query, st)) {
            struct Row { QList<QVariant> values; QString uid; };
            QList<Row> rows;
            QHash<QString, QList<int>> childRows;   // super_uid -> rows in statement order
            while (query.next()) {
                Row row{valuesFromRow(query), QString()};
                row.uid = row.values.at(ColUid).toString();
                childRows[row.values.at(ColSuperUid).toString()].append(rows.size());
                rows.append(row);
            }
            // Rows placed once each; a cycle in super_uid is never reached from the top.
            QVector<bool> placed(rows.size(), false);
            QList<QPair<Taskling*, int>> pending;   // (parent node, row), in reverse order
            const QList<int> top = childRows.value(parentUID);
            for (int i = top.size() - 1; i >= 0; --i)
                pending.append(qMakePair(parentNode, top.at(i)));
            QSet<QString> onPath;
            while (!pending.isEmpty()) {
                const auto entry = pending.takeLast();
                const int r = entry.second;
                if (placed.at(r))
                    continue;
                placed[r] = true;
                Taskling* node = new Taskling(rows.at(r).values, entry.first);
                entry.first->appendChild(node);
                const QString& uid = rows.at(r).uid;
                if (uid.isEmpty())
                    continue;
                const QList<int> children = childRows.value(uid);
                for (int i = children.size() - 1; i >= 0; --i)
                    pending.append(qMakePair(node, children.at(i)));
            }
        }
    } else {
        const TaskListStatement st = composeModelSQL(false, parentUID, listUID, kind, loadMode,
                                                     searchText, windowStart, windowEnd,
                                                     aidFilter, completedFilter, structure,
                                                     projectScope, contextScope, protectionLevel);
        QSqlQuery query(connection);
        if (execStatement(query, st)) {
            const bool search = !searchText.isEmpty();
            while (query.next()) {
                if (search && !searchMatchesRow(query, searchText))
                    continue;
                parentNode->appendChild(new Taskling(valuesFromRow(query), parentNode));
            }
        }
    }

    if (listUID == KyListIds::ReviewNextSteps && windowStart.isValid())
        addRepeatingTasks(connection, parentNode, windowStart, windowEnd, completedFilter,
                          protectionLevel);
    kyDebug() << "ActionModel::setupModelDataFromDatabase done.";
}

ActionModel::TaskListStatement ActionModel::composeRepeatSQL(const QDateTime& windowStart,
                                                             const QDateTime& windowEnd,
                                                             int completedFilter,
                                                             int protectionLevel,
                                                             int sortOrder)
{
    TaskListStatement st;
    st.sql = QStringLiteral("select ") + QLatin1String(kRowColumns)
           + QStringLiteral(" from nuitems where start_dt <= ? "
                            " and (end_dt is null or end_dt = '' or end_dt >= ?) "
                            " and repeat is not null and repeat <> ''");
    if (completedFilter == 1)
        st.sql += QStringLiteral(" and completed_dt is null ");
    else if (completedFilter == 2)
        st.sql += QStringLiteral(" and completed_dt is not null ");
    st.sql += QStringLiteral(" and (deleted_flag=0 or deleted_flag is null)") + protectionClause(QString())
            + sortOrderClause(sortOrder, QString());
    // An open window end reaches every start date.
    st.values << (windowEnd.isValid() ? storedDateText(windowEnd) : QStringLiteral("9999-12-31 23:59:59 +0000"))
              << storedDateText(windowStart) << protectionLevel;
    return st;
}

bool ActionModel::repeatOccursInWindow(const QList<QVariant>& values, const QDateTime& windowStart,
                                       const QDateTime& windowEnd)
{
    const QDateTime start = KyHelper::sqlDateToQDateTime(values.at(ColStartDt).toString());
    const QDateTime due = KyHelper::sqlDateToQDateTime(values.at(ColEndDt).toString());
    return KyHelper::repeatsInTimespan(start, due, values.at(ColRepeat).toString(), windowStart,
                                       windowEnd);
}

void ActionModel::addRepeatingTasks(QSqlDatabase connection, Taskling* parentNode,
                                    const QDateTime& windowStart, const QDateTime& windowEnd,
                                    int completedFilter, int protectionLevel)
{
    const TaskListStatement st = composeRepeatSQL(windowStart, windowEnd, completedFilter,
                                                  protectionLevel, m_params.sortOrder);
    kyDebug() << QVariant(st.sql);
    QSqlQuery query(connection);
    if (!execStatement(query, st))
        return;
    // Every uid already in the tree, so that no task is listed twice.
    QSet<QString> listed;
    QList<Taskling*> stack{m_rootItem};
    while (!stack.isEmpty()) {
        Taskling* node = stack.takeLast();
        for (int i = 0; i < node->childCount(); ++i) {
            listed.insert(node->child(i)->data(ColUid).toString());
            stack.append(node->child(i));
        }
    }
    while (query.next()) {
        const QList<QVariant> values = valuesFromRow(query);
        const QString uid = values.at(ColUid).toString();
        if (listed.contains(uid))
            continue;
        if (!repeatOccursInWindow(values, windowStart, windowEnd))
            continue;
        listed.insert(uid);
        parentNode->appendChild(new Taskling(values, parentNode));
    }
}

int ActionModel::getCountForModel(QString parentUID, QString listUID, int kind, int loadMode,
                                  QString searchText, QDateTime windowStart, QDateTime windowEnd,
                                  int aidFilter, int completedFilter, QString projectScope,
                                  QString contextScope)
{
    Q_UNUSED(completedFilter);
    Q_UNUSED(projectScope);
    Q_UNUSED(contextScope);
    int count = 0;
    if (searchText.isEmpty()) {
        const TaskListStatement st = composeModelSQL(true, parentUID, listUID, kind, loadMode,
                                                     searchText, windowStart, windowEnd,
                                                     aidFilter, 1, 0, QString(), QString(), 0);
        QSqlQuery query(m_writeDb);
        if (execStatement(query, st)) {
            while (query.next())
                count = query.value(0).toInt();
        }
    } else {
        // The search decides case-insensitively in the program, so count the matching rows.
        const TaskListStatement st = composeModelSQL(false, parentUID, listUID, kind, loadMode,
                                                     searchText, windowStart, windowEnd,
                                                     aidFilter, 1, 0, QString(), QString(), 0);
        QSqlQuery query(m_writeDb);
        if (execStatement(query, st)) {
            while (query.next()) {
                if (searchMatchesRow(query, searchText))
                    ++count;
            }
        }
    }

    if (listUID == KyListIds::ReviewNextSteps && windowStart.isValid()) {
        const TaskListStatement st = composeRepeatSQL(windowStart, windowEnd, 1, 0);
        kyDebug() << QVariant(st.sql);
        QSqlQuery query(m_writeDb);
        if (execStatement(query, st)) {
            QSet<QString> counted;
            while (query.next()) {
                const QList<QVariant> values = valuesFromRow(query);
                const QString uid = values.at(ColUid).toString();
                if (counted.contains(uid))
                    continue;
                if (repeatOccursInWindow(values, windowStart, windowEnd)) {
                    ++count;
                    counted.insert(uid);
                }
            }
        }
    }
    return count;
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

// Depth-first, each task followed by its own descendants. The visited set cuts any cycle
// that a sync partner may have stored, and keeps the task itself out of its own list.
QStringList ActionModel::getSubtasksUIDListForTaskUID(QString uid)
{
    QStringList result;
    QSet<QString> visited = { uid };
    QStringList pending = { uid };
    QSqlQuery query(m_writeDb);
    bool first = true;
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        if (!first)
            result << current;
        first = false;
        if (!execBound(query, QStringLiteral("select uid from nuitems where super_uid=?"), { current }))
            continue;
        QStringList children;
        while (query.next()) {
            const QString child = query.value(0).toString();
            if (child.isEmpty() || visited.contains(child))
                continue;
            visited.insert(child);
            children << child;
        }
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending << *it;
    }
    return result;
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
