#include "actionmodel.h"

#include "models/taskling.h"
#include "storage/kyclock.h"
#include "storage/kydbhelper.h"
#include "storage/kydebug.h"
#include "storage/kyhelper.h"
#include "storage/kysqlrunner.h"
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

    // The field name comes from the fixed column list, the values are bound. A task
    // that is gone meanwhile, or a text that cannot be stored, fails, is announced
    // and leaves the row as it was.
    if (!writer().writeField(uid, field, stored))
        return false;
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
    return KySqlRunner(m_writeDb).run(sql, values);
}

void ActionModel::addChangeOnTableForUID(QString changeType, QString tableName, QString uid)
{
    if (uid.isEmpty())
        return;
    KySqlRunner(m_writeDb).logChange(changeType, tableName, uid);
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

#include "models/taskattachmentstore.h"
#include "models/taskcontextlinks.h"
#include "models/tasklistnames.h"
#include "models/taskwriter.h"

TaskContextLinks& ActionModel::contextLinks()
{
    if (!m_contextLinks)
        m_contextLinks = std::make_unique<TaskContextLinks>(m_writeDb);
    return *m_contextLinks;
}

TaskAttachmentStore& ActionModel::attachments()
{
    if (!m_attachments)
        m_attachments = std::make_unique<TaskAttachmentStore>(m_writeDb);
    return *m_attachments;
}

TaskWriter& ActionModel::writer()
{
    if (!m_writer)
        m_writer = std::make_unique<TaskWriter>(m_writeDb, contextLinks(), attachments());
    return *m_writer;
}

TaskListNames& ActionModel::listNames()
{
    if (!m_listNames)
        m_listNames = std::make_unique<TaskListNames>(m_writeDb);
    return *m_listNames;
}

bool ActionModel::beginWriteBatch()
{
    return writer().openBatch();
}

bool ActionModel::finishWriteBatch(bool ok)
{
    return writer().closeBatch(ok);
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

QString ActionModel::defaultTaskPriorityForProjectUID(QString projectUID)
{
    return writer().projectDefault(QStringLiteral("task_priority"), projectUID);
}

QString ActionModel::defaultTaskTypeForProjectUID(QString projectUID)
{
    return writer().projectDefault(QStringLiteral("task_type"), projectUID);
}

QString ActionModel::defaultTaskSecurityLevelForProjectUID(QString projectUID)
{
    return writer().projectDefault(QStringLiteral("protectionlevel"), projectUID);
}

namespace {
// A node of a new task: text in every column but progress, which has no value.
QList<QVariant> newNodeValues()
{
    QList<QVariant> values;
    for (int column = 0; column < ActionModel::TaskColumnCount; ++column)
        values << QString();
    values[ActionModel::ColProgressPercent] = QVariant();
    return values;
}
} // namespace

QString ActionModel::appendRowAsSibling(int row, const QModelIndex& index, int taskType, QString name,
                                        QString link, QString reviewDate, QString projectUID, bool addToTree)
{
    Q_UNUSED(row)
    if (projectUID.isEmpty())
        projectUID = m_insertionListUID;

    Taskling* receiver = receivingNodeForSibling(index);
    TaskWriter::NewTask task;
    task.projectUID = projectUID;
    task.name = name;
    task.parentUID = receiver == m_rootItem ? QString() : receiver->data(ColUid).toString();
    task.type = taskType >= 0 ? QString::number(taskType) : defaultTaskTypeForProjectUID(projectUID);
    task.priority = defaultTaskPriorityForProjectUID(projectUID);
    task.level = defaultTaskSecurityLevelForProjectUID(projectUID);
    task.link = link;
    task.reviewDate = reviewDate;

    const QString uid = writer().insert(task);
    if (uid.isEmpty())
        return QString();

    if (addToTree) {
        QList<QVariant> nodeValues = newNodeValues();
        nodeValues[ColName] = name;
        nodeValues[ColUid] = uid;
        nodeValues[ColProjectUid] = projectUID;
        nodeValues[ColPriority] = task.priority;
        nodeValues[ColTaskType] = task.type;
        nodeValues[ColReviewDt] = reviewDate;
        nodeValues[ColUrl] = link;
        nodeValues[ColSuperUid] = task.parentUID;
        nodeValues[ColProtectionLevel] = task.level;
        appendNode(receiver, nodeValues);
    }
    return uid;
}

QString ActionModel::appendRowToCollection(QString collectionUID, QString tag, QString url, QString nextReview)
{
    TaskWriter::NewTask task;
    task.projectUID = collectionUID;
    task.name = tag;
    task.type = defaultTaskTypeForProjectUID(collectionUID);
    task.priority = defaultTaskPriorityForProjectUID(collectionUID);
    task.level = defaultTaskSecurityLevelForProjectUID(collectionUID);
    task.link = url;
    task.reviewDate = nextReview;
    return writer().insert(task);
}

bool ActionModel::appendRowAsChild(int row, const QModelIndex& index)
{
    Q_UNUSED(row)
    Taskling* receiver = index.isValid() ? nodeForIndex(index) : m_rootItem;
    TaskWriter::NewTask task;
    task.projectUID = m_insertionListUID;
    task.name = QStringLiteral("untitled");
    task.parentUID = receiver == m_rootItem ? QString() : receiver->data(ColUid).toString();
    task.type = defaultTaskTypeForProjectUID(task.projectUID);
    task.priority = defaultTaskPriorityForProjectUID(task.projectUID);
    task.level = defaultTaskSecurityLevelForProjectUID(task.projectUID);
    task.withUrl = false;

    const QString uid = writer().insert(task);
    if (uid.isEmpty())
        return false;

    QList<QVariant> nodeValues = newNodeValues();
    nodeValues[ColName] = task.name;
    nodeValues[ColUid] = uid;
    nodeValues[ColProjectUid] = task.projectUID;
    nodeValues[ColPriority] = task.priority;
    nodeValues[ColTaskType] = task.type;
    nodeValues[ColSuperUid] = task.parentUID;
    nodeValues[ColProtectionLevel] = task.level;
    appendNode(receiver, nodeValues);
    return true;
}

bool ActionModel::appendRowAsSiblingUsingTemplate(int row, const QModelIndex& index, QString templateUID)
{
    Q_UNUSED(row)
    QVariantList copied;
    const QString uid = writer().copy(templateUID, &copied);
    if (uid.isEmpty())
        return false;

    // The copied values come as stored: uid, name, type, then the task columns from
    // the project uid on; progress is not copied.
    QList<QVariant> nodeValues = newNodeValues();
    nodeValues[ColName] = copied.at(1).toString();
    nodeValues[ColType] = copied.at(2).toString();
    nodeValues[ColUid] = uid;
    for (int column = ColProjectUid; column <= ColProtectionLevel; ++column) {
        const QVariant& value = copied.at(column);
        nodeValues[column] = value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value.toString());
    }
    appendNode(receivingNodeForSibling(index), nodeValues);
    return true;
}

bool ActionModel::checkAndMarkAsCompleted(QString uid)
{
    return writer().complete(uid);
}

bool ActionModel::uncompleteItem(QString uid)
{
    return writer().reopen(uid);
}

bool ActionModel::checkAndMarkAsDeleted(QString uid)
{
    return writer().markDeleted(uid);
}

bool ActionModel::undeleteItem(QString uid)
{
    return writer().restore(uid);
}

bool ActionModel::hasOpenSubtasks(QString uid)
{
    return writer().hasOpenSubtasks(uid);
}

bool ActionModel::hasUndeletedSubtasks(QString uid)
{
    return writer().hasUndeletedSubtasks(uid);
}

QStringList ActionModel::getSubtasksUIDListForTaskUID(QString uid)
{
    return writer().descendants(uid);
}

bool ActionModel::setSuperUIDForUID(QString super_uid, QString uid)
{
    if (!writer().setParent(super_uid, uid))
        return false;
    reloadItems();
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    return true;
}

bool ActionModel::setSuperUIDForUID(const QModelIndex& super_index, QString uid)
{
    QString parentUID;
    if (super_index.isValid())
        parentUID = super_index.sibling(super_index.row(), ColUid).data(Qt::DisplayRole).toString();
    return setSuperUIDForUID(parentUID, uid);
}

bool ActionModel::moveNuItemToNuProject(QString taskUID, QString projectUID)
{
    return writer().moveToList(taskUID, projectUID);
}

bool ActionModel::setReviewDateForUID(QDateTime nextreview, QString uid)
{
    return writer().setReviewDate(nextreview, uid);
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
        uids << parentNode->child(i)->data(ColUid).toString();
    if (!writer().markDeleted(uids))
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
    const QString uid = index.sibling(index.row(), ColUid).data(Qt::DisplayRole).toString();
    const QString projectUID = listNames().projectOfTask(uid);
    setData(index.sibling(index.row(), ColProjectUid), projectUID, Qt::EditRole);
    emit dataChanged(index.sibling(index.row(), 0), index.sibling(index.row(), ColDuration));
}

// ---- context links ----

bool ActionModel::addContextToUID(QString contextUID, QString taskUID, QString role)
{
    return contextLinks().add(contextUID, taskUID, role);
}

bool ActionModel::removeContextFromUID(QString contextUID, QString taskUID, QString role)
{
    return contextLinks().remove(contextUID, taskUID, role);
}

void ActionModel::transferTemplateContextsToItemUID(QString templateUID, QString newUID, QString role)
{
    contextLinks().addFromTemplate(templateUID, newUID, role);
}

void ActionModel::transferDefaultContextsToItemUID(QString projectUID, QString taskUID)
{
    contextLinks().addProjectDefaults(projectUID, taskUID);
}

QStringList ActionModel::getContextUIDListForActionUID(QString taskUID, QString role)
{
    return contextLinks().contextUIDs(taskUID, role);
}

QList<QStringList> ActionModel::getContextRACIUIDListForActionUID(QString taskUID)
{
    return contextLinks().roleTokens(taskUID);
}

QString ActionModel::getContextsForUID(QString taskUID, QString role)
{
    return contextLinks().contextNames(taskUID, role);
}

namespace {
// The non-empty values of one column below a node, depth first (a task, then its sub-tasks).
QStringList columnValuesBelow(Taskling* node, int column)
{
    QStringList result;
    if (!node)
        return result;
    QList<Taskling*> stack;
    for (int i = node->childCount() - 1; i >= 0; --i)
        stack << node->child(i);
    while (!stack.isEmpty()) {
        Taskling* current = stack.takeLast();
        const QString value = current->data(column).toString();
        if (!value.isEmpty())
            result << value;
        for (int i = current->childCount() - 1; i >= 0; --i)
            stack << current->child(i);
    }
    return result;
}
} // namespace

QStringList ActionModel::projectsUIDListForModel(Taskling* node)
{
    return columnValuesBelow(node, ColProjectUid);
}

QStringList ActionModel::getProjectsUIDListForModel()
{
    QStringList result = projectsUIDListForModel(m_rootItem);
    result.removeDuplicates();
    return result;
}

QStringList ActionModel::itemsUIDListForModel(Taskling* node)
{
    return columnValuesBelow(node, ColUid);
}

QStringList ActionModel::getItemsUIDListForModel()
{
    QStringList result = itemsUIDListForModel(m_rootItem);
    result.removeDuplicates();
    return result;
}

QStringList ActionModel::getContextsUIDListForModel()
{
    return contextLinks().plainContextsOf(getItemsUIDListForModel());
}

QString ActionModel::getProjectNameForProjectUID(QString projectUID)
{
    return listNames().listName(projectUID);
}

int ActionModel::getProjectStatusForProjectUID(QString projectUID)
{
    return listNames().projectStatus(projectUID);
}

QString ActionModel::getProjectUIDForActionUID(QString taskUID)
{
    return listNames().projectOfTask(taskUID);
}

QString ActionModel::getContextNameForContextUID(QString contextUID)
{
    return listNames().contextName(contextUID);
}

QString ActionModel::getItemNameForItemUID(QString taskUID)
{
    return listNames().taskName(taskUID);
}

// ---- attachments ----

QString ActionModel::attachmentErrorText() const
{
    return m_attachments ? m_attachments->errorText() : QString();
}

bool ActionModel::addAttachmentToUID(QString link, QString taskUID)
{
    return attachments().store(link, taskUID) == TaskAttachmentStore::Result::Stored;
}

int ActionModel::getAttachmentCountForUID(QString taskUID)
{
    return attachments().count(taskUID);
}

QList<QObject*> ActionModel::getAttachmentNameListForUID(QString taskUID)
{
    return attachments().records(taskUID);
}

QString ActionModel::getAttachmentNamesForUID(QString taskUID)
{
    return attachments().links(taskUID);
}

QString ActionModel::getAttachmentLinkForUID(QString attachmentUID)
{
    return attachments().link(attachmentUID);
}

QVariant ActionModel::getAttachmentForUID(QString attachmentUID)
{
    return attachments().content(attachmentUID);
}

QString ActionModel::temporaryAttachmentFolder()
{
    return TaskAttachmentStore::temporaryFolder();
}

void ActionModel::removeTemporaryAttachmentFolder()
{
    TaskAttachmentStore::removeTemporaryFolder();
}

QString ActionModel::saveAttachmentToTempForUID(QString attachmentUID)
{
    return attachments().saveToTemporaryFile(attachmentUID);
}

bool ActionModel::removeAttachment(QString attachmentUID)
{
    return attachments().remove(attachmentUID);
}

// ---- end creation, changes, contexts and attachments ----
