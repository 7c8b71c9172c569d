#ifndef NUTASKTREEVIEW_H
#define NUTASKTREEVIEW_H

#include <QModelIndex>
#include <QString>
#include <QTreeView>

#include "models/tasklistparams.h"

class NuActionDetailsViewDelegate;

// The task tree as its helpers (input, commands, drag and drop) use it: a tree view
// with the list it shows, its row delegate and its in-place editor. NuActionTreeWidget
// is the tree; its helpers are given it as this, so they need not know the class
// that owns them.
class NuTaskTreeView : public QTreeView
{
public:
    using QTreeView::QTreeView;

    virtual NuActionDetailsViewDelegate* actionDelegate() const = 0;
    virtual QString currentProjectUID() const = 0;
    virtual TaskListParams::Kind currentProjectListKind() const = 0;

    // The in-place editor open in the view, or nullptr.
    virtual QWidget* openEditor() const = 0;
    // What the open editor holds is saved, and the editor closed, before rows change.
    virtual void prepareModelChange() = 0;
    // No row current or selected any more (the editor saved first).
    virtual void deselectCurrentIndex() = 0;
    // Shows the sub-tasks, down to a bounded depth.
    virtual void expandParentRows() = 0;
    // Measures one row again (its editor opened or closed) without laying out the others.
    virtual void relayoutRow(const QModelIndex& index) = 0;
};

#endif // NUTASKTREEVIEW_H
