#include "projectmodel.h"

#include "models/projectitem.h"
#include "storage/kyclock.h"
#include "storage/kydbhelper.h"
#include "storage/kydebug.h"
#include "storage/kyhelper.h"
#include "storage/kyschema.h"
#include "storage/kylistids.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <climits>

namespace {

const int kColumns = 10;
const char* const kFieldNames[kColumns] = { "name", "type", "uid", "COUNT", "category",
                                            "flagged", "status", "runstatus", "task_priority",
                                            "task_type" };

const QString kInbox = QString(KyListIds::Inbox);
const QString kTrash = QString(KyListIds::Deleted);
const QString kCompleted = QString(KyListIds::Completed);
const QString kProjectsHeader = QString(KyListIds::Projects);
const QString kContextsHeader = QString(KyListIds::Contexts);

// Open tasks: neither deleted nor completed, at or below the unlocked level.
// An empty level text (possible in SQLite) counts as unprotected.
const char* const kOpenTaskClause =
    "(nu.deleted_flag=0 or nu.deleted_flag is null) and nu.completed_dt is null"
    " and (nu.protectionlevel is null or nu.protectionlevel <= ?"
    " or cast(nu.protectionlevel as varchar(20)) = '')";

QVariant nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// A project's own protection level; unreadable text counts as the highest level.
int projectLevel(const QVariant& value)
{
    const QString t = text(value).trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int level = t.toInt(&ok);
    return ok ? level : INT_MAX;
}

bool hiddenAtLevel(int projectLevelValue, int unlocked)
{
    return unlocked != 99 && projectLevelValue > unlocked;
}

bool notDeleted(const QVariant& flag)
{
    return flag.isNull() || text(flag) == QLatin1String("0");
}

struct ProjectRow
{
    QString uid;
    QString superUID;
    QStringList fields; // category, flagged, status, runstatus, task_priority, task_type
    QString name;
    bool deleted = false;
    int level = 0;
};

struct ContextRow
{
    QString uid;
    QString superUID;
    QString subject;
    bool deleted = false;
};

bool run(QSqlQuery& query, const char* what)
{
    if (query.exec())
        return true;
    kyDebug() << what << query.lastError();
    return false;
}

QList<ProjectRow> readProjectRows(QSqlDatabase db, bool* ok)
{
    QList<ProjectRow> rows;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "select uid, name, super_uid, category, flagged, status, runstatus, task_priority, task_type,"
        " deleted_flag, protectionlevel from nuprojects"
        " order by case when colorder is null then 0 else 1 end, colorder,"
        " case when name is null then 0 else 1 end, name"));
    *ok = run(query, "ProjectModel: reading projects");
    while (*ok && query.next()) {
        ProjectRow row;
        row.uid = text(query.value(0));
        if (row.uid.startsWith(KyListIds::GlobalPrefix))
            continue; // the fixed lists have rows of their own
        row.name = text(query.value(1));
        row.superUID = text(query.value(2));
        for (int i = 3; i <= 8; ++i)
            row.fields << text(query.value(i));
        row.deleted = !notDeleted(query.value(9));
        row.level = projectLevel(query.value(10));
        rows << row;
    }
    return rows;
}

QList<ContextRow> readContextRows(QSqlDatabase db)
{
    QList<ContextRow> rows;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select uid, subject, super_uid, deleted_flag from nucontexts"
                                 " order by case when subject is null then 0 else 1 end, subject"));
    if (!run(query, "ProjectModel: reading contexts"))
        return rows;
    while (query.next()) {
        ContextRow row;
        row.uid = text(query.value(0));
        row.subject = text(query.value(1));
        row.superUID = text(query.value(2));
        row.deleted = !notDeleted(query.value(3));
        rows << row;
    }
    return rows;
}

bool isTopLevelContextParent(const QString& superUID)
{
    // NULL, the number 0 and empty text all mean "no parent".
    return superUID.isEmpty() || superUID == QLatin1String("0");
}

// Projects hidden at the level: those above it and everything below them.
QSet<QString> hiddenProjects(const QList<ProjectRow>& rows, int level)
{
    QSet<QString> hidden;
    if (level == 99)
        return hidden;
    QHash<QString, QStringList> children;
    QStringList pending;
    for (const ProjectRow& row : rows) {
        children[row.superUID] << row.uid;
        if (hiddenAtLevel(row.level, level))
            pending << row.uid;
    }
    while (!pending.isEmpty()) {
        const QString uid = pending.takeLast();
        if (hidden.contains(uid))
            continue;
        hidden.insert(uid);
        pending << children.value(uid);
    }
    return hidden;
}

// Open tasks per project, one grouped statement. ok is false when it failed.
QHash<QString, qint64> groupedProjectCounts(QSqlDatabase db, int level, bool* ok)
{
    QHash<QString, qint64> counts;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select nu.nuprojects_uid, count(*) from nuitems nu where ")
                  + QLatin1String(kOpenTaskClause) + QStringLiteral(" group by nu.nuprojects_uid"));
    query.addBindValue(level);
    *ok = run(query, "ProjectModel: counting project tasks");
    while (*ok && query.next())
        counts[text(query.value(0))] += query.value(1).toLongLong();
    return counts;
}

// Open tasks per context, one grouped statement; a task linked in several
// roles counts once, and tasks of hidden projects do not count.
QHash<QString, qint64> groupedContextCounts(QSqlDatabase db, int level, const QSet<QString>& hidden,
                                            const QString& onlyContext, bool* ok)
{
    // Up to a few hundred hidden projects are left out by the statement itself;
    // beyond that the rows come per project and are filtered here.
    const bool excludeInStatement = hidden.size() <= 500;
    QHash<QString, qint64> counts;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    QString sql = QStringLiteral("select ac.contextuid, ")
        + (excludeInStatement ? QStringLiteral("''") : QStringLiteral("nu.nuprojects_uid"))
        + QStringLiteral(", count(distinct nu.id) from nuitemcontext ac, nuitems nu where ac.itemuid=nu.uid and ")
        + QLatin1String(kOpenTaskClause);
    if (!onlyContext.isNull())
        sql += QStringLiteral(" and ac.contextuid=?");
    const QStringList hiddenList = excludeInStatement ? QStringList(hidden.cbegin(), hidden.cend()) : QStringList();
    if (!hiddenList.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < hiddenList.size(); ++i)
            marks << QStringLiteral("?");
        sql += QStringLiteral(" and (nu.nuprojects_uid is null or nu.nuprojects_uid not in (")
            + marks.join(QLatin1Char(',')) + QStringLiteral("))");
    }
    sql += excludeInStatement ? QStringLiteral(" group by ac.contextuid")
                              : QStringLiteral(" group by ac.contextuid, nu.nuprojects_uid");
    query.prepare(sql);
    query.addBindValue(level);
    if (!onlyContext.isNull())
        query.addBindValue(onlyContext);
    for (const QString& uid : hiddenList)
        query.addBindValue(uid);
    *ok = run(query, "ProjectModel: counting context tasks");
    while (*ok && query.next()) {
        if (!excludeInStatement && hidden.contains(text(query.value(1))))
            continue;
        counts[text(query.value(0))] += query.value(2).toLongLong();
    }
    return counts;
}

QString countText(const QHash<QString, qint64>& counts, bool ok, const QString& uid)
{
    return ok ? QString::number(counts.value(uid, 0)) : QString();
}

class Transaction
{
public:
    explicit Transaction(QSqlDatabase db) : m_db(db), m_own(db.transaction()) {}
    ~Transaction()
    {
        if (m_own)
            m_db.rollback();
    }
    bool commit()
    {
        if (!m_own)
            return true;
        m_own = false;
        return m_db.commit();
    }

private:
    QSqlDatabase m_db;
    bool m_own;
};

} // namespace

// ---------------------------------------------------------------------------
// Construction and loading

ProjectModel::ProjectModel(QSqlDatabase db, QString selectedProjectUID, QString noDescentUID,
                           int protectionLevel, QObject* parent)
    : KyTreeModel(parent), m_db(db), m_protectionLevel(protectionLevel)
{
    QList<QVariant> header;
    header << tr("Project") << tr("Type") << tr("ID") << tr("count") << tr("category") << tr("flagged")
           << tr("status") << tr("runstatus") << tr("task_priority") << tr("task_type");
    m_rootItem = new ProjectItem(header, nullptr);
    setRootNode(m_rootItem);
    setupModelDataFromDatabase(m_db, m_rootItem, QString(), selectedProjectUID, noDescentUID, protectionLevel);
}

ProjectModel::~ProjectModel() = default;

namespace {

ProjectItem* appendRow(const QStringList& values, ProjectItem* parent)
{
    QList<QVariant> data;
    data.reserve(values.size());
    for (const QString& value : values)
        data << value;
    auto* node = new ProjectItem(data, parent);
    parent->appendChild(node);
    return node;
}

// Hangs the projects below superUID under parent: depth first, each subtree
// complete before the next sibling. A uid is placed once, so a cycle in
// super_uid cannot loop.
void buildProjectBranch(ProjectItem* parent, const QString& superUID, bool descend,
                        const QList<ProjectRow>& rows, const QSet<QString>& hidden,
                        const QHash<QString, qint64>& counts, bool countsOk)
{
    QHash<QString, QList<int>> children;
    for (int i = 0; i < rows.size(); ++i) {
        const ProjectRow& row = rows.at(i);
        if (!row.deleted && !hidden.contains(row.uid))
            children[row.superUID] << i;
    }
    QSet<QString> placed;
    placed.insert(superUID);
    std::function<void(ProjectItem*, const QString&)> load = [&](ProjectItem* node, const QString& uid) {
        const QList<int> list = children.value(uid);
        for (int i : list) {
            const ProjectRow& row = rows.at(i);
            if (placed.contains(row.uid))
                continue;
            placed.insert(row.uid);
            ProjectItem* child = appendRow(QStringList() << row.name << QStringLiteral("P") << row.uid
                                                         << countText(counts, countsOk, row.uid) << row.fields,
                                           node);
            if (descend)
                load(child, row.uid);
        }
    };
    load(parent, superUID);
}

void buildContextBranch(ProjectItem* parent, const QString& superUID, bool descend,
                        const QList<ContextRow>& rows, const QHash<QString, qint64>& counts, bool countsOk)
{
    const QString topKey = QStringLiteral("0");
    QHash<QString, QList<int>> children;
    for (int i = 0; i < rows.size(); ++i) {
        const ContextRow& row = rows.at(i);
        if (!row.deleted)
            children[isTopLevelContextParent(row.superUID) ? topKey : row.superUID] << i;
    }
    const QString start = isTopLevelContextParent(superUID) ? topKey : superUID;
    QSet<QString> placed;
    placed.insert(start);
    const QString none = QStringLiteral("-1");
    std::function<void(ProjectItem*, const QString&)> load = [&](ProjectItem* node, const QString& uid) {
        const QList<int> list = children.value(uid);
        for (int i : list) {
            const ContextRow& row = rows.at(i);
            if (placed.contains(row.uid))
                continue;
            placed.insert(row.uid);
            ProjectItem* child = appendRow(QStringList() << row.subject << QStringLiteral("C") << row.uid
                                                         << countText(counts, countsOk, row.uid) << none << none
                                                         << none << none << none << none,
                                           node);
            if (descend)
                load(child, row.uid);
        }
    };
    load(parent, start);
}

QStringList fixedRow(const QString& name, const QString& type, const QString& uid, const QString& count)
{
    const QString zero = QStringLiteral("0");
    return QStringList() << name << type << uid << count << zero << zero << zero << zero << zero << zero;
}

} // namespace

void ProjectModel::setupModelDataFromDatabase(QSqlDatabase db, ProjectItem* parent, QString superUID,
                                              QString selectedProjectUID, QString noDescentUID,
                                              int protectionLevel)
{
    m_superUID = superUID;
    m_selectedProjectUID = selectedProjectUID;
    m_noDescentUID = noDescentUID;

    // Four statements for the whole tree, however many rows it has.
    bool rowsOk = false;
    const QList<ProjectRow> projects = readProjectRows(db, &rowsOk);
    const QSet<QString> hidden = hiddenProjects(projects, protectionLevel);
    const QList<ContextRow> contexts = readContextRows(db);
    bool projectCountsOk = false;
    const QHash<QString, qint64> projectCounts = groupedProjectCounts(db, protectionLevel, &projectCountsOk);
    bool contextCountsOk = false;
    const QHash<QString, qint64> contextCounts =
        groupedContextCounts(db, protectionLevel, hidden, QString(), &contextCountsOk);

    const QString none = QStringLiteral("-1");
    const QString header = QStringLiteral("I");
    ProjectItem* focus = appendRow(fixedRow(QStringLiteral("FOCUS"), header, QString(KyListIds::Focus), none), parent);
    m_inboxItem = appendRow(fixedRow(QStringLiteral("Inbox"), QStringLiteral("F"), kInbox,
                                     countText(projectCounts, projectCountsOk, kInbox)),
                            focus);
    const QString review = QStringLiteral("R");
    appendRow(fixedRow(QStringLiteral("Project Dashboard"), review, QString(KyListIds::ProjectDashboard), none), focus);
    appendRow(fixedRow(QStringLiteral("Review Next Steps"), review, QString(KyListIds::ReviewNextSteps), none), focus);
    appendRow(fixedRow(QStringLiteral("Review Flagged"), review, QString(KyListIds::ReviewFlagged), none), focus);
    appendRow(fixedRow(QStringLiteral("Review Everything"), review, QString(KyListIds::ReviewEverything), none), focus);

    m_projectsHeader = appendRow(fixedRow(QStringLiteral("PROJECTS"), header, kProjectsHeader, none), parent);
    if (rowsOk)
        buildProjectBranch(m_projectsHeader, superUID, noDescentUID.isEmpty(), projects, hidden, projectCounts,
                           projectCountsOk);
    m_contextsHeader = appendRow(fixedRow(QStringLiteral("CONTEXTS"), header, kContextsHeader, none), parent);
    buildContextBranch(m_contextsHeader, superUID, noDescentUID.isEmpty(), contexts, contextCounts, contextCountsOk);

    ProjectItem* archive = appendRow(fixedRow(QStringLiteral("ARCHIVE"), header, QString(KyListIds::Archive), none), parent);
    appendRow(fixedRow(QStringLiteral("COMPLETED"), QStringLiteral("F"), kCompleted, none), archive);
    appendRow(fixedRow(QStringLiteral("TRASH"), QStringLiteral("F"), kTrash, none), archive);

    kyDebug() << "TreeModel::setupModelDataFromDatabase done.";
    emit projectListDidReload();
}

void ProjectModel::setupModelDataForProjectsFromDatabase(QSqlDatabase db, ProjectItem* parent, QString superUID,
                                                         QString selectedProjectUID, QString noDescentUID,
                                                         int protectionLevel)
{
    kyDebug() << "ProjectModel::setupModelDataForProjectsFromDatabase" << superUID << selectedProjectUID;
    bool rowsOk = false;
    const QList<ProjectRow> projects = readProjectRows(db, &rowsOk);
    if (!rowsOk)
        return;
    bool countsOk = false;
    const QHash<QString, qint64> counts = groupedProjectCounts(db, protectionLevel, &countsOk);
    buildProjectBranch(parent, superUID, noDescentUID.isEmpty(), projects, hiddenProjects(projects, protectionLevel),
                       counts, countsOk);
}

void ProjectModel::setupModelDataForContextsFromDatabase(QSqlDatabase db, ProjectItem* parent, QString superUID,
                                                         QString selectedProjectUID, QString noDescentUID,
                                                         int protectionLevel)
{
    kyDebug() << "ProjectModel::setupModelDataForContextsFromDatabase" << superUID << selectedProjectUID;
    bool rowsOk = false;
    const QList<ProjectRow> projects = readProjectRows(db, &rowsOk);
    const QList<ContextRow> contexts = readContextRows(db);
    bool countsOk = false;
    const QHash<QString, qint64> counts =
        groupedContextCounts(db, protectionLevel, hiddenProjects(projects, protectionLevel), QString(), &countsOk);
    buildContextBranch(parent, superUID, noDescentUID.isEmpty(), contexts, counts, countsOk && rowsOk);
}

// A branch reload replaces every row below the header; views are told by a
// model reset as well as by projectListDidReload().
void ProjectModel::reloadBranch(ProjectItem* header, bool projects)
{
    kyDebug() << (projects ? "reloadProjects" : "reloadContexts");
    beginResetModel();
    QList<ProjectItem*> old;
    while (header->childCount() > 0) {
        ProjectItem* child = header->child(0);
        header->removeChild(child);
        old << child;
    }
    if (projects)
        setupModelDataForProjectsFromDatabase(m_db, header, m_superUID, m_selectedProjectUID, m_noDescentUID,
                                              m_protectionLevel);
    else
        setupModelDataForContextsFromDatabase(m_db, header, m_superUID, m_selectedProjectUID, m_noDescentUID,
                                              m_protectionLevel);
    endResetModel();
    qDeleteAll(old);
    emit projectListDidReload();
}

void ProjectModel::reloadProjects()
{
    reloadBranch(m_projectsHeader, true);
}

void ProjectModel::reloadContexts()
{
    reloadBranch(m_contextsHeader, false);
}

void ProjectModel::reloadIndex(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    emit dataChanged(index.sibling(index.row(), 0), index.sibling(index.row(), kColumns - 1));
}

void ProjectModel::printModel(ProjectItem* node, int depth)
{
    if (!node)
        return;
    if (depth == 0)
        kyDebug() << "ProjectModel::printModel()";
    kyDebug() << QString(depth, QLatin1Char('+')) + node->data(0).toString();
    for (int i = 0; i < node->childCount(); ++i)
        printModel(node->child(i), depth + 1);
}

// ---------------------------------------------------------------------------
// Item model interface

ProjectItem* ProjectModel::itemForIndex(const QModelIndex& index) const
{
    return static_cast<ProjectItem*>(nodeForIndex(index));
}

QVariant ProjectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_rootItem->data(section);
    return QVariant();
}

Qt::ItemFlags ProjectModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

namespace {

QIcon twoStateIcon(const QString& normal, const QString& selected)
{
    // Rows ask for their image on every paint; each pair is made once and
    // let go of while the application object still stands.
    static QHash<QString, QIcon> icons;
    static bool cleanupRegistered = false;
    if (!cleanupRegistered) {
        cleanupRegistered = true;
        qAddPostRoutine([] { icons.clear(); });
    }
    auto it = icons.constFind(normal);
    if (it != icons.constEnd())
        return *it;
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(selected, QSize(), QIcon::Selected, QIcon::Off);
    icons.insert(normal, icon);
    return icon;
}

QVariant decorationFor(const QString& type, const QString& uid, const QString& category, const QString& flaggedText)
{
    if (type == QLatin1String("I"))
        return QPixmap();
    if (type == QLatin1String("C"))
        return twoStateIcon(QStringLiteral(":icons2/ContextProjectBarIcon22px.png"),
                            QStringLiteral(":icons2/ContextProjectBarIconWhite22px.png"));
    if (type == QLatin1String("R")) {
        if (uid == KyListIds::ProjectDashboard)
            return twoStateIcon(QStringLiteral(":icons2/ListProjectDashboardMono22px.png"),
                                QStringLiteral(":icons2/ListProjectDashboardWhite22px.png"));
        if (uid == KyListIds::ReviewNextSteps)
            return twoStateIcon(QStringLiteral(":icons2/ListReviewByDateMono22px.png"),
                                QStringLiteral(":icons2/ListReviewByDateWhite22px.png"));
        if (uid == KyListIds::ReviewFlagged)
            return twoStateIcon(QStringLiteral(":icons2/ListReviewByFlaggedMono22px.png"),
                                QStringLiteral(":icons2/ListReviewByFlaggedWhite22px.png"));
        if (uid == KyListIds::ReviewEverything)
            return twoStateIcon(QStringLiteral(":icons2/ListReviewEverythingMono22px.png"),
                                QStringLiteral(":icons2/ListReviewEverythingWhite22px.png"));
        return QPixmap();
    }
    if (uid == kCompleted)
        return twoStateIcon(QStringLiteral(":icons/CompletedBoxIcon22.png"),
                            QStringLiteral(":icons/CompletedBoxIconWhite22.png"));
    if (uid == kTrash)
        return twoStateIcon(QStringLiteral(":icons/TrashIcon22.png"), QStringLiteral(":icons/TrashIconWhite22.png"));
    if (uid == kInbox)
        return twoStateIcon(QStringLiteral(":icons/QuickEntryInboxIconGray22.png"),
                            QStringLiteral(":icons/QuickEntryInboxIconWhite22.png"));
    const bool flagged = flaggedText == QLatin1String("1");
    QString kind = QStringLiteral("ProjectB");
    if (category == QLatin1String("1"))
        kind = QStringLiteral("Folder");
    else if (category == QLatin1String("2"))
        kind = QStringLiteral("Meeting");
    const QString suffix = flagged ? QStringLiteral("Flagged22.png") : QStringLiteral("22.png");
    return twoStateIcon(QStringLiteral(":icons2/FolderIconMono") + kind + suffix,
                        QStringLiteral(":icons2/FolderIconWhite") + kind + suffix);
}

} // namespace

QVariant ProjectModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    ProjectItem* node = itemForIndex(index);
    const bool topLevel = node->parent() == m_rootItem;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->data(index.column());
    case Qt::DecorationRole:
        return decorationFor(node->data(1).toString(), node->data(2).toString(), node->data(4).toString(),
                             node->data(5).toString());
    case Qt::FontRole: {
        QFont font(QStringLiteral("Lucida Grande"), 12, topLevel ? QFont::Black : QFont::Normal, false);
        return font;
    }
    case Qt::ForegroundRole:
        return QColor(topLevel ? Qt::darkGray : Qt::black);
    case Qt::SizeHintRole:
        return QSize(-1, topLevel ? 26 : 20);
    default:
        return QVariant();
    }
}

// ---------------------------------------------------------------------------
// Lookups in the loaded tree

QModelIndex ProjectModel::indexForUID(const QString& uid) const
{
    return parseIndexForUID(m_rootItem, uid);
}

QModelIndex ProjectModel::parseIndexForUID(ProjectItem* node, const QString& uid) const
{
    if (!node || uid.isEmpty())
        return QModelIndex();
    for (int i = 0; i < node->childCount(); ++i) {
        ProjectItem* child = node->child(i);
        if (child->data(2).toString() == uid)
            return createIndex(i, 0, child);
        if (child->childCount() > 0) {
            const QModelIndex found = parseIndexForUID(child, uid);
            if (found.isValid())
                return found;
        }
    }
    return QModelIndex();
}

QModelIndexList ProjectModel::indexListForRunstatus(ProjectItem* node, int runstatus) const
{
    QModelIndexList list;
    if (!node)
        return list;
    for (int i = 0; i < node->childCount(); ++i) {
        ProjectItem* child = node->child(i);
        if (child->data(7).toString().toInt() == runstatus)
            list << createIndex(i, 0, child);
        if (child->childCount() > 0)
            list << indexListForRunstatus(child, runstatus);
    }
    return list;
}

QModelIndexList ProjectModel::indexListForNonActiveRunstatus() const
{
    return indexListForRunstatus(m_rootItem, 1) + indexListForRunstatus(m_rootItem, 2)
        + indexListForRunstatus(m_rootItem, 3);
}

QString ProjectModel::getFieldNameFromColumn(int column)
{
    if (column < 0 || column >= kColumns)
        return QString();
    return QString::fromLatin1(kFieldNames[column]);
}

int ProjectModel::getColumnFromFieldName(const QString& fieldName)
{
    for (int i = 0; i < kColumns; ++i) {
        if (fieldName == QLatin1String(kFieldNames[i]))
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Open-task counts

namespace {

QSqlDatabase masterDatabase()
{
    return QSqlDatabase::database(QStringLiteral("MASTER"), false);
}

// Walks up from a project; true when it or an ancestor lies above the level.
bool projectHidden(QSqlDatabase db, const QString& projectUID, int level)
{
    if (level == 99)
        return false;
    QSet<QString> visited;
    QString uid = projectUID;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select super_uid, protectionlevel from nuprojects where uid=?"));
    while (!uid.isEmpty() && !visited.contains(uid)) {
        visited.insert(uid);
        query.addBindValue(uid);
        if (!run(query, "ProjectModel: project protection") || !query.next())
            return false;
        if (hiddenAtLevel(projectLevel(query.value(1)), level))
            return true;
        uid = text(query.value(0));
        query.finish();
    }
    return false;
}

QString projectCount(QSqlDatabase db, const QString& projectUID, int level)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select count(*) from nuitems nu where nu.nuprojects_uid=? and ")
                  + QLatin1String(kOpenTaskClause));
    query.addBindValue(projectUID);
    query.addBindValue(level);
    if (!run(query, "ProjectModel::countItemsForProject"))
        return QString();
    QString result;
    while (query.next())
        result = query.value(0).toString();
    if (!result.isEmpty() && result != QLatin1String("0") && projectHidden(db, projectUID, level))
        return QStringLiteral("0");
    return result;
}

QString contextCount(QSqlDatabase db, const QString& contextUID, int level)
{
    bool rowsOk = false;
    const QList<ProjectRow> projects = readProjectRows(db, &rowsOk);
    bool ok = false;
    const QHash<QString, qint64> counts =
        groupedContextCounts(db, level, hiddenProjects(projects, level), contextUID, &ok);
    return countText(counts, ok && rowsOk, contextUID);
}

} // namespace

QString ProjectModel::countItemsForProject(const QString& projectUID, int protectionLevel)
{
    return projectCount(masterDatabase(), projectUID, protectionLevel);
}

QString ProjectModel::countItemsForContext(const QString& contextUID, int protectionLevel)
{
    return contextCount(masterDatabase(), contextUID, protectionLevel);
}

void ProjectModel::updateCountForIndex(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    ProjectItem* node = itemForIndex(index);
    const QString uid = node->data(2).toString();
    const QString type = node->data(1).toString();
    const QString count = (type == QLatin1String("C")) ? contextCount(m_db, uid, m_protectionLevel)
                                                       : projectCount(m_db, uid, m_protectionLevel);
    node->setData(3, count);
    emit dataChanged(index, index);
}

// Writes fresh counts into every project and context row below node; rows
// whose count changed are announced.
void ProjectModel::writeCounts(ProjectItem* node, const QHash<QString, QString>& projectCounts,
                               const QHash<QString, QString>& contextCounts, bool announce)
{
    for (int i = 0; i < node->childCount(); ++i) {
        ProjectItem* child = node->child(i);
        kyDebug() << "Recounting: " << child->data(0).toString();
        const QString type = child->data(1).toString();
        const QString uid = child->data(2).toString();
        const QHash<QString, QString>& counts = (type == QLatin1String("C")) ? contextCounts : projectCounts;
        const bool counted = (type == QLatin1String("C") || type == QLatin1String("P")) && counts.contains(uid);
        const QString count = counts.value(uid);
        if (counted && child->data(3).toString() != count) {
            child->setData(3, count);
            if (announce) {
                const QModelIndex changed = createIndex(i, 3, child);
                emit dataChanged(changed, changed);
            }
        }
        if (child->childCount() > 0)
            writeCounts(child, projectCounts, contextCounts, announce);
    }
}

namespace {

QHash<QString, QString> asTexts(const QHash<QString, qint64>& counts, bool ok, const QStringList& uids)
{
    QHash<QString, QString> texts;
    for (const QString& uid : uids)
        texts.insert(uid, countText(counts, ok, uid));
    return texts;
}

void collectUIDs(ProjectItem* node, const QString& type, QStringList* uids)
{
    for (int i = 0; i < node->childCount(); ++i) {
        ProjectItem* child = node->child(i);
        if (child->data(1).toString() == type)
            *uids << child->data(2).toString();
        collectUIDs(child, type, uids);
    }
}

} // namespace

void ProjectModel::parseIndexAndRecountItems(ProjectItem* node)
{
    if (!node)
        return;
    QStringList projectUIDs;
    QStringList contextUIDs;
    collectUIDs(node, QStringLiteral("P"), &projectUIDs);
    collectUIDs(node, QStringLiteral("C"), &contextUIDs);
    QHash<QString, QString> projectTexts;
    QHash<QString, QString> contextTexts;
    if (!projectUIDs.isEmpty()) {
        bool ok = false;
        const QHash<QString, qint64> counts = groupedProjectCounts(m_db, m_protectionLevel, &ok);
        projectTexts = asTexts(counts, ok, projectUIDs);
    }
    if (!contextUIDs.isEmpty()) {
        bool rowsOk = false;
        const QList<ProjectRow> projects = readProjectRows(m_db, &rowsOk);
        bool ok = false;
        const QHash<QString, qint64> counts =
            groupedContextCounts(m_db, m_protectionLevel, hiddenProjects(projects, m_protectionLevel), QString(), &ok);
        contextTexts = asTexts(counts, ok && rowsOk, contextUIDs);
    }
    writeCounts(node, projectTexts, contextTexts, true);
}

void ProjectModel::recountItemsForAllProjects()
{
    kyDebug() << "void ProjectModel::recountItemsForAllProjects()";
    parseIndexAndRecountItems(m_projectsHeader);
}

void ProjectModel::recountItemsForAllContexts()
{
    kyDebug() << "void ProjectModel::recountItemsForAllContexts()";
    parseIndexAndRecountItems(m_contextsHeader);
}

// A new level changes which projects are listed, so the project branch is
// loaded again; contexts and the Inbox are recounted in place.
void ProjectModel::setAuthenticationLevel(int level, bool flag)
{
    Q_UNUSED(flag);
    const bool changed = level != m_protectionLevel;
    m_protectionLevel = level;
    if (changed)
        reloadProjects();
    else
        recountItemsForAllProjects();
    recountItemsForAllContexts();
    if (m_inboxItem) {
        const QString count = projectCount(m_db, kInbox, m_protectionLevel);
        if (count != m_inboxItem->data(3).toString()) {
            m_inboxItem->setData(3, count);
            const QModelIndex inbox = indexForNode(m_inboxItem, 3);
            emit dataChanged(inbox, inbox);
        }
    }
}

namespace {

// Tasks shown by a list of the given body at the level, as the task lists read them.
QStringList taskUIDs(QSqlDatabase db, const QString& where, int level, bool* ok = nullptr)
{
    QStringList uids;
    if (ok)
        *ok = false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select nu.uid from nuitems nu where (") + where
                  + QStringLiteral(") and (nu.protectionlevel is null or nu.protectionlevel <= ?"
                                   " or cast(nu.protectionlevel as varchar(20)) = '')"));
    query.addBindValue(level);
    if (!run(query, "ProjectModel: task list"))
        return uids;
    while (query.next())
        uids << text(query.value(0));
    if (ok)
        *ok = true;
    return uids;
}

} // namespace

namespace {
// What the Completed and Trash lists show.
const char* const kCompletedList = "nu.completed_dt is not null and (nu.deleted_flag=0 or nu.deleted_flag is null)";
const char* const kTrashList = "nu.super_uid='GLOBAL DELETED' or nu.deleted_flag=1";
} // namespace

QStringList ProjectModel::itemsCompleted()
{
    return taskUIDs(m_db, QLatin1String(kCompletedList), m_protectionLevel);
}

QStringList ProjectModel::itemsInTrash()
{
    return taskUIDs(m_db, QLatin1String(kTrashList), m_protectionLevel);
}

// ---------------------------------------------------------------------------
// Write helpers

QString ProjectModel::escapeString(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('\''), QLatin1String("''"));
}

QString ProjectModel::createNewUID()
{
    const QString uid = KyHelper::createNewUID();
    kyDebug() << "createNewUID:" << uid;
    return uid;
}

void ProjectModel::addChangeOnTableForUID(QString changeType, QString tableName, QString uid)
{
    KyDBHelper::writeChangeLog(m_db, changeType, tableName, uid);
}

bool ProjectModel::runCommand(const QString& sql, const QVariantList& values)
{
    kyDebug() << "void ProjectModel::runCommand(QString sql): " << sql;
    QSqlQuery query(m_db);
    if (!query.prepare(sql)) {
        kyDebug() << query.lastError();
        return false;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    return run(query, "ProjectModel::runCommand");
}

bool ProjectModel::exec(QSqlQuery& query, const char* what) const
{
    return run(query, what);
}

// ---------------------------------------------------------------------------
// Creation

// Settles where a new row goes: its parent node, the parent's uid as stored
// (empty at the top level) and the row type. False when no project or context
// can be created there.
bool ProjectModel::settleParent(const QModelIndex& index, bool asSibling, const QString& givenType,
                                ProjectItem** parentNode, QString* parentUID, QString* type) const
{
    if (!index.isValid()) {
        *parentNode = m_projectsHeader;
        parentUID->clear();
        *type = givenType;
    } else {
        ProjectItem* node = itemForIndex(index);
        *parentNode = asSibling ? node->parent() : node;
        if (!*parentNode || *parentNode == m_rootItem)
            return false; // beside a header row
        *parentUID = (*parentNode)->data(2).toString();
        *type = (*parentNode)->data(1).toString();
    }
    if (*parentUID == kProjectsHeader)
        *type = QStringLiteral("P");
    else if (*parentUID == kContextsHeader)
        *type = QStringLiteral("C");
    if (parentUID->startsWith(KyListIds::InternalPrefix))
        parentUID->clear();
    if (*type == QLatin1String("P"))
        return *parentNode == m_projectsHeader || (*parentNode)->data(1).toString() == QLatin1String("P");
    if (*type == QLatin1String("C"))
        return *parentNode == m_contextsHeader || (*parentNode)->data(1).toString() == QLatin1String("C");
    return false;
}

QString ProjectModel::insertRow(ProjectItem* parentNode, const QString& parentUID, const QString& type,
                                const QString& name)
{
    const bool project = type == QLatin1String("P");
    const QString uid = createNewUID();
    QSqlQuery query(m_db);
    query.prepare(project ? QStringLiteral("insert into nuprojects (uid, name, super_uid) values (?, ?, ?)")
                          : QStringLiteral("insert into nucontexts (uid, subject, super_uid) values (?, ?, ?)"));
    query.addBindValue(uid);
    query.addBindValue(name);
    query.addBindValue(parentUID.isEmpty() ? nullText() : QVariant(parentUID));
    if (!exec(query, "ProjectModel: new row"))
        return QString();

    const int row = parentNode->childCount();
    beginInsertRows(indexForNode(parentNode), row, row);
    const QString zero = QStringLiteral("0");
    appendRow(QStringList() << name << type << uid << zero << zero << zero << zero << zero << zero << zero,
              parentNode);
    endInsertRows();
    addChangeOnTableForUID(QStringLiteral("INSERT"),
                           project ? QStringLiteral("nuprojects") : QStringLiteral("nucontexts"), uid);
    return uid;
}

bool ProjectModel::appendRowAsSibling(int row, const QModelIndex& index, QString name, QString text, QString type)
{
    Q_UNUSED(row);
    Q_UNUSED(text);
    ProjectItem* parentNode = nullptr;
    QString parentUID;
    QString rowType;
    if (!settleParent(index, true, type, &parentNode, &parentUID, &rowType))
        return false;
    return !insertRow(parentNode, parentUID, rowType, name).isEmpty();
}

QString ProjectModel::appendRowAsChildReturningUID(int row, const QModelIndex& index, QString name, QString text,
                                                   QString type)
{
    Q_UNUSED(row);
    Q_UNUSED(text);
    ProjectItem* parentNode = nullptr;
    QString parentUID;
    QString rowType;
    if (!settleParent(index, false, type, &parentNode, &parentUID, &rowType))
        return QString();
    return insertRow(parentNode, parentUID, rowType, name);
}

bool ProjectModel::appendRowAsChild(int row, const QModelIndex& index, QString name, QString text, QString type)
{
    return !appendRowAsChildReturningUID(row, index, name, text, type).isEmpty();
}

// ---------------------------------------------------------------------------
// Edits, moves and ancestry

namespace {

// Project columns that an edit may write; the row type, uid and count are the
// tree's own and never reach the database.
bool isEditableProjectColumn(int column)
{
    return column == 0 || (column >= 4 && column < kColumns);
}

} // namespace

bool ProjectModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Q_UNUSED(role);
    if (!index.isValid())
        return false;
    ProjectItem* node = itemForIndex(index);
    const QString uid = node->data(2).toString();
    const QString type = node->data(1).toString();
    const QString newText = value.toString();
    kyDebug() << "ProjectModel::setData" << index.column();

    QSqlQuery query(m_db);
    int column = index.column();
    QString table;
    if (type == QLatin1String("P")) {
        if (!isEditableProjectColumn(column))
            return false;
        const QString field = getFieldNameFromColumn(column);
        if (!KySchema::isColumn(QStringLiteral("nuprojects"), field))
            return false;
        table = QStringLiteral("nuprojects");
        query.prepare(QStringLiteral("update nuprojects set ") + field + QStringLiteral("=? where uid=?"));
        if (column == 0) {
            query.addBindValue(newText);
        } else {
            // Integer fields: empty text clears the value, anything but a number is refused.
            bool ok = true;
            const int number = newText.trimmed().toInt(&ok);
            if (newText.trimmed().isEmpty())
                query.addBindValue(QVariant(QMetaType(QMetaType::Int)));
            else if (ok)
                query.addBindValue(number);
            else
                return false;
        }
    } else if (type == QLatin1String("C")) {
        // A context row has only its subject to edit.
        table = QStringLiteral("nucontexts");
        column = 0;
        query.prepare(QStringLiteral("update nucontexts set subject=? where uid=?"));
        query.addBindValue(newText);
    } else {
        return false;
    }
    query.addBindValue(uid);
    if (!exec(query, "ProjectModel::setData") || query.numRowsAffected() <= 0)
        return false;

    node->setData(column, newText);
    addChangeOnTableForUID(QStringLiteral("UPDATE"), table, uid);
    const QModelIndex changed = index.sibling(index.row(), column);
    emit dataChanged(changed, changed);
    if (column != 0)
        emit dataChanged(index.sibling(index.row(), 0), index.sibling(index.row(), kColumns - 1));
    return true;
}

bool ProjectModel::isSuperOf(const char* table, const QString& candidateUID, const QString& uid)
{
    if (candidateUID == uid)
        return true;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("select super_uid from ") + QLatin1String(table) + QStringLiteral(" where uid=?"));
    QSet<QString> visited;
    QString current = uid;
    while (!current.isEmpty() && !visited.contains(current)) {
        visited.insert(current);
        query.addBindValue(current);
        if (!exec(query, "ProjectModel: ancestry"))
            return false;
        QString parentUID;
        bool found = false;
        while (query.next()) {
            parentUID = text(query.value(0));
            found = true;
        }
        query.finish();
        if (!found)
            return false;
        if (parentUID == candidateUID)
            return true;
        current = parentUID;
    }
    return false;
}

bool ProjectModel::isProjectUIDSuperOfProjectUID(const QString& candidateUID, const QString& projectUID)
{
    return isSuperOf("nuprojects", candidateUID, projectUID);
}

bool ProjectModel::isContextUIDSuperOfContextUID(const QString& candidateUID, const QString& contextUID)
{
    return isSuperOf("nucontexts", candidateUID, contextUID);
}

namespace {

// True when a row of that uid exists and is not deleted.
bool liveRowExists(QSqlDatabase db, const char* table, const QString& uid)
{
    if (uid.isEmpty())
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select deleted_flag from ") + QLatin1String(table) + QStringLiteral(" where uid=?"));
    query.addBindValue(uid);
    if (!run(query, "ProjectModel: lookup"))
        return false;
    while (query.next()) {
        if (notDeleted(query.value(0)))
            return true;
    }
    return false;
}

} // namespace

// Moves a project or context under another of its kind, or to the top level.
// Both uids may come from a drag, so both are looked up, and a move that
// would close a cycle is refused.
bool ProjectModel::moveUnder(const char* table, const QString& header, const QString& uid, const QString& targetUID)
{
    kyDebug() << "ProjectModel: move" << table << uid << targetUID;
    if (uid == targetUID || uid.startsWith(KyListIds::GlobalPrefix) || !liveRowExists(m_db, table, uid))
        return false;
    const bool toTop = targetUID == header;
    if (!toTop) {
        if (targetUID.startsWith(KyListIds::GlobalPrefix) || !liveRowExists(m_db, table, targetUID))
            return false;
        if (isSuperOf(table, uid, targetUID))
            return false;
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("update ") + QLatin1String(table) + QStringLiteral(" set super_uid=? where uid=?"));
    query.addBindValue(toTop ? nullText() : QVariant(targetUID));
    query.addBindValue(uid);
    if (!exec(query, "ProjectModel: move") || query.numRowsAffected() <= 0)
        return false;
    addChangeOnTableForUID(QStringLiteral("UPDATE"), QLatin1String(table), uid);
    return true;
}

bool ProjectModel::moveNuProjectToNuProject(const QModelIndex& index, QString text, QString projectUID,
                                            QString targetUID)
{
    Q_UNUSED(index);
    Q_UNUSED(text);
    if (!moveUnder("nuprojects", kProjectsHeader, projectUID, targetUID))
        return false;
    reloadProjects();
    return true;
}

bool ProjectModel::moveNuContextToNuContext(const QModelIndex& index, QString text, QString contextUID,
                                            QString targetUID)
{
    Q_UNUSED(index);
    Q_UNUSED(text);
    printModel(m_rootItem, 0);
    if (!moveUnder("nucontexts", kContextsHeader, contextUID, targetUID))
        return false;
    reloadContexts();
    return true;
}

QString ProjectModel::getProjectUIDForActionUID(const QString& actionUID)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("select nuprojects_uid from nuitems where uid=?"));
    query.addBindValue(actionUID);
    QString result;
    if (exec(query, "ProjectModel::getProjectUIDForActionUID")) {
        while (query.next())
            result = text(query.value(0));
    }
    return result;
}

QString ProjectModel::getContextsForUID(const QString& projectUID, const QString& role)
{
    QSqlQuery query(m_db);
    QString sql = QStringLiteral("select cs.subject from nucontexts cs, nuprojectcontext ic"
                                 " where cs.uid = ic.contextuid and ");
    sql += role.isEmpty() ? QStringLiteral("(ic.type = '' or ic.type is null)") : QStringLiteral("ic.type = ?");
    sql += QStringLiteral(" and ic.projectuid=? order by cs.subject");
    query.prepare(sql);
    if (!role.isEmpty())
        query.addBindValue(role);
    query.addBindValue(projectUID);
    QStringList subjects;
    if (exec(query, "ProjectModel::getContextsForUID")) {
        while (query.next())
            subjects << text(query.value(0));
    }
    return subjects.join(QStringLiteral(", "));
}

QString ProjectModel::getProjectNameForProjectUID(const QString& projectUID)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("select name from nuprojects where uid=?"));
    query.addBindValue(projectUID);
    QStringList names;
    if (exec(query, "ProjectModel::getProjectNameForProjectUID")) {
        while (query.next())
            names << text(query.value(0));
    }
    return names.join(QStringLiteral(", "));
}

QStringList ProjectModel::getTasksUIDListForProjectUID(const QString& projectUID)
{
    QStringList list;
    QSet<QString> visited;
    visited.insert(projectUID);
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("select uid from nuitems where nuprojects_uid=?"));
    std::function<void(const QString&)> walk = [&](const QString& owner) {
        query.addBindValue(owner);
        if (!exec(query, "ProjectModel::getTasksUIDListForProjectUID"))
            return;
        QStringList found;
        while (query.next())
            found << text(query.value(0));
        query.finish();
        for (const QString& uid : std::as_const(found)) {
            if (uid.isEmpty() || visited.contains(uid))
                continue;
            visited.insert(uid);
            list << uid;
            walk(uid);
        }
    };
    walk(projectUID);
    return list;
}

QStringList ProjectModel::descendantUIDs(const char* table, const QString& uid)
{
    QStringList list;
    QSet<QString> visited;
    visited.insert(uid);
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("select uid from ") + QLatin1String(table) + QStringLiteral(" where super_uid=?"));
    std::function<void(const QString&)> walk = [&](const QString& parentUID) {
        query.addBindValue(parentUID);
        if (!exec(query, "ProjectModel: descendants"))
            return;
        QStringList found;
        while (query.next())
            found << text(query.value(0));
        query.finish();
        for (const QString& child : std::as_const(found)) {
            if (child.isEmpty() || visited.contains(child))
                continue;
            visited.insert(child);
            list << child;
            walk(child);
        }
    };
    if (!uid.isEmpty())
        walk(uid);
    return list;
}

QStringList ProjectModel::getSubprojectUIDListForProjectUID(const QString& projectUID)
{
    return descendantUIDs("nuprojects", projectUID);
}

QStringList ProjectModel::getSubcontextUIDListForContextUID(const QString& contextUID)
{
    return descendantUIDs("nucontexts", contextUID);
}

// ---------------------------------------------------------------------------
// Deletion, trash and task moves

bool ProjectModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (!parent.isValid() || count < 1)
        return false;
    ProjectItem* parentNode = itemForIndex(parent);
    ProjectItem* node = parentNode->child(row);
    if (!node)
        return false;
    const QString uid = node->data(2).toString();
    const QString type = node->data(1).toString();
    const char* table = nullptr;
    if (type == QLatin1String("P"))
        table = "nuprojects";
    else if (type == QLatin1String("C"))
        table = "nucontexts";
    else
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("update ") + QLatin1String(table) + QStringLiteral(" set deleted_flag=1 where uid=?"));
    query.addBindValue(uid);
    if (!exec(query, "ProjectModel::removeRows") || query.numRowsAffected() <= 0)
        return false;
    beginRemoveRows(parent, row, row);
    parentNode->removeChild(node);
    endRemoveRows();
    delete node;
    addChangeOnTableForUID(QStringLiteral("UPDATE"), QLatin1String(table), uid);
    return true;
}

bool ProjectModel::removeRowFromView(int row, const QModelIndex& parent)
{
    // The four header rows hold the branches the model works on; they stay.
    if (!parent.isValid())
        return false;
    ProjectItem* parentNode = itemForIndex(parent);
    ProjectItem* node = parentNode->child(row);
    if (!node)
        return false;
    if (node == m_inboxItem)
        m_inboxItem = nullptr;
    beginRemoveRows(parent, row, row);
    parentNode->removeChild(node);
    endRemoveRows();
    delete node;
    return true;
}

bool ProjectModel::markDeleted(const char* table, const QString& uid)
{
    if (uid.isEmpty())
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("update ") + QLatin1String(table) + QStringLiteral(" set deleted_flag=1 where uid=?"));
    query.addBindValue(uid);
    if (!exec(query, "ProjectModel: mark deleted") || query.numRowsAffected() <= 0)
        return false;
    addChangeOnTableForUID(QStringLiteral("UPDATE"), QLatin1String(table), uid);
    return true;
}

bool ProjectModel::checkAndMarkProjectAsDeleted(const QString& projectUID)
{
    if (projectUID.startsWith(KyListIds::GlobalPrefix))
        return false;
    return markDeleted("nuprojects", projectUID);
}

bool ProjectModel::checkAndMarkContextAsDeleted(const QString& contextUID)
{
    return markDeleted("nucontexts", contextUID);
}

// Removes every task and project assignment of a context, all or nothing.
bool ProjectModel::removeContextAssignmentsForContextUID(const QString& contextUID)
{
    if (contextUID.isEmpty())
        return false;
    Transaction transaction(m_db);
    QList<QPair<QString, QString>> logged;
    const char* const tables[] = { "nuitemcontext", "nuprojectcontext" };
    for (const char* table : tables) {
        const QString name = QLatin1String(table);
        QSqlQuery select(m_db);
        select.prepare(QStringLiteral("select uid from ") + name + QStringLiteral(" where contextuid=?"));
        select.addBindValue(contextUID);
        if (!exec(select, "ProjectModel: context links"))
            return false;
        QStringList links;
        while (select.next())
            links << text(select.value(0));
        QSqlQuery remove(m_db);
        remove.prepare(QStringLiteral("delete from ") + name + QStringLiteral(" where uid=? and contextuid=?"));
        for (const QString& link : std::as_const(links)) {
            if (link.isEmpty())
                continue;
            remove.addBindValue(link);
            remove.addBindValue(contextUID);
            if (!exec(remove, "ProjectModel: remove context link"))
                return false;
            if (remove.numRowsAffected() > 0)
                logged << qMakePair(name, link);
        }
        // Links without a uid of their own cannot be logged but must go as well.
        QSqlQuery rest(m_db);
        rest.prepare(QStringLiteral("delete from ") + name
                     + QStringLiteral(" where contextuid=? and (uid is null or uid='')"));
        rest.addBindValue(contextUID);
        if (!exec(rest, "ProjectModel: remove context links"))
            return false;
    }
    for (const auto& entry : std::as_const(logged))
        addChangeOnTableForUID(QStringLiteral("DELETE"), entry.first, entry.second);
    return transaction.commit();
}

bool ProjectModel::moveAllCompletedToTrash()
{
    bool listed = false;
    const QStringList uids = taskUIDs(m_db, QLatin1String(kCompletedList), m_protectionLevel, &listed);
    if (!listed)
        return false;
    Transaction transaction(m_db);
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("update nuitems set deleted_flag=1 where uid=?"));
    QStringList moved;
    for (const QString& uid : uids) {
        kyDebug() << "Moving Node to Trash:" << uid;
        if (uid.isEmpty())
            continue;
        query.addBindValue(uid);
        if (!exec(query, "ProjectModel::moveAllCompletedToTrash"))
            return false;
        if (query.numRowsAffected() > 0)
            moved << uid;
    }
    for (const QString& uid : std::as_const(moved))
        addChangeOnTableForUID(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid);
    return transaction.commit();
}

// Removes for good every task the Trash list shows, with its sub-tasks at any
// depth, their context links, attachments and predecessor links: all or
// nothing. Then the file is compacted.
bool ProjectModel::emptyTrash()
{
    bool listed = false;
    const QStringList shown = taskUIDs(m_db, QLatin1String(kTrashList), m_protectionLevel, &listed);
    if (!listed)
        return false;
    QStringList doomed;
    QSet<QString> seen;
    if (!shown.isEmpty()) {
        QHash<QString, QStringList> children;
        QSqlQuery tree(m_db);
        tree.setForwardOnly(true);
        tree.prepare(QStringLiteral("select uid, super_uid from nuitems where super_uid is not null"));
        if (!exec(tree, "ProjectModel::emptyTrash"))
            return false;
        while (tree.next())
            children[text(tree.value(1))] << text(tree.value(0));
        QStringList pending = shown;
        while (!pending.isEmpty()) {
            const QString uid = pending.takeFirst();
            if (uid.isEmpty() || seen.contains(uid))
                continue;
            seen.insert(uid);
            doomed << uid;
            pending << children.value(uid);
        }
    }

    {
        Transaction transaction(m_db);
        const QStringList statements = {
            QStringLiteral("delete from nuitemcontext where itemuid=?"),
            QStringLiteral("delete from nuattachments where itemuid=?"),
            QStringLiteral("delete from nuitempredecessors where itemuid=? or predecessoruid=?"),
            QStringLiteral("delete from nuitems where uid=?"),
        };
        QList<QSqlQuery> queries;
        for (const QString& sql : statements) {
            QSqlQuery query(m_db);
            query.prepare(sql);
            queries << query;
        }
        QStringList removed;
        for (const QString& uid : std::as_const(doomed)) {
            kyDebug() << "Deleting Node:" << uid;
            for (int i = 0; i < queries.size(); ++i) {
                QSqlQuery& query = queries[i];
                query.addBindValue(uid);
                if (i == 2)
                    query.addBindValue(uid);
                if (!exec(query, "ProjectModel::emptyTrash"))
                    return false;
            }
            if (queries.last().numRowsAffected() > 0)
                removed << uid;
        }
        for (const QString& uid : std::as_const(removed))
            addChangeOnTableForUID(QStringLiteral("DELETE"), QStringLiteral("nuitems"), uid);
        if (!transaction.commit())
            return false;
    }
    QSqlQuery vacuum(m_db);
    if (!vacuum.exec(QStringLiteral("vacuum")))
        kyDebug() << vacuum.lastError();
    return true;
}

bool ProjectModel::moveNuItemToNuProject(const QString& itemUID, const QString& targetUID, bool clearParent,
                                         bool restore)
{
    if (itemUID.isEmpty())
        return false;
    QString sql;
    QVariantList values;
    const QString parentClause = clearParent ? QStringLiteral(", super_uid = null") : QString();
    if (targetUID == kTrash) {
        sql = QStringLiteral("update nuitems set deleted_flag=1") + parentClause;
    } else if (targetUID == kCompleted) {
        sql = QStringLiteral("update nuitems set completed_dt=?") + parentClause;
        values << KyClock::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    } else {
        if (targetUID != kInbox && (targetUID.startsWith(KyListIds::GlobalPrefix)
                                    || !liveRowExists(m_db, "nuprojects", targetUID)))
            return false;
        sql = QStringLiteral("update nuitems set nuprojects_uid=?")
            + (restore ? QStringLiteral(", deleted_flag=null, completed_dt=null") : QString()) + parentClause;
        values << targetUID;
    }
    sql += QStringLiteral(" where uid=?");
    values << itemUID;
    QSqlQuery query(m_db);
    query.prepare(sql);
    for (const QVariant& value : std::as_const(values))
        query.addBindValue(value);
    kyDebug() << "ProjectModel::moveNuItemToNuProject" << itemUID << targetUID;
    if (!query.exec()) {
        kyDebug() << "DB:" << query.lastError();
        return false;
    }
    if (query.numRowsAffected() <= 0)
        return false;
    addChangeOnTableForUID(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), itemUID);
    return true;
}
