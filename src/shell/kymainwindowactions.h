#ifndef KYMAINWINDOWACTIONS_H
#define KYMAINWINDOWACTIONS_H

#include <QKeySequence>
#include <QList>

#include <variant>

class MainWindow;
class NuActionDockWidget;
class NuProjectDockWidget;
class NuProjectTreeWidget;
class QAction;
class QMenu;

// The main window's command set as one table, in menu order: the menus of the
// menu bar, and in each menu its actions (text, keys, picture, status tip,
// check state and the slot its trigger reaches), separators and submenus.
// The window creates its actions, fills its menus and connects them from it.
class KyMainWindowActions
{
public:
    using WindowSlot = void (MainWindow::*)();
    using PaneSlot = void (NuActionDockWidget::*)();
    using LibrarySlot = void (NuProjectDockWidget::*)();
    using LibraryTreeSlot = void (NuProjectTreeWidget::*)();
    // For a slot that takes arguments.
    using Call = void (*)(MainWindow*);
    using Slot = std::variant<std::monostate, WindowSlot, PaneSlot, LibrarySlot, LibraryTreeSlot, Call>;

    enum class Kind { Action, Separator, Submenu };
    enum class Check { None, Off, On };
    // How a submenu comes to be: by its parent (the bar or a menu), or as a
    // menu of its own that its parent then takes in.
    enum class Made { ByParent, Separately };

    struct Row
    {
        Kind kind = Kind::Action;
        // The menu that holds the row; null for the menu bar.
        QMenu* MainWindow::*menu = nullptr;
        QAction* MainWindow::*action = nullptr;
        QMenu* MainWindow::*submenu = nullptr;
        // Action text or menu title, untranslated (translated in the window's context).
        const char* text = nullptr;
        // A key-sequence text, or a standard key when the text is null.
        const char* shortcut = nullptr;
        QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey;
        // A further keystroke for layouts on which the first one cannot be typed.
        const char* extraShortcut = nullptr;
        const char* icon = nullptr;
        const char* iconText = nullptr;
        const char* statusTip = nullptr;
        Check check = Check::None;
        bool enabled = true;
        Slot slot;
        Made made = Made::ByParent;
        // Only where the platform has native full-screen windows.
        bool fullScreenOnly = false;
    };

    static const QList<Row>& rows();
};

#endif // KYMAINWINDOWACTIONS_H
