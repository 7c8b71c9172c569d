#ifndef NUTASKDROPHIGHLIGHT_H
#define NUTASKDROPHIGHLIGHT_H

#include <QModelIndex>
#include <QRect>

class QPainter;
class QTreeView;

// The mark the task tree paints while something is dragged over it: a blue rounded
// frame over the row under the pointer, from the row's indentation to just before the
// right edge, or over the whole list when the pointer is over no row.
class NuTaskDropHighlight
{
public:
    // Viewport coordinates for a row. For no row, the tree's own size (frame included)
    // inset by one pixel at the top left and three at the bottom right.
    static QRect rectFor(const QTreeView* tree, const QModelIndex& target);
    // Paints on a painter open on the tree's viewport.
    static void paint(QPainter* painter, const QTreeView* tree, const QModelIndex& target);

    static constexpr int Indentation = 14;
};

#endif // NUTASKDROPHIGHLIGHT_H
