// Drags and drops inside the main window: a task dragged from the list onto the
// library with the real wiring between the panes, and its move undone.
#include "dragsimulator.h"
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "models/kyundohistory.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"

#include <QAction>
#include <QMouseEvent>

namespace {

// tCards sits below tInvite in Home yet belongs to Garden. Garden therefore starts with one task,
// and an undo that gave the whole branch a single project would be caught by the test.
const char* const kFixture = R"(
project Home  uid=pHome
  task Plan party  uid=tPlan
    task Invite  uid=tInvite
      task Write cards  uid=tCards  project=pGarden
      task Buy stamps  uid=tStamps
project Garden  uid=pGarden
)";

QString projectOf(QSqlDatabase db, const QString& uid)
{
    return TestSql::value(db, QStringLiteral("select nuprojects_uid from nuitems where uid=?"), { uid }).toString();
}

QString parentOf(QSqlDatabase db, const QString& uid)
{
    const QVariant value = TestSql::value(db, QStringLiteral("select super_uid from nuitems where uid=?"), { uid });
    // A null super_uid means a task at the top level. It is turned into "-" so that a comparison
    // tells it apart from an empty string.
    return value.isNull() ? QStringLiteral("-") : value.toString();
}

} // namespace

class TestMainWindowDrops : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
    }

    void aTaskWithSubtasksDraggedOntoTheLibraryAndBack_data() { TestDatabase::addDriverColumn(); }

    void aTaskWithSubtasksDraggedOntoTheLibraryAndBack()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // Locals are destroyed in reverse order, so the window goes before the simulator and the
        // database declared above it.
        DragSimulator drags;
        MainWindow window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.listNavigator()->goToProject(QStringLiteral("pHome"));
        NuActionDockWidget* pane = window.actionDock();
        NuActionTreeWidget* tasks = pane->actionTreeWidget();
        NuProjectTreeWidget* library = window.projectDock()->projectTreeWidget();
        ProjectModel* projects = window.projectDock()->projectModel();
        QCOMPARE(pane->currentListUID(), QStringLiteral("pHome"));

        const QModelIndex garden = projects->indexForUID(QStringLiteral("pGarden"));
        // The drop point must be set before the mouse press, since the whole drag runs inside the
        // sendEvent call below.
        drags.aimAt(library->viewport(), { library->visualRect(garden).center() });
        // Kept only to compare addresses after the drag; it must not be dereferenced then, because
        // the pane has moved on to another model.
        ActionModel* shownBefore = pane->actionModel();
        const QPoint at = tasks->visualRect(shownBefore->indexForUID(QStringLiteral("tInvite"))).center();
        QTest::mousePress(tasks->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        const QPoint to = at + QPoint(QApplication::startDragDistance(), 0);
        // A move event names no button as its cause, but must report the left one as held for the
        // view to see a drag. With a start distance of 10, a press at x = 40 moves to x = 50.
        QMouseEvent move(QEvent::MouseMove, to, tasks->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tasks->viewport(), &move);

        QCOMPARE(drags.result(), Qt::MoveAction);
        for (const char* uid : { "tInvite", "tCards", "tStamps" })
            QCOMPARE(projectOf(tdb.db(), QLatin1String(uid)), QStringLiteral("pGarden"));
        // tPlan stays behind in Home, so tInvite loses its parent and becomes a top-level task,
        // while its subtasks stay below it.
        QCOMPARE(parentOf(tdb.db(), QStringLiteral("tInvite")), QStringLiteral("-"));
        QCOMPARE(parentOf(tdb.db(), QStringLiteral("tCards")), QStringLiteral("tInvite"));
        // The list was shown anew during the drag; the tree holds the new model.
        QVERIFY(pane->actionModel() != shownBefore);
        QCOMPARE(tasks->model(), pane->actionModel());
        QVERIFY(!pane->actionModel()->indexForUID(QStringLiteral("tInvite")).isValid());
        // tCards was counted before the drag; tInvite and tStamps join it, which makes 1 + 2 = 3.
        QCOMPARE(projects->indexForUID(QStringLiteral("pGarden")).siblingAtColumn(ProjectItem::CountColumn).data().toInt(),
                 3);
        // Three tasks were dragged but only one entry may be on the stack, or the single undo
        // below would restore just a part.
        QCOMPARE(window.editCommands()->undoHistory()->undoStack().size(), 1);

        // One undo puts every task back in its own project, below the same parents.
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        library->setFocus(Qt::OtherFocusReason);
        // A widget has focus only in the active window, so activation comes first. Undo is then
        // triggered from the library, the pane that took the drop.
        QVERIFY(QTest::qWaitFor([library] { return library->hasFocus(); }));
        window.action("undo")->trigger();
        QCOMPARE(projectOf(tdb.db(), QStringLiteral("tInvite")), QStringLiteral("pHome"));
        // tCards was in Garden before the drag, so undo must leave it there while its parent and
        // sibling return to Home.
        QCOMPARE(projectOf(tdb.db(), QStringLiteral("tCards")), QStringLiteral("pGarden"));
        QCOMPARE(projectOf(tdb.db(), QStringLiteral("tStamps")), QStringLiteral("pHome"));
        QCOMPARE(parentOf(tdb.db(), QStringLiteral("tCards")), QStringLiteral("tInvite"));
        QCOMPARE(parentOf(tdb.db(), QStringLiteral("tStamps")), QStringLiteral("tInvite"));
        QVERIFY(pane->actionModel()->indexForUID(QStringLiteral("tInvite")).isValid());
        QCOMPARE(projects->indexForUID(QStringLiteral("pGarden")).siblingAtColumn(ProjectItem::CountColumn).data().toInt(),
                 1);
        window.close();
    }
};

MERIVON_TEST_MAIN(TestMainWindowDrops)
#include "tst_mainwindowdrops.moc"
