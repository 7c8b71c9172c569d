/*
 * Works out and paints the frame that marks a drop's target, on one row or, without a usable row,
 * around the whole tree.
 */
#include "tasklist/nutaskdrophighlight.h"

#include <QPainter>
#include <QTreeView>

QRect NuTaskDropHighlight::rectFor(const QTreeView* tree, const QModelIndex& target)
{
    if (!tree)
        return QRect();
    // An index of another model has no rectangle in this tree, so it counts as no row.
    if (!target.isValid() || target.model() != tree->model())
        return QRect(1, 1, tree->width() - 4, tree->height() - 4);
    int depth = 0;
    for (QModelIndex above = target.parent(); above.isValid(); above = above.parent())
        ++depth;
    const QRect row = tree->visualRect(target);
    // At depth 2 in a viewport 300 wide, left is 33 and width 264, ending 3 pixels short of the
    // edge.
    return QRect(5 + Indentation * depth, row.top() + 2, tree->viewport()->width() - 8 - Indentation * depth,
                 row.height() - 3);
}

void NuTaskDropHighlight::paint(QPainter* painter, const QTreeView* tree, const QModelIndex& target)
{
    if (!painter || !tree)
        return;
    const QColor blue(88, 107, 218);
    painter->save();
    painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter->setPen(QPen(blue, 2));
    QColor fill = blue;
    fill.setAlpha(25);
    painter->setBrush(fill);
    painter->drawRoundedRect(rectFor(tree, target), 3, 3, Qt::AbsoluteSize);
    painter->restore();
}
