/*
 * Turns a flat list of uid and parent uid pairs into child lists that can be walked without
 * recursion. addRow only collects; the first question asked afterwards runs settle, which resolves
 * parents to row numbers, cuts cycles and sorts the rows into children, top rows and orphans. A
 * later addRow makes the next question build all of it again.
 */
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
    // The cut belongs to the uid, so it is looked up by first row and holds for repeated rows too.
    return m_cut.at(m_first.at(row)) ? QString() : m_parents.at(row);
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
    const int count = int(m_uids.size());
    m_firstRow.clear();
    m_firstRow.reserve(count);
    // Going backwards lets an earlier row overwrite a later one, so the first row of a repeated
    // uid stays in the hash.
    for (int row = count - 1; row >= 0; --row)
        m_firstRow.insert(m_uids.at(row), row);
    m_first = QList<int>(count);
    for (int row = 0; row < count; ++row)
        m_first[row] = m_firstRow.value(m_uids.at(row));
    m_parentRow = QList<int>(count, -1);
    for (int row = 0; row < count; ++row) {
        if (!m_parents.at(row).isEmpty())
            m_parentRow[row] = m_firstRow.value(m_parents.at(row), -1);
    }

    // Each uid has one parent (its first row's), so following parents from any
    // row ends at the top, at an unknown uid, or in a cycle. Every row is
    // followed once: linear in the number of rows.
    enum State : char { Open, OnPath, Done };
    QList<State> state(count, Open);
    m_cut = QList<bool>(count, false);
    m_cutOrder.clear();
    QList<int> path;
    for (int start = 0; start < count; ++start) {
        // Repeated rows have no walk of their own, as parents resolve to first rows only.
        if (state.at(start) != Open || m_first.at(start) != start)
            continue;
        path.clear();
        int current = start;
        while (current >= 0 && state.at(current) == Open) {
            state[current] = OnPath;
            path << current;
            current = m_parentRow.at(current);
        }
        // OnPath here can only mean this walk met itself; a Done row belongs to an earlier walk,
        // whose cycle is already cut. With a below b, b below c and c below b, the path is a, b, c
        // and current is b: the cycle is b and c, b is cut, and a stays below b.
        if (current >= 0 && state.at(current) == OnPath) {
            // current closes a cycle: the members are path[from..end].
            const qsizetype from = path.indexOf(current);
            int lowest = path.at(from);
            for (qsizetype i = from + 1; i < path.size(); ++i) {
                if (m_uids.at(path.at(i)) < m_uids.at(lowest))
                    lowest = path.at(i);
            }
            m_cut[lowest] = true;
            m_cutOrder << m_uids.at(lowest);
        }
        for (int row : std::as_const(path))
            state[row] = Done;
    }

    m_children = QList<QList<int>>(count);
    m_topRows.clear();
    m_orphans.clear();
    // Repeated rows are filed here as well, each under its own parent; visit later shows just one
    // per uid.
    for (int row = 0; row < count; ++row) {
        if (m_cut.at(m_first.at(row)) || m_parents.at(row).isEmpty())
            m_topRows << row;
        else if (m_parentRow.at(row) >= 0)
            m_children[m_parentRow.at(row)] << row;
        else
            m_orphans[m_parents.at(row)] << row;
    }
}

// Works from a stack of rows still to show; an unknown startUid yields the rows that name it as
// their parent.
void KyTreeLinks::visit(const QString& startUid, const Visitor& visitor) const
{
    settle();
    struct Entry
    {
        int row;
        int parentRow;
        int depth;
    };
    // Placed marks go by a uid's first row, so a repeated uid shows once.
    QList<bool> placed(m_uids.size(), false);
    QList<Entry> stack;
    auto push = [&](const QList<int>& rows, int parentRow, int depth) {
        // Pushed last to first, so that takeLast hands out the first sibling first.
        for (qsizetype i = rows.size() - 1; i >= 0; --i)
            stack.append(Entry { rows.at(i), parentRow, depth });
    };
    if (startUid.isEmpty()) {
        push(m_topRows, -1, 0);
    } else if (m_firstRow.contains(startUid)) {
        const int first = m_firstRow.value(startUid);
        // Marked at once, since a repeated row of the start's uid may lie below it.
        placed[first] = true;
        push(m_children.at(first), -1, 0);
    } else {
        push(m_orphans.value(startUid), -1, 0);
    }
    while (!stack.isEmpty()) {
        const Entry entry = stack.takeLast();
        const int first = m_first.at(entry.row);
        if (placed.at(first))
            continue;
        // Marked before the visitor answers: a uid whose children were declined is not offered
        // again by a repeated row.
        placed[first] = true;
        if (visitor(entry.row, entry.parentRow, entry.depth))
            push(m_children.at(first), entry.row, entry.depth + 1);
    }
}
