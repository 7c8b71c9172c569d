#include "models/taskrowprojectnames.h"

#include "models/strayprojects.h"
#include "models/tasklistkind.h"
#include "models/taskuidorder.h"
#include "storage/kylistids.h"
#include "storage/kysqljsonlist.h"
#include "storage/kysqlrunner.h"

#include <algorithm>
#include <utility>
#include <vector>

void TaskRowProjectNames::clear()
{
    m_names.clear();
    m_strayContexts.clear();
}

void TaskRowProjectNames::absorb(TaskRowProjectNames&& other)
{
    if (isEmpty()) {
        m_names = std::move(other.m_names);
        m_strayContexts = std::move(other.m_strayContexts);
    } else {
        m_names.insert(other.m_names);
        m_strayContexts.unite(other.m_strayContexts);
    }
    other.clear();
}

bool TaskRowProjectNames::readsAllProjects(const QSqlDatabase& db, const QStringList& projectUIDs)
{
    if (projectUIDs.size() >= LongList)
        return true;
    if (projectUIDs.size() < FewProjects)
        return false;
    // The rows of a list share one text per project where they follow each other.
    QSet<QString> distinct;
    // Room for as many as are counted: grown a uid at a time, it would hash each again.
    distinct.reserve(std::min<qsizetype>(projectUIDs.size(), WholeProjectTable));
    const QChar* last = nullptr;
    for (const QString& uid : projectUIDs) {
        if (uid.constData() == last || uid.isEmpty())
            continue;
        last = uid.constData();
        if (!distinct.contains(uid) && TaskListKind::rowNameOf(uid).isEmpty()) {
            distinct.insert(uid);
            if (distinct.size() >= WholeProjectTable)
                return true;
        }
    }
    if (distinct.size() < FewProjects)
        return false;
    // A list of many of the file's projects: a name read in the table's pass costs a
    // fraction of one looked up by its uid.
    bool ok = false;
    const qint64 projects = KySqlRunner(db).value(QStringLiteral("select count(*) from nuprojects"), {}, &ok)
                                .toLongLong();
    return ok && projects <= qint64(distinct.size()) * 3;
}

QStringList TaskRowProjectNames::storedProjectUIDs(const QStringList& projectUIDs)
{
    QStringList stored;
    for (const QString& uid : TaskUidOrder::distinct(projectUIDs)) {
        if (TaskListKind::rowNameOf(uid).isEmpty())
            stored << uid;
    }
    return stored;
}

TaskListStatement TaskRowProjectNames::statement(const QSqlDatabase& db, const QStringList& projectUIDs)
{
    // A context's uid where a project's belongs comes back marked (an earlier version
    // filed tasks dropped on a context list under it).
    const auto namesAndContexts = [](const QString& projectTest, const QString& contextTest) {
        return QStringLiteral("select uid, name, %1 from nuprojects%2 union all select uid, null, %3 from nucontexts%4")
            .arg(QString::number(ProjectNameRow), projectTest, QString::number(ContextInProjectsPlace), contextTest);
    };
    if (readsAllProjects(db, projectUIDs))
        return TaskListStatement { namesAndContexts(QString(), QString()), QVariantList() };
    const QStringList stored = storedProjectUIDs(projectUIDs);
    if (stored.isEmpty())
        return TaskListStatement();
    const QString inStored = QStringLiteral(" where uid in ") + KySqlJsonList::set(KySqlRunner(db));
    return TaskListStatement { namesAndContexts(inStored, inStored),
                               QVariantList { KySqlJsonList::array(stored), KySqlJsonList::array(stored) } };
}

bool TaskRowProjectNames::read(const QSqlDatabase& db, const QStringList& projectUIDs,
                               const TaskListStatement& statement, QString* failure)
{
    // The whole table's statement names no uid.
    if (!statement.isEmpty() && statement.values.isEmpty()) {
        // Every project is read; of the other uids only the review lists have names.
        for (const TaskListKind& kind : TaskListKind::all()) {
            if (kind.rowName)
                m_names.insert(QString(kind.id), QString::fromLatin1(kind.rowName));
        }
    } else {
        // A project that no row holds (any more) reads as empty text.
        for (const QString& uid : TaskUidOrder::distinct(projectUIDs)) {
            const QString fixed = TaskListKind::rowNameOf(uid);
            m_names.insert(uid, fixed);
        }
    }
    if (statement.isEmpty())
        return true;
    KySqlRows rows = KySqlRunner(db).select(statement.sql, statement.values);
    QStringList contexts;
    // The names are gathered first and the table made room for once: grown a row at a
    // time it would hash every uid again at each step, for the thousands of a file's projects.
    std::vector<std::pair<QString, QString>> names;
    while (rows.next()) {
        qint64 kind = ProjectNameRow;
        if (!rows.integer(2, &kind))
            kind = rows.value(2).toInt();
        if (kind == ContextInProjectsPlace)
            contexts << rows.text(0);
        else
            names.emplace_back(rows.text(0), rows.text(1));
    }
    m_names.reserve(m_names.size() + qsizetype(names.size()));
    for (auto& name : names)
        m_names.insert(std::move(name.first), std::move(name.second));
    // A project of the same uid wins.
    for (const QString& uid : std::as_const(contexts)) {
        if (m_names.value(uid).isEmpty())
            m_strayContexts.insert(uid);
    }
    if (!rows.ok() && failure)
        *failure = rows.errorText();
    return rows.ok();
}

bool TaskRowProjectNames::isStrayProject(const QString& projectUID) const
{
    return StrayProjects::isListId(projectUID) || m_strayContexts.contains(projectUID);
}

QString TaskRowProjectNames::shownProjectUID(const QString& projectUID) const
{
    return isStrayProject(projectUID) ? QString(KyListIds::Inbox) : projectUID;
}

bool TaskRowProjectNames::hasProject(const QString& projectUID) const
{
    return projectUID.isEmpty() || m_names.contains(projectUID);
}

void TaskRowProjectNames::renameProject(const QString& projectUID, const QString& name)
{
    const auto held = m_names.find(projectUID);
    if (held != m_names.end())
        *held = name;
}

QString TaskRowProjectNames::projectName(const QString& projectUID) const
{
    if (isStrayProject(projectUID)) {
        const QString inbox = m_names.value(QString(KyListIds::Inbox));
        return inbox.isEmpty() ? QStringLiteral("Inbox") : inbox;
    }
    return m_names.value(projectUID);
}
