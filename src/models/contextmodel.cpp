#include "contextmodel.h"

#include "models/contextitem.h"
#include "storage/kydbhelper.h"
#include "storage/kydebug.h"
#include "storage/kyhelper.h"

#include <QPixmap>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace {

const int kLoadedColumns = 5;

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

bool run(QSqlQuery& query, const char* what)
{
    if (query.exec())
        return true;
    kyDebug() << what << query.lastError();
    return false;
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
    return options == ProjectContexts ? QStringLiteral("nuprojectcontext") : QStringLiteral("nuitemcontext");
}

void ContextModel::setupModelDataFromDatabase(QSqlDatabase db, ContextItem* parent, QString superUID,
                                              QString selectedItemUID, QString contextType, ContextOptions options)
{
    setupModelDataFromDatabase(db, 0, parent, superUID, selectedItemUID, contextType, options);
}

// Loads the contexts below superUID (the top level when empty) as rows of
// parent, each followed by its descendants, with two statements in all.
void ContextModel::setupModelDataFromDatabase(QSqlDatabase db, int level, ContextItem* parent, QString superUID,
                                              QString selectedItemUID, QString contextType, ContextOptions options)
{
    this->selectedItemUID = selectedItemUID;
    this->contextType = contextType;
    this->options = options;
    if (!parent)
        return;

    struct Row
    {
        QString uid;
        QString subject;
        QString type;
    };
    QList<Row> rows;
    QHash<QString, QList<int>> children;
    const QString topKey = QStringLiteral("0");
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("select uid, subject, type, super_uid, deleted_flag from nucontexts"
                                     " order by case when subject is null then 0 else 1 end, subject"));
        if (!run(query, "ContextModel: reading contexts"))
            return;
        while (query.next()) {
            const QVariant deleted = query.value(4);
            if (!deleted.isNull() && text(deleted) != QLatin1String("0"))
                continue;
            const QString superText = text(query.value(3));
            children[isTopLevelParent(superText) ? topKey : superText] << int(rows.size());
            rows << Row { text(query.value(0)), text(query.value(1)), text(query.value(2)) };
        }
    }

    // The assignment of each context to the selected task or project in the role.
    QHash<QString, QString> assignments;
    {
        const bool project = options == ProjectContexts;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("select contextuid, uid from ")
                      + (project ? QStringLiteral("nuprojectcontext where projectuid=?")
                                 : QStringLiteral("nuitemcontext where itemuid=?"))
                      + (contextType.isEmpty() ? QStringLiteral(" and (type='' or type is null)")
                                               : QStringLiteral(" and type=?"))
                      + QStringLiteral(" order by id"));
        query.addBindValue(selectedItemUID);
        if (!contextType.isEmpty())
            query.addBindValue(contextType);
        if (run(query, "ContextModel: reading assignments")) {
            while (query.next()) {
                const QString context = text(query.value(0));
                if (!assignments.contains(context))
                    assignments.insert(context, text(query.value(1)));
            }
        }
    }

    QSet<QString> placed;
    const QString start = isTopLevelParent(superUID) ? topKey : superUID;
    placed.insert(start);
    std::function<void(const QString&, int)> load = [&](const QString& key, int depth) {
        const QList<int> list = children.value(key);
        for (int i : list) {
            const Row& row = rows.at(i);
            if (row.uid.isEmpty() || placed.contains(row.uid))
                continue;
            placed.insert(row.uid);
            QList<QVariant> values;
            values << row.subject << row.type << row.uid << depth << assignments.value(row.uid);
            parent->appendChild(new ContextItem(values, parent));
            load(row.uid, depth + 1);
        }
    };
    load(start, level);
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
    switch (role) {
    case Qt::DisplayRole:
    case SubjectRole:
    case NameRole:
        return node->data(0);
    case Qt::DecorationRole:
        return QPixmap(node->parent() == rootItem ? QStringLiteral(":images/FocusActivityLevel-2-12.png")
                                                  : QStringLiteral(":images/FocusActivity-2-12.png"));
    case Qt::EditRole:
        return node->data(index.column());
    case IsSelectedRole:
        return truthy(node->data(4));
    case IsSelectedImagePathRole:
        return truthy(node->data(4)) ? QStringLiteral("qrc:Pictomill Desktop/build/ItemCheckboxWhiteChecked16.png")
                                     : QStringLiteral("qrc:Pictomill Desktop/build/ItemCheckboxWhiteUnchecked16.png");
    case LevelRole:
        return node->data(3);
    case IsOpenedRole:
        return false;
    case HasChildrenRole:
        return node->childCount() > 0;
    case UidRole:
        return node->data(2);
    default:
        return QVariant();
    }
}

QString ContextModel::getContextNameForContextUID(QString uid)
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("select subject from nucontexts where uid=?"));
    query.addBindValue(uid);
    QString subject;
    if (run(query, "ContextModel::getContextNameForContextUID")) {
        while (query.next())
            subject = text(query.value(0));
    }
    return subject;
}

QString ContextModel::createNewUID()
{
    const QString uid = KyHelper::createNewUIDWithoutMilliseconds();
    kyDebug() << "createNewUID:" << uid;
    return uid;
}

QString ContextModel::escapeString(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('\''), QLatin1String("''"));
}

void ContextModel::addChangeOnTableForUID(QString changeType, QString tableName, QString uid)
{
    KyDBHelper::writeChangeLog(database, changeType, tableName, uid);
}

// ---------------------------------------------------------------------------
// Selection and edits

void ContextModel::setNeedsRefresh()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    const int rows = rootItem->childCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0));
}

void ContextModel::switchSelectionOnIndex(QModelIndex index)
{
    Q_UNUSED(index);
}

// Assigns the clicked context to the selected task or project in the model's
// role, or removes that assignment again.
void ContextModel::switchSelectionOnItem(int row)
{
    ContextItem* node = rootItem->child(row);
    if (!node || selectedItemUID.isEmpty())
        return;
    const QString contextUID = node->data(2).toString();
    const QString linkUID = text(node->data(4));
    const QString table = linkTable();
    const QString owner = options == ProjectContexts ? QStringLiteral("projectuid") : QStringLiteral("itemuid");
    QSqlQuery query(database);
    if (linkUID.isEmpty()) {
        const QString uid = createNewUID();
        query.prepare(QStringLiteral("insert into ") + table + QStringLiteral(" (") + owner
                      + QStringLiteral(", contextuid, uid, type) values (?, ?, ?, ?)"));
        query.addBindValue(selectedItemUID);
        query.addBindValue(contextUID);
        query.addBindValue(uid);
        query.addBindValue(contextType);
        kyDebug() << "sql:" << query.lastQuery();
        if (run(query, "ContextModel::switchSelectionOnItem")) {
            node->setData(4, uid);
            addChangeOnTableForUID(QStringLiteral("INSERT"), table, uid);
        }
    } else {
        // Identifiers of this form can repeat within a second, so the row is
        // named by its owner and context as well as by its uid.
        query.prepare(QStringLiteral("delete from ") + table + QStringLiteral(" where uid=? and ") + owner
                      + QStringLiteral("=? and contextuid=?"));
        query.addBindValue(linkUID);
        query.addBindValue(selectedItemUID);
        query.addBindValue(contextUID);
        kyDebug() << "sql:" << query.lastQuery();
        if (run(query, "ContextModel::switchSelectionOnItem")) {
            node->setData(4, QString());
            if (query.numRowsAffected() > 0)
                addChangeOnTableForUID(QStringLiteral("DELETE"), table, linkUID);
        }
    }
    const QModelIndex first = index(row, 0);
    emit dataChanged(first, index(row, columnCount() - 1));
}

QString ContextModel::insertContext(ContextItem* receiver, const QString& parentUID, const QString& name)
{
    const QString uid = createNewUID();
    QSqlQuery query(database);
    query.prepare(QStringLiteral("insert into nucontexts (uid, subject, super_uid) values (?, ?, ?)"));
    query.addBindValue(uid);
    query.addBindValue(name);
    query.addBindValue(parentUID.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(parentUID));
    if (!run(query, "ContextModel: new context"))
        return QString();
    const int level = (receiver == rootItem) ? 0 : receiver->data(3).toInt() + 1;
    const int row = receiver->childCount();
    beginInsertRows(indexForNode(receiver), row, row);
    QList<QVariant> values;
    values << name << QString() << uid << level << QString();
    receiver->appendChild(new ContextItem(values, receiver));
    endInsertRows();
    addChangeOnTableForUID(QStringLiteral("INSERT"), QStringLiteral("nucontexts"), uid);
    return uid;
}

QString ContextModel::appendRowAsChild(int row, const QModelIndex& parent, QString name)
{
    Q_UNUSED(row);
    ContextItem* receiver = parent.isValid() ? itemForIndex(parent) : rootItem;
    const QString parentUID = parent.isValid() ? receiver->data(2).toString() : QString();
    return insertContext(receiver, parentUID, name);
}

QString ContextModel::appendRowAsSibling(int row, const QModelIndex& index, QString name, QString text)
{
    Q_UNUSED(row);
    Q_UNUSED(text);
    const QModelIndex parentIndex = index.isValid() ? index.parent() : QModelIndex();
    ContextItem* receiver = parentIndex.isValid() ? itemForIndex(parentIndex) : rootItem;
    const QString parentUID = parentIndex.isValid() ? receiver->data(2).toString() : QString();
    return insertContext(receiver, parentUID, name);
}

bool ContextModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Q_UNUSED(role);
    if (!index.isValid())
        return false;
    ContextItem* node = itemForIndex(index);
    const QString uid = node->data(2).toString();
    QSqlQuery query(database);
    query.prepare(QStringLiteral("update nucontexts set subject=? where uid=?"));
    query.addBindValue(value.toString());
    query.addBindValue(uid);
    if (!run(query, "ContextModel::setData") || query.numRowsAffected() <= 0)
        return false;
    // The statement sets the subject whatever the column, so the row's subject changes.
    node->setData(0, value.toString());
    addChangeOnTableForUID(QStringLiteral("UPDATE"), QStringLiteral("nucontexts"), uid);
    const QModelIndex subject = index.sibling(index.row(), 0);
    emit dataChanged(subject, subject);
    return true;
}

bool ContextModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1)
        return false;
    ContextItem* parentNode = itemForIndex(parent);
    ContextItem* node = parentNode->child(row);
    if (!node)
        return false;
    const QString uid = node->data(2).toString();
    QSqlQuery query(database);
    query.prepare(QStringLiteral("update nucontexts set deleted_flag=1 where uid=?"));
    query.addBindValue(uid);
    if (!run(query, "ContextModel::removeRows") || query.numRowsAffected() <= 0)
        return false;
    beginRemoveRows(parent, row, row);
    parentNode->removeChild(node);
    endRemoveRows();
    delete node;
    addChangeOnTableForUID(QStringLiteral("UPDATE"), QStringLiteral("nucontexts"), uid);
    return true;
}

bool ContextModel::removeRowFromView(int row, const QModelIndex& parent)
{
    ContextItem* parentNode = itemForIndex(parent);
    ContextItem* node = parentNode->child(row);
    if (!node)
        return false;
    beginRemoveRows(parent, row, row);
    parentNode->removeChild(node);
    endRemoveRows();
    delete node;
    return true;
}

// Both uids are looked up: the task must exist and the project must be a row
// of the project table.
bool ContextModel::moveNuItemToNuProject(QString itemUID, QString projectUID)
{
    if (itemUID.isEmpty() || projectUID.isEmpty())
        return false;
    QSqlQuery lookup(database);
    lookup.prepare(QStringLiteral("select count(*) from nuprojects where uid=?"));
    lookup.addBindValue(projectUID);
    if (!run(lookup, "ContextModel::moveNuItemToNuProject") || !lookup.next() || lookup.value(0).toLongLong() <= 0)
        return false;
    QSqlQuery query(database);
    query.prepare(QStringLiteral("update nuitems set nuprojects_uid=? where uid=?"));
    query.addBindValue(projectUID);
    query.addBindValue(itemUID);
    if (!run(query, "ContextModel::moveNuItemToNuProject") || query.numRowsAffected() <= 0)
        return false;
    addChangeOnTableForUID(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), itemUID);
    return true;
}
