#include "projectcounts.h"

#include "models/kytreelinks.h"
#include "models/strayprojects.h"
#include "storage/kydebug.h"
#include "storage/kylistids.h"
#include "storage/kyschema.h"
#include "storage/kyschemacheck.h"
#include "storage/kytrashrule.h"

#include <QStringList>
#include <algorithm>
#include <climits>
#include <string_view>
#include <unordered_map>

namespace {

// Open tasks: neither deleted nor completed, at or below the unlocked level.
// An empty level text (possible in SQLite) counts as unprotected.
const QString kOpenTaskClause = KyTrashRule::liveTest(QStringLiteral("nu.deleted_flag"))
    + QStringLiteral(" and nu.completed_dt is null"
                     " and (nu.protectionlevel is null or nu.protectionlevel <= ?"
                     " or cast(nu.protectionlevel as varchar(20)) = '')");

// Up to this many hidden projects are left out by the statement itself;
// beyond that the rows come per project and are filtered here.
constexpr int kHiddenInStatement = 500;

constexpr int kUniversalLevel = 99;

// The tasks by project, the links by task, and the tasks not completed by uid (see KySchema).
const char* const kProjectCounts = "nuitems_project_counts";
const char* const kLinksByTask = "nuitemcontext_itemuid_contextuid_type";
const char* const kOpenTasksByUid = "nuitems_open_by_uid";

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

ProjectCounts::ProjectCounts(const KySqlRunner& runner)
    : m_runner(runner)
{
}

int ProjectCounts::projectLevel(const QVariant& value)
{
    const QString t = text(value).trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int level = t.toInt(&ok);
    return ok ? level : INT_MAX;
}

bool ProjectCounts::isHiddenAt(int projectLevelValue, int unlockedLevel)
{
    return unlockedLevel != kUniversalLevel && projectLevelValue > unlockedLevel;
}

QString ProjectCounts::countText(const QHash<QString, qint64>& counts, bool ok, const QString& uid)
{
    return ok ? QString::number(counts.value(uid, 0)) : QString();
}

QHash<QString, qint64> ProjectCounts::perProject(int level, bool* ok) const
{
    // Both read the tasks from nuitems_project_counts alone, in project order,
    // so no task row is read and nothing is sorted. The index holds every task
    // but only a statement that says "id is not null" may use it, so that no
    // other plan (nor the order of an unordered list) changes. PostgreSQL takes
    // the index for the filtered count; SQLite is held to it by name, since
    // without statistics it would look the open tasks up by completed_dt
    // instead. A file without the index (a user who may not create one) gets
    // the test moved into the sum, which no index serves better than the table
    // (projects without open tasks come out as 0).
    const QString filtered = QStringLiteral(" where nu.id is not null and ") + kOpenTaskClause
        + QStringLiteral(" group by nu.nuprojects_uid");
    QString sql;
    if (m_runner.isPostgres())
        sql = QStringLiteral("select nu.nuprojects_uid, count(*) from nuitems nu") + filtered;
    else if (hasIndexes({ QLatin1String(kProjectCounts) }))
        sql = QStringLiteral("select nu.nuprojects_uid, count(*) from nuitems nu indexed by ")
            + QLatin1String(kProjectCounts) + filtered;
    else
        sql = QStringLiteral("select nu.nuprojects_uid, sum(case when ") + kOpenTaskClause
            + QStringLiteral(" then 1 else 0 end) from nuitems nu where nu.id is not null group by nu.nuprojects_uid");
    QHash<QString, qint64> counts;
    KySqlRows rows = m_runner.select(sql, { level });
    *ok = rows.ok();
    while (rows.next())
        counts[text(rows.value(0))] += rows.value(1).toLongLong();
    foldStrayIntoInbox(&counts, ok);
    return counts;
}

// Tasks an earlier version filed under a list's id or a context's uid count for the Inbox.
void ProjectCounts::foldStrayIntoInbox(QHash<QString, qint64>* counts, bool* ok) const
{
    const QString inbox(KyListIds::Inbox);
    QStringList stray;
    for (auto it = counts->cbegin(); it != counts->cend(); ++it) {
        if (StrayProjects::isListId(it.key()))
            stray << it.key();
    }
    bool contextsOk = false;
    const QVariantList contexts = m_runner.column(QStringLiteral("select uid from nucontexts"), {}, &contextsOk);
    if (!contextsOk)
        *ok = false;
    for (const QVariant& context : contexts) {
        const QString uid = text(context);
        if (counts->contains(uid) && !stray.contains(uid))
            stray << uid;
    }
    for (const QString& uid : std::as_const(stray)) {
        (*counts)[inbox] += counts->value(uid);
        counts->remove(uid);
    }
}

QHash<QString, qint64> ProjectCounts::perContext(int level, const QSet<QString>& hidden,
                                                 const QString& onlyContext, bool* ok) const
{
    if (hasIndexes({ QLatin1String(kLinksByTask), QLatin1String(kOpenTasksByUid) }))
        return perContextByUid(level, hidden, onlyContext, ok);
    // Every link row counts, as the context's task list shows one row per link:
    // a task linked in two roles counts twice.
    // One context: its links, each task looked up from its link. Every context: the
    // tasks in the table's own order, each one's links looked up in their index. A
    // planner given statistics takes the open tasks for few and would walk them
    // through an index in review-date order, a page per task, for either.
    const bool excludeInStatement = hidden.size() <= kHiddenInStatement;
    const QString tables = !onlyContext.isNull() ? QStringLiteral("nuitemcontext ac cross join nuitems nu")
        : m_runner.isPostgres()                   ? QStringLiteral("nuitems nu cross join nuitemcontext ac")
                                                  : QStringLiteral("nuitems nu not indexed cross join nuitemcontext ac");
    QString sql = QStringLiteral("select ac.contextuid, ")
        + (excludeInStatement ? QStringLiteral("''") : QStringLiteral("nu.nuprojects_uid"))
        + QStringLiteral(", count(*) from ") + tables + QStringLiteral(" where ac.itemuid=nu.uid and ")
        + kOpenTaskClause;
    QVariantList values { level };
    if (!onlyContext.isNull()) {
        sql += QStringLiteral(" and ac.contextuid=?");
        values << onlyContext;
    }
    if (excludeInStatement && !hidden.isEmpty()) {
        QStringList marks;
        for (const QString& uid : hidden) {
            marks << QStringLiteral("?");
            values << uid;
        }
        sql += QStringLiteral(" and (nu.nuprojects_uid is null or nu.nuprojects_uid not in (")
            + marks.join(QLatin1Char(',')) + QStringLiteral("))");
    }
    sql += excludeInStatement ? QStringLiteral(" group by ac.contextuid")
                              : QStringLiteral(" group by ac.contextuid, nu.nuprojects_uid");
    QHash<QString, qint64> counts;
    KySqlRows rows = m_runner.select(sql, values);
    *ok = rows.ok();
    while (rows.next()) {
        if (!excludeInStatement && hidden.contains(text(rows.value(1))))
            continue;
        counts[text(rows.value(0))] += rows.value(2).toLongLong();
    }
    return counts;
}

bool ProjectCounts::hasIndexes(const QStringList& names) const
{
    return !m_runner.isPostgres() && KySchemaCheck::hasIndexes(m_runner, names);
}

// The links in task order, each task looked up in the index of the tasks not completed:
// the index's pages are read once, in order, and no task row is read. Each link that
// leads to an open task is a row, counted here (a grouped statement would sort them all).
QHash<QString, qint64> ProjectCounts::perContextByUid(int level, const QSet<QString>& hidden,
                                                      const QString& onlyContext, bool* ok) const
{
    // One context reads its own links through their index by context.
    const QString links = onlyContext.isNull()
        ? QStringLiteral("nuitemcontext ac indexed by ") + QLatin1String(kLinksByTask)
        : QStringLiteral("nuitemcontext ac");
    QString sql = QStringLiteral("select ac.contextuid, nu.nuprojects_uid from ") + links
        + QStringLiteral(" cross join nuitems nu indexed by ") + QLatin1String(kOpenTasksByUid)
        + QStringLiteral(" where ac.itemuid=nu.uid and ")
        + KySchema::openByUidCondition(QStringLiteral("nu"))
        + QStringLiteral(" and ") + kOpenTaskClause;
    QVariantList values { level };
    if (!onlyContext.isNull()) {
        sql += QStringLiteral(" and ac.contextuid=?");
        values << onlyContext;
    }
    QSet<QByteArray> hiddenUtf8;
    for (const QString& uid : hidden)
        hiddenUtf8.insert(uid.toUtf8());
    // Keyed by the stored bytes, looked up without a copy of them (a row per link: the
    // hash of each key is most of the work here). The views point into keys.
    QList<QByteArray> keys;
    std::unordered_map<std::string_view, qint64> byBytes;
    KySqlRows rows = m_runner.select(sql, values);
    while (rows.next()) {
        if (!hiddenUtf8.isEmpty() && !rows.isNull(1)) {
            const QByteArrayView project = rows.utf8(1);
            if (hiddenUtf8.contains(QByteArray::fromRawData(project.data(), project.size())))
                continue;
        }
        const QByteArrayView context = rows.utf8(0);
        const std::string_view key(context.data(), size_t(context.size()));
        auto it = byBytes.find(key);
        if (it == byBytes.end()) {
            keys << context.toByteArray();
            it = byBytes.emplace(std::string_view(keys.last().constData(), key.size()), 0).first;
        }
        ++it->second;
    }
    *ok = rows.ok();
    QHash<QString, qint64> counts;
    for (const auto& [key, count] : byBytes)
        counts[QString::fromUtf8(key.data(), qsizetype(key.size()))] += count;
    return counts;
}

QSet<QString> ProjectCounts::hiddenProjects(const KyTreeLinks& links, const QHash<QString, int>& levelOf,
                                            int level)
{
    QSet<QString> hidden;
    if (level == kUniversalLevel)
        return hidden;
    QStringList pending;
    for (auto it = levelOf.cbegin(); it != levelOf.cend(); ++it) {
        if (isHiddenAt(it.value(), level))
            pending << it.key();
    }
    if (pending.isEmpty())
        return hidden;
    QHash<QString, QStringList> children;
    for (int row = 0; row < links.rowCount(); ++row)
        children[links.parentUid(row)] << links.uid(row);
    while (!pending.isEmpty()) {
        const QString uid = pending.takeLast();
        if (hidden.contains(uid))
            continue;
        hidden.insert(uid);
        pending << children.value(uid);
    }
    return hidden;
}

QSet<QString> ProjectCounts::hiddenProjects(int level, bool* ok) const
{
    *ok = true;
    if (level == kUniversalLevel)
        return QSet<QString>();
    // Most files protect no project above the level: their levels alone tell, without
    // the tree of every project (10,000 rows of a large file, at each context's count).
    bool levelsOk = false;
    const QVariantList levels = m_runner.column(
        QStringLiteral("select protectionlevel from nuprojects where protectionlevel is not null"), {}, &levelsOk);
    const bool anyHidden = std::any_of(levels.cbegin(), levels.cend(), [level](const QVariant& value) {
        return isHiddenAt(projectLevel(value), level);
    });
    // (A project without a level is shown at any level but a negative one.)
    if (levelsOk && !anyHidden && !isHiddenAt(0, level))
        return QSet<QString>();
    KySqlRows rows = m_runner.select(QStringLiteral("select uid, super_uid, protectionlevel from nuprojects"));
    *ok = rows.ok();
    KyTreeLinks links;
    QHash<QString, int> levelOf;
    while (rows.next()) {
        const QString uid = text(rows.value(0));
        if (links.addRow(uid, text(rows.value(1))) >= 0 && !levelOf.contains(uid))
            levelOf.insert(uid, projectLevel(rows.value(2)));
    }
    return hiddenProjects(links, levelOf, level);
}

// Walks up from a project; true when it or a project above it lies above the level.
bool ProjectCounts::isProjectHidden(const QString& projectUid, int level) const
{
    if (level == kUniversalLevel)
        return false;
    QSet<QString> visited;
    QString uid = projectUid;
    while (!uid.isEmpty() && !visited.contains(uid)) {
        visited.insert(uid);
        KySqlRows rows =
            m_runner.select(QStringLiteral("select super_uid, protectionlevel from nuprojects where uid=?"), { uid });
        if (!rows.next())
            return false;
        if (isHiddenAt(projectLevel(rows.value(1)), level))
            return true;
        uid = text(rows.value(0));
    }
    return false;
}

QString ProjectCounts::projectCount(const QString& projectUid, int level) const
{
    bool ok = false;
    QVariantList values;
    QString owner;
    // "id is not null" lets the count read nuitems_project_counts alone (see perProject),
    // which a planner given statistics also takes over the open tasks' index.
    if (projectUid == KyListIds::Inbox) {
        owner = QStringLiteral("nu.id is not null and ")
            + StrayProjects::inboxClause(QStringLiteral("nu.nuprojects_uid"), &values);
    } else {
        owner = QStringLiteral("nu.id is not null and nu.nuprojects_uid=?");
        values << projectUid;
    }
    values << level;
    const QVariant count = m_runner.value(QStringLiteral("select count(*) from nuitems nu where ") + owner
                                              + QStringLiteral(" and ") + kOpenTaskClause,
                                          values, &ok);
    if (!ok)
        return QString();
    const QString result = count.isValid() ? count.toString() : QString();
    if (!result.isEmpty() && result != QLatin1String("0") && isProjectHidden(projectUid, level))
        return QStringLiteral("0");
    return result;
}

QString ProjectCounts::contextCount(const QString& contextUid, int level) const
{
    bool hiddenOk = false;
    const QSet<QString> hidden = hiddenProjects(level, &hiddenOk);
    bool ok = false;
    const QHash<QString, qint64> counts = perContext(level, hidden, contextUid, &ok);
    return countText(counts, ok && hiddenOk, contextUid);
}
