/*
 * Finds the uids of the rows below given roots by following parent links within one table. Both
 * walks let gatherLinks() fetch the links with a recursive query into a map from parent uid to
 * child uids, then order them in memory with an explicit stack. descendants() takes several roots
 * and sorts siblings by uid, while descendantsDepthFirst() takes one root and keeps siblings in
 * row id order. The ok flag tells an empty subtree from a failed query or a table that cannot be
 * walked.
 */
#include "kydescendantwalk.h"

#include "kydebug.h"
#include "kyschema.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Roots per statement: well below every driver's limit of bound values.
constexpr int kRootsPerStatement = 400;

} // namespace

KyDescendantWalk::KyDescendantWalk(const QString& tableName, const KySqlRunner& runner,
                                   const QString& parentColumn)
    : m_table(tableName), m_parentColumn(parentColumn), m_runner(runner),
      m_walkable(isWalkable(tableName, parentColumn))
{
}

// Table and column names go into the SQL as text, since they cannot be bound, so they are checked
// against the schema here. uid is refused as parent column because each row would then be its own
// parent.
bool KyDescendantWalk::isWalkable(const QString& tableName, const QString& parentColumn)
{
    return KySchema::isColumn(tableName, QStringLiteral("id"))
        && KySchema::isColumn(tableName, QStringLiteral("uid")) && parentColumn != QLatin1String("uid")
        && KySchema::isColumn(tableName, parentColumn);
}

QStringList KyDescendantWalk::descendants(const QString& rootUid, bool* ok) const
{
    return descendants(QStringList { rootUid }, ok);
}

QStringList KyDescendantWalk::descendants(const QStringList& rootUids, bool* ok) const
{
    if (ok)
        *ok = false;
    if (!m_walkable)
        return QStringList();

    // Marking the roots now keeps them out of the result even when one lies below another: roots A
    // and B with links A to B to C give just C.
    QStringList roots;
    QSet<QString> visited;
    for (const QString& uid : rootUids) {
        if (!uid.isEmpty() && !visited.contains(uid)) {
            visited.insert(uid);
            roots << uid;
        }
    }

    QHash<QString, QStringList> children;
    if (!gatherLinks(roots, &children))
        return QStringList();

    // Depth first from the roots with an explicit stack. A row is marked when
    // it is taken, so a link that closes a cycle or repeats a uid is dropped.
    for (auto it = children.begin(); it != children.end(); ++it)
        std::sort(it->begin(), it->end());
    struct Entry
    {
        QString uid;
        // Roots are marked as visited from the start, so without this flag they would be dropped
        // before their children were looked at.
        bool root;
    };
    QList<Entry> stack;
    for (qsizetype r = roots.size() - 1; r >= 0; --r)
        stack.append(Entry { roots.at(r), true });
    QStringList result;
    while (!stack.isEmpty()) {
        const Entry entry = stack.takeLast();
        if (!entry.root) {
            if (visited.contains(entry.uid))
                continue;
            visited.insert(entry.uid);
            result << entry.uid;
        }
        const auto it = children.constFind(entry.uid);
        if (it == children.constEnd())
            continue;
        // Pushed backwards because the stack takes the last entry first: children a and b go on as
        // b, a, so a and its subtree come out before b.
        for (qsizetype i = it->size() - 1; i >= 0; --i) {
            if (!visited.contains(it->at(i)))
                stack.append(Entry { it->at(i), false });
        }
    }
    if (ok)
        *ok = true;
    return result;
}

// An empty root leaves ok false here, whereas descendants() skips empty uids and still reports
// success.
QStringList KyDescendantWalk::descendantsDepthFirst(const QString& rootUid, bool* ok) const
{
    if (ok)
        *ok = false;
    if (!m_walkable || rootUid.isEmpty())
        return QStringList();
    QHash<QString, QStringList> children;
    if (!gatherLinks({rootUid}, &children))
        return QStringList();

    // An explicit stack instead of recursion; the visited set drops the links
    // that close a cycle and duplicate uids.
    QStringList result;
    QSet<QString> visited{rootUid};
    QStringList stack{rootUid};
    while (!stack.isEmpty()) {
        const QString parent = stack.takeLast();
        if (parent != rootUid)
            result << parent;
        auto it = children.find(parent);
        if (it == children.end())
            continue;
        // Copied because erase() destroys the list in the map.
        const QStringList kids = *it;
        children.erase(it);
        for (auto kid = kids.crbegin(); kid != kids.crend(); ++kid) {
            if (visited.contains(*kid))
                continue;
            // Marked when pushed, not when taken as in descendants(). With links root to X and Y,
            // and X to Y and Z, this gives X, Z, Y where descendants() gives X, Y, Z.
            visited.insert(*kid);
            stack << *kid;
        }
    }
    if (ok)
        *ok = true;
    return result;
}

bool KyDescendantWalk::gatherLinks(const QStringList& roots,
                                   QHash<QString, QStringList>* children) const
{
    // Every (uid, parent) link below the roots, gathered by the database, in the
    // order the rows were stored. An empty uid leads nowhere: it would otherwise
    // pick up every top-level row.
    for (int start = 0; start < roots.size(); start += kRootsPerStatement) {
        // 900 roots make three statements of 400, 400 and 100. Overlapping subtrees can deliver a
        // link twice; the callers' visited sets drop the repeat.
        const QStringList chunk = roots.mid(start, kRootsPerStatement);
        QVariantList values;
        QStringList marks;
        for (const QString& uid : chunk) {
            values << uid;
            marks << QStringLiteral("?");
        }
        // The plain union discards rows already found, which ends the recursion when the links
        // form a cycle; union all would go round for ever.
        const QString sql =
            QStringLiteral("with recursive walk(id, uid, parent) as ("
                           " select id, uid, %3 from %1 where %3 in (%2)"
                           " union"
                           " select t.id, t.uid, t.%3 from %1 t join walk w on t.%3 = w.uid"
                           " where w.uid <> '')"
                           " select uid, parent from walk order by id")
                .arg(m_table, marks.join(QLatin1Char(',')), m_parentColumn);
        KySqlRows rows = m_runner.select(sql, values);
        if (!rows.ok()) {
            kyDebug() << "KyDescendantWalk" << m_table << rows.errorText();
            // The map may hold links of earlier chunks by now, so callers must discard it.
            return false;
        }
        while (rows.next()) {
            const QString uid = rows.value(0).toString();
            if (!uid.isEmpty())
                (*children)[rows.value(1).toString()] << uid;
        }
    }

    return true;
}

// A uid is not below itself, since the walk leaves its root out. With an empty uid no query runs,
// and ok tells only whether the table can be walked.
bool KyDescendantWalk::isBelow(const QString& candidateUid, const QString& uid, bool* ok) const
{
    if (candidateUid.isEmpty() || uid.isEmpty()) {
        if (ok)
            *ok = m_walkable;
        return false;
    }
    return descendants(uid, ok).contains(candidateUid);
}
