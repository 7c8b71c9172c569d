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

KyDescendantWalk::KyDescendantWalk(const QString& tableName, const KySqlRunner& runner)
    : m_table(tableName), m_runner(runner), m_walkable(isWalkable(tableName))
{
}

bool KyDescendantWalk::isWalkable(const QString& tableName)
{
    return KySchema::isColumn(tableName, QStringLiteral("id"))
        && KySchema::isColumn(tableName, QStringLiteral("uid"))
        && KySchema::isColumn(tableName, QStringLiteral("super_uid"));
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

    // Breadth first from the roots; the visited set drops the links that
    // close a cycle and duplicate uids.
    QStringList result;
    QStringList level = roots;
    while (!level.isEmpty()) {
        QStringList next;
        for (const QString& parent : std::as_const(level)) {
            auto it = children.find(parent);
            if (it == children.end())
                continue;
            QStringList kids = *it;
            children.erase(it);
            std::sort(kids.begin(), kids.end());
            for (const QString& kid : std::as_const(kids)) {
                if (visited.contains(kid))
                    continue;
                visited.insert(kid);
                result << kid;
                next << kid;
            }
        }
        level.swap(next);
    }
    if (ok)
        *ok = true;
    return result;
}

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
        const QStringList kids = *it;
        children.erase(it);
        for (auto kid = kids.crbegin(); kid != kids.crend(); ++kid) {
            if (visited.contains(*kid))
                continue;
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
        const QStringList chunk = roots.mid(start, kRootsPerStatement);
        QVariantList values;
        QStringList marks;
        for (const QString& uid : chunk) {
            values << uid;
            marks << QStringLiteral("?");
        }
        const QString sql =
            QStringLiteral("with recursive walk(id, uid, super_uid) as ("
                           " select id, uid, super_uid from %1 where super_uid in (%2)"
                           " union"
                           " select t.id, t.uid, t.super_uid from %1 t join walk w on t.super_uid = w.uid"
                           " where w.uid <> '')"
                           " select uid, super_uid from walk order by id")
                .arg(m_table, marks.join(QLatin1Char(',')));
        KySqlRows rows = m_runner.select(sql, values);
        if (!rows.ok()) {
            kyDebug() << "KyDescendantWalk" << m_table << rows.errorText();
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

bool KyDescendantWalk::isBelow(const QString& candidateUid, const QString& uid, bool* ok) const
{
    if (candidateUid.isEmpty() || uid.isEmpty()) {
        if (ok)
            *ok = m_walkable;
        return false;
    }
    return descendants(uid, ok).contains(candidateUid);
}
