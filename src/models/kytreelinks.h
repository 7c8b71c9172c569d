#ifndef KYTREELINKS_H
#define KYTREELINKS_H

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The parent links of rows read from a table (projects, contexts, tasks),
// shaped for building a tree without recursion.
//
// Stored links may form cycles (a sync partner can send them). The rule that
// every tree of the program follows: in a cycle, the member with the lowest
// uid (plain text order) is treated as if its parent link were empty, so it
// shows at the top level and every member of the cycle appears exactly once.
class KyTreeLinks
{
public:
    // Adds one row in sibling order; an empty parentUid marks a top-level row.
    // Rows without a uid are kept out: nothing could hang below them.
    // Answers the row's number, or -1 when it was kept out.
    int addRow(const QString& uid, const QString& parentUid);

    int rowCount() const { return int(m_uids.size()); }
    QString uid(int row) const { return m_uids.at(row); }
    // The parent after the cycle rule: empty for a top-level row.
    QString parentUid(int row) const;

    // The uids whose link the cycle rule cut, in the order they were found.
    QStringList cycleBreaks() const;

    // Visits the rows below startUid (the top level when empty) depth first:
    // a row before its children, siblings in the order they were added, each
    // uid once. visit gets the row, the row of its parent (-1 directly below
    // the start) and its depth below the start (0 first), and answers whether
    // to go down into the row's children.
    using Visitor = std::function<bool(int row, int parentRow, int depth)>;
    void visit(const QString& startUid, const Visitor& visitor) const;

private:
    void settle() const;

    QStringList m_uids;
    QStringList m_parents;
    // Built on first use after the last addRow. Rows are numbered in order of
    // adding; a uid's first row stands for it as a parent.
    mutable bool m_settled = false;
    mutable QHash<QString, int> m_firstRow;
    mutable QList<int> m_first;             // each row's first row of its uid
    mutable QList<int> m_parentRow;         // -1: top level or unknown parent
    mutable QList<bool> m_cut;
    mutable QStringList m_cutOrder;
    mutable QList<QList<int>> m_children;   // by first row
    mutable QList<int> m_topRows;
    mutable QHash<QString, QList<int>> m_orphans; // rows whose parent uid is not a row
};

#endif // KYTREELINKS_H
