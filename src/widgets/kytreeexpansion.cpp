/*
 * Expands tree rows from an explicit stack of index and depth pairs, and maps a row that lies too
 * deep to its ancestor with exactly MaxExpandedDepth parents, so both sides agree on how deep the
 * view may open.
 */
#include "kytreeexpansion.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPair>
#include <QTreeView>

void KyTreeExpansion::expandToBoundedDepth(QTreeView* view)
{
    expandToBoundedDepth(view, 0, -1);
}

void KyTreeExpansion::expandToBoundedDepth(QTreeView* view, int first, int last)
{
    if (!view || !view->model())
        return;
    QAbstractItemModel* model = view->model();
    // Before the next layout, expanding only records the row.
    QList<QPair<QModelIndex, int>> pending { { QModelIndex(), 0 } };
    while (!pending.isEmpty()) {
        const auto [parent, depth] = pending.takeLast();
        if (parent.isValid())
            view->expand(parent);
        if (depth >= MaxExpandedDepth)
            continue;
        const int count = model->rowCount(parent);
        const bool top = !parent.isValid();
        const int from = top ? qMax(0, first) : 0;
        // A negative last means no upper limit; nested rows are taken in full.
        const int to = top && last >= 0 ? qMin(count - 1, last) : count - 1;
        for (int row = from; row <= to; ++row) {
            const QModelIndex child = model->index(row, 0, parent);
            if (model->flags(child) & Qt::ItemNeverHasChildren || !model->hasChildren(child))
                continue;
            pending.append({ child, depth + 1 });
        }
    }
}

QModelIndex KyTreeExpansion::reachableRow(const QModelIndex& index)
{
    // The chain of parents, at most one more than the bound: enough to tell.
    QList<QModelIndex> chain;
    for (QModelIndex at = index; at.isValid(); at = at.parent()) {
        chain.append(at);
        // Dropping the front discards the deepest row, so the front ends at the one with 64
        // parents: a row with 70 parents yields its ancestor six levels up.
        if (chain.size() > MaxExpandedDepth + 1)
            chain.removeFirst();
    }
    if (chain.isEmpty() || chain.first() == index)
        return index;
    return chain.first();
}
