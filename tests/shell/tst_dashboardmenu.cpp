// The View menu's Project Dashboard Defaults: each entry adds or removes its
// fixed list in the stored tile list, the check marks follow the list (also
// when the dashboard changed it), and both outlast a restart.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/projectmodel.h"
#include "shell/mainwindow.h"
#include "tasklist/kydashboardtilesettings.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuprojectdashboardtile.h"
#include "tasklist/nuprojectdashboardwidget.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>

namespace {

// Drives a real MainWindow through its menu bar and compares three views of one state: the check
// marks, the list that KyDashboardTileSettings reads, and the tiles the dashboard widget shows.
// The helpers look an entry up by its text on every call, so no QAction pointer is held while the
// menu changes. A restart is played by destroying one MainWindow and building another over the
// same settings and database. The texts here must equal the menu's, ampersand included, and their
// order is the order in which checked() reports them.
const char* const kEntries[] = { "&Inbox", "&Overdue", "&Today", "&This Week", "&Flagged", "&Someday", "&Everything" };

// Matches by text at both levels and gives nullptr when either is missing. Other top-level entries
// are skipped before menu() is called, so only the View entry has to own a submenu.
QMenu* defaultsMenu(MainWindow& window)
{
    for (QAction* top : window.menuBar()->actions()) {
        if (top->text() != QLatin1String("&View"))
            continue;
        for (QAction* action : top->menu()->actions())
            if (action->text() == QLatin1String("&Project Dashboard Defaults"))
                return action->menu();
    }
    return nullptr;
}

QAction* entry(MainWindow& window, const char* text)
{
    QMenu* menu = defaultsMenu(window);
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String(text))
            return action;
    return nullptr;
}

// The entries that carry a check mark, in menu order.
QStringList checked(MainWindow& window)
{
    QStringList marks;
    // An entry missing from the menu is left out just like an unchecked one.
    for (const char* text : kEntries) {
        QAction* action = entry(window, text);
        if (action && action->isChecked())
            marks << QString::fromLatin1(text);
    }
    return marks;
}

// Has to run after the settings are cleared and before a MainWindow is built. The value is stored
// as the string "1", and sync() writes it out at once.
void finishFirstRun()
{
    QSettings settings;
    settings.setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
    settings.sync();
}

} // namespace

class TestDashboardMenu : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function, so no test inherits the tile list another one
    // stored.
    void init()
    {
        TestEnvironment::clearSettings();
        finishFirstRun();
    }

    void entriesToggleTheirTiles()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), "project Office  uid=pO\n");
        MainWindow window;
        // Nothing is stored yet, so these four marks are the defaults.
        QCOMPARE(checked(window), QStringList({ "&Inbox", "&Overdue", "&Today", "&This Week" }));
        QVERIFY(!entry(window, "&Flagged")->isEnabled());

        // QAction::trigger() does nothing on a disabled action, so the dashboard is opened before
        // an entry is triggered.
        window.action("goProjectDashboard")->trigger();
        NuProjectDashboardWidget* dashboard = window.actionDock()->projectDashboard();
        QCOMPARE(dashboard->tiles().size(), 4);
        entry(window, "&Flagged")->trigger();
        const QStringList five = { "GLOBAL INBOX", "INTERNAL REVIEW OVERDUE", "INTERNAL REVIEW TODAY",
                                   "INTERNAL REVIEW THIS WEEK", "INTERNAL REVIEW FLAGGED" };
        QCOMPARE(KyDashboardTileSettings::read(), five);
        // The number of tiles is stored under a key of its own and has to agree with the list.
        QCOMPARE(QSettings().value(QStringLiteral("projectDashboardTileCount")), QVariant(5));
        // The shown dashboard follows at once.
        QCOMPARE(dashboard->tileUIDs(), five);
        QCOMPARE(dashboard->tiles().size(), 5);

        // A project tile keeps its place; a fixed list goes to the end.
        KyDashboardTileSettings::save({ "GLOBAL INBOX", "pO", "INTERNAL REVIEW TODAY", "GLOBAL INBOX" });
        // Brings the menu in line with the four tiles just saved directly, one of them a
        // duplicate, before the next entry is triggered.
        window.dashboardMenu()->loadProjectDashboardMenuFromSettings();
        entry(window, "&Everything")->trigger();
        QCOMPARE(KyDashboardTileSettings::read(),
                 QStringList({ "GLOBAL INBOX", "pO", "INTERNAL REVIEW TODAY", "GLOBAL INBOX",
                               "INTERNAL REVIEW EVERYTHING" }));
        // Both tiles of a list stored twice go at once.
        entry(window, "&Inbox")->trigger();
        // Positions 0 and 3 of the five tiles held the inbox, so three remain in their old order.
        QCOMPARE(KyDashboardTileSettings::read(),
                 QStringList({ "pO", "INTERNAL REVIEW TODAY", "INTERNAL REVIEW EVERYTHING" }));
        // Three tiles give two marks, because the project tile pO has no entry in this menu.
        QCOMPARE(checked(window), QStringList({ "&Today", "&Everything" }));

        // A tile closed on the dashboard takes its check mark along.
        NuProjectDashboardTile* today = dashboard->tiles().at(1);
        // Position 1 is right only if the dashboard was rebuilt as pO, Today, Everything. Checking
        // it first keeps the click from closing another tile.
        QCOMPARE(today->projectUID(), QStringLiteral("INTERNAL REVIEW TODAY"));
        today->closeButton()->click();
        QCOMPARE(checked(window), QStringList{ QStringLiteral("&Everything") });
    }

    // With cleared settings the four defaults appear, so a list emptied by the user must be told
    // apart from one never stored.
    void anEmptiedDashboardStaysEmptyAfterARestart()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        {
            MainWindow window;
            window.action("goProjectDashboard")->trigger();
            // These are the four entries checked at the start, so each trigger removes a tile: 4,
            // 3, 2, 1, 0.
            for (const char* text : { "&Inbox", "&Overdue", "&Today", "&This Week" })
                entry(window, text)->trigger();
            QCOMPARE(checked(window), QStringList());
            QVERIFY(window.actionDock()->projectDashboard()->tiles().isEmpty());
        }
        // A missing key would give an invalid QVariant, which is not equal to 0, so this also
        // proves that the count was written.
        QCOMPARE(QSettings().value(QStringLiteral("projectDashboardTileCount")), QVariant(0));
        MainWindow restarted;
        QCOMPARE(checked(restarted), QStringList());
        restarted.action("goProjectDashboard")->trigger();
        QVERIFY(restarted.actionDock()->projectDashboard()->tiles().isEmpty());
        // Read once more after the dashboard was opened: showing it empty must not write the
        // defaults back.
        QCOMPARE(KyDashboardTileSettings::read(), QStringList());
    }

    void addedAndClosedTilesOutlastARestart()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), "project Office  uid=pO\n");
        {
            MainWindow window;
            window.action("goProjectDashboard")->trigger();
            NuProjectDashboardWidget* dashboard = window.actionDock()->projectDashboard();
            dashboard->addProjectToDashboard(QStringLiteral("pO"));
            // Position 1 of the default order is the Overdue tile. The project was appended as the
            // fifth, so it does not shift that position.
            dashboard->tiles().at(1)->closeButton()->click();
            QCOMPARE(checked(window), QStringList({ "&Inbox", "&Today", "&This Week" }));
        }
        MainWindow restarted;
        QCOMPARE(checked(restarted), QStringList({ "&Inbox", "&Today", "&This Week" }));
        restarted.action("goProjectDashboard")->trigger();
        QCOMPARE(restarted.actionDock()->projectDashboard()->tileUIDs(),
                 QStringList({ "GLOBAL INBOX", "INTERNAL REVIEW TODAY", "INTERNAL REVIEW THIS WEEK", "pO" }));
    }

    // Dragging a project from the library onto the dashboard makes that
    // project the library's current row (the press selects it) while the
    // dashboard stays on screen: the menu still rebuilds the dashboard shown.
    void aToggleRebuildsTheShownDashboardWhateverRowTheLibraryHolds()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), "project Office  uid=pO\n");
        MainWindow window;
        window.action("goProjectDashboard")->trigger();
        NuProjectDashboardWidget* dashboard = window.actionDock()->projectDashboard();
        NuProjectDockWidget* library = window.projectDock();
        const QModelIndex office = library->projectModel()->indexForUID(QStringLiteral("pO"));
        // An invalid index would clear the current row below, and the test would no longer set up
        // the case it is about.
        QVERIFY(office.isValid());
        library->projectTreeWidget()->setCurrentIndex(office);
        dashboard->addProjectToDashboard(QStringLiteral("pO"));
        // The precondition of the test: the library's row is now pO, yet the action dock still
        // shows the dashboard.
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("INTERNAL PROJECT DASHBOARD"));
        QVERIFY(entry(window, "&Someday")->isEnabled());

        entry(window, "&Someday")->trigger();
        // The project was added fifth, behind the four defaults, so the new fixed list lands
        // behind it in sixth place.
        const QStringList six = { "GLOBAL INBOX", "INTERNAL REVIEW OVERDUE", "INTERNAL REVIEW TODAY",
                                  "INTERNAL REVIEW THIS WEEK", "pO", "INTERNAL REVIEW SOMEDAY" };
        QCOMPARE(KyDashboardTileSettings::read(), six);
        QCOMPARE(dashboard->tileUIDs(), six);
        QCOMPARE(dashboard->tiles().size(), 6);
    }
};

MERIVON_TEST_MAIN(TestDashboardMenu)

#include "tst_dashboardmenu.moc"
