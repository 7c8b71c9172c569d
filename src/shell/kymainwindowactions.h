#ifndef KYMAINWINDOWACTIONS_H
#define KYMAINWINDOWACTIONS_H

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <variant>

class KyDashboardMenu;
class KyDatabaseHooks;
class KyEditCommands;
class KyFirstRun;
class KyListNavigator;
class KyMenuState;
class KyWindowCommands;
class NuActionDockWidget;
class NuProjectDockWidget;
class NuProjectTreeWidget;

// The main window's command set as one table, in menu order: the menus of the
// menu bar, and in each menu its actions (name, text, keys, picture, status tip,
// check state and the command its trigger runs), separators and submenus.
// The window makes each command's action from the table, owned by the controller
// or pane that carries it out, and gathers them by name.
class KyMainWindowActions
{
public:
    // A command carried out by a receiver of that type.
    template <class Receiver>
    using On = std::function<void(Receiver*)>;
    using Slot = std::variant<std::monostate, On<NuActionDockWidget>, On<NuProjectDockWidget>,
                              On<NuProjectTreeWidget>, On<KyEditCommands>, On<KyListNavigator>, On<KyMenuState>,
                              On<KyDashboardMenu>, On<KyWindowCommands>, On<KyDatabaseHooks>, On<KyFirstRun>>;
    using Actions = QHash<QString, QAction*>;

    enum class Kind { Action, Separator, Submenu };
    enum class Check { None, Off, On };
    // How a submenu comes to be: by its parent (the bar or a menu), or as a
    // menu of its own that its parent then takes in.
    enum class Made { ByParent, Separately };

    struct Row
    {
        Kind kind = Kind::Action;
        // The name of the menu that holds the row; null for the menu bar.
        const char* menu = nullptr;
        // The action's or submenu's name: the action's object name and the key the
        // window finds it by. Stable: tests and controllers look actions up by it.
        const char* name = nullptr;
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

    // The actions of the commands the receiver carries out, children of owner,
    // each triggering its command; by name.
    template <class Receiver>
    static Actions create(Receiver* receiver, QObject* owner)
    {
        Actions made;
        for (const Row& row : rows()) {
            const auto* command = std::get_if<On<Receiver>>(&row.slot);
            if (!command)
                continue;
            QAction* action = create(row, owner);
            QObject::connect(action, &QAction::triggered, receiver, [receiver, run = *command] { run(receiver); });
            made.insert(action->objectName(), action);
        }
        return made;
    }

private:
    static QAction* create(const Row& row, QObject* owner);
};

#endif // KYMAINWINDOWACTIONS_H
