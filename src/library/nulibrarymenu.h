#ifndef NULIBRARYMENU_H
#define NULIBRARYMENU_H

#include <QMenu>
#include <QModelIndex>

// The right-click menu of a library row: its entries by row type and the check
// marks of a project's flag, folder type, status and run status. It says which
// entry was chosen by its signal; the tree carries it out.
class NuLibraryMenu : public QMenu
{
    Q_OBJECT
public:
    enum Entry {
        Rename,
        AddProject,
        AddContext,
        Delete,
        MoveAllCompletedToTrash,
        EmptyTrash,
        ToggleFlag,
        TypeProject,
        TypeFolder,
        TypeMeeting,
        StatusGreen,
        StatusYellow,
        StatusRed,
        RunActive,
        RunOnHold,
        RunCancelled,
        RunCompleted,
    };
    Q_ENUM(Entry)

    // The menu of row (invalid: no current row).
    NuLibraryMenu(const QModelIndex& row, QWidget* parent);

signals:
    void chosen(NuLibraryMenu::Entry entry);

private:
    QAction* entry(QMenu* menu, const QString& text, Entry chosenEntry);
    QAction* checkEntry(QMenu* menu, const QString& text, bool checked, Entry chosenEntry);
    void addEntries();
    void projectSubmenus(const QModelIndex& row);
};

#endif // NULIBRARYMENU_H
