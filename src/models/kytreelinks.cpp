#include "kytreelinks.h"

int KyTreeLinks::addRow(const QString& uid, const QString& parentUid)
{
    if (uid.isEmpty())
        return -1;
    m_uids << uid;
    m_parents << parentUid;
    m_settled = false;
    return int(m_uids.size()) - 1;
}

QString KyTreeLinks::parentUid(int row) const
{
    settle();
    return m_cut.contains(m_uids.at(row)) ? QString() : m_parents.at(row);
}

QStringList KyTreeLinks::cycleBreaks() const
{
    settle();
    return m_cutOrder;
}

void KyTreeLinks::settle() const
{
    if (m_settled)
        return;
    m_settled = true;
    m_cut.clear();
    m_cutOrder.clear();
    m_children.clear();

    // Each uid has one parent (its first row's), so following parents from any
    // uid ends at the top, at an unknown uid, or in a cycle. Every uid is
    // followed once: linear in the number of rows.
    QHash<QString, QString> parentOf;
    parentOf.reserve(m_uids.size());
    for (int i = 0; i < m_uids.size(); ++i) {
        if (!parentOf.contains(m_uids.at(i)))
            parentOf.insert(m_uids.at(i), m_parents.at(i));
    }
    enum State : char { Open, OnPath, Done };
    QHash<QString, State> state;
    state.reserve(parentOf.size());
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it)
        state.insert(it.key(), Open);
    QStringList path;
    for (const QString& start : m_uids) {
        if (state.value(start) != Open)
            continue;
        path.clear();
        QString current = start;
        while (state.contains(current) && state.value(current) == Open) {
            state[current] = OnPath;
            path << current;
            current = parentOf.value(current);
        }
        if (state.contains(current) && state.value(current) == OnPath) {
            // current closes a cycle: the members are path[from..end].
            const qsizetype from = path.indexOf(current);
            QString lowest = path.at(from);
            for (qsizetype i = from + 1; i < path.size(); ++i) {
                if (path.at(i) < lowest)
                    lowest = path.at(i);
            }
            m_cut.insert(lowest);
            m_cutOrder << lowest;
        }
        for (const QString& uid : std::as_const(path))
            state[uid] = Done;
    }

    for (int i = 0; i < m_uids.size(); ++i)
        m_children[m_cut.contains(m_uids.at(i)) ? QString() : m_parents.at(i)] << i;
}

void KyTreeLinks::visit(const QString& startUid, const Visitor& visitor) const
{
    settle();
    struct Entry
    {
        int row;
        int parentRow;
        int depth;
    };
    QSet<QString> placed;
    placed.insert(startUid);
    QList<Entry> stack;
    auto pushChildren = [&](const QString& key, int parentRow, int depth) {
        const auto it = m_children.constFind(key);
        if (it == m_children.constEnd())
            return;
        for (qsizetype i = it->size() - 1; i >= 0; --i)
            stack.append(Entry { it->at(i), parentRow, depth });
    };
    pushChildren(startUid, -1, 0);
    while (!stack.isEmpty()) {
        const Entry entry = stack.takeLast();
        const QString& uid = m_uids.at(entry.row);
        if (placed.contains(uid))
            continue;
        placed.insert(uid);
        if (visitor(entry.row, entry.parentRow, entry.depth))
            pushChildren(uid, entry.row, entry.depth + 1);
    }
}
