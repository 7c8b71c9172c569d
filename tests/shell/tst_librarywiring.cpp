// The library commands as the user reaches them in the main window: the
// status bar's add, delete, wheel and inspector buttons, the menu commands,
// and the task pane's trash bar, each checked on the database.
#include "fixturetree.h"
#include "modalanswerer.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/projectmodel.h"
#include "panels/nucollectiondetailsinspector.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kymessagebox.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

namespace {

// t3 starts out in the trash and t2 is completed, and the expected lists build on both: deleting
// pO leaves t1, t2 and t3 flagged, while moving completed tasks to the trash leaves t2 and t3.
const char* const kFixture = R"(
project Office  uid=pO
  task Open task  uid=t1
  task Done task  uid=t2  completed
project Empty  uid=pE
task Binned  uid=t3  project=pE  deleted
)";

// Searches the menu bar level by level: submenus join the end of the queue, so shallower menus are
// looked through first. The text must match exactly, ampersand included. An action that opens a
// submenu is queued and not compared, so a submenu's title is not found. Returns null when nothing
// matches.
QAction* menuCommand(MainWindow& window, const QString& text)
{
    QList<QMenu*> menus;
    for (QAction* top : window.menuBar()->actions())
        if (top->menu())
            menus << top->menu();
    while (!menus.isEmpty()) {
        QMenu* menu = menus.takeFirst();
        for (QAction* action : menu->actions()) {
            if (action->menu())
                menus << action->menu();
            else if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// Sets the tree's current row and then shows that row's list in the pane, so library and pane
// agree before a command is tried. A uid without a row fails the test here, before the tree or
// pane is touched.
void select(MainWindow& window, const QString& uid)
{
    NuProjectDockWidget* dock = window.projectDock();
    const QModelIndex row = dock->projectModel()->indexForUID(uid);
    QVERIFY2(row.isValid(), qPrintable(uid));
    dock->projectTreeWidget()->setCurrentIndex(row);
    window.listNavigator()->showRow(row);
}

// The fixtures name no project 'untitled', so what comes back was added by the test. Projects
// flagged deleted would be listed too, as the query does not filter on the flag.
QStringList untitledProjects(QSqlDatabase db)
{
    return TestSql::column(db, QStringLiteral("select uid from nuprojects where name = 'untitled'"));
}

} // namespace

class TestLibraryWiring : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Clearing comes first, or it would take the value set below with it.
        TestEnvironment::clearSettings();
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
    }

    void statusBarButtons_data() { TestDatabase::addDriverColumn(); }

    // One chain of steps on a single window: the project made by the first button is the one the
    // second deletes, so the order matters. Buttons are known by position alone: 0 adds, 1
    // deletes, 2 is the wheel and 3 the inspector; the fifth is only counted.
    void statusBarButtons()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<QPushButton*> buttons = window.statusBarButtons();
        QCOMPARE(buttons.size(), 5);
        NuProjectDockWidget* dock = window.projectDock();

        // Add beside the current project: a new project, its empty list shown.
        select(window, QStringLiteral("pO"));
        // Cleared after the selection, so the log compared below holds just what the click wrote:
        // one INSERT for the new project and nothing else.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        buttons.at(0)->click();
        const QStringList added = untitledProjects(tdb.db());
        QCOMPARE(added.size(), 1);
        QCOMPARE(TestSql::changeLog(tdb.db()),
                 QStringList{ TestSql::logEntry(QStringLiteral("INSERT"), QStringLiteral("nuprojects"), added.first()) });
        QCOMPARE(dock->currentIndexUID(), added.first());
        QCOMPARE(window.actionDock()->actionTreeWidget()->currentProjectUID(), added.first());
        QVERIFY(dock->projectTreeWidget()->openEditor());
        // The new row comes up with its name editor open. Escape ends the editing with no name
        // typed, before the next button is clicked.
        QTest::keyClick(dock->projectTreeWidget()->openEditor(), Qt::Key_Escape);

        // Delete the current (empty) project at once.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        // No answerer is set up for this click, since an empty project is deleted without a
        // question. The row stays in the table with its deleted_flag at 1; only the library stops
        // listing it.
        buttons.at(1)->click();
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select deleted_flag from nuprojects where uid = ?"),
                                { added.first() })
                     .toInt(),
                 1);
        QCOMPARE(TestSql::changeLog(tdb.db()),
                 QStringList{ TestSql::logEntry(QStringLiteral("UPDATE"), QStringLiteral("nuprojects"), added.first()) });
        QVERIFY(!dock->projectModel()->indexForUID(added.first()).isValid());

        // The wheel opens the current row's menu; choosing Delete Project asks.
        select(window, QStringLiteral("pO"));
        // Nothing but the click itself handles events between starting and stopping this timer, so
        // the choice is made while the click is still busy with the open menu. Started after the
        // click, the timer would come too late.
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, &chooser, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Until the menu is up there is no popup to act on; the next tick, 10 ms later, looks
            // again.
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (action->text() == QLatin1String("&Delete Project"))
                    action->trigger();
            // Triggering an action from code does not close its menu, so it is closed here to let
            // the click return.
            menu->close();
        });
        chooser.start(10);
        // Has to exist before the click, because the question comes up during it. It also records
        // the titles it answered, which proves that the deletion asked exactly once.
        ModalAnswerer confirm(KyMessageBox::Confirmed);
        buttons.at(2)->click();
        chooser.stop();
        QCOMPARE(confirm.titles, QStringList{ QStringLiteral("Delete Project") });
        // Deleting the project flags its tasks t1 and t2 as well; t3 was flagged from the start.
        QCOMPARE(TestSql::column(tdb.db(), QStringLiteral("select uid from nuitems where deleted_flag = 1 order by uid")),
                 QStringList({ "t1", "t2", "t3" }));

        // The inspector button shows and hides the inspector.
        auto* inspector = window.findChild<NuCollectionDetailsInspector*>();
        QVERIFY(inspector);
        // The starting state is read and not assumed, so the two clicks are checked as a toggle
        // and its undoing.
        const bool shown = inspector->isVisible();
        buttons.at(3)->click();
        QCOMPARE(inspector->isVisible(), !shown);
        buttons.at(3)->click();
        QCOMPARE(inspector->isVisible(), shown);
    }

    // The two headers show why the flags are separate: something can be added under them, but they
    // cannot be deleted themselves.
    void addAndDeleteFollowTheCurrentRow_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("canAdd");
        QTest::addColumn<bool>("canDelete");
        QTest::newRow("project") << QStringLiteral("pO") << true << true;
        QTest::newRow("projects header") << QStringLiteral("INTERNAL PROJECTS") << true << false;
        QTest::newRow("contexts header") << QStringLiteral("INTERNAL CONTEXTS") << true << false;
        QTest::newRow("inbox") << QStringLiteral("GLOBAL INBOX") << false << false;
        QTest::newRow("focus header") << QStringLiteral("INTERNAL FOCUS") << false << false;
        QTest::newRow("trash") << QStringLiteral("GLOBAL DELETED") << false << false;
    }

    void addAndDeleteFollowTheCurrentRow()
    {
        // Rows that take no new sibling and cannot be deleted leave the buttons off,
        // also when the current row moves by key rather than by a click.
        QFETCH(QString, uid);
        QFETCH(bool, canAdd);
        QFETCH(bool, canDelete);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        const QList<QPushButton*> buttons = window.statusBarButtons();
        NuProjectDockWidget* dock = window.projectDock();
        // Start from the opposite state, so that the change itself is seen.
        const QModelIndex start = dock->projectModel()->indexForUID(canAdd ? QStringLiteral("GLOBAL INBOX")
                                                                             : QStringLiteral("pO"));
        dock->projectTreeWidget()->setCurrentIndex(start);
        // Confirms the starting state. For the trash row canAdd is false, so the test starts on pO
        // with Add on, and the move must turn it off.
        QCOMPARE(buttons.at(0)->isEnabled(), !canAdd);
        const QModelIndex row = dock->projectModel()->indexForUID(uid);
        QVERIFY2(row.isValid(), qPrintable(uid));
        // Only the tree's current index moves, with no click and no list shown, so the buttons
        // have to follow the current row itself.
        dock->projectTreeWidget()->setCurrentIndex(row);
        QCOMPARE(buttons.at(0)->isEnabled(), canAdd);
        QCOMPARE(buttons.at(1)->isEnabled(), canDelete);
        // The wheel stays on for all rows of the table, even those that allow neither adding nor
        // deleting.
        QVERIFY(buttons.at(2)->isEnabled());
    }

    // Beside means sharing the current row's parent: next to pS the new row gets pO. Inside means
    // the current row is the parent, except under the projects header, which gives a top-level
    // row. Where the command is off, table and parent stay empty, as the test returns before using
    // them.
    void projectMenuAddsBesideAndInside_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("parent"); // super_uid of the new row; "" for top level
        const QString beside = QStringLiteral("&Add Collection/Context");
        const QString inside = QStringLiteral("&Add New Sub-Collection/Sub-Context");
        QTest::newRow("beside a project") << beside << "pO" << true << "nuprojects" << "";
        QTest::newRow("beside a sub-project") << beside << "pS" << true << "nuprojects" << "pO";
        QTest::newRow("beside a context") << beside << "cH" << true << "nucontexts" << "";
        QTest::newRow("beside the inbox") << beside << "GLOBAL INBOX" << false << "" << "";
        QTest::newRow("inside a project") << inside << "pO" << true << "nuprojects" << "pO";
        QTest::newRow("inside a context") << inside << "cH" << true << "nucontexts" << "cH";
        QTest::newRow("inside the projects header") << inside << "INTERNAL PROJECTS" << true << "nuprojects" << "";
        QTest::newRow("inside the inbox") << inside << "GLOBAL INBOX" << false << "" << "";
        QTest::newRow("inside the focus header") << inside << "INTERNAL FOCUS" << false << "" << "";
    }

    void projectMenuAddsBesideAndInside()
    {
        // The Project menu's two add commands, by their keys: a row of the current
        // row's kind beside it or inside it, neither selected nor opened for typing;
        // where they would add nothing they are off.
        QFETCH(QString, command);
        QFETCH(QString, current);
        QFETCH(bool, enabled);
        QFETCH(QString, table);
        QFETCH(QString, parent);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), R"(
project Office  uid=pO
  project Sub  uid=pS
context Home  uid=cH
)");
        MainWindow window;
        QAction* action = menuCommand(window, command);
        QVERIFY(action);
        // The lookup searches all menus, so the command's place in the Project menu is checked
        // separately.
        QVERIFY(window.menu("project")->actions().contains(action));
        // Only the inside command has "Sub" in its text, which picks Ctrl+Shift+K; the beside
        // command gets Ctrl+K.
        QCOMPARE(action->shortcut(), QKeySequence(command.contains(QLatin1String("Sub"))
                                                      ? QStringLiteral("Ctrl+Shift+K") : QStringLiteral("Ctrl+K")));
        select(window, current);
        QCOMPARE(action->isEnabled(), enabled);
        // A shortcut works without the menu being opened, so the state must be right after the
        // selection alone, and must still hold when the menu is about to show.
        emit window.menu("project")->aboutToShow();
        QCOMPARE(action->isEnabled(), enabled);
        if (!enabled)
            return;
        action->trigger();
        QCOMPARE(window.projectDock()->currentIndexUID(), current);
        // The two tables keep the title in different columns.
        const QString nameColumn = table == QLatin1String("nuprojects") ? QStringLiteral("name")
                                                                         : QStringLiteral("subject");
        // A null super_uid is read as an empty string, matching the table's "" for top level.
        // Comparing the whole list also shows that exactly one row was added.
        const QStringList added = TestSql::column(
            tdb.db(), QStringLiteral("select coalesce(super_uid, '') from %1 where %2 = 'untitled'").arg(table, nameColumn));
        QCOMPARE(added, QStringList{ parent });
    }

    void menuCommandsAndTheTrashBar_data() { TestDatabase::addDriverColumn(); }

    void menuCommandsAndTheTrashBar()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        NuProjectDockWidget* dock = window.projectDock();

        // Adding beside the inbox is off, yet these two commands name the kind they add and so
        // work from here too.
        select(window, QStringLiteral("GLOBAL INBOX"));
        QAction* addProject = menuCommand(window, QStringLiteral("Add &Project"));
        QAction* addContext = menuCommand(window, QStringLiteral("Add &Context"));
        QVERIFY(addProject && addContext);
        addProject->trigger();
        QCOMPARE(untitledProjects(tdb.db()).size(), 1);
        addContext->trigger();
        const QStringList contexts =
            TestSql::column(tdb.db(), QStringLiteral("select uid from nucontexts where subject = 'untitled'"));
        QCOMPARE(contexts.size(), 1);
        // Unlike the Project menu's add commands, this one makes the new row current.
        QCOMPARE(dock->currentIndexUID(), contexts.first());

        // Moving completed tasks to the trash from the Item menu.
        select(window, QStringLiteral("GLOBAL COMPLETED"));
        {
            // The block ends this answerer before the next one is made, so each records only its
            // own question.
            ModalAnswerer confirm(KyMessageBox::Confirmed);
            menuCommand(window, QStringLiteral("&Move all Completed to Trash"))->trigger();
            QCOMPARE(confirm.titles, QStringList{ QStringLiteral("Move all Completed items to Trash") });
        }
        QCOMPARE(TestSql::column(tdb.db(), QStringLiteral("select uid from nuitems where deleted_flag = 1 order by uid")),
                 QStringList({ "t2", "t3" }));

        // Emptying it from the Trash list's own bar.
        select(window, QStringLiteral("GLOBAL DELETED"));
        {
            ModalAnswerer confirm(KyMessageBox::Confirmed);
            // The pane's signal is emitted directly, so this covers what the window does with it,
            // not the bar's button.
            emit window.actionDock()->emptyTrash();
            QCOMPARE(confirm.titles, QStringList{ QStringLiteral("Empty Trash") });
        }
        // The query has no condition on deleted_flag: the trashed rows t2 and t3 are gone from the
        // table, not just flagged.
        QCOMPARE(TestSql::column(tdb.db(), QStringLiteral("select uid from nuitems order by uid")),
                 QStringList{ QStringLiteral("t1") });
        // The Trash list shown is read again: it is empty now.
        QCOMPARE(window.actionDock()->actionTreeWidget()->model()->rowCount(QModelIndex()), 0);
    }
};

MERIVON_TEST_MAIN(TestLibraryWiring)

#include "tst_librarywiring.moc"
