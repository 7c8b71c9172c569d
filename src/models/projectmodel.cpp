/*
 * Presents the library as a Qt item model of ProjectItem nodes under four header rows. The
 * constructor loads the tree through ProjectTreeLoader, then listens to KyChangeFeed; later
 * reloads replace what lies below the project or context header and keep the header. Edits,
 * creations and deletions go through ProjectWriter first and reach the nodes only if the write
 * succeeded, while moves reload their branch. A few touched counts are marked in m_countsDue and
 * worked out when data() reads them; many are recounted by grouped statements. Counts depend on
 * m_protectionLevel, which must be set before a recount or reload.
 */
#include "projectmodel.h"

#include "models/projectcounts.h"
#include "models/projectitem.h"
#include "models/projectlookups.h"
#include "models/projectrowlook.h"
#include "models/projecttrash.h"
#include "models/projecttreeloader.h"
#include "models/projectwriter.h"
#include "models/strayprojects.h"
#include "models/taskattachmentstore.h"
#include "models/taskcontextlinks.h"
#include "models/tasklistkind.h"
#include "models/tasklistcomposer.h"
#include "storage/kychangefeed.h"
#include "storage/kydebug.h"
#include "storage/kylistids.h"
#include "storage/kyschema.h"
#include "storage/kysqlrunner.h"

namespace {

const int kColumns = ProjectItem::ColumnCount;
// Indexed by ProjectItem::Column, so the order must match that enum. setData() passes these names
// to the writer as field names.
const char* const kFieldNames[kColumns] = { "name", "type", "uid", "COUNT", "category",
                                            "flagged", "status", "runstatus", "task_priority",
                                            "task_type" };

const QString kInbox = QString(KyListIds::Inbox);
const QString kProjectsHeader = QString(KyListIds::Projects);
const QString kContextsHeader = QString(KyListIds::Contexts);
const QString kProjectsTable = QStringLiteral("nuprojects");
const QString kContextsTable = QStringLiteral("nucontexts");
// Beyond this many touched rows a change recounts the whole tree at once.
constexpr int kRowsCountedOneByOne = 24;

// Links the node directly, without telling views of a new row, so it suits loading only;
// insertRow() uses appendNode() on a live tree.
ProjectItem* appendRow(const QList<QVariant>& values, ProjectItem* parent)
{
    auto* node = new ProjectItem(values, parent);
    parent->appendChild(node);
    return node;
}

ProjectItem* appendFixedRow(const QString& name, const QString& type, const QString& uid, const QString& count,
                            ProjectItem* parent)
{
    // Name, type and uid plus these seven values fill the ten columns: the count first, then "0"
    // for category through task type.
    const QString zero = QStringLiteral("0");
    return appendRow(ProjectTreeLoader::rowValues(name, type, uid, { count, zero, zero, zero, zero, zero, zero }),
                     parent);
}

// Rows that are neither project nor context, such as the headers, have no table; removeRows()
// takes the empty name as a refusal.
QString tableForType(const QString& type)
{
    if (type == QLatin1String("P"))
        return kProjectsTable;
    if (type == QLatin1String("C"))
        return kContextsTable;
    return QString();
}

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
    // The root is never shown as a row: its values are the column titles that headerData() hands
    // out.
    m_rootItem = new ProjectItem(header, nullptr);
    setRootNode(m_rootItem);
    setupModelDataFromDatabase(m_db, m_rootItem, QString(), selectedProjectUID, noDescentUID, protectionLevel);
    // Whoever changed a task (a command, an undo, an import, a sync partner),
    // the counts it touched follow.
    connect(KyChangeFeed::instance(), &KyChangeFeed::changed, this, &ProjectModel::recountTouchedRows);
}

ProjectModel::~ProjectModel() = default;

void ProjectModel::setupModelDataFromDatabase(QSqlDatabase db, ProjectItem* parent, QString superUID,
                                              QString selectedProjectUID, QString noDescentUID,
                                              int protectionLevel)
{
    // Kept because reloadBranch() repeats the load later with the same arguments.
    m_superUID = superUID;
    m_selectedProjectUID = selectedProjectUID;
    m_noDescentUID = noDescentUID;

    // A few statements for the whole tree, however many rows it has.
    ProjectTreeLoader loader(KySqlRunner(db), protectionLevel);
    // Comes before the first row is appended, since the fixed lists and both branches below take
    // their data from this one loader.
    loader.readContexts();

    // Count text of rows that have no count: the four headers and the fixed lists not marked as
    // counted.
    const QString none = QStringLiteral("-1");
    // Row type of the headers. It is neither "P" nor "C", so setData(), removeRows() and
    // writeCounts() leave these rows alone.
    const QString header = QStringLiteral("I");
    // The registered fixed lists under their header, in the order registered.
    const auto appendFixedLists = [&](ProjectItem* headerRow, QLatin1String headerId) {
        for (const TaskListKind& kind : TaskListKind::all()) {
            if (kind.libraryHeader != headerId)
                continue;
            const QString uid(kind.id);
            ProjectItem* row = appendFixedRow(QString::fromLatin1(kind.title), QString::fromLatin1(kind.rowType), uid,
                                              kind.counted ? loader.projectCountText(uid) : none, headerRow);
            // Remembered because the Inbox lies outside the project and context branches, so a
            // recount of those two never reaches it.
            if (uid == kInbox)
                m_inboxItem = row;
        }
    };
    appendFixedLists(appendFixedRow(QStringLiteral("FOCUS"), header, QString(KyListIds::Focus), none, parent),
                     KyListIds::Focus);

    m_projectsHeader = appendFixedRow(QStringLiteral("PROJECTS"), header, kProjectsHeader, none, parent);
    // Only whether noDescentUID is empty matters here; its value is not passed on.
    loader.appendProjects(m_projectsHeader, superUID, noDescentUID.isEmpty());
    m_contextsHeader = appendFixedRow(QStringLiteral("CONTEXTS"), header, kContextsHeader, none, parent);
    loader.appendContexts(m_contextsHeader, superUID, noDescentUID.isEmpty());

    appendFixedLists(appendFixedRow(QStringLiteral("ARCHIVE"), header, QString(KyListIds::Archive), none, parent),
                     KyListIds::Archive);

    kyDebug() << "TreeModel::setupModelDataFromDatabase done.";
    emit projectListDidReload();
}

// Reads the projects afresh and appends them below parent without announcing rows, so on a live
// tree it must run inside a model reset, as reloadBranch() does. selectedProjectUID is only
// logged.
void ProjectModel::setupModelDataForProjectsFromDatabase(QSqlDatabase db, ProjectItem* parent, QString superUID,
                                                         QString selectedProjectUID, QString noDescentUID,
                                                         int protectionLevel)
{
    kyDebug() << "ProjectModel::setupModelDataForProjectsFromDatabase" << superUID << selectedProjectUID;
    ProjectTreeLoader loader(KySqlRunner(db), protectionLevel);
    loader.readProjects();
    loader.appendProjects(parent, superUID, noDescentUID.isEmpty());
}

// The context counterpart of the method above, with the same need for a surrounding reset.
void ProjectModel::setupModelDataForContextsFromDatabase(QSqlDatabase db, ProjectItem* parent, QString superUID,
                                                         QString selectedProjectUID, QString noDescentUID,
                                                         int protectionLevel)
{
    kyDebug() << "ProjectModel::setupModelDataForContextsFromDatabase" << superUID << selectedProjectUID;
    ProjectTreeLoader loader(KySqlRunner(db), protectionLevel);
    loader.readContexts();
    loader.appendContexts(parent, superUID, noDescentUID.isEmpty());
}

// A branch reload replaces every row below the header; views are told by a
// model reset as well as by projectListDidReload().
void ProjectModel::reloadBranch(ProjectItem* header, bool projects)
{
    kyDebug() << (projects ? "reloadProjects" : "reloadContexts");
    beginResetModel();
    QList<KyTreeNode*> old;
    // The old rows are taken out but not yet deleted, and the header itself stays, so
    // m_projectsHeader and m_contextsHeader remain valid across reloads.
    while (header->childCount() > 0)
        old << header->takeChild(0);
    if (projects)
        setupModelDataForProjectsFromDatabase(m_db, header, m_superUID, m_selectedProjectUID, m_noDescentUID,
                                              m_protectionLevel);
    else
        setupModelDataForContextsFromDatabase(m_db, header, m_superUID, m_selectedProjectUID, m_noDescentUID,
                                              m_protectionLevel);
    endResetModel();
    // Deleted only after the reset has ended, because until then views may still hold indexes that
    // point to these nodes.
    qDeleteAll(old);
    emit projectListDidReload();
}

void ProjectModel::reloadIndex(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Announces the whole row, columns 0 to 9, whichever column the index names. Nothing is read
    // again from the database.
    emit dataChanged(index.sibling(index.row(), 0), index.sibling(index.row(), kColumns - 1));
}

void ProjectModel::printModel(ProjectItem* node, int depth)
{
    if (!node || !KyDebug::globallyEnabled())
        return;
    if (depth == 0)
        kyDebug() << "ProjectModel::printModel()";
    // Walks with its own stack instead of recursion. Children are pushed last to first so that
    // they are popped, and printed, in tree order; a row two levels below the starting node gets
    // two more plus signs than it.
    QList<QPair<KyTreeNode*, int>> stack { { node, depth } };
    while (!stack.isEmpty()) {
        const auto [current, level] = stack.takeLast();
        kyDebug() << QString(level, QLatin1Char('+')) + current->data(ProjectItem::NameColumn).toString();
        for (int i = current->childCount() - 1; i >= 0; --i)
            stack.append({ current->childNode(i), level + 1 });
    }
}

// ---------------------------------------------------------------------------
// Item model interface

ProjectItem* ProjectModel::itemForIndex(const QModelIndex& index) const
{
    return static_cast<ProjectItem*>(nodeForIndex(index));
}

QVariant ProjectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A section outside the ten columns gives an empty value, as ProjectItem::data() checks the
    // range.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_rootItem->data(section);
    return QVariant();
}

Qt::ItemFlags ProjectModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Header rows are reported as editable too; it is setData() that refuses them by their type.
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QVariant ProjectModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    ProjectItem* node = itemForIndex(index);
    // The rows directly below the root are the headers, and ProjectRowLook is told so.
    const bool topLevel = node->parent() == m_rootItem;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // remove() is true only if the row was marked, so a touched count costs one statement at
        // its first read and later reads take the stored text. No dataChanged is sent from here,
        // as the reader is already getting the new value.
        if (index.column() == ProjectItem::CountColumn && m_countsDue.remove(node))
            node->setData(ProjectItem::CountColumn, freshCount(node));
        return node->data(index.column());
    }
    return ProjectRowLook::value(node, topLevel, role);
}

// ---------------------------------------------------------------------------
// Lookups in the loaded tree

QModelIndex ProjectModel::parseIndexForUID(ProjectItem* node, const QString& uid) const
{
    if (!node || uid.isEmpty())
        return QModelIndex();
    QModelIndex found;
    // Returning false ends the walk, so the first row with the uid wins; true goes on to the next
    // row.
    node->forEachDescendant([&](KyTreeNode* child) {
        if (child->data(ProjectItem::UidColumn).toString() != uid)
            return true;
        found = indexForNode(child);
        return false;
    });
    return found;
}

QModelIndexList ProjectModel::indexListForRunstatus(ProjectItem* node, int runstatus) const
{
    QModelIndexList list;
    if (!node)
        return list;
    node->forEachDescendant([&](KyTreeNode* child) {
        // Text that is no number reads as 0, so a search for 0 also finds rows with an empty
        // runstatus, as well as the headers and fixed lists, which are built with "0".
        if (child->data(ProjectItem::RunstatusColumn).toString().toInt() == runstatus)
            list << indexForNode(child);
        return true;
    });
    return list;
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
        // The comparison is case-sensitive: "COUNT" gives 3, "count" gives -1.
        if (fieldName == QLatin1String(kFieldNames[i]))
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Open-task counts

void ProjectModel::setCount(ProjectItem* node, const QString& count, bool announce)
{
    // The caller brings a fresh count, so a pending mark is dropped even when the text turns out
    // equal; otherwise data() would run a needless statement.
    m_countsDue.remove(node);
    if (node->text(ProjectItem::CountColumn) == count)
        return;
    node->setData(ProjectItem::CountColumn, count);
    if (announce) {
        const QModelIndex changed = indexForNode(node, ProjectItem::CountColumn);
        emit dataChanged(changed, changed);
    }
}

// Counts at once, unlike recountTouchedRows(), which waits for the next read. The mark is cleared
// first so that data() does not count the row a second time.
void ProjectModel::updateCountForIndex(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    ProjectItem* node = itemForIndex(index);
    m_countsDue.remove(node);
    node->setData(ProjectItem::CountColumn, freshCount(node));
    emit dataChanged(index, index);
}

QString ProjectModel::freshCount(const ProjectItem* node) const
{
    const QString uid = node->text(ProjectItem::UidColumn);
    const ProjectCounts counts(runner());
    // Every row that is not a context is counted as a project, the Inbox included, whose list id
    // stands in for a project uid. A failed statement gives an empty text.
    return node->text(ProjectItem::TypeColumn) == QLatin1String("C") ? counts.contextCount(uid, m_protectionLevel)
                                                                     : counts.projectCount(uid, m_protectionLevel);
}

void ProjectModel::recountTouchedRows(const KyChangeBatch& changes)
{
    // A task renamed, say, moves no count.
    const KyChangeBatch batch = changes.countedChanges(&TaskListComposer::selectsBy);
    if (!batch.touchesTasks())
        return;
    // A set, so a row touched by many tasks is handled once: 30 changed tasks of one project and
    // one context make two entries.
    QSet<QString> uids = batch.contexts();
    for (const QString& project : batch.projects()) {
        // A task filed under a list's or a context's id is counted in the Inbox.
        const QModelIndex row = indexForUID(project);
        // Context rows are recognised by their type in the loaded tree, so a context's uid that
        // has no row here is not taken for a stray.
        const bool stray = StrayProjects::isListId(project)
            || (row.isValid() && row.siblingAtColumn(ProjectItem::TypeColumn).data().toString() == QLatin1String("C"));
        // All strays fall together into the one Inbox entry.
        uids.insert(stray ? QString(kInbox) : project);
    }
    // Many rows at once (an import, a sync, emptying the trash, every table emptied): the
    // grouped statements of the whole tree cost less than one statement per row.
    if (batch.wholeDatabase || uids.size() > kRowsCountedOneByOne) {
        // With 24 different uids the rows are still marked singly below; the 25th leads here.
        recountItemsForAllProjects();
        recountItemsForAllContexts();
        // The Inbox lies under neither branch and needs its own count. The pointer is null once
        // its row has been removed from the view.
        if (m_inboxItem)
            setCount(m_inboxItem, ProjectCounts(runner()).projectCount(kInbox, m_protectionLevel), true);
        return;
    }
    // Each row is counted when its count is next read: a row out of sight (most of a
    // long library) costs nothing until it is shown, and one on show is counted as the
    // view paints it again, in a pass of its own after the change.
    for (const QString& uid : std::as_const(uids)) {
        const QModelIndex row = indexForUID(uid);
        // A touched project or context may have no row in this tree, for instance one that the
        // protection level hides.
        if (!row.isValid())
            continue;
        // The mark must be set before the signal, because a view or proxy may read the count while
        // it handles dataChanged and would then get the old text.
        m_countsDue.insert(itemForIndex(row));
        emit dataChanged(row, row);
    }
}

// Writes fresh counts into every project and context row below node; rows
// whose count changed are announced.
void ProjectModel::writeCounts(ProjectItem* node, const QHash<QString, QString>& projectCounts,
                               const QHash<QString, QString>& contextCounts, bool announce)
{
    node->forEachDescendant([&](KyTreeNode* each) {
        auto* child = static_cast<ProjectItem*>(each);
        kyDebug() << "Recounting:" << child->text(ProjectItem::UidColumn);
        const QString type = child->text(ProjectItem::TypeColumn);
        const QString uid = child->text(ProjectItem::UidColumn);
        const QHash<QString, QString>& counts = (type == QLatin1String("C")) ? contextCounts : projectCounts;
        // A uid absent from the map was not counted in this pass, so its row keeps its text
        // instead of being set to an empty one. Rows of other types keep theirs too, such as the
        // "-1" of a header.
        if ((type == QLatin1String("C") || type == QLatin1String("P")) && counts.contains(uid))
            setCount(child, counts.value(uid), announce);
        return true;
    });
}

// Works in three steps: collect the uids below node, run the grouped statements for the kinds
// found, then write the texts in a second walk. A branch without projects or without contexts
// skips that kind's statements.
void ProjectModel::parseIndexAndRecountItems(ProjectItem* node)
{
    if (!node)
        return;
    QStringList projectUIDs;
    QStringList contextUIDs;
    node->forEachDescendant([&](KyTreeNode* child) {
        const QString type = child->data(ProjectItem::TypeColumn).toString();
        if (type == QLatin1String("P"))
            projectUIDs << child->data(ProjectItem::UidColumn).toString();
        else if (type == QLatin1String("C"))
            contextUIDs << child->data(ProjectItem::UidColumn).toString();
        return true;
    });
    const ProjectCounts counts(runner());
    QHash<QString, QString> projectTexts;
    QHash<QString, QString> contextTexts;
    if (!projectUIDs.isEmpty()) {
        bool ok = false;
        const QHash<QString, qint64> perProject = counts.perProject(m_protectionLevel, &ok);
        // Goes through the uids of the tree, not those of the result, so that projects missing
        // from the grouped result get a text as well.
        for (const QString& uid : std::as_const(projectUIDs))
            projectTexts.insert(uid, ProjectCounts::countText(perProject, ok, uid));
    }
    if (!contextUIDs.isEmpty()) {
        bool hiddenOk = false;
        const QSet<QString> hidden = counts.hiddenProjects(m_protectionLevel, &hiddenOk);
        bool ok = false;
        const QHash<QString, qint64> perContext = counts.perContext(m_protectionLevel, hidden, QString(), &ok);
        // Both flags must hold: if the hidden projects could not be read, the context counts could
        // include tasks that the level hides.
        for (const QString& uid : std::as_const(contextUIDs))
            contextTexts.insert(uid, ProjectCounts::countText(perContext, ok && hiddenOk, uid));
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
    // Compared before the member is overwritten. The new level must be in place before the calls
    // below, as the reload and the recounts all read m_protectionLevel. Going from 0 to 2 reloads
    // the projects; setting 2 again only recounts them.
    const bool changed = level != m_protectionLevel;
    m_protectionLevel = level;
    if (changed)
        reloadProjects();
    else
        recountItemsForAllProjects();
    recountItemsForAllContexts();
    if (m_inboxItem)
        setCount(m_inboxItem, ProjectCounts(runner()).projectCount(kInbox, m_protectionLevel), true);
}

// ---------------------------------------------------------------------------
// Write helpers

QString ProjectModel::createNewUID()
{
    // Asks for uniqueness against the projects table only.
    const QString uid = runner().newUniqueUid(kProjectsTable);
    kyDebug() << "createNewUID:" << uid;
    return uid;
}

void ProjectModel::addChangeOnTableForUID(QString changeType, QString tableName, QString uid)
{
    // No result to give: the statement path announces a refused row.
    if (!uid.isEmpty() && !runner().logChange(changeType, tableName, uid))
        kyDebug() << "ProjectModel: change not logged for" << uid;
}

// ---------------------------------------------------------------------------
// Creation

// Settles where a new row goes: its parent node, the parent's uid as stored
// (empty at the top level) and the row type. False when no project or context
// can be created there.
bool ProjectModel::settleParent(const QModelIndex& index, bool asSibling, const QString& givenType,
                                ProjectItem** parentNode, QString* parentUID, QString* type) const
{
    // Without an index the new row goes to the top of the projects. A given type "C" is then
    // refused by the last checks, since the projects header is no parent for a context.
    if (!index.isValid()) {
        *parentNode = m_projectsHeader;
        parentUID->clear();
        *type = givenType;
    } else {
        // From here on the parent decides the type and the given one is ignored: a row beside or
        // below a project becomes a project.
        ProjectItem* node = itemForIndex(index);
        *parentNode = asSibling ? node->parent() : node;
        if (!*parentNode || *parentNode == m_rootItem)
            return false; // beside a header row
        *parentUID = (*parentNode)->text(ProjectItem::UidColumn);
        *type = (*parentNode)->text(ProjectItem::TypeColumn);
    }
    // The headers carry type "I", so the type of a top-level row is derived from which header it
    // is. This needs the header's uid and so must come before that uid may be cleared below.
    if (*parentUID == kProjectsHeader)
        *type = QStringLiteral("P");
    else if (*parentUID == kContextsHeader)
        *type = QStringLiteral("C");
    // Internal ids are the tree's own and are not stored as a parent; an empty parent uid marks
    // the top level.
    if (parentUID->startsWith(KyListIds::InternalPrefix))
        parentUID->clear();
    // Parent and child must be of one kind. A row under FOCUS or ARCHIVE gets neither "P" nor "C"
    // from its header and ends in the final false.
    const QString parentType = (*parentNode)->text(ProjectItem::TypeColumn);
    if (*type == QLatin1String("P"))
        return *parentNode == m_projectsHeader || parentType == QLatin1String("P");
    if (*type == QLatin1String("C"))
        return *parentNode == m_contextsHeader || parentType == QLatin1String("C");
    return false;
}

QString ProjectModel::insertRow(ProjectItem* parentNode, const QString& parentUID, const QString& type,
                                const QString& name)
{
    // The database comes first: an empty uid means the insert failed, and the tree then stays as
    // it was.
    const QString uid = ProjectWriter(runner()).insertRow(type, name, parentUID);
    if (uid.isEmpty())
        return QString();
    const QString zero = QStringLiteral("0");
    // The seven zeros fill count through task type. A new row can start at "0" because no task is
    // filed under its new uid yet.
    appendNode(parentNode, new ProjectItem(ProjectTreeLoader::rowValues(name, type, uid,
                                                                        { zero, zero, zero, zero, zero, zero, zero })));
    return uid;
}

// The new row is appended as the last child of the parent; the row number and text are ignored.
// The type matters only when the index is invalid.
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

// Like appendRowAsSibling(), but the indexed row itself becomes the parent. An empty uid means
// that nothing was created.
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

// ---------------------------------------------------------------------------
// Edits, moves and ancestry

namespace {

// Project columns that an edit may write; the row type, uid and count are the
// tree's own and never reach the database.
bool isEditableProjectColumn(int column)
{
    // Columns 0 and 4 to 9 pass; 1, 2 and 3 (type, uid, count) do not.
    return column == ProjectItem::NameColumn || (column >= ProjectItem::CategoryColumn && column < kColumns);
}

} // namespace

bool ProjectModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // A cell holds its column's value, shown and edited alike; the row's looks are read only.
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    ProjectItem* node = itemForIndex(index);
    const QString uid = node->text(ProjectItem::UidColumn);
    const QString type = node->text(ProjectItem::TypeColumn);
    const QString newText = value.toString();
    kyDebug() << "ProjectModel::setData" << index.column();

    ProjectWriter writer(runner());
    int column = index.column();
    if (type == QLatin1String("P")) {
        // The column is checked first, so a name like "COUNT" never reaches the writer as a field.
        if (!isEditableProjectColumn(column) || !writer.writeProjectField(uid, getFieldNameFromColumn(column), newText))
            return false;
    } else if (type == QLatin1String("C")) {
        // A context row has only its subject to edit.
        column = ProjectItem::NameColumn;
        if (!writer.renameContext(uid, newText))
            return false;
    } else {
        // Headers and other rows that are neither project nor context have nothing to write to.
        return false;
    }

    // Reached only after the database took the value. The node holds it as text, whatever type the
    // editor delivered.
    node->setData(column, newText);
    const QModelIndex changed = index.sibling(index.row(), column);
    emit dataChanged(changed, changed);
    // ProjectRowLook is given the whole node, so a change of, say, the status can alter how other
    // cells of the row look; the entire row is announced.
    if (column != ProjectItem::NameColumn)
        emit dataChanged(index.sibling(index.row(), 0), index.sibling(index.row(), kColumns - 1));
    return true;
}

// Moves a project or context under another of its kind, or to the top level
// (the header's uid). Both uids may come from a drag, so both are looked up,
// and a move that would close a cycle is refused.
bool ProjectModel::moveUnder(const QString& table, const QString& header, const QString& uid,
                             const QString& targetUID)
{
    // The header's uid exists only in the tree, so the top level is passed to the writer as an
    // empty parent uid.
    return ProjectWriter(runner()).moveBelow(table, uid, targetUID == header ? QString() : targetUID);
}

bool ProjectModel::moveNuProjectToNuProject(const QModelIndex& index, QString text, QString projectUID,
                                            QString targetUID)
{
    Q_UNUSED(index);
    Q_UNUSED(text);
    if (!moveUnder(kProjectsTable, kProjectsHeader, projectUID, targetUID))
        return false;
    // The branch is rebuilt rather than the node moved, so indexes taken below the projects header
    // before the call must not be used afterwards.
    reloadProjects();
    return true;
}

bool ProjectModel::moveNuContextToNuContext(const QModelIndex& index, QString text, QString contextUID,
                                            QString targetUID)
{
    Q_UNUSED(index);
    Q_UNUSED(text);
    printModel(m_rootItem, 0);
    if (!moveUnder(kContextsTable, kContextsHeader, contextUID, targetUID))
        return false;
    // Rebuilds the context branch, with the same effect on older indexes as in the project move.
    reloadContexts();
    return true;
}

// ---------------------------------------------------------------------------
// Deletion, trash and task moves

bool ProjectModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (!parent.isValid() || count < 1)
        return false;
    ProjectItem* node = itemForIndex(parent)->child(row);
    if (!node)
        return false;
    const QString table = tableForType(node->text(ProjectItem::TypeColumn));
    // The row leaves the tree only after the writer has marked it in the table; if the type has no
    // table or the write fails, nothing changes in the view.
    if (table.isEmpty()
        || !ProjectWriter(runner()).markDeleted(table, node->text(ProjectItem::UidColumn), KySeenRow::Live))
        return false;
    deleteNode(node);
    return true;
}

// Takes the row out of the tree without writing to the database. A project or context comes back
// with the next reload of its branch; a fixed list does not, as those reloads never build fixed
// rows.
bool ProjectModel::removeRowFromView(int row, const QModelIndex& parent)
{
    // The four header rows hold the branches the model works on; they stay.
    if (!parent.isValid())
        return false;
    ProjectItem* node = itemForIndex(parent)->child(row);
    if (!node)
        return false;
    // Must be cleared before the node is deleted, because recounts and level changes write through
    // this pointer whenever it is not null.
    if (node == m_inboxItem)
        m_inboxItem = nullptr;
    deleteNode(node);
    return true;
}


TaskWriter::Result ProjectModel::moveTask(const TaskWriter::Target& task, const TaskWriter::Filing& filing)
{
    kyDebug() << "ProjectModel::moveTask" << task.uid << filing.listUID;
    // A move writes no links or attachments; the writer wants them all the same.
    TaskContextLinks links(m_db);
    TaskAttachmentStore attachments(m_db);
    // Changes no row or count here; counts follow when the change arrives through KyChangeFeed.
    // The two stores are locals that live until the call has returned.
    return TaskWriter(m_db, links, attachments).moveToList(task, filing);
}
