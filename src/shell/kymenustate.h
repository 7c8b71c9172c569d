#ifndef KYMENUSTATE_H
#define KYMENUSTATE_H

#include <QObject>
#include <QPointer>

class KyCommandLookup;
class KyOSXSupport;
class KyUndoHistory;
class NuActionDockWidget;
class NuProjectDockWidget;
class QAction;
class QPushButton;
class QWidget;

// The View commands that change how the shown list looks (sort order, task-type
// filter, completed tasks, structure, reschedule bar), and the enabled states and
// check marks of the menus and the status bar's library buttons.
class KyMenuState : public QObject
{
    Q_OBJECT
public:
    // What the menus' states follow.
    struct Parts
    {
        // The window whose focus widget the Edit entries act on.
        QWidget* window = nullptr;
        // The window's actions and menus; filled before any state is set.
        const KyCommandLookup* commands = nullptr;
        NuActionDockWidget* pane = nullptr;
        NuProjectDockWidget* library = nullptr;
        KyOSXSupport* fullScreen = nullptr;
        const KyUndoHistory* undoHistory = nullptr;
        // The status bar's buttons that add and delete library rows.
        QPushButton* addButton = nullptr;
        QPushButton* deleteButton = nullptr;
    };

    explicit KyMenuState(const Parts& parts);

    // A newly shown list shows every task type: the three filter marks go.
    void clearTaskTypeFilters();

public slots:
    // -1 applies the stored order (KyItemSortSetting); the sort menu's mark follows.
    void setItemSorting(int order);
    void reviewSettingsChanged();
    void viewToggleAIDFilter();
    void viewToggleRescheduleBarTriggered();
    void viewToggleCompletedTriggered();
    // The action bar's buttons flip the menu's check mark first.
    void viewToggleCompletedButtonTriggered();
    void viewToggleTaskStructureTriggered();
    void viewToggleTaskStructureButtonTriggered();
    void filterCompletedRefresh();
    void filterTaskStructureRefresh();
    void filterShareRefresh();
    // Add Task, Add Action, Add Information and Add Decision act only where the shown
    // list takes new tasks.
    void addMenuRefresh();
    // The reschedule bar's check mark says whether the bar shows: its key (which
    // flips the mark) acts from the start, before View has ever opened.
    void rescheduleBarRefresh();
    void updateMenuView();
    // The Edit entries act on the window's focus widget: their state follows it.
    void updateMenuEdit();
    void updateMenuProject();
    void updateLibraryButtons();

private:
    // The widget of the window the Edit entries act on (null: none).
    QWidget* editTarget();

    QAction* action(const char* name) const;

    Parts m_parts;
    QPointer<QWidget> m_editTarget;
};

#endif // KYMENUSTATE_H
