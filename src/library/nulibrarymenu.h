#ifndef NULIBRARYMENU_H
#define NULIBRARYMENU_H

#include <QModelIndex>

class NuProjectTreeWidget;
class QMenu;
class QWidget;

// The right-click menu of a library row: its entries by row type, the check
// marks of a project's flag, folder type, status and run status, each entry
// connected to the tree's slot for it.
class NuLibraryMenu
{
public:
    // A new menu for row (invalid: no current row); the caller owns it.
    static QMenu* create(NuProjectTreeWidget* tree, const QModelIndex& row, QWidget* parent);
};

#endif // NULIBRARYMENU_H
