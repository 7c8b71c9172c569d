// TEST_ZONES: Europe/Berlin
// The project dashboard: its tiles from the stored list, tiles added by
// dropping projects and removed by their close buttons, the stored list kept
// across a restart, and each tile's list of next steps or completed tasks.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "storage/kyclock.h"
#include "storage/undoredoobject.h"
#include "tasklist/kydashboardtilesettings.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nuprojectdashboardtile.h"
#include "tasklist/nuprojectdashboardwidget.h"

#include <QGridLayout>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>

namespace {

// Office holds six open tasks, one more than a tile lists, and three completed ones of which the
// newest, d3, is deleted. Its status 2 and the status 1 of "Tom & Jerry" give two different strip
// colours, and the ampersand in that name checks the escaping of captions. The task i1 stands at
// the top level but belongs to the inbox through its project field.
const char* const kFixture = R"(
project Office  uid=pO  status=2
  task First  uid=o1  priority=3  flagged
  task Second  uid=o2  priority=3
  task Third  uid=o3  priority=2
  task Fourth  uid=o4  priority=1
  task Fifth  uid=o5  priority=1
  task Sixth  uid=o6  priority=0
  task Old done  uid=d1  completed=2026-12-01T10:00
  task New done  uid=d2  completed=2026-12-10T10:00
  task Binned  uid=d3  completed=2026-12-12T10:00  deleted
project Tom & Jerry  uid=pTJ  status=1
task Note for later  uid=i1  project='GLOBAL INBOX'
)";

// Reads the array straight from QSettings rather than through KyDashboardTileSettings, so the key
// names are checked along with the order of the tiles.
QStringList storedTiles()
{
    QSettings settings;
    QStringList tiles;
    // The size is 0 when no array has been stored, which leaves the loop unentered and the list
    // empty.
    const int size = settings.beginReadArray(QStringLiteral("projectDashboardTiles"));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        tiles << settings.value(QStringLiteral("dashboardTile")).toString();
    }
    settings.endArray();
    return tiles;
}

// Returned as a QVariant because a missing key gives an invalid value, which must stay distinct
// from a stored 0: the first means a first start, the second a dashboard emptied by the user.
QVariant storedCount()
{
    return QSettings().value(QStringLiteral("projectDashboardTileCount"));
}

// The texts are as the buttons hold them, so a name with an ampersand comes back with the
// ampersand doubled.
QStringList tileNames(NuProjectDashboardWidget& dashboard)
{
    QStringList names;
    for (NuProjectDashboardTile* tile : dashboard.tiles())
        names << tile->nameButton()->text();
    return names;
}

// Reads top-level rows only, in the model's order, so a comparison checks the sorting and the
// limit of a tile as well as its contents.
QStringList rowUIDs(NuProjectDashboardTile* tile)
{
    QStringList uids;
    QAbstractItemModel* model = tile->taskTree()->model();
    for (int row = 0; row < model->rowCount(QModelIndex()); ++row)
        uids << model->index(row, KyTaskColumns::ColUid, QModelIndex()).data().toString();
    return uids;
}

// A drag carrying one library project, as the library's own drag does.
QMimeData* projectDrag(const QByteArray& uid, const QString& format = QStringLiteral("tessaflume/nuprojects_uid"))
{
    // The caller owns the returned object; the tests put it in a QScopedPointer that outlives the
    // events pointing to it.
    auto* mime = new QMimeData;
    mime->setData(format, uid);
    mime->setText(QStringLiteral("A project"));
    return mime;
}

// Hands a drag event to the widget itself: without a running drag the
// application passes no move or drop on to a widget that has not taken the enter.
void deliver(QWidget* widget, QEvent* event)
{
    // event() is protected in QWidget but public in QObject. The cast makes the call possible, and
    // since event() is virtual it still runs the widget's own handler.
    static_cast<QObject*>(widget)->event(event);
}

// Where a widget sits in the grid, as (row, column); (-1, -1) when it is not there.
QPoint gridCell(QWidget* content, QWidget* widget)
{
    // The cast gives null both for a missing layout and for one that is not a grid.
    auto* grid = qobject_cast<QGridLayout*>(content->layout());
    if (!grid)
        return QPoint(-1, -1);
    const int index = grid->indexOf(widget);
    if (index < 0)
        return QPoint(-1, -1);
    // getItemPosition() reports through all four pointers, so the spans are fetched although only
    // row and column are returned.
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return QPoint(row, column);
}

} // namespace

// The tests share two pieces of global state, the settings and the fixed clock, and init() resets
// both before each test and each data row. Tests that need a certain set of tiles store it before
// they call composeLayout().
class TestProjectDashboard : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Without stored tiles each test begins as a first start does, so a list left by one test
        // cannot stand in for the defaults of the next.
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    }
    // A null date-time replaces the fixed one, so the moment set in init() does not carry over.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void theFirstStartShowsTheDefaultTiles()
    {
        // tdb is declared before the dashboard, so the dashboard and its tiles are destroyed
        // first, while the database object still exists.
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuProjectDashboardWidget dashboard;
        // Constructing the widget builds no tiles; composeLayout() reads the list and creates
        // them.
        QVERIFY(dashboard.tiles().isEmpty());
        dashboard.composeLayout();
        const QStringList defaults = { "GLOBAL INBOX", "INTERNAL REVIEW OVERDUE", "INTERNAL REVIEW TODAY",
                                       "INTERNAL REVIEW THIS WEEK" };
        QCOMPARE(dashboard.tileUIDs(), defaults);
        // Stored at once.
        QCOMPARE(storedCount(), QVariant(4));
        QCOMPARE(storedTiles(), defaults);
        QCOMPARE(tileNames(dashboard), QStringList({ "Inbox", "Overdue", "Today", "This Week" }));
        // Tiles fill the grid row by row in two columns: tile 3 belongs at row 3 / 2 = 1, column 3
        // % 2 = 1.
        const QList<NuProjectDashboardTile*> tiles = dashboard.tiles();
        for (int i = 0; i < tiles.size(); ++i)
            QCOMPARE(gridCell(dashboard.contentWidget(), tiles.at(i)), QPoint(i / 2, i % 2));
        QCOMPARE(dashboard.contentWidget()->objectName(), QStringLiteral("dashboardWidget"));
        QCOMPARE(dashboard.scrollArea()->widget(), dashboard.contentWidget());
        // The inbox has a green strip like that of an active project, while the review lists share
        // a grey one; index 2 is Today.
        QCOMPARE(tiles.at(0)->statusStrip()->styleSheet(), QStringLiteral("background: green;"));
        QCOMPARE(tiles.at(2)->statusStrip()->styleSheet(), QStringLiteral("background: rgb(128,132,143);"));
        QCOMPARE(rowUIDs(tiles.at(0)), QStringList{ QStringLiteral("i1") });
    }

    // Tiles show what the unlocked level shows; a project the level hides has no tile,
    // so its name is nowhere, and stays on the stored list for when it is unlocked.
    void tilesFollowTheUnlockedLevel_data() { TestDatabase::addDriverColumn(); }
    // Vault has level 2, while Inner room inside it has no level of its own and must still vanish
    // with its parent. The Today tile is a review list, so it stays but has to drop t1, which
    // belongs to Vault.
    void tilesFollowTheUnlockedLevel()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), R"(
project Office  uid=pO
  task Open plan  uid=o1  priority=3
  task Salary review  uid=o2  priority=2  level=3
project Vault  uid=pV  level=2
  task Hidden key  uid=v1  priority=2
  project Inner room  uid=pI
    task Inner task  uid=i1
task Vault today  uid=t1  project=pV  priority=1  review=2026-12-16T09:00
task Office today  uid=t2  project=pO  priority=0  review=2026-12-16T09:00
)");
        // The hidden Vault comes first on purpose: the tiles after it have to move up, which a
        // hidden last tile would not show.
        const QStringList stored = { "pV", "pO", "pI", "INTERNAL REVIEW TODAY" };
        // Saved before the pane is built, so the dashboard finds this list and does not fall back
        // on its defaults.
        KyDashboardTileSettings::save(stored);
        NuActionDockWidget pane(tdb.db());
        pane.reloadItemsBySelection(QStringLiteral("INTERNAL PROJECT DASHBOARD"), true, TaskListParams::Kind::ProjectList, 0, 0);
        NuProjectDashboardWidget* dashboard = pane.projectDashboard();
        // Gives one string per visible tile, such as "Office:o1,t2", so a single comparison covers
        // which tiles are shown, their order and their rows.
        const auto tileRows = [dashboard] {
            QStringList shown;
            for (NuProjectDashboardTile* tile : dashboard->tiles())
                shown << tile->nameButton()->text() + QLatin1Char(':') + rowUIDs(tile).join(QLatin1Char(','));
            return shown;
        };
        // At the starting level o2 is missing from Office because it has level 3 itself, although
        // its project is visible.
        QCOMPARE(tileRows(), QStringList({ "Office:o1,t2", "Today:t2" }));
        // Today is fourth on the stored list but second of the visible tiles, so it takes cell (0,
        // 1) and no gap is left for Vault.
        QCOMPARE(gridCell(dashboard->contentWidget(), dashboard->tiles().at(1)), QPoint(0, 1));

        // Level 3 covers both the level 2 of Vault and the level 3 of o2, so all four tiles appear
        // in stored order.
        pane.setAuthenticationLevel(3, true);
        QCOMPARE(tileRows(), QStringList({ "Vault:v1,t1", "Office:o1,o2,t2", "Inner room:i1", "Today:t1,t2" }));
        pane.setAuthenticationLevel(0, true);
        QCOMPARE(tileRows(), QStringList({ "Office:o1,t2", "Today:t2" }));
        // tileUIDs() gives the full list while tiles() gives only what is shown. Writing the
        // visible tiles back instead would lose Vault and Inner room for good.
        QCOMPARE(dashboard->tileUIDs(), stored);
        QCOMPARE(storedTiles(), stored);
    }

    // With three tiles the last one sits alone in row 1, and a filler widget has to hold the cell
    // beside it.
    void aLoneLastTileKeepsHalfTheWidth()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        KyDashboardTileSettings::save({ "pO", "GLOBAL INBOX", "pTJ" });
        NuProjectDashboardWidget dashboard;
        dashboard.composeLayout();
        QCOMPARE(tileNames(dashboard), QStringList({ "Office", "Inbox", "Tom && Jerry" }));
        QWidget* content = dashboard.contentWidget();
        auto* grid = qobject_cast<QGridLayout*>(content->layout());
        QVERIFY(grid);
        QCOMPARE(gridCell(content, dashboard.tiles().at(2)), QPoint(1, 0));
        // itemAtPosition() returns null for an empty cell, so the item is checked before its
        // widget is asked for.
        QLayoutItem* filler = grid->itemAtPosition(1, 1);
        QVERIFY(filler && filler->widget());
        // The filler must be a plain widget; a tile here would mean that the third project had
        // been laid out twice or that an extra one was made.
        QVERIFY(!qobject_cast<NuProjectDashboardTile*>(filler->widget()));
        QCOMPARE(grid->columnStretch(0), 50);
        QCOMPARE(grid->columnStretch(1), 50);
    }

    // Follows a drag through enter, move and drop. An accepted drop must append the tile, store
    // the list and report the change once, while a refused one must leave all three as they were.
    void droppedProjectsAddTiles()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuProjectDashboardWidget dashboard;
        // The size makes the point (100, 100) used by the events lie inside the widget.
        dashboard.resize(800, 600);
        dashboard.composeLayout();
        // Attached after composeLayout(), so the count covers the drops alone and not the building
        // of the defaults.
        QSignalSpy changed(&dashboard, &NuProjectDashboardWidget::projectDashboardSettingsChanged);
        const QPoint at(100, 100);

        // The uid ends at a zero byte.
        QScopedPointer<QMimeData> office(projectDrag(QByteArray("pO\0rest", 7)));
        // Copy, move and link are all on offer, and the widget has to settle on copy. Drag events
        // start out ignored, so isAccepted() shows that the handler took this one.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, office.data(), Qt::LeftButton,
                              Qt::NoModifier);
        deliver(&dashboard, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        // The drop is a separate event with its own accepted flag and action, so the handler must
        // set them again; nothing carries over from the enter.
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, office.data(), Qt::LeftButton,
                        Qt::NoModifier);
        deliver(&dashboard, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        const QStringList five = { "GLOBAL INBOX", "INTERNAL REVIEW OVERDUE", "INTERNAL REVIEW TODAY",
                                   "INTERNAL REVIEW THIS WEEK", "pO" };
        QCOMPARE(dashboard.tileUIDs(), five);
        QCOMPARE(storedTiles(), five);
        QCOMPARE(storedCount(), QVariant(5));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(dashboard.tiles().last()->nameButton()->text(), QStringLiteral("Office"));
        // The fifth tile has index 4, so it opens a new row at 4 / 2 = 2, column 0.
        QCOMPARE(gridCell(dashboard.contentWidget(), dashboard.tiles().last()), QPoint(2, 0));

        // A project on the dashboard already, a context and a task are refused.
        QScopedPointer<QMimeData> again(projectDrag("pO"));
        QScopedPointer<QMimeData> context(projectDrag("cX", QStringLiteral("tessaflume/nucontexts_uid")));
        QScopedPointer<QMimeData> task(projectDrag("o1", QStringLiteral("tessaflume/nuitems_id")));
        // The first is refused for its uid, the other two for their format. The uid "o1" is a real
        // task, so it is the format that has to tell it from a project.
        for (QMimeData* mime : { again.data(), context.data(), task.data() }) {
            QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
            deliver(&dashboard, &move);
            QVERIFY(!move.isAccepted());
            QCOMPARE(move.dropAction(), Qt::IgnoreAction);
        }
        // The drop is sent without a move before it, which shows that the drop handler makes its
        // own check and does not rely on an earlier refusal.
        QDropEvent taskDrop(at, Qt::MoveAction, task.data(), Qt::LeftButton, Qt::NoModifier);
        deliver(&dashboard, &taskDrop);
        QVERIFY(!taskDrop.isAccepted());
        QCOMPARE(dashboard.tileUIDs(), five);
        QCOMPARE(changed.count(), 1);
    }

    void closeButtonsRemoveTiles()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // "pO" is stored twice, at the first and third place, so removing by uid is told apart
        // from removing by position.
        KyDashboardTileSettings::save({ "pO", "GLOBAL INBOX", "pO", "INTERNAL REVIEW TODAY" });
        NuProjectDashboardWidget dashboard;
        dashboard.composeLayout();
        QSignalSpy changed(&dashboard, &NuProjectDashboardWidget::projectDashboardSettingsChanged);

        // A project stored twice loses both tiles; the closed tile and its
        // model are let go of once its click is over.
        NuProjectDashboardTile* office = dashboard.tiles().at(0);
        // A QPointer turns null when its object is deleted, so the end of the tile and its model
        // can be watched without touching freed memory.
        QPointer<NuProjectDashboardTile> closed(office);
        QPointer<QAbstractItemModel> closedModel(office->taskTree()->model());
        QTest::mouseClick(office->closeButton(), Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(dashboard.tileUIDs(), QStringList({ "GLOBAL INBOX", "INTERNAL REVIEW TODAY" }));
        QCOMPARE(storedTiles(), dashboard.tileUIDs());
        QCOMPARE(tileNames(dashboard), QStringList({ "Inbox", "Today" }));
        // The tile must outlive its own click: the button that sent the signal is still on the
        // call stack while the handler runs, and deleting it there would pull it away from under
        // its own code.
        QVERIFY(closed);
        // No event loop runs in this test, so the deferred deletions have to be delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(closed.isNull());
        QVERIFY(closedModel.isNull());

        // An identifier not on the dashboard changes nothing but is reported.
        dashboard.removeProjectFromDashboard(QStringLiteral("pTJ"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(dashboard.tileUIDs().size(), 2);

        // The last tile gone, the dashboard stays empty: no defaults come back.
        QTest::mouseClick(dashboard.tiles().at(0)->closeButton(), Qt::LeftButton);
        // tiles() is asked again after each click because the first removal changes the list:
        // index 0 is Inbox at first and Today now.
        QTest::mouseClick(dashboard.tiles().at(0)->closeButton(), Qt::LeftButton);
        QVERIFY(dashboard.tiles().isEmpty());
        // The count is written as 0 rather than dropped. That tells an emptied dashboard from a
        // first start, where four defaults would be filled in.
        QCOMPARE(storedCount(), QVariant(0));
        dashboard.composeLayout();
        QVERIFY(dashboard.tiles().isEmpty());
        QCOMPARE(dashboard.tileUIDs(), QStringList());
    }

    // Closed and added tiles are what the next start shows.
    void theTilesOutlastARestart()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        {
            // The inner scope destroys this dashboard before the second one is built, so the
            // settings are all that links them.
            NuProjectDashboardWidget dashboard;
            dashboard.composeLayout();
            // Adds one tile and removes a default from the middle, so the expected list shows both
            // changes as well as the kept order of the rest.
            dashboard.addProjectToDashboard(QStringLiteral("pTJ"));
            dashboard.removeProjectFromDashboard(QStringLiteral("INTERNAL REVIEW OVERDUE"));
        }
        // Writes out changes still held in memory, as the end of a real run would.
        QSettings().sync();
        NuProjectDashboardWidget restarted;
        restarted.composeLayout();
        QCOMPARE(restarted.tileUIDs(),
                 QStringList({ "GLOBAL INBOX", "INTERNAL REVIEW TODAY", "INTERNAL REVIEW THIS WEEK", "pTJ" }));
        QCOMPARE(tileNames(restarted), QStringList({ "Inbox", "Today", "This Week", "Tom && Jerry" }));
    }

    // The tile is built alone, without a dashboard around it: the uid is all it needs to find its
    // name, colour and tasks.
    void aTileShowsFiveTasksAndSwitchesToCompleted()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuProjectDashboardTile tile(QStringLiteral("pO"));
        QCOMPARE(tile.nameButton()->text(), QStringLiteral("Office"));
        // Office has status 2 in the fixture, which gives red.
        QCOMPARE(tile.statusStrip()->styleSheet(), QStringLiteral("background: red;"));
        QCOMPARE(tile.mode(), QStringLiteral("Next Steps"));
        QCOMPARE(tile.height(), 236);
        // Flagged first, then by priority: the sixth open task is left out.
        QCOMPARE(rowUIDs(&tile), QStringList({ "o1", "o2", "o3", "o4", "o5" }));
        // Starts at 1 because column 0, which carries the task itself, must stay visible.
        for (int column = 1; column < KyTaskColumns::TaskColumnCount; ++column)
            QVERIFY(tile.taskTree()->isColumnHidden(column));
        // The tree neither takes drops nor starts drags, so Qt looks further up for a parent that
        // accepts a project dropped over a tile.
        QVERIFY(!tile.taskTree()->acceptDrops());
        QVERIFY(!tile.taskTree()->dragEnabled());

        // Switching the mode gives the tree a new model. The old one has to go too, or each click
        // would leave one behind.
        QPointer<QAbstractItemModel> openModel(tile.taskTree()->model());
        QTest::mouseClick(tile.toggleButton(), Qt::LeftButton);
        QCOMPARE(tile.mode(), QStringLiteral("Completed"));
        // The latest completion comes first: d2 of 10 December before d1 of 1 December. The
        // deleted d3 is newer than both and must not appear.
        QCOMPARE(rowUIDs(&tile), QStringList({ "d2", "d1" }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(openModel.isNull());

        QTest::mouseClick(tile.toggleButton(), Qt::LeftButton);
        QCOMPARE(tile.mode(), QStringLiteral("Next Steps"));
        QCOMPARE(rowUIDs(&tile).size(), 5);
        QCOMPARE(tile.nameButton()->text(), QStringLiteral("Office"));
    }

    // Sets the caption and strip colour expected for each uid. Status 1 gives yellow, the review
    // lists are grey, and a uid without a project gets an empty caption and the green strip.
    void tileNamesAndStrips_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("strip");
        QTest::newRow("ampersand") << "pTJ" << "Tom && Jerry" << "background: yellow;";
        QTest::newRow("inbox") << "GLOBAL INBOX" << "Inbox" << "background: green;";
        QTest::newRow("today") << "INTERNAL REVIEW TODAY" << "Today" << "background: rgb(128,132,143);";
        QTest::newRow("flagged") << "INTERNAL REVIEW FLAGGED" << "Flagged" << "background: rgb(128,132,143);";
        QTest::newRow("gone") << "pNone" << "" << "background: green;";
    }

    void tileNamesAndStrips()
    {
        QFETCH(QString, uid);
        QFETCH(QString, caption);
        QFETCH(QString, strip);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuProjectDashboardTile tile(uid);
        QCOMPARE(tile.nameButton()->text(), caption);
        // "&" is shown as itself, not taken as a shortcut mark.
        QVERIFY(QKeySequence::mnemonic(tile.nameButton()->text()).isEmpty());
        QCOMPARE(tile.statusStrip()->styleSheet(), strip);
        // An unknown uid still gives the tree a model, only one without rows, so code that asks
        // for the model need not expect null.
        if (uid == QLatin1String("pNone"))
            QCOMPARE(tile.taskTree()->model()->rowCount(QModelIndex()), 0);
    }

    // The dashboard passes on what happens inside its tiles. Each request is started at the tile
    // or its tree and checked at the dashboard's own signal.
    void tileRequestsReachTheDashboardSignals()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        KyDashboardTileSettings::save({ "GLOBAL INBOX", "pO" });
        NuProjectDashboardWidget dashboard;
        dashboard.resize(900, 700);
        dashboard.composeLayout();
        dashboard.show();
        // The click on a row further down needs real geometry, which the tree has only once it is
        // laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&dashboard));
        QSignalSpy goTo(&dashboard, &NuProjectDashboardWidget::goToProjectRequested);
        QSignalSpy selection(&dashboard, &NuProjectDashboardWidget::selectionChanged);
        QSignalSpy quickLook(&dashboard, &NuProjectDashboardWidget::toggleQuickLookRequested);
        QList<UndoRedoObject*> undo;
        // Keeps the pointers as they arrive, so the end of the test can check that the very same
        // record is passed on.
        connect(&dashboard, &NuProjectDashboardWidget::undoableActionTriggered, this,
                [&undo](UndoRedoObject* record) { undo << record; });
        NuProjectDashboardTile* inbox = dashboard.tiles().at(0);
        NuProjectDashboardTile* office = dashboard.tiles().at(1);

        QTest::mouseClick(inbox->nameButton(), Qt::LeftButton);
        QTest::mouseClick(office->nameButton(), Qt::LeftButton);
        QCOMPARE(goTo.count(), 2);
        QCOMPARE(goTo.at(0).at(0).toString(), QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(goTo.at(1).at(0).toString(), QStringLiteral("pO"));

        NuActionTreeWidget* tasks = office->taskTree();
        // Row 2 is o3, since the open tasks are listed as o1, o2, o3 and so on.
        const QModelIndex third = tasks->model()->index(2, 0, QModelIndex());
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the tree itself.
        QTest::mouseClick(tasks->viewport(), Qt::LeftButton, Qt::NoModifier, tasks->visualRect(third).center());
        // The number of signals per click is left open; what matters is the uid that the last one
        // carries.
        QVERIFY(selection.count() >= 1);
        QCOMPARE(selection.last().at(0).toString(), QStringLiteral("o3"));
        // An invalid index stands for no selection and must be reported as an empty uid, so that
        // listeners let go of the former task.
        office->itemSelectionChanged(QModelIndex());
        QCOMPARE(selection.last().at(0).toString(), QString());

        // The tree's signals are emitted directly, which tests the wiring up to the dashboard and
        // not the input that would cause them.
        emit tasks->toggleQuicklook();
        QCOMPARE(quickLook.count(), 1);
        // The record may live on the stack because the signals are delivered directly, within the
        // emit.
        UndoRedoObject record(4, QStringLiteral("o1"), QStringLiteral("completed_dt"), QString(), QStringLiteral("x"));
        emit tasks->undoableActionTriggered(&record);
        QCOMPARE(undo, QList<UndoRedoObject*>{ &record });
    }
};

MERIVON_TEST_MAIN(TestProjectDashboard)

#include "tst_projectdashboard.moc"
