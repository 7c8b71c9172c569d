#ifndef KYTREEEXPANSION_H
#define KYTREEEXPANSION_H

#include <QModelIndex>

class QTreeView;

// Opens the rows of a tree view without following stored depth for ever. Data
// that arrives by sync or import may nest tens of thousands of levels; the view
// lays out every expanded row below an expanded parent by recursion, so an
// unbounded expansion overflows the stack. Rows deeper than the bound start
// closed.
class KyTreeExpansion
{
public:
    // Deeper than any tree a person builds by hand, shallow enough for the view.
    static constexpr int MaxExpandedDepth = 64;

    // Expands every row with children down to MaxExpandedDepth levels below the
    // root, walking the model without recursion.
    static void expandToBoundedDepth(QTreeView* view);
    // The same for the top-level rows first to last only.
    static void expandToBoundedDepth(QTreeView* view, int first, int last);

    // The row itself when the view may open all its parents (they lie within the
    // bound), else its ancestor at the deepest level the bound allows. Scrolling
    // to a row opens every parent it has.
    static QModelIndex reachableRow(const QModelIndex& index);
};

#endif // KYTREEEXPANSION_H
