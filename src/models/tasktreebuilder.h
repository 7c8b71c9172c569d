#ifndef TASKTREEBUILDER_H
#define TASKTREEBUILDER_H

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Places the rows of a list shown as a tree: each row under the row its parent link
// names, in the rows' own order. Works without recursion, whatever the depth.
//
// A row whose parent is not among the rows is not shown (its parent is filtered out
// or lives elsewhere). Stored parent links can form a cycle (a sync partner may send
// one): in a cycle the member with the lowest uid (plain text order) counts as if its
// parent link were empty, so it goes to the top and every row of the cycle shows once.
// A cycle can pass through rows the list does not hold; their links are asked for
// through the lookup, only for rows that do not reach the top otherwise and whose
// parent's uid is not lower than their own (those cannot be the lowest of a cycle).
class TaskTreeBuilder
{
public:
    // The parent links (uid -> parent uid, empty for none) of the given uids, and may
    // add those of rows further up; a uid that no task has is left out.
    using LinkLookup = std::function<QHash<QString, QString>(const QStringList& uids)>;

    static constexpr int Top = -1;
    static constexpr int Hidden = -2;

    // For each row, the index of the row it goes under, Top, or Hidden. With a
    // topParentUID the rows below that task form the top and no cycle rule applies.
    static QList<int> place(const QStringList& uids, const QStringList& parentUids,
                            const QString& topParentUID, const LinkLookup& lookup);

    // The member of each cycle among the links that counts as a top: the lowest uid.
    static QSet<QString> cycleHeads(const QHash<QString, QString>& links, const QStringList& starts);
};

#endif // TASKTREEBUILDER_H
