// TEST_TIMEOUT: 300
#include "appbadgelabel.h"
#include "fixturetree.h"
#include "librarybeside.h"
#include "testdatabase.h"
#include "testsql.h"
#include "testenvironment.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "platform/kyappbadge.h"
#include "panels/kyhelpviewer.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucalendarinspector.h"
#include "panels/nucollectiondetailsinspector.h"
#include "panels/nupanelhost.h"
#include "panels/nuprotectionlevelinspector.h"
#include "panels/nurepeatinspector.h"
#include "platform/kyosxsupport.h"
#include "storage/kyclock.h"
#include "storage/kyreschedulebarsetting.h"
#include "preferences/preferencesdialog.h"
#include "shell/kyclickhereoverlay.h"
#include "shell/kymainwindowactions.h"
#include "shell/mainwindow.h"
#include "sync/nubonjourbrowser.h"
#include "tasklist/nuactiondockwidget.h"
#include "widgets/kydatesegmentcontrol.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kysearchfield.h"
#include "widgets/nuactiondetailsviewdelegate.h"

#include <QAction>
#include <QDockWidget>
#include <QPointer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>

#include <variant>

// Drives real main windows against a test database and compares what they show and store with
// fixed expectations. One hand-written table of menu entries serves two checks that run in
// opposite directions: from the table to the built menus and the command table behind them, and
// from the command table back to the expected entries. The other tests trigger actions, emit pane
// signals or close the window, then read the result from the panes, QSettings, the SQL tables or
// the file system. Settings outlive a window, so they are cleared before each test, and a test
// that needs a finished first run must store that before it builds its window.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // A finished first run, so that the saved geometry is not replaced at start.
    static void finishFirstRun()
    {
        // The value is stored as the text "1", the same form that firstRunOverlayFlow reads back
        // after the first run has ended. It only has an effect on windows built after this call,
        // so call it before constructing MainWindow.
        QSettings settings;
        settings.setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        settings.sync();
    }

    // Finds an entry by its exact text, with the ampersand of the mnemonic and any trailing dots
    // included, so "Quit" does not find "&Quit". The first match wins, and null means that no
    // entry has that text.
    static QAction* entry(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // Walks from a menu bar title down through submenus, one part of the path at a time.
    // "&View/&Sort Order" takes the menu of the "&View" title, then looks in it for the entry
    // "&Sort Order" and returns that entry's submenu. The result is null when a part is not found
    // or when the entry found opens no submenu, so callers have to check it.
    static QMenu* menuByPath(MainWindow& window, const QString& path)
    {
        // The slash separates levels, so a menu whose own title holds a slash can't be reached
        // this way. Entries may contain one, as "&Add Collection/Context" does, because they are
        // addressed by position and not by path.
        const QStringList parts = path.split(QLatin1Char('/'));
        QMenu* menu = nullptr;
        for (QAction* top : window.menuBar()->actions()) {
            if (top->text() == parts.first())
                menu = top->menu();
        }
        // Starts at 1 because the menu bar loop has already used part 0. The test of menu in the
        // condition ends the walk at the first level that fails, before entry() would read through
        // a null pointer.
        for (int i = 1; menu && i < parts.size(); ++i) {
            QAction* sub = entry(menu, parts.at(i));
            menu = sub ? sub->menu() : nullptr;
        }
        return menu;
    }


    void construction_data() { TestDatabase::addDriverColumn(); }
    void construction()
    {
        MERIVON_TEST_DATABASE(tdb);
        MainWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Merivon"));

        // The window's own menu bar, so that the menus show on Linux.
        QVERIFY(window.menuBar());
        QVERIFY(!window.menuBar()->isNativeMenuBar());
        QStringList titles;
        for (QAction* action : window.menuBar()->actions())
            titles << (action->isSeparator() ? QStringLiteral("|") : action->text());
        QCOMPARE(titles, QStringList({ "&File", "&Edit", "&View", "&Project", "&Item", "&Share", "&Window", "|",
                                       "&Help" }));

        QCOMPARE(window.centralWidget(), static_cast<QWidget*>(window.actionDock()));
        QCOMPARE(window.dockWidgetArea(window.projectDockWidget()), Qt::LeftDockWidgetArea);
        QCOMPARE(window.projectDockWidget()->widget(), static_cast<QWidget*>(window.projectDock()));
        QVERIFY(window.projectDock()->minimumWidth() >= 160);

        // The library holds the four headers with the fixed entries from the database.
        ProjectModel* library = window.projectDock()->projectModel();
        QVERIFY(library);
        QCOMPARE(library->rowCount(QModelIndex()), 4);
        const QModelIndex focus = library->index(0, 0, QModelIndex());
        QCOMPARE(library->index(0, 2, focus).data().toString(), QStringLiteral("GLOBAL INBOX"));
        const QModelIndex archive = library->index(3, 0, QModelIndex());
        QCOMPARE(library->index(1, 2, archive).data().toString(), QStringLiteral("GLOBAL DELETED"));

        // The Inbox is open and current in the library.
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(window.projectDock()->currentIndexUID(), QStringLiteral("GLOBAL INBOX"));
        QVERIFY(window.actionDock()->actionModel());

        // Five status bar buttons, each with its picture.
        QCOMPARE(window.statusBarButtons().size(), 5);
        for (QPushButton* button : window.statusBarButtons()) {
            QVERIFY(button->isFlat());
            QVERIFY(!button->icon().isNull());
            QVERIFY(button->text().isEmpty());
        }
        QCOMPARE(window.statusBarButtons().at(2)->iconSize(), QSize(26, 16));

        QVERIFY(window.dayBreak()->timer() && window.dayBreak()->timer()->isActive());
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontShowIconsInMenus));
    }

    // Every menu entry as the user meets it: menu, place (separators counted), text,
    // keys, status tip, picture and check state (-1 not checkable, 0 off, 1 on).
    struct Expected
    {
        QString menu;
        // An index into QMenu::actions(), where separators and submenu entries take up numbers
        // too. Inserting one entry therefore shifts the position of every later row of that menu
        // in expectedEntries().
        int position;
        QString text;
        QKeySequence shortcut;
        QString statusTip;
        bool hasIcon;
        int check;
    };
    static QList<Expected> expectedEntries()
    {
        QList<Expected> entries;
        // Turns the plain literals of a row into an Expected, so that each entry below stays on
        // one line. The arguments follow the order of the struct's fields, and the last two are
        // the picture flag and the check state.
        auto row = [&entries](const char* menu, int position, const char* text, const QKeySequence& shortcut,
                              const char* tip, bool icon, int check) {
            entries.append({ QString::fromUtf8(menu), position, QString::fromUtf8(text), shortcut,
                             QString::fromUtf8(tip), icon, check });
        };
        // An empty sequence, which equals the shortcut() of an action that has no keys. Passing it
        // states that the entry must have no shortcut, and it does not skip the comparison.
        const QKeySequence none;
        // The "&File" rows leave out indexes 4, 7, 9, 12 and 15. These five gaps and the twelve
        // rows make up the 17 places that menuLayout counts, so an entry added to this menu
        // changes the number there as well.
        row("&File", 0, "&Add Task", QKeySequence("Ctrl++"), "Adds a new Task to the currently selected Collection. Task type is derived from the Project Defaults", true, -1);
        row("&File", 1, "&Add Action", none, "Adds a new Action Item to the currently selected Collection", true, -1);
        row("&File", 2, "&Add Information", none, "Adds a new Information Item to the currently selected Collection", true, -1);
        row("&File", 3, "&Add Decision", none, "Adds a new Decision Item to the currently selected Collection", true, -1);
        row("&File", 5, "Add &Project", QKeySequence("Ctrl+Shift+N"), "Create a new Project", true, -1);
        row("&File", 6, "Add &Context", QKeySequence("Alt+Ctrl+Shift+N"), "Create a new Context", true, -1);
        row("&File", 8, "Import...", QKeySequence("Ctrl+Alt+I"), "Import Tasks and Projects from other Applications", true, -1);
        // Given as a standard key and not as text, so the expected keys are whatever Qt assigns to
        // New on the running platform. Rows with a literal such as "Ctrl+W" expect the same
        // sequence wherever the test runs.
        row("&File", 10, "&New Window", QKeySequence(QKeySequence::New), "Create a new Taskling Window", false, -1);
        row("&File", 11, "Close Window", QKeySequence("Ctrl+W"), "Close", false, -1);
        row("&File", 13, "&Page Setup...", QKeySequence("Ctrl+Shift+P"), "Show Page Setup dialog to configure Print output", true, -1);
        row("&File", 14, "&Print...", QKeySequence(QKeySequence::Print), "Print current List", true, -1);
        row("&File", 16, "&Quit", QKeySequence("Ctrl+Q"), "Quit the Application", false, -1);

        row("&Edit", 0, "&Undo", QKeySequence(QKeySequence::Undo), "Undo last action", true, -1);
        row("&Edit", 1, "&Redo", QKeySequence(QKeySequence::Redo), "Redo last undone action", true, -1);
        row("&Edit", 3, "&Cut", QKeySequence(QKeySequence::Cut), "Cut current selection to Pasteboard", true, -1);
        row("&Edit", 4, "&Copy", QKeySequence(QKeySequence::Copy), "Copy current selection to Pasteboard", true, -1);
        row("&Edit", 5, "&Paste", QKeySequence(QKeySequence::Paste), "Paste content of Pasteboard", true, -1);
        row("&Edit", 6, "&Duplicate", QKeySequence("Ctrl+Alt+D"), "Duplicate selected item", true, -1);
        row("&Edit", 7, "&Deselect", QKeySequence("Ctrl+D"), "Deselect the current selection", true, -1);
        row("&Edit", 9, "&Delete", QKeySequence(QKeySequence::Delete), "Delete the current selection", true, -1);
        row("&Edit", 11, "&Find", QKeySequence(QKeySequence::Find), "Activate the Search Field to find entries", true, -1);

        // Expected as checked because the library dock shows when no settings are stored.
        // menuEntries exempts this mark from the comparison with the command table, since it is
        // set from the settings once the window is up.
        row("&View", 0, "Show Library", QKeySequence("Ctrl+0"), "Show/Hide the Library Dock with Focus views, Projects and Contexts", true, 1);
        row("&View", 2, "&Inbox", QKeySequence("Ctrl+1"), "Show Inbox in Merivon window", true, -1);
        row("&View", 3, "&Project Dashboard", QKeySequence("Ctrl+2"), "Show Project Dashboard in Merivon window", true, -1);
        row("&View", 4, "&Review Next Steps", QKeySequence("Ctrl+3"), "Show Review Next Steps in Merivon window", true, -1);
        row("&View", 5, "&Review Next Steps for Today", QKeySequence("Ctrl+T"), "Show Today in Review Next Steps view in Merivon window", true, -1);
        row("&View", 6, "&Review Flagged", QKeySequence("Ctrl+4"), "Show Review Flagged in Merivon window", true, -1);
        row("&View", 7, "&Review Everything", none, "Show Review Everything in Merivon window", true, -1);
        row("&View", 8, "&Completed", QKeySequence("Ctrl+5"), "Show Completed in Merivon window", true, -1);
        row("&View", 9, "&Trash", QKeySequence("Ctrl+6"), "Show Trash in Merivon window", true, -1);
        // Checked: the bar shows from the start (the stored kind, 2 by default).
        row("&View", 16, "&Show Schedule Next Review Bar", QKeySequence("Ctrl+Shift+R"), "Shows the quick reschedule bar below the item list", false, 1);
        row("&View", 17, "&Authorize...", QKeySequence("Ctrl+Shift+S"), "Change Authorization Level", false, -1);
        row("&View", 19, "&Show Completed", QKeySequence("Ctrl+Shift+C"), "Shows completed items in current list", true, 0);
        row("&View", 20, "&Show Structure", QKeySequence("Ctrl+Shift+T"), "Shows subtasks as structure (indented)", true, 1);
        row("&View", 22, "&Enter Full Screen...", QKeySequence("Ctrl+Shift+F"), "Show Merivon in Full Screen Mode", false, -1);

        // The first four tiles are expected on and the last three off. These four marks make up
        // the larger part of the count of seven in menuLayout, so a change to the default tiles
        // has to be made in both places.
        row("&View/&Project Dashboard Defaults", 0, "&Inbox", none, "Toggle Inbox Display in Project Dashboard", false, 1);
        row("&View/&Project Dashboard Defaults", 1, "&Overdue", none, "Toggle Display of Overdue List in Project Dashboard", false, 1);
        row("&View/&Project Dashboard Defaults", 2, "&Today", none, "Toggle Display of Today List in Project Dashboard", false, 1);
        row("&View/&Project Dashboard Defaults", 3, "&This Week", none, "Toggle Display of This Week List in Project Dashboard", false, 1);
        row("&View/&Project Dashboard Defaults", 4, "&Flagged", none, "Toggle Display of Flagged List in Project Dashboard", false, 0);
        row("&View/&Project Dashboard Defaults", 5, "&Someday", none, "Toggle Display of Someday List in Project Dashboard", false, 0);
        row("&View/&Project Dashboard Defaults", 6, "&Everything", none, "Toggle Display of Everything List in Project Dashboard", false, 0);
        row("&View/&AID Filter", 0, "&Filter Actions", QKeySequence("Ctrl+Shift+A"), "Hide tasks marked as Actions in current list", true, 0);
        row("&View/&AID Filter", 1, "&Filter Information", QKeySequence("Ctrl+Shift+I"), "Hide tasks marked as Information in current list", true, 0);
        row("&View/&AID Filter", 2, "&Filter Decisions", QKeySequence("Ctrl+Shift+D"), "Hide tasks marked as Decision in current list", true, 0);
        // The entries stand in the order of the stored sort number: position 0 is "&Flagged", 3 is
        // "&Due Next" and 4 is "&Alphabetically", the numbers that viewCommandsReachThePane reads
        // back from the pane. Only the mark for the stored order is on, which is 0 with cleared
        // settings.
        row("&View/&Sort Order", 0, "&Flagged", none, "Order item list by Flagged, Priority, Date", false, 1);
        row("&View/&Sort Order", 1, "&Prioritized", none, "Order item list by Priority, Date", false, 0);
        row("&View/&Sort Order", 2, "&Most Recent Entries", none, "Newest entries first", false, 0);
        row("&View/&Sort Order", 3, "&Due Next", none, "Order by Due Date descending", false, 0);
        row("&View/&Sort Order", 4, "&Alphabetically", none, "Order by Alphabet ascending (A-Z)", false, 0);

        // The marks of this menu and of its Status submenu are expected off because menuEntries
        // reads them before updateMenuProject() is called. After that call
        // projectMenuFollowsLibraryRow finds "&Project", "&Green" and "&Active" checked.
        row("&Project", 0, "&Flag Folder", none, "Flag/Unflag the currently selected Project", true, 0);
        row("&Project", 2, "&Project", none, "Set the Project Type to Generic Project", true, 0);
        row("&Project", 3, "&Folder", none, "Set the Project Type to Generic Folder", true, 0);
        row("&Project", 4, "&Meeting", none, "Set the Project Type to Meeting", true, 0);
        row("&Project", 8, "&Add Collection/Context", QKeySequence("Ctrl+K"), "Add a Project or Context beside the selected one", false, -1);
        row("&Project", 9, "&Add New Sub-Collection/Sub-Context", QKeySequence("Ctrl+Shift+K"), "Add a Project or Context inside the selected one", false, -1);
        row("&Project/Status", 0, "&Green", none, "Set the Project status to Green", false, 0);
        row("&Project/Status", 1, "&Yellow", none, "Set the Project status to Yellow", false, 0);
        row("&Project/Status", 2, "&Red", none, "Set the Project status to Red", false, 0);
        row("&Project/Status", 4, "&Active", none, "Set the Project run status to Active", true, 0);
        row("&Project/Status", 5, "&On Hold", none, "Set the Project run status to On Hold", true, 0);
        row("&Project/Status", 6, "&Canceled", none, "Set the Project run status to Canceled", true, 0);
        row("&Project/Status", 7, "&Completed", none, "Set the Project run status to Completed", true, 0);

        // Starts at 1 because a separator holds place 0 of this menu, which menuLayout checks on
        // its own.
        row("&Item", 1, "&Move all Completed to Trash", none, "Moves all completed Items to the trash", false, -1);
        row("&Item", 3, "&Empty Trash", none, "Removes all entry from the trash permanently", false, -1);

        row("&Share", 0, "Send Item By Email...", none, "Sends currently selected Item by Email", true, -1);
        row("&Share", 1, "Send Task List By Email...", none, "Sends currently selected List by Email", true, -1);
        row("&Share", 3, "Export Task List...", none, "Exports the currently diplayed Task List to a file", true, -1);

        row("&Window", 0, "&Preview", none, "Display/Hide Preview for attachments", true, -1);

        row("&Help", 0, "&About Merivon...", none, "Show details about this application", false, -1);
        row("&Help", 1, "&Show Welcome Dialog...", none, "Shows the Welcome Dialog again", false, -1);
        row("&Help", 3, "Merivon &Help...", none, "Opens the help pages that come with Merivon", false, -1);
        row("&Help", 4, "&Show Online Manuals...", none, "Opens the Merivon Online Manual in your default Web Browser", false, -1);
        row("&Help", 6, "&Keyboard Shortcuts...", none, "Show Merivon Keyboard Shortcuts", false, -1);
        row("&Help", 7, "&Online Support...", none, "Open a support ticket to request free assistance", false, -1);
        row("&Help", 9, "&Contact Us (Email)...", none, "Send us an email to report problems or tell us about your ideas and feature requests for Merivon", false, -1);
        row("&Help", 10, "&Recommend to Friends (Email)...", none, "Send your friends and colleagues an email and tell them about Merivon", false, -1);
        row("&Help", 12, "&Preferences...", QKeySequence("Ctrl+,"), "Set Preferences for this application", false, -1);
        // The Tutorial submenu takes up place 5 of "&Help", which is why the rows above go from 4
        // to 6. Its own entries count from 0 again.
        row("&Help/&Tutorial", 0, "&Create Tutorial Entries", none, "Creates Projects, Contexts and Tasks for the Tutorial", false, -1);
        row("&Help/&Tutorial", 1, "&Show Intro Tutorial...", none, "Short tutorials to show you the basic features of Merivon (Web)", false, -1);
        return entries;
    }

    // Who carries out a row's command owns its action: a controller, or the window
    // for itself and its panes.
    static QObject* commandOwner(MainWindow& window, const KyMainWindowActions::Row& row)
    {
        using Actions = KyMainWindowActions;
        // The slot of a row is a variant whose type tells which object carries out the command.
        // std::visit calls the lambda with the type actually held, and the branches are chosen at
        // compile time. The return type is written out because the branches yield pointers to
        // different classes, which would otherwise not agree on one type.
        return std::visit(
            [&window](const auto& command) -> QObject* {
                using Command = std::decay_t<decltype(command)>;
                // Command is the decayed type because the parameter is a const reference, which
                // is_same_v would not match to the bare type. A type without a branch of its own
                // falls through to the window, so a new controller needs a branch here or the
                // parent check in menuEntries expects the wrong owner.
                if constexpr (std::is_same_v<Command, Actions::On<KyEditCommands>>)
                    return window.editCommands();
                else if constexpr (std::is_same_v<Command, Actions::On<KyListNavigator>>)
                    return window.listNavigator();
                else if constexpr (std::is_same_v<Command, Actions::On<KyMenuState>>)
                    return window.menuState();
                else if constexpr (std::is_same_v<Command, Actions::On<KyDashboardMenu>>)
                    return window.dashboardMenu();
                else if constexpr (std::is_same_v<Command, Actions::On<KyWindowCommands>>)
                    return window.windowCommands();
                else if constexpr (std::is_same_v<Command, Actions::On<KyDatabaseHooks>>)
                    return window.databaseHooks();
                else if constexpr (std::is_same_v<Command, Actions::On<KyFirstRun>>)
                    return window.firstRun();
                else if constexpr (std::is_same_v<Command, std::monostate>)
                    return nullptr;
                else
                    return &window;
            },
            row.slot);
    }

    // The table row the window made this action from.
    static const KyMainWindowActions::Row* sourceRow(MainWindow& window, QAction* action)
    {
        // Looks each row up by name and compares the pointers, so a row matches only if it leads
        // to this very action and not just to one with the same text. The address of the row is
        // handed out, which relies on rows() yielding a container that lives on after this call.
        for (const KyMainWindowActions::Row& row : KyMainWindowActions::rows()) {
            if (row.kind == KyMainWindowActions::Kind::Action && window.action(row.name) == action)
                return &row;
        }
        // Null tells the caller that the action did not come from the table. menuEntries stops
        // there, before it reads any field of the row.
        return nullptr;
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no stored
    // choice passes from one to the next. firstRunOverlayFlow depends on it, as its first window
    // must find no stored end of the first run.
    void init() { TestEnvironment::clearSettings(); }

    void menuEntries_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("statusTip");
        QTest::addColumn<bool>("hasIcon");
        QTest::addColumn<int>("check"); // -1 not checkable, 0 off, 1 on
        // One data row for each entry, tagged with menu, position and text, for example "&File 0
        // &Add Task". A failure then names the entry, and one wrong entry does not keep the others
        // from being checked.
        for (const Expected& entry : expectedEntries())
            QTest::addRow("%s %d %s", qPrintable(entry.menu), entry.position, qPrintable(entry.text))
                << entry.menu << entry.position << entry.text << entry.shortcut << entry.statusTip << entry.hasIcon
                << entry.check;
    }

    // Compares one expected entry twice: first with the action found at its place in the built
    // menu, then with the row of the command table that the action came from. A text changed in
    // only one of the three places therefore shows up here.
    void menuEntries()
    {
        QFETCH(QString, menu);
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, statusTip);
        QFETCH(bool, hasIcon);
        QFETCH(int, check);

        // The database is set up before the window. Locals are destroyed in reverse order, so the
        // window goes first and still has its database while it is torn down; the other tests keep
        // the same order.
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        QMenu* found = menuByPath(window, menu);
        QVERIFY2(found, qPrintable(menu));
        // QList::at() requires an index within the list, so a menu that has become too short has
        // to fail here before the next line reads from it.
        QVERIFY(position < found->actions().size());
        QAction* action = found->actions().at(position);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(action->statusTip(), statusTip);
        QCOMPARE(!action->icon().isNull(), hasIcon);
        // The check column carries two facts: below 0 the action must not be checkable at all,
        // otherwise it must be, and 1 or 0 gives the mark. The mark is compared only for checkable
        // actions.
        QCOMPARE(action->isCheckable(), check >= 0);
        if (check >= 0)
            QCOMPARE(action->isChecked(), check == 1);
        // The window finds it by its name.
        QVERIFY(!action->objectName().isEmpty());
        // The name is the key under which other code and the tests below fetch the action, so the
        // lookup has to lead back to this same object and not to another one with an equal name.
        QCOMPARE(window.action(action->objectName()), action);

        // The action comes from the window's table of commands, which says the same.
        const KyMainWindowActions::Row* source = sourceRow(window, action);
        QVERIFY2(source, qPrintable(text));
        QCOMPARE(action->parent(), commandOwner(window, *source));
        // The two sides reach the menu by different ways: the left one by the key stored in the
        // row, the right one by the visible titles along the path. Comparing the pointers shows
        // that the row's key belongs to the menu in which the entry really stands.
        QCOMPARE(window.menu(source->menu), found);
        QCOMPARE(MainWindow::tr(source->text), text);
        // A row gives its keys either as text or as a standard key, and the text wins when both
        // are present. For an entry expected without keys the chosen side must come out as an
        // empty sequence.
        QCOMPARE(source->shortcut ? QKeySequence(MainWindow::tr(source->shortcut)) : QKeySequence(source->standardKey),
                 shortcut);
        QCOMPARE(MainWindow::tr(source->statusTip), statusTip);
        QCOMPARE(source->icon != nullptr, hasIcon);
        // Brings the three states of the table to the numbers of the check column: None becomes
        // -1, On becomes 1 and whatever remains becomes 0. For the marks that follow the settings
        // only the sign is compared below, that is, whether the entry is checkable.
        const int tableCheck = source->check == KyMainWindowActions::Check::None ? -1
                             : source->check == KyMainWindowActions::Check::On   ? 1
                                                                                 : 0;
        // The marks of the library, the reschedule bar, the dashboard tiles and the sort
        // order follow the settings once the window is up.
        if (action != window.action("showLibrary") && action != window.action("showRescheduleBar")
            && qstrcmp(source->menu, "projectDashboard") != 0
            && qstrcmp(source->menu, "sortOrder") != 0)
            QCOMPARE(tableCheck, check);
        else
            QCOMPARE(tableCheck >= 0, check >= 0);
        // This can't be left to the parent check above: for an empty slot commandOwner() returns
        // null, which would equal the parent of an action that has none. An entry without a
        // command has to fail on its own.
        QVERIFY2(!std::holds_alternative<std::monostate>(source->slot), qPrintable(text));
    }

    // Nothing in the table escapes the expectations: every action it makes is a menu
    // entry named above, made from one row only.
    void everyTableActionIsAnExpectedEntry()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        const QList<Expected> expected = expectedEntries();
        QSet<QAction*> made;
        // Goes the opposite way to menuEntries, from the command table to the expectations. An
        // entry added to the table but not to expectedEntries() would go unnoticed there and fails
        // here.
        for (const KyMainWindowActions::Row& row : KyMainWindowActions::rows()) {
            if (row.kind != KyMainWindowActions::Kind::Action)
                continue;
            QAction* action = window.action(row.name);
            QVERIFY2(action, row.text);
            QCOMPARE(action->objectName(), QString::fromLatin1(row.name));
            // Two rows with the same name would both lead window.action() to one object. The set
            // of actions already seen catches this at the second row.
            QVERIFY2(!made.contains(action), row.text);
            made.insert(action);
            bool listed = false;
            for (const Expected& entry : expected) {
                QMenu* menu = menuByPath(window, entry.menu);
                // The place decides, not the text: the action must stand exactly where an expected
                // entry says. The menu and the length are tested first because at() needs a valid
                // index on an existing menu.
                if (menu && entry.position < menu->actions().size() && menu->actions().at(entry.position) == action)
                    listed = true;
            }
            QVERIFY2(listed, row.text);
        }
    }

    void menuLayout()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        // Writes a menu as a list of texts with "-" for a separator, so one comparison covers the
        // order, the grouping and the places that the rows of expectedEntries() leave out.
        auto shape = [](QMenu* menu) {
            QStringList texts;
            for (QAction* action : menu->actions())
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            return texts;
        };
        QCOMPARE(shape(window.menu("file")).size(), 17);
        QCOMPARE(shape(window.menu("edit")), QStringList({ "&Undo", "&Redo", "-", "&Cut", "&Copy", "&Paste",
                                                           "&Duplicate", "&Deselect", "-", "&Delete", "-", "&Find" }));
        // Takes the six places from 10 to 15, which lie between "&Trash" at 9 and the reschedule
        // bar entry at 16. expectedEntries() has no row for them, as they hold only separators and
        // submenus.
        QCOMPARE(shape(window.menu("view")).mid(10, 6),
                 QStringList({ "-", "&Project Dashboard Defaults", "-", "&AID Filter", "&Sort Order", "-" }));
        // Linux windows go full screen through the window state, so the entry closes View.
        QCOMPARE(shape(window.menu("view")).last(), QStringLiteral("&Enter Full Screen..."));
        QCOMPARE(shape(window.menu("item")).first(), QStringLiteral("-"));
        QCOMPARE(shape(window.menu("help")).at(5), QStringLiteral("&Tutorial"));
        // Only "Send Item By Email..." starts disabled; "&Show Structure", the reschedule bar
        // (which shows), the sort order and the four default dashboard tiles start checked,
        // apart from "Show Library", which follows the settings.
        int checkedCount = 0;
        // Rows of other kinds give a null action and are passed over. "Show Library" is left out
        // of the count because its mark depends on the stored dock state.
        for (const KyMainWindowActions::Row& row : KyMainWindowActions::rows()) {
            QAction* action = row.kind == KyMainWindowActions::Kind::Action ? window.action(row.name) : nullptr;
            if (action && action->isChecked() && action != window.action("showLibrary"))
                ++checkedCount;
        }
        QCOMPARE(window.action("sendItem")->isEnabled(), false);
        // The stored sort order (0) is applied at start and checks "&Flagged".
        QVERIFY(window.action("sortFlagged")->isChecked());
        // Seven is the sum of "&Show Structure", the reschedule bar, "&Flagged" in the sort order
        // and the four dashboard tiles: 1 + 1 + 1 + 4. The marks of the Project menu add nothing,
        // as they are still off at this point.
        QCOMPARE(checkedCount, 7);
        QVERIFY(window.minimizeShortcut());
        QCOMPARE(window.minimizeShortcut()->key(), QKeySequence("Ctrl+M"));
        // With this context the key acts only while this window is the active one, so with several
        // windows open it applies to the one in use.
        QCOMPARE(window.minimizeShortcut()->context(), Qt::WindowShortcut);
    }

    void defaultGeometry_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("expected");
        // The expected numbers fit half the screen in each direction with a least size of 1100 x
        // 650, centred across and raised by 60 pixels. For 1440 x 900 the half, 720 x 450, is too
        // small, so 1100 x 650 is used; x is (1440 - 1100) / 2 = 170 and y is (900 - 650) / 2 - 60
        // = 65.
        QTest::newRow("1440x900") << QSize(1440, 900) << QRect(170, 65, 1100, 650);
        // Here half the screen, 1280 x 720, exceeds the least size and is used as it is. x is
        // (2560 - 1280) / 2 = 640 and y is (1440 - 720) / 2 - 60 = 300.
        QTest::newRow("2560x1440") << QSize(2560, 1440) << QRect(640, 300, 1280, 720);
        // A screen narrower than the least width: x becomes (1024 - 1100) / 2 = -38 and stays
        // negative, so the window sticks out equally on both sides. y would be 59 - 60 = -1 but is
        // expected at 30, which keeps the top edge on the screen.
        QTest::newRow("1024x768") << QSize(1024, 768) << QRect(-38, 30, 1100, 650);
    }
    void defaultGeometry()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, expected);
        QCOMPARE(MainWindow::defaultGeometry(screen), expected);
    }

    void settingsWrittenOnCloseAndRestored()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        // Has to come before both windows. With the first run still open the second window would
        // take the first-run geometry and not the saved one, and the size comparison below would
        // fail.
        finishFirstRun();
        const QRect placed(60, 70, 1120, 680);
        {
            // The inner block ends the first window's life before the second is built, so the
            // second can take its state only from the settings.
            MainWindow window;
            window.show();
            // The geometry is set and the dock toggled only once the window is on screen.
            // isVisible() is false for every child of a hidden window, so the check after the
            // toggle would otherwise prove nothing.
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.setGeometry(placed);
            window.windowCommands()->toggleProjectDock();
            QVERIFY(!window.projectDockWidget()->isVisible());
            QVERIFY(!window.action("showLibrary")->isChecked());
            QVERIFY(window.close());
        }
        QSettings settings;
        QVERIFY(settings.contains(QStringLiteral("MainWindow/geometry")));
        QVERIFY(settings.contains(QStringLiteral("MainWindow/windowState")));
        QCOMPARE(settings.value(QStringLiteral("MainWindow/projectDock")).toBool(), false);

        MainWindow again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        // Only the size is compared. The position on screen is partly up to the window manager,
        // which may shift a window when it is shown.
        QCOMPARE(again.geometry().size(), placed.size());
        QVERIFY(!again.projectDockWidget()->isVisible());
        QVERIFY(!again.action("showLibrary")->isChecked());
        again.close();
    }

    void closeRemovesListedTemporaryFiles()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        const QString folder = TestEnvironment::instance()->makeFolder(QStringLiteral("attachments"));
        const QString listed = folder + QStringLiteral("/NU_listed.txt");
        const QString kept = folder + QStringLiteral("/NU_kept.txt");
        // Of the three paths in this test one exists and is listed, one exists but is never
        // listed, and one is listed but never created. Each QFile closes at the end of its pass,
        // so the files are complete and no longer open when the window closes.
        for (const QString& path : { listed, kept }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        MainWindow window;
        window.addTemporaryFile(listed);
        // A listed file may be gone by the time the window closes, for instance because something
        // else removed it. Closing has to cope with that and still delete the others.
        window.addTemporaryFile(folder + QStringLiteral("/NU_gone.txt"));
        window.show();
        window.close();
        // The window object is still alive here, so the file must have been removed by the closing
        // itself and not by the destructor.
        QVERIFY(!QFile::exists(listed));
        QVERIFY(QFile::exists(kept));
    }

    void firstRunOverlayFlow()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        {
            MainWindow window;
            // Holds because init() cleared the settings: without the stored key the window starts
            // in its first run, even before it is shown.
            QVERIFY(window.firstRun()->overlayActive());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(window.firstRunOverlay()->isVisible());
            // With this attribute mouse events pass through the overlay to what lies beneath, so
            // the task pane can still be used while the overlay covers it.
            QVERIFY(window.firstRunOverlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
            QCOMPARE(window.firstRunOverlay()->parentWidget(), window.centralWidget());
            QCOMPARE(window.firstRunOverlay()->size(), window.size());
            // The screen inset by 120 and 100 pixels, grown to the window's least size
            // where the screen is too small for that (the test screen is 800 x 600).
            const QRect inset = window.screen()->geometry().adjusted(120, 100, -120, -100);
            // expandedTo() takes the larger value for width and height separately. On an 800 x 600
            // screen the inset is 560 x 400, so a least size of 700 x 380, for example, would give
            // 700 x 400.
            QCOMPARE(window.geometry().size(), inset.size().expandedTo(window.minimumSizeHint()));
            // The left edge is compared only when the width did not have to grow. A window wider
            // than the inset has no fixed left edge to check here.
            if (window.minimumSizeHint().width() <= inset.width())
                QCOMPARE(window.geometry().left(), inset.left());

            // The pane reports an added task: the first run ends for good.
            QSignalSpy ended(window.actionDock(), &NuActionDockWidget::deactivateFirstRun);
            // Emitting the pane's signal by hand stands in for a task being added.
            // addActionFromMenu covers the real way, where the menu command makes the pane send
            // it.
            emit window.actionDock()->deactivateFirstRun();
            QCOMPARE(ended.count(), 1);
            QVERIFY(!window.firstRun()->overlayActive());
            QVERIFY(!window.firstRunOverlay()->isVisible());
            QCOMPARE(QSettings().value(QStringLiteral("firstRunDialogDisabled")).toString(), QStringLiteral("1"));
            window.close();
        }
        {
            // No settings are cleared between the two blocks, so this window starts with the key
            // that the first one stored. This is what shows that the end of the first run lasts
            // beyond one window.
            MainWindow window;
            window.show();
            QVERIFY(!window.firstRun()->overlayActive());
            QVERIFY(!window.firstRunOverlay()->isVisible());
            window.firstRun()->reenableFirstRun();
            QVERIFY(window.firstRun()->overlayActive());
            QVERIFY(window.firstRunOverlay()->isVisible());
            QVERIFY(!QSettings().contains(QStringLiteral("firstRunDialogDisabled")));
            // Without the key a second call changes nothing.
            window.firstRunOverlay()->hide();
            window.firstRun()->reenableFirstRun();
            QVERIFY(!window.firstRunOverlay()->isVisible());
            window.close();
        }
    }

    void addActionFromMenu_data() { TestDatabase::addDriverColumn(); }
    void addActionFromMenu()
    {
        MERIVON_TEST_DATABASE(tdb);
        MainWindow window;
        window.show();
        ActionModel* before = window.actionDock()->actionModel();
        QVERIFY(before);
        // The row count is read before the command and used twice afterwards: as the number to add
        // one to, and as the index of the new row, since a new task goes to the end of the list.
        // With 5 rows before, there are 6 after and the new one is row 5.
        const int rows = before->rowCount(QModelIndex());
        const ProjectModel* library = window.projectDock()->projectModel();
        QCOMPARE(LibraryBeside::countIn(library, QStringLiteral("GLOBAL INBOX")), rows);
        QSignalSpy firstRunEnded(window.actionDock(), &NuActionDockWidget::deactivateFirstRun);

        window.action("addAction")->trigger();

        // The model is fetched again and the earlier pointer is not reused, because the pane may
        // replace its model when the list is rebuilt.
        ActionModel* model = window.actionDock()->actionModel();
        QCOMPARE(model->rowCount(QModelIndex()), rows + 1);
        const QModelIndex added = model->index(rows, 0, QModelIndex());
        QCOMPARE(added.data().toString(), QStringLiteral("untitled"));
        QCOMPARE(window.actionDock()->actionTreeWidget()->currentIndex().row(), rows);
        QCOMPARE(LibraryBeside::countIn(library, QStringLiteral("GLOBAL INBOX")), rows + 1);
        QCOMPARE(firstRunEnded.count(), 1);
        QVERIFY(!window.firstRun()->overlayActive());

        // Column 2 of the row holds the uid. It ties the row on screen to the database, where it
        // is used to find this one task in the queries below.
        const QString uid = added.siblingAtColumn(2).data().toString();
        QVERIFY(!uid.isEmpty());
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems where uid = ? and nuprojects_uid = ? "
                                                    "and name = ? and task_type = 0"),
                           { uid, QStringLiteral("GLOBAL INBOX"), QStringLiteral("untitled") }).toInt(),
                 1);
        // Adding a task must also leave exactly one INSERT entry for it in the sync log. Comparing
        // with 1 catches a missing entry as well as one written twice.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nusynclog where uid = ? and changetype = ?"),
                           { uid, QStringLiteral("INSERT") }).toInt(),
                 1);

        // The new row opens for its title; Return stores it.
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        // The item view makes its editor as a child of the viewport. The QPointer turns null when
        // the editor is deleted, which is how the test notices that editing has ended.
        QPointer<QLineEdit> editor = tree->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        editor->setText(QStringLiteral("Call Anna about the offer"));
        QTest::keyClick(editor, Qt::Key_Return);
        // A view deletes its editor through the event loop and not within the key press, so the
        // test has to let events run until the pointer is null. Only then is the stored title
        // read.
        QTRY_VERIFY(!editor);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems where uid = ? and name = ?"),
                           { uid, QStringLiteral("Call Anna about the offer") }).toInt(),
                 1);
        window.close();
    }

    // Add Task and its kin are enabled where the shown list takes new tasks: on the Project
    // Dashboard they are disabled and add nothing, from the menu or from their keys.
    void addCommandsFollowTheShownList()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.show();
        // Reads the count from the database anew at each call, so it sees tasks that were added
        // without appearing in the shown list.
        const auto taskCount = [&] { return TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems")).toInt(); };
        const int before = taskCount();
        const char* const adds[] = { "addTask", "addAction", "addInformation", "addDecision" };

        window.action("goProjectDashboard")->trigger();
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("INTERNAL PROJECT DASHBOARD"));
        for (const char* name : adds) {
            QVERIFY2(!window.action(name)->isEnabled(), name);
            // Triggered although it is disabled, on purpose: the unchanged count after the loop
            // shows that neither the menu nor the key can add a task here.
            window.action(name)->trigger();
        }
        QTest::keySequence(&window, window.action("addTask")->shortcut());
        QCOMPARE(taskCount(), before);

        for (const char* list : { "goInbox", "goReviewEverything", "goTrash" }) {
            window.action(list)->trigger();
            for (const char* name : adds)
                QVERIFY2(window.action(name)->isEnabled(), qPrintable(QStringLiteral("%1 in %2").arg(name, list)));
        }
        window.action("goInbox")->trigger();
        // Adds one task where adding is allowed. The count moving by one shows that it does
        // respond, so the unchanged count on the dashboard means something.
        window.action("addDecision")->trigger();
        QCOMPARE(taskCount(), before + 1);
        window.close();
    }

    void badgeFollowsSettingAndDayBreak()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        // The clock is fixed half a second before local midnight, before the window is built. The
        // day-break timer takes its interval from this clock, so it must lie between 1 and 500
        // milliseconds.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 6, 10), QTime(23, 59, 59, 500)));
        const QString now = KyClock::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            + QStringLiteral(" +0000");
        // Noon is taken in local time and then converted to UTC, the form in which the database
        // holds it. The review date thus falls on 10 June locally, whatever time zone the test
        // runs in.
        const QString noon = QDateTime(QDate(2026, 6, 10), QTime(12, 0)).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            + QStringLiteral(" +0000");
        // Both tasks lie in the Inbox, but only badge-1 has a review date, today at noon. The two
        // badge kinds used below therefore give different numbers: 1 for what is due today and 2
        // for the whole Inbox.
        MERIVON_FIXTURE(tdb.db(), QStringLiteral(R"(
            defaults task  project='GLOBAL INBOX' task_type=0 created_dt='%1'
            task Due today  uid=badge-1 review='%2'
            task No review  uid=badge-2
        )").arg(now, noon));
        MainWindow window;
        // The day-break timer fires at the coming local midnight, half a second away.
        QVERIFY(window.dayBreak()->timer()->interval() <= 500);
        QVERIFY(window.dayBreak()->timer()->interval() > 0);

        QSettings settings;
        settings.setValue(QStringLiteral("appIconBadge"), 1);
        window.badgeCounter()->updateAppBadge();
        QCOMPARE(AppBadgeLabel::counted(window), QStringLiteral("1"));
        // The Inbox's count chosen while a review count runs: the count that ends later is not shown.
        window.badgeCounter()->updateAppBadge();
        settings.setValue(QStringLiteral("appIconBadge"), 3);
        window.action("goInbox")->trigger();
        window.badgeCounter()->updateAppBadge();
        QCOMPARE(window.appBadge()->badgeLabel(), QStringLiteral("2"));
        QVERIFY(AppBadgeLabel::waitForCount(window));
        QCOMPARE(window.appBadge()->badgeLabel(), QStringLiteral("2"));
        settings.setValue(QStringLiteral("appIconBadge"), 0);
        window.badgeCounter()->updateAppBadge();
        QVERIFY(!window.appBadge()->isBadgeVisible());
        settings.setValue(QStringLiteral("appIconBadge"), 1);

        // After midnight the task is overdue, no longer due today; a new timer is armed.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 6, 11), QTime(0, 0, 1)));
        QTimer* first = window.dayBreak()->timer();
        // Called directly, so the test need not wait for the timer. The clock has been moved to
        // 00:00:01 on the next day first, because the update works out the new day and the next
        // interval from it.
        window.dayBreak()->dayBreakUpdate();
        QVERIFY(window.dayBreak()->timer() != first);
        QVERIFY(window.dayBreak()->timer()->isActive());
        // With kind 1 stored again, badge-1 no longer counts: its review date lies on 10 June and
        // the clock now stands on the 11th.
        QCOMPARE(AppBadgeLabel::counted(window), QStringLiteral("0"));
        // The fixed time is static and would otherwise outlast this test and reach the ones after
        // it, so it is replaced with a null date-time.
        KyClock::setFixedDateTime(QDateTime());
    }

    void librarySelectionOpensList()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        NuProjectTreeWidget* tree = window.projectDock()->projectTreeWidget();
        ProjectModel* library = window.projectDock()->projectModel();
        const QModelIndex trash = library->index(1, 0, library->index(3, 0, QModelIndex()));
        // Set before the list changes, so that the check further down can show that opening
        // another list from the library clears the filter.
        window.action("filterActions")->setChecked(true);
        // The tree's signal is emitted with the index directly, so no mouse position is needed and
        // the window need not be shown. The index is row 1 under the fourth header, the Trash.
        emit tree->clicked(trash);
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("GLOBAL DELETED"));
        QCOMPARE(window.actionDock()->currentListKind(), TaskListParams::Kind::ProjectList);
        QVERIFY(!window.action("filterActions")->isChecked());
        // The dashboard tiles can be switched only while the dashboard is the shown list. The
        // check is repeated after going there, where the same action must be enabled.
        QVERIFY(!window.action("dashboardInbox")->isEnabled());

        window.action("goProjectDashboard")->trigger();
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("INTERNAL PROJECT DASHBOARD"));
        QVERIFY(window.action("dashboardInbox")->isEnabled());

        // Today is Review Next Steps with its Today segment chosen.
        window.action("goReviewNextStepsToday")->trigger();
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
        QCOMPARE(window.actionDock()->dateSegmentControl()->selectedSegment(), 6);
        QCOMPARE(window.projectDock()->currentIndexUID(), QStringLiteral("INTERNAL REVIEW NEXT STEPS"));

        // Menu shortcuts reach the same commands.
        window.action("goTrash")->trigger();
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("GLOBAL DELETED"));
        window.action("goProjectDashboard")->trigger();
        window.action("goInbox")->trigger();
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("GLOBAL INBOX"));

        // An unknown uid changes nothing.
        window.listNavigator()->goToProject(QStringLiteral("no such project"));
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("GLOBAL INBOX"));
    }

    // The reschedule bar's key acts from the start, before View has ever opened:
    // the bar shown at the start goes at the first press and comes back at the second.
    void rescheduleBarKeyActsFromTheStart()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        NuActionDockWidget* pane = window.actionDock();
        QCOMPARE(pane->rescheduleDisplayBarType(), KyRescheduleBarSetting::WithHourMenus);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Qt delivers a shortcut with window context only to the active window, and activation
        // arrives through the window system. Without the wait the key press could come too early
        // and change nothing.
        window.activateWindow();
        QTRY_VERIFY(window.isActiveWindow());
        const QKeySequence key = window.action("showRescheduleBar")->shortcut();
        QCOMPARE(key, QKeySequence(QStringLiteral("Ctrl+Shift+R")));
        QTest::keySequence(&window, key);
        QCOMPARE(pane->rescheduleDisplayBarType(), KyRescheduleBarSetting::NoBar);
        QTest::keySequence(&window, key);
        QCOMPARE(pane->rescheduleDisplayBarType(), KyRescheduleBarSetting::WithHourMenus);
        window.close();
    }

    void paneSignalsReachTheWindow()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        NuActionDockWidget* pane = window.actionDock();

        // Reschedule bar type changes reach the View menu's check mark.
        QSignalSpy barChanged(pane, &NuActionDockWidget::rescheduleDisplayBarTypeChanged);
        // Sets the kind that the bar already has from the start. One signal is still expected, so
        // the pane reports each call and not just real changes.
        pane->setRescheduleDisplayBarType(KyRescheduleBarSetting::WithHourMenus);
        QCOMPARE(barChanged.count(), 1);
        QVERIFY(window.action("showRescheduleBar")->isChecked());
        pane->setRescheduleDisplayBarType(KyRescheduleBarSetting::NoBar);
        QVERIFY(!window.action("showRescheduleBar")->isChecked());

        // Filter state of the pane enables the View and Share entries.
        QSignalSpy completedStatus(pane, &NuActionDockWidget::filterCompletedMenuStatusChanged);
        QSignalSpy shareStatus(pane, &NuActionDockWidget::filterShareMenuStatusChanged);
        window.action("goProjectDashboard")->trigger();
        QVERIFY(completedStatus.count() >= 1);
        QVERIFY(shareStatus.count() >= 1);
        QVERIFY(!window.action("showCompleted")->isEnabled());
        QVERIFY(!window.action("sendList")->isEnabled());
        QVERIFY(!window.action("exportList")->isEnabled());
        window.action("goInbox")->trigger();
        QVERIFY(window.action("showCompleted")->isEnabled());
        QVERIFY(window.action("sendList")->isEnabled());

        // The pane's own Completed and Structure buttons flip the View check marks.
        QVERIFY(!window.action("showCompleted")->isChecked());
        // Stands for a press of the pane's own button. The View action has to follow and also act:
        // its mark changes and the list parameters of the pane change with it, to a completed
        // filter of 3.
        emit pane->toggleCompletedTriggered();
        QVERIFY(window.action("showCompleted")->isChecked());
        QCOMPARE(int(pane->listParams().completedFilter), 3);
        emit pane->toggleTaskStructureTriggered();
        QVERIFY(!window.action("showStructure")->isChecked());
        // The structure mark starts on, so this one signal turns it off. The value 1 in the list
        // parameters is the one for switched off.
        QCOMPARE(int(pane->listParams().structure), 1);

        // A request to reload the list reloads the current library row.
        window.action("goTrash")->trigger();
        ActionModel* shown = pane->actionModel();
        emit pane->itemListNeedsReload();
        QCOMPARE(pane->currentListUID(), QStringLiteral("GLOBAL DELETED"));
        // The old model may be gone by now, so its pointer is only compared and never read
        // through. A different address shows that the list was built anew, although the shown uid
        // stayed the same.
        QVERIFY(pane->actionModel() != shown);

        // A library click goes through to the list; the library's delete request
        // goes to the dock, never to a task.
        QSignalSpy clicked(window.projectDock()->projectTreeWidget(), &NuProjectTreeWidget::clicked);
        ProjectModel* library = window.projectDock()->projectModel();
        // The index is row 3 under the first header, the Review Flagged list. The spy counts this
        // one emission, and the change of the current list shows that the window listened to it.
        emit window.projectDock()->projectTreeWidget()->clicked(library->index(3, 0, library->index(0, 0)));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(pane->currentListUID(), QStringLiteral("INTERNAL REVIEW FLAGGED"));
    }

    void viewCommandsReachThePane()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        NuActionDockWidget* pane = window.actionDock();

        window.action("sortDueNext")->trigger();
        QVERIFY(window.action("sortDueNext")->isChecked());
        QVERIFY(!window.action("sortFlagged")->isChecked());
        // The pane's number equals the entry's place in the Sort Order menu: "&Due Next" is entry
        // 3. Checking it also took the mark from "&Flagged", as only one order holds at a time.
        QCOMPARE(pane->itemSorting(), 3);

        window.action("filterActions")->setChecked(true);
        window.action("filterInformation")->setChecked(true);
        window.action("filterDecisions")->trigger();
        // The parameter tells which kinds are still shown. With all three filters on nothing is
        // left and it is 0. Switching "&Filter Decisions" off again brings back the decisions
        // alone, and the value becomes 4.
        QCOMPARE(pane->listParams().aidFilter, 0);
        window.action("filterDecisions")->trigger();
        QCOMPARE(pane->listParams().aidFilter, 4);

        // The stored order comes back with a review settings change.
        QSettings().setValue(QStringLiteral("itemSortOrder"), 4);
        // The new order is written straight to the settings, where the window does not see it.
        // This call makes it read them again, which moves both the check mark and the sorting of
        // the pane.
        window.menuState()->reviewSettingsChanged();
        QVERIFY(window.action("sortAlphabetically")->isChecked());
        QCOMPARE(pane->itemSorting(), 4);

        // The review settings change showed the bar of the stored kind (default 2).
        QCOMPARE(pane->rescheduleDisplayBarType(), KyRescheduleBarSetting::WithHourMenus);
        QVERIFY(window.action("showRescheduleBar")->isChecked());
        window.action("showRescheduleBar")->trigger();
        QCOMPARE(pane->rescheduleDisplayBarType(), KyRescheduleBarSetting::NoBar);
        QVERIFY(!window.action("showRescheduleBar")->isChecked());
        // A stored kind 0 still shows the bar of kind 2 when switched on from the menu.
        QSettings().setValue(QStringLiteral("rescheduleReview"), 0);
        window.action("showRescheduleBar")->trigger();
        QCOMPARE(pane->rescheduleDisplayBarType(), KyRescheduleBarSetting::WithHourMenus);
        QVERIFY(window.action("showRescheduleBar")->isChecked());
    }

    void searchRebuildsTheList()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        finishFirstRun();
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        KySearchField* search = window.actionDock()->searchField();
        QVERIFY(search && search->isVisible());
        window.action("find")->trigger();
        // Focus depends on the window becoming active, which the window system reports later, so
        // this waits instead of checking once. The search field has to be visible for it to take
        // the focus.
        QTRY_VERIFY(search->hasFocus());

        ActionModel* before = window.actionDock()->actionModel();
        search->setText(QStringLiteral("printer"));
        // The pointer is compared right after setText(), with no waiting. The list is thus rebuilt
        // within the call, as a new model that carries the search text and not as a filter on the
        // old one.
        QVERIFY(window.actionDock()->actionModel() != before);
        QCOMPARE(window.actionDock()->actionModel()->searchString(), QStringLiteral("printer"));
        // Another list starts without the search.
        window.action("goTrash")->trigger();
        // Both places are checked because they could disagree: text left in the field while the
        // list is unfiltered, or a filter left on an empty field.
        QVERIFY(search->text().isEmpty());
        QVERIFY(window.actionDock()->actionModel()->searchString().isEmpty());
        window.close();
    }

    void projectMenuFollowsLibraryRow()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.action("goInbox")->trigger();
        // Called by hand because the menu is never opened in this test. It brings the entries in
        // line with the library row, here the Inbox, whose type and status can't be changed.
        window.menuState()->updateMenuProject();
        for (QAction* action : window.menu("project")->actions()) {
            // Separators are passed over, and so are entries that open a submenu, so the result
            // says nothing about whether those can be opened.
            if (!action->isSeparator() && !action->menu())
                QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        }
        QVERIFY(window.action("typeProject")->isChecked());
        QVERIFY(window.action("statusGreen")->isChecked());
        QVERIFY(window.action("statusActive")->isChecked());
    }

    void preferencesOpenOncePerWindow()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        // The dialog is made at its first use and not together with the window, so the accessor
        // gives null until then and callers have to expect that.
        QVERIFY(!window.databaseHooks()->preferencesDialog());
        window.action("preferences")->trigger();
        PreferencesDialog* first = window.databaseHooks()->preferencesDialog();
        QVERIFY(first);
        QCOMPARE(first->currentPage(), 0);
        QVERIFY(first->isVisible());
        // The cloud button of the status bar opens the same window on the cloud page.
        window.statusBarButtons().at(4)->click();
        // The same pointer as before means that the open dialog was turned to page 2, from page 0
        // where the menu command had opened it, and that no second one was made.
        QCOMPARE(window.databaseHooks()->preferencesDialog(), first);
        QCOMPARE(first->currentPage(), 2);
        // Closing the main window closes the preferences window.
        window.show();
        window.close();
        // Reads through the plain pointer after the main window has closed. Closing must therefore
        // only hide the dialog, as deleting it would leave this pointer dangling.
        QVERIFY(!first->isVisible());
    }

    void escapeAndFullScreen()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        finishFirstRun();
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.action("fullScreen")->trigger();
        // Entering and leaving full screen goes through the window system and takes effect some
        // time after the call, so each change is waited for before the next step relies on it.
        QTRY_VERIFY(window.osxSupport()->appInFullScreenMode());
        // The entry's text is brought up to date by this call. It replaces the starting text
        // "&Enter Full Screen...", and after leaving full screen the text comes back without the
        // ampersand and the dots.
        window.menuState()->updateMenuView();
        QCOMPARE(window.action("fullScreen")->text(), QStringLiteral("Exit Full Screen"));
        // Escape in the task tree leaves full screen.
        emit window.actionDock()->actionTreeWidget()->escapePressed();
        QTRY_VERIFY(!window.osxSupport()->appInFullScreenMode());
        window.action("fullScreen")->trigger();
        QTRY_VERIFY(window.isFullScreen());
        // The second way out: the key goes to the window itself, whereas the first time the signal
        // came from the task tree. Both must work, because which of them gets the key depends on
        // the focus.
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!window.isFullScreen());
        window.menuState()->updateMenuView();
        QCOMPARE(window.action("fullScreen")->text(), QStringLiteral("Enter Full Screen"));
        window.close();
    }

    void newWindowSharesProcessServices()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        QVERIFY(window.bonjourBrowser());
        const QList<MainWindow*> before = qApp->findChildren<MainWindow*>();
        window.action("newWindow")->trigger();
        QPointer<MainWindow> second;
        // The new window has no owner that could be asked for it, so it is looked up among the
        // top-level widgets as the main window that is not this one.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* candidate = qobject_cast<MainWindow*>(widget);
            if (candidate && candidate != &window)
                second = candidate;
        }
        QVERIFY(second);
        QVERIFY(second->isVisible());
        QVERIFY(second->actionDock() != window.actionDock());
        // One announcement and one cloud sync controller for the process.
        QVERIFY(!second->bonjourBrowser());
        QCOMPARE(second->cloudSyncController(), window.cloudSyncController());
        Q_UNUSED(before);
        // Closing one window closes both.
        window.show();
        window.close();
        // The QPointer turns null only when the second window is really deleted. That may happen
        // in the event loop after the close, hence the wait.
        QTRY_VERIFY(!second);
    }

    // Made as start-up makes it: the panels nothing shows yet are built once the
    // window has been painted, and the web engine waits for the first help page.
    void panelsWaitForTheFirstPaint()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        // Has to be set before the window is built, because the panels are created in its
        // constructor and it is then decided whether they wait.
        NuPanelHost::setDeferring(true);
        // Deferring is a static state, and a failed check leaves the function at once. The guard
        // ends the state on that way out too, so later tests get their panels built at once. It is
        // declared before the window and therefore runs after the window is gone.
        const auto stopDeferring = qScopeGuard([] { NuPanelHost::loadDeferredPanels(); });
        MainWindow window;
        // Three of the panels belong to the delegate that draws the task tree and not to the
        // window, so they are reached through the tree. The cast gives null if the tree has
        // another kind of delegate.
        auto* delegate = qobject_cast<NuActionDetailsViewDelegate*>(window.taskTree()->itemDelegate());
        QVERIFY(delegate);
        const QList<QQuickWidget*> views{ window.inspector()->view(), window.attachmentsPreview()->view(),
                                          delegate->calendarPicker()->view(),
                                          delegate->protectionLevelPicker()->view(),
                                          delegate->repeatPicker()->view() };
        for (QQuickWidget* view : views)
            QVERIFY(NuPanelHost::isWaiting(view));
        // The help viewer object exists, but it has not yet made its web view. The same is checked
        // again at the end, since painting the window must not start the web engine either.
        QVERIFY(!window.helpViewer()->hasWebView());
        // What the window shows is there before it is painted.
        QVERIFY(window.libraryModel()->rowCount() > 0);
        QVERIFY(window.actionDock()->actionModel());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The waiting panels are loaded from the event loop after the first paint, so being
        // exposed does not yet mean that they are done. This waits until deferring is over and
        // then looks at each panel.
        QTRY_VERIFY(!NuPanelHost::isDeferring());
        for (QQuickWidget* view : views) {
            QTRY_VERIFY(!NuPanelHost::isWaiting(view));
            // Ready means that the QML of the view has loaded and its root object exists. A view
            // that has stopped waiting but failed to load would report an error status here.
            QCOMPARE(view->status(), QQuickWidget::Ready);
        }
        // Loading a panel must not open it: the inspector and the preview are ready now but stay
        // hidden until something asks for them.
        QVERIFY(!window.inspector()->isVisible());
        QVERIFY(!window.attachmentsPreview()->isVisible());
        QVERIFY(!window.helpViewer()->hasWebView());
        window.close();
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the output of moc has to be included here,
// after the class body it refers to. Without that include the test would not link.
MERIVON_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
