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
    return KySchema::isColumn(tableName, QStringLiteral("uid"))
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

    // Every (uid, parent) link below the roots, gathered by the database. An
    // empty uid leads nowhere: it would otherwise pick up every top-level row.
    QHash<QString, QStringList> children;
    for (int start = 0; start < roots.size(); start += kRootsPerStatement) {
        const QStringList chunk = roots.mid(start, kRootsPerStatement);
        QVariantList values;
        QStringList marks;
        for (const QString& uid : chunk) {
            values << uid;
            marks << QStringLiteral("?");
        }
        const QString sql =
            QStringLiteral("with recursive walk(uid, super_uid) as ("
                           " select uid, super_uid from %1 where super_uid in (%2)"
                           " union"
                           " select t.uid, t.super_uid from %1 t join walk w on t.super_uid = w.uid"
                           " where w.uid <> '')"
                           " select uid, super_uid from walk")
                .arg(m_table, marks.join(QLatin1Char(',')));
        KySqlRows rows = m_runner.select(sql, values);
        if (!rows.ok()) {
            kyDebug() << "KyDescendantWalk" << m_table << rows.errorText();
            return QStringList();
        }
        while (rows.next()) {
            const QString uid = rows.value(0).toString();
            if (!uid.isEmpty())
                children[rows.value(1).toString()] << uid;
        }
    }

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

bool KyDescendantWalk::isBelow(const QString& candidateUid, const QString& uid, bool* ok) const
{
    if (candidateUid.isEmpty() || uid.isEmpty()) {
        if (ok)
            *ok = m_walkable;
        return false;
    }
    return descendants(uid, ok).contains(candidateUid);
}
