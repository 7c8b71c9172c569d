/*
 * Presents the contexts as rows, each carrying the uid of the link that ties it to one selected
 * task or project in one role; an empty link uid means not selected. The constructor makes a root
 * of header labels and loads below it. The load also stores the selection, role and options, and
 * these later decide which link table and owner a toggle writes to. Edits that are stored go to
 * the database first, and the nodes change only once the write was accepted.
 */
#include "contextmodel.h"

#include "models/contextitem.h"
#include "models/kytreelinks.h"
#include "models/taskattachmentstore.h"
#include "models/taskcontextlinks.h"
#include "models/taskwriter.h"
#include "storage/kydebug.h"
#include "storage/kyquoting.h"
#include "storage/kysqlrunner.h"

#include <QPixmap>

namespace {

const QString kContexts = QStringLiteral("nucontexts");

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

bool truthy(const QVariant& value)
{
    const QString t = text(value);
    return !t.isEmpty() && t != QLatin1String("0") && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

bool isTopLevelParent(const QString& superUID)
{
    // NULL, the number 0 and empty text all mean "no parent".
    return superUID.isEmpty() || superUID == QLatin1String("0");
}

} // namespace

ContextModel::ContextModel(QSqlDatabase db, QString selectedItemUID, QString contextType, QObject* parent,
                           ContextOptions options)
    : KyTreeModel(parent), database(db), rootItem(nullptr), selectedItemUID(selectedItemUID),
      contextType(contextType), options(options)
{
    // Starting from Qt's default names keeps roles such as display and edit reachable by name
    // beside the model's own.
    m_roleNames = QAbstractItemModel::roleNames();
    m_roleNames.insert(SubjectRole, "subject");
    m_roleNames.insert(IsSelectedRole, "isSelected");
    m_roleNames.insert(IsSelectedImagePathRole, "isSelectedImagePath");
    m_roleNames.insert(NameRole, "name");
    m_roleNames.insert(LevelRole, "level");
    m_roleNames.insert(IsOpenedRole, "isOpened");
    m_roleNames.insert(HasChildrenRole, "hasChildren");
    m_roleNames.insert(UidRole, "uid");

    QList<QVariant> header;
    header << tr("Tag") << tr("Type") << tr("UID") << tr("Level") << tr("isSelected");
    // The root is never a row itself: it holds the five labels headerData returns, in the order of
    // ContextItem::Column, and its children are the top-level rows. It must exist before the load,
    // which appends to it.
    rootItem = new ContextItem(header, nullptr);
    setRootNode(rootItem);
    setupModelDataFromDatabase(database, 0, rootItem, QString(), selectedItemUID, contextType, options);
}

ContextModel::~ContextModel() = default;

QHash<int, QByteArray> ContextModel::roleNames() const
{
    return m_roleNames;
}

QString ContextModel::linkTable() const
{
    // Options other than ProjectContexts mean the selection is a task, so its links are in
    // nuitemcontext.
    return options == ProjectContexts ? QStringLiteral("nuprojectcontext") : QStringLiteral("nuitemcontext");
}

void ContextModel::setupModelDataFromDatabase(QSqlDatabase db, ContextItem* parent, QString superUID,
                                              QString selectedItemUID, QString contextType, ContextOptions options)
{
    setupModelDataFromDatabase(db, 0, parent, superUID, selectedItemUID, contextType, options);
}

// Loads the contexts below superUID (the top level when empty) as rows of
// parent, each followed by its descendants, with two statements in all and
// without recursion. A stored cycle shows once, cut above its lowest uid.
void ContextModel::setupModelDataFromDatabase(QSqlDatabase db, int level, ContextItem* parent, QString superUID,
                                              QString selectedItemUID, QString contextType, ContextOptions options)
{
    // Stored before the parent is checked, so a call with a null parent still switches the
    // selection, role and options that later toggles use, though it loads no rows.
    this->selectedItemUID = selectedItemUID;
    this->contextType = contextType;
    this->options = options;
    if (!parent)
        return;

    KySqlRunner runner(db);
    KyTreeLinks links;
    QList<QPair<QString, QString>> subjectsAndTypes;
    {
        // The case expression puts contexts without a subject first on each database, since
        // databases differ in where a plain order by places NULL.
        KySqlRows rows = runner.select(QStringLiteral("select uid, subject, type, super_uid, deleted_flag from nucontexts"
                                                      " order by case when subject is null then 0 else 1 end, subject"));
        if (!rows.ok())
            return;
        while (rows.next()) {
            // NULL and 0 both mean live; a row with another value in deleted_flag is left out of
            // the list.
            const QVariant deleted = rows.value(4);
            if (!deleted.isNull() && text(deleted) != QLatin1String("0"))
                continue;
            const QString superText = text(rows.value(3));
            // addRow gives a negative number for a row it does not take. The subject is stored
            // only for taken rows, which keeps subjectsAndTypes in step with links: the visit
            // below uses one row number for both.
            if (links.addRow(text(rows.value(0)), isTopLevelParent(superText) ? QString() : superText) >= 0)
                subjectsAndTypes << qMakePair(text(rows.value(1)), text(rows.value(2)));
        }
    }

    // The assignment of each context to the selected task or project in the role.
    QHash<QString, QString> assignments;
    {
        const bool project = options == ProjectContexts;
        // The bound values must follow the order of the placeholders: the owner first, then the
        // role. An empty role binds nothing, as its condition has no placeholder and accepts both
        // '' and NULL.
        QVariantList values { selectedItemUID };
        if (!contextType.isEmpty())
            values << contextType;
        KySqlRows rows = runner.select(QStringLiteral("select contextuid, uid from ")
                                           + (project ? QStringLiteral("nuprojectcontext where projectuid=?")
                                                      : QStringLiteral("nuitemcontext where itemuid=?"))
                                           + (contextType.isEmpty() ? QStringLiteral(" and (type='' or type is null)")
                                                                    : QStringLiteral(" and type=?"))
                                           + QStringLiteral(" order by id"),
                                       values);
        while (rows.next()) {
            const QString context = text(rows.value(0));
            // When several links tie the same context to the selection, the one with the lowest id
            // is kept, and its uid is the one a later toggle deletes.
            if (!assignments.contains(context))
                assignments.insert(context, text(rows.value(1)));
        }
    }

    // Each visited context is appended straight to parent, whatever its depth, so the loaded rows
    // form one flat list and the nesting is told by LevelColumn alone. A toggle can therefore find
    // a loaded row by its number below the root. A context without a link gets an empty assignment
    // from the hash's default.
    links.visit(isTopLevelParent(superUID) ? QString() : superUID, [&](int row, int, int depth) {
        const QString uid = links.uid(row);
        QList<QVariant> values;
        values << subjectsAndTypes.at(row).first << subjectsAndTypes.at(row).second << uid << level + depth
               << assignments.value(uid);
        parent->appendChild(new ContextItem(values, parent));
        return true;
    });
    kyDebug() << "ContextModel::setupModelDataFromDatabase done.";
}

ContextItem* ContextModel::itemForIndex(const QModelIndex& index) const
{
    return static_cast<ContextItem*>(nodeForIndex(index));
}

Qt::ItemFlags ContextModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QVariant ContextModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return rootItem->data(section);
    return QVariant();
}

QVariant ContextModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    ContextItem* node = itemForIndex(index);
    // The display role gives the subject whatever the index's column, while the edit role gives
    // the value of that column. The model's own roles read fixed columns, so they answer alike for
    // each index of a row.
    switch (role) {
    case Qt::DisplayRole:
    case SubjectRole:
    case NameRole:
        return node->data(ContextItem::SubjectColumn);
    case Qt::DecorationRole:
        return QPixmap(node->parent() == rootItem ? QStringLiteral(":images/FocusActivityLevel-2-12.png")
                                                  : QStringLiteral(":images/FocusActivity-2-12.png"));
    case Qt::EditRole:
        return node->data(index.column());
    case IsSelectedRole:
        // The assignment column holds a link uid rather than a flag, so a filled one reads as true
        // and an empty one, left by the load or by removing the link, as false.
        return truthy(node->data(ContextItem::AssignmentColumn));
    case IsSelectedImagePathRole:
        return truthy(node->data(ContextItem::AssignmentColumn)) ? QStringLiteral("qrc:Pictomill Desktop/build/ItemCheckboxWhiteChecked16.png")
                                     : QStringLiteral("qrc:Pictomill Desktop/build/ItemCheckboxWhiteUnchecked16.png");
    case LevelRole:
        return node->data(ContextItem::LevelColumn);
    case IsOpenedRole:
        return false;
    case HasChildrenRole:
        return node->childCount() > 0;
    case UidRole:
        return node->data(ContextItem::UidColumn);
    default:
        return QVariant();
    }
}

QString ContextModel::getContextNameForContextUID(QString uid)
{
    QString subject;
    // The deletion mark is not asked for, so a context in the Trash still gives its name. An
    // unknown uid gives an empty string.
    KySqlRows rows = KySqlRunner(database).select(QStringLiteral("select subject from nucontexts where uid=?"), { uid });
    while (rows.next())
        subject = text(rows.value(0));
    return subject;
}

QString ContextModel::createNewUID()
{
    const QString uid = KySqlRunner(database).newUniqueUidWithoutMilliseconds(kContexts);
    kyDebug() << "createNewUID:" << uid;
    return uid;
}

QString ContextModel::escapeString(const QString& text)
{
    return KyQuoting::doubleSingleQuotes(text);
}

void ContextModel::addChangeOnTableForUID(QString changeType, QString tableName, QString uid)
{
    // No result to give: the statement path announces a refused row.
    if (!uid.isEmpty() && !KySqlRunner(database).logChange(changeType, tableName, uid))
        kyDebug() << "ContextModel: change not logged for" << uid;
}

// ---------------------------------------------------------------------------
// Selection and edits

void ContextModel::setNeedsRefresh()
{
    // Nothing is read from the database here; the signals only make views ask again for what the
    // nodes hold. With no rows dataChanged is left out, as row -1 would give no valid index.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    const int rows = rootItem->childCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0));
}

// Assigns the clicked context to the selected task or project in the model's
// role, or removes that assignment again.
void ContextModel::switchSelectionOnItem(int row)
{
    // The row counts the root's children. Without a selected owner there is nothing to link the
    // context to, so the click changes nothing.
    ContextItem* node = rootItem->child(row);
    if (!node || selectedItemUID.isEmpty())
        return;
    const QString contextUID = node->text(ContextItem::UidColumn);
    const QString linkUID = node->text(ContextItem::AssignmentColumn);
    const QString table = linkTable();
    const bool project = options == ProjectContexts;
    const QString owner = project ? QStringLiteral("projectuid") : QStringLiteral("itemuid");
    // The library shows only live projects; a task the picker was opened for may be
    // in the Trash, but must still be there. The contexts listed here are live.
    const KySeenRow ownerRow(project ? QStringLiteral("nuprojects") : QStringLiteral("nuitems"), selectedItemUID,
                             project ? KySeenRow::Live : KySeenRow::Present);
    KySqlRunner runner(database);
    if (linkUID.isEmpty()) {
        QString uid;
        // Checking the owner and the context, making the uid and inserting the link share one
        // transaction, so the link is written against the same state the checks saw.
        const bool ok = runner.transaction([&] {
            if (!runner.requireSeen(ownerRow) || !runner.requireSeen(KySeenRow(kContexts, contextUID, KySeenRow::Live)))
                return false;
            uid = runner.newUniqueUidWithoutMilliseconds(table);
            kyDebug() << "createNewUID:" << uid;
            return !uid.isEmpty()
                && runner.write(QStringLiteral("insert into %1 (%2, contextuid, uid, type) values (?, ?, ?, ?)")
                                    .arg(table, owner),
                                { selectedItemUID, contextUID, uid, contextType }, QStringLiteral("INSERT"), table, uid);
        });
        if (ok)
            node->setData(ContextItem::AssignmentColumn, uid);
    } else {
        // The row is named by its owner and context as well as by its uid, so
        // that it alone goes whatever other row shares the uid.
        if (runner.write(QStringLiteral("delete from %1 where uid=? and %2=? and contextuid=?").arg(table, owner),
                         { linkUID, selectedItemUID, contextUID }, QStringLiteral("DELETE"), table, linkUID, ownerRow))
            node->setData(ContextItem::AssignmentColumn, QString());
    }
    // This is sent after a refused write too; the node then still holds its old assignment, and
    // views show that again.
    const QModelIndex first = index(row, 0);
    emit dataChanged(first, index(row, columnCount() - 1));
}

QString ContextModel::insertContext(ContextItem* receiver, const QString& parentUID, const QString& name)
{
    KySqlRunner runner(database);
    QString uid;
    // The uid is made inside the transaction that inserts it. An empty parentUID is bound as NULL,
    // which the load reads as the top level. When the transaction fails, the tree stays as it was
    // and the caller gets an empty uid.
    const bool ok = runner.transaction([&] {
        uid = createNewUID();
        return !uid.isEmpty()
            && runner.write(QStringLiteral("insert into nucontexts (uid, subject, super_uid) values (?, ?, ?)"),
                            { uid, name,
                              parentUID.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(parentUID) },
                            QStringLiteral("INSERT"), kContexts, uid);
    });
    if (!ok)
        return QString();
    // A child sits one level below its receiver, so below a row of level 1 it gets 2. The root
    // needs its own case: its level column holds the header label, which converts to 0 and would
    // put a top-level row at level 1.
    const int level = (receiver == rootItem) ? 0 : receiver->data(ContextItem::LevelColumn).toInt() + 1;
    QList<QVariant> values;
    // The order must match ContextItem::Column: subject, type, uid, level, assignment. A new
    // context has no type and is not yet linked to the selection.
    values << name << QString() << uid << level << QString();
    appendNode(receiver, new ContextItem(values));
    return uid;
}

QString ContextModel::appendRowAsChild(int row, const QModelIndex& parent, QString name)
{
    Q_UNUSED(row);
    // An invalid parent stands for the top level: the root receives the node and the stored parent
    // stays empty. The row argument has no effect on the place.
    ContextItem* receiver = parent.isValid() ? itemForIndex(parent) : rootItem;
    const QString parentUID = parent.isValid() ? receiver->text(ContextItem::UidColumn) : QString();
    return insertContext(receiver, parentUID, name);
}

QString ContextModel::appendRowAsSibling(int row, const QModelIndex& index, QString name, QString text)
{
    Q_UNUSED(row);
    Q_UNUSED(text);
    // A sibling shares the parent of index, so an invalid index or a top-level one puts the new
    // context at the top level.
    const QModelIndex parentIndex = index.isValid() ? index.parent() : QModelIndex();
    ContextItem* receiver = parentIndex.isValid() ? itemForIndex(parentIndex) : rootItem;
    const QString parentUID = parentIndex.isValid() ? receiver->text(ContextItem::UidColumn) : QString();
    return insertContext(receiver, parentUID, name);
}

bool ContextModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the subject is written, as the row shows it or an editor hands it back; the
    // panels' roles are read only.
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    ContextItem* node = itemForIndex(index);
    const QString uid = node->text(ContextItem::UidColumn);
    // The write comes first and demands that the context is still live; when it is refused, the
    // node keeps its old subject and no signal is sent.
    if (!KySqlRunner(database).write(QStringLiteral("update nucontexts set subject=? where uid=?"),
                                     { value.toString(), uid }, QStringLiteral("UPDATE"), kContexts, uid,
                                     KySeenRow(kContexts, uid, KySeenRow::Live)))
        return false;
    // The statement sets the subject whatever the column, so the row's subject changes.
    node->setData(ContextItem::SubjectColumn, value.toString());
    const QModelIndex subject = index.sibling(index.row(), ContextItem::SubjectColumn);
    emit dataChanged(subject, subject);
    return true;
}

bool ContextModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1)
        return false;
    ContextItem* node = itemForIndex(parent)->child(row);
    if (!node)
        return false;
    const QString uid = node->text(ContextItem::UidColumn);
    // The context stays in the table with its deletion mark set, and the load's filter then leaves
    // it out. The node goes only after the mark is stored, so a refused write keeps the row in
    // view.
    if (!KySqlRunner(database).write(QStringLiteral("update nucontexts set deleted_flag=1 where uid=?"), { uid },
                                     QStringLiteral("UPDATE"), kContexts, uid,
                                     KySeenRow(kContexts, uid, KySeenRow::Live)))
        return false;
    deleteNode(node);
    return true;
}

bool ContextModel::removeRowFromView(int row, const QModelIndex& parent)
{
    ContextItem* node = itemForIndex(parent)->child(row);
    if (!node)
        return false;
    // Only the node goes and the database is not touched, so a context still live there shows
    // again in a newly loaded model.
    deleteNode(node);
    return true;
}

// The task alone, as it is (its parent, its marks), by the task writer's one move.
bool ContextModel::moveNuItemToNuProject(QString itemUID, QString projectUID)
{
    TaskContextLinks links(database);
    TaskAttachmentStore attachments(database);
    // Present asks only that the task still exist, in the Trash or not, since this model holds
    // contexts and has no row showing the task's state.
    return TaskWriter(database, links, attachments)
        .moveToList({ itemUID, KySeenRow::Present }, { projectUID, false, false, false })
        .ok;
}
