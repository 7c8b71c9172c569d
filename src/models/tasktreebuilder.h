#ifndef TASKTREEBUILDER_H
#define TASKTREEBUILDER_H

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Places the rows of a list shown as a tree: each row under the row its parent link
// names, in the rows' own order. Works without recursion, whatever the depth.
//
// Every row shows once. A row whose parent is not among the rows (completed, in the
// Trash, in another project, filtered out or gone) stands at the top, as a row without
// a parent does: the list holds it and counts it. Stored parent links can form a cycle
// (a sync partner may send one): in a cycle of rows the list holds, the member with
// the lowest uid (plain text order) counts as if its parent link were empty, so it
// goes to the top and every row of the cycle shows once.
class TaskTreeBuilder
{
public:
    static constexpr int Top = -1;
    static constexpr int Hidden = -2;

    // For each row, the index of the row it goes under, or Top. With a topParentUID
    // only the rows below that task show, those right below it at the top; the others
    // are Hidden, and no cycle rule applies.
    static QList<int> place(const QStringList& uids, const QStringList& parentUids,
                            const QString& topParentUID);

    // The member of each cycle among the links that counts as a top: the lowest uid.
    static QSet<QString> cycleHeads(const QHash<QString, QString>& links, const QStringList& starts);
};

#endif // TASKTREEBUILDER_H
