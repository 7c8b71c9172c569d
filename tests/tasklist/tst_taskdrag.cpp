// TEST_ZONES: Europe/Berlin
#include "datebarbadges.h"
#include "dragsimulator.h"
#include "fixturetree.h"
#include "librarybeside.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "storage/kyclock.h"
#include "storage/kysqlrunner.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nuprojectdashboardtile.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kydragpayload.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

// Wednesday 16 December 2026, 10:00 in Berlin.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// In the open Home list tNotes lies directly below its parent tAnna, so one press and move can
// cross from one row to the other. tDone has the same review date as tAnna but is completed, which
// lets counts show that completed tasks are left out: Home counts 2, not 3. Garden starts empty,
// and no row links tAnna to the context yet; tests that need the link add it.
const char* const kFixture = R"(
project Home  uid=pH
  task Call Anna  uid=tAnna  review=2026-12-16T09:00
    task Bring notes  uid=tNotes
  task Done already  uid=tDone  completed  review=2026-12-16T09:00
project Garden  uid=pG
context Anna  uid=cA
)";

// A window that takes every drag with one action and runs a job on the drop.
class DropSink : public QWidget
{
public:
    // Qt delivers drag events only to widgets that accept drops.
    DropSink() { setAcceptDrops(true); }

    Qt::DropAction action = Qt::MoveAction;
    // Runs inside dropEvent, so while the tree's drag is still in progress; left empty, the drop
    // changes no data.
    std::function<void()> onDrop;
    QString droppedTask;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { take(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { take(event); }
    // The job runs before the event is answered, so its writes are already stored when the source
    // learns the result and reacts to it.
    void dropEvent(QDropEvent* event) override
    {
        droppedTask = KyDragPayload::taskUID(event->mimeData());
        if (onDrop)
            onDrop();
        take(event);
    }

private:
    // Enter and move events derive from QDropEvent, so one answer serves all three. IgnoreAction
    // also goes through here: the event is accepted, but the action reported back is the refusal.
    void take(QDropEvent* event)
    {
        event->setDropAction(action);
        event->accept();
    }
};

// A shown task pane loaded with one list, plus the mouse steps that start a drag in its tree. The
// pane must be shown and loaded before row positions mean anything, so the constructor does both.
struct Pane
{
    explicit Pane(QSqlDatabase db, const QString& list, TaskListParams::Kind kind = TaskListParams::Kind::ProjectList)
        : pane(db)
    {
        // The fixture's few rows leave free space below them at this height, which the test of a
        // press on empty space relies on.
        pane.resize(700, 500);
        pane.show();
        pane.reloadItemsBySelection(list, true, kind, 0, 0);
    }
    NuActionTreeWidget* tree() { return pane.actionTreeWidget(); }
    QPoint centreOf(const QString& uid)
    {
        // The tree can place the index only because it shows the action model itself. The index is
        // looked up on each call, as a reload can replace the model.
        return tree()->visualRect(pane.actionModel()->indexForUID(uid)).center();
    }
    void press(const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(tree()->viewport(), button, Qt::NoModifier, at);
    }
    void move(const QPoint& to, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // A move has no button of its own, so the button argument is NoButton and the held ones go
        // in the button state, from which a drag can be recognised. sendEvent delivers at once, so
        // the tree has handled the move when this returns.
        QMouseEvent event(QEvent::MouseMove, to, tree()->viewport()->mapToGlobal(to), Qt::NoButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &event);
    }
    // Presses on the row and moves the start distance away from it.
    void drag(const QString& uid)
    {
        const QPoint at = centreOf(uid);
        press(at);
        // The move is horizontal, so the pointer stays level with the row, and exactly the start
        // distance is enough: with a distance of 10, a move by (10, 0) starts the drag.
        move(at + QPoint(QApplication::startDragDistance(), 0));
    }
    QStringList shownUIDs()
    {
        QStringList uids;
        collect(QModelIndex(), &uids);
        return uids;
    }
    // Walks the model depth first, a parent before its children, so the result is in display order
    // and also holds rows below collapsed parents. Home gives tAnna, then tNotes.
    void collect(const QModelIndex& parent, QStringList* uids)
    {
        QAbstractItemModel* model = tree()->model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            // Children hang below column 0, so the recursion needs this index and not the one of
            // the UID column.
            const QModelIndex index = model->index(row, 0, parent);
            *uids << index.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
            collect(index, uids);
        }
    }
    NuActionDockWidget pane;
};

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the one it is
// named after. The tests build their own database and widgets; settings and clock are
// process-wide, so init sets them anew for each data row.
class TestTaskDrag : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        // Today must be the review day of the fixture, or the review lists and the date bar would
        // show other tasks and numbers.
        KyClock::setFixedDateTime(kNow);
    }
    // Qt Test calls this after each data row, also after a failed one, so the fixed time does not
    // carry over.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void theDragCarriesTheTaskPayload()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator drags;
        Pane pane(tdb.db(), QStringLiteral("pH"));
        // A sub-task is dragged here, which also needs its parent expanded: a row below a
        // collapsed one has no place in the view to press on.
        pane.drag(QStringLiteral("tNotes"));
        QCOMPARE(drags.dragCount(), 1);
        QCOMPARE(drags.data(KyDragPayload::TaskFormat), QByteArray("tNotes"));
        QCOMPARE(drags.data(KyDragPayload::SourceProjectFormat), QByteArray("pH"));
        QCOMPARE(drags.text(), QStringLiteral("Bring notes"));
        QCOMPARE(drags.supportedActions(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        // All three actions are offered, but without modifier keys a move is the one proposed.
        QCOMPARE(drags.proposedAction(), Qt::MoveAction);
        QCOMPARE(drags.hotSpot(), QPoint(80, 10));
        QCOMPARE(drags.pixmap().height(), 22);
        QCOMPARE(drags.pixmap().width(), pane.tree()->width());
    }

    void theDragStartsAtTheStartDistance_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("drags");
        // The distance is read from Qt as it can differ by platform. With 10, the rows are (9, 0)
        // no drag, (10, 0) drag, (5, 5) drag and (5, 4) no drag. The (5, 5) row tells the measures
        // apart: its straight-line length is only about 7. Taking d - d / 2 keeps the sum exact
        // for an odd distance too.
        const int d = QApplication::startDragDistance();
        QTest::newRow("one short") << d - 1 << 0 << 0;
        QTest::newRow("exactly") << d << 0 << 1;
        QTest::newRow("manhattan length") << d / 2 << d - d / 2 << 1;
        QTest::newRow("manhattan one short") << d / 2 << d - d / 2 - 1 << 0;
    }

    void theDragStartsAtTheStartDistance()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(int, drags);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator simulator;
        Pane pane(tdb.db(), QStringLiteral("pH"));
        const QPoint at = pane.centreOf(QStringLiteral("tAnna"));
        pane.press(at);
        pane.move(at + QPoint(dx, dy));
        QCOMPARE(simulator.dragCount(), drags);
    }

    // A first movement that reaches the next row before the drag starts still drags
    // the task pressed.
    void theTaskPressedIsDragged_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<int>("direction");   // -1 up, 1 down
        QTest::newRow("moving up into the row above") << "tNotes" << -1;
        QTest::newRow("moving down into the row below") << "tAnna" << 1;
    }

    void theTaskPressedIsDragged()
    {
        QFETCH(QString, pressed);
        QFETCH(int, direction);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator drags;
        Pane pane(tdb.db(), QStringLiteral("pH"));
        const QModelIndex row = pane.pane.actionModel()->indexForUID(pressed);
        const QRect rect = pane.tree()->visualRect(row);
        // Pressed near the edge the pointer then leaves by the start distance, away
        // from the completion box.
        const QPoint at(rect.center().x(), direction < 0 ? rect.top() + 2 : rect.bottom() - 2);
        const QPoint moved = at + QPoint(0, direction * QApplication::startDragDistance());
        QVERIFY(pane.tree()->indexAt(moved).isValid());
        // Make sure the pointer really ends on another row, as otherwise the test would pass
        // without trying the case. indexAt returns the column under the pointer, so both sides are
        // brought to column 0 before comparing.
        QVERIFY(pane.tree()->indexAt(moved).siblingAtColumn(0) != row.siblingAtColumn(0));
        pane.press(at);
        pane.move(moved);
        QCOMPARE(drags.dragCount(), 1);
        // Payload and text must both come from the row pressed; reading the row under the pointer
        // at the moment the drag starts would give the neighbour.
        QCOMPARE(drags.data(KyDragPayload::TaskFormat), pressed.toLatin1());
        QCOMPARE(drags.text(), row.siblingAtColumn(KyTaskColumns::ColName).data().toString());
    }

    void noDragWithoutTheLeftButtonOrARowOrWhileEditing()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator simulator;
        Pane pane(tdb.db(), QStringLiteral("pH"));
        const QPoint at = pane.centreOf(QStringLiteral("tAnna"));
        // Well past Qt's default start distance of 10, so it is not the length of the move that
        // prevents the drag.
        const QPoint far = at + QPoint(40, 0);
        pane.press(at, Qt::RightButton);
        pane.move(far, Qt::RightButton);
        QCOMPARE(simulator.dragCount(), 0);
        // Over empty space below the rows.
        const QPoint empty(at.x(), pane.tree()->viewport()->height() - 4);
        // If the rows ever filled the viewport, the press would hit a task and the next check
        // would test something else.
        QVERIFY(!pane.tree()->indexAt(empty).isValid());
        pane.press(empty);
        pane.move(empty + QPoint(40, 0));
        QCOMPARE(simulator.dragCount(), 0);
        // With the row editor open.
        pane.press(at);
        // The editor is opened after the press, so the tree already has a pressed row and only the
        // open editor can hold back the drag.
        pane.tree()->edit(pane.pane.actionModel()->indexForUID(QStringLiteral("tAnna")));
        QVERIFY(pane.tree()->viewport()->findChild<QWidget*>(QStringLiteral("editorframe")));
        pane.move(far);
        QCOMPARE(simulator.dragCount(), 0);
    }

    // A dashboard tile's tree neither drags its rows nor decides about drops.
    void aDashboardTileNeitherDragsNorTakesDrops()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator simulator;
        NuProjectDashboardTile tile(QStringLiteral("pH"));
        tile.show();
        NuActionTreeWidget* tree = tile.taskTree();
        const QModelIndex row = tree->model()->index(0, 0, QModelIndex());
        QVERIFY(row.isValid());
        const QPoint at = tree->visualRect(row).center();
        QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        const QPoint to = at + QPoint(QApplication::startDragDistance() + 5, 0);
        QMouseEvent move(QEvent::MouseMove, to, tree->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QCOMPARE(simulator.dragCount(), 0);
        // Qt offers a mouse move that a widget ignores to its parents, so the event must come back
        // unaccepted for the tile's surroundings to be able to use it.
        QVERIFY(!move.isAccepted());

        // The event only points to the data and does not own it, so the data is held here until
        // the checks are done.
        std::unique_ptr<QMimeData> mime(KyDragPayload::forLibraryRow(QStringLiteral("C"), QStringLiteral("cA"),
                                                                     QStringLiteral("Anna")));
        QDragMoveEvent drag(at, Qt::LinkAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // The event starts out unaccepted, and the action is set to a known value. If checkEvent
        // made a decision, such as turning the context drop into a link, one of the two checks
        // below would show it.
        drag.setDropAction(Qt::MoveAction);
        tree->checkEvent(&drag);
        QCOMPARE(drag.dropAction(), Qt::MoveAction);
        QVERIFY(!drag.isAccepted());
    }

    void theImageShowsTheCompletionState()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane pane(tdb.db(), QStringLiteral("pH"));
        // Completed tasks must be on show, or tDone would have no index to draw.
        pane.pane.updateCompletedByMenuSelection(true);
        ActionModel* model = pane.pane.actionModel();
        const auto image = [&](const char* uid) {
            return pane.tree()
                ->composeDragIconForIndex(model->indexForUID(QLatin1String(uid)))
                .toImage()
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const QImage open = image("tAnna");
        const QImage done = image("tDone");
        QCOMPARE(open.height(), 22);
        QCOMPARE(done.height(), 22);
        // The check box at (1, 1), drawn half opaque over a transparent ground.
        const auto box = [](const char* name) {
            QImage expected(QSize(30, 22), QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            QPainter painter(&expected);
            painter.setOpacity(0.5);
            painter.drawPixmap(1, 1, QPixmap(QLatin1String(name)));
            painter.end();
            return expected;
        };
        const QRect area(0, 0, 22, 22);
        QCOMPARE(open.copy(area), box(":icons2/ActionCheckboxOff.png").copy(area));
        QCOMPARE(done.copy(area), box(":icons2/ActionCheckboxOn.png").copy(area));
        // Guards the two comparisons above: icons that failed to load would draw nothing on either
        // side, and both would still match.
        QVERIFY(open.copy(area) != done.copy(area));
        // The last pixel of the top row shows that the ground stays transparent across the full
        // width.
        QCOMPARE(open.pixelColor(open.width() - 1, 0).alpha(), 0);
    }

    // What the tree does after its drag ended as a move, by the list it shows.
    void aMoveTakesTheRowOutOrShowsItAnew()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator simulator;
        DropSink sink;
        sink.resize(100, 100);
        simulator.aimAt(&sink, { QPoint(10, 10) });

        // From another list (the context list of Anna): the task filed in Garden, as a drop
        // on its library row does, is still in Anna, so its row stays; the tree itself
        // writes nothing, and the library counts what the drop target wrote.
        MERIVON_FIXTURE(tdb.db(), "row nuitemcontext  uid=l1 itemuid=tAnna contextuid=cA type=''");
        {
            Pane pane(tdb.db(), QStringLiteral("cA"), TaskListParams::Kind::ContextList);
            QVERIFY(pane.shownUIDs().contains(QStringLiteral("tAnna")));
            LibraryBeside library(tdb.db());
            // The two are tAnna and tNotes; the completed tDone does not count.
            QCOMPARE(library.count("pH"), 2);
            QCOMPARE(library.count("pG"), 0);
            // Emptied right before the drag, so that the single entry checked below can only be
            // the drop's own write.
            TestSql::clearChangeLog(tdb.db());
            sink.onDrop = [] {
                // Inside a lambda a failed QVERIFY leaves only the lambda: the failure is
                // recorded, but the drag goes on. The write goes through the runner, as the test
                // expects it in the change log and in the library's counts.
                QVERIFY(KySqlRunner().write(QStringLiteral("update nuitems set nuprojects_uid=? where uid=?"),
                                            { QStringLiteral("pG"), QStringLiteral("tAnna") }, QStringLiteral("UPDATE"),
                                            QStringLiteral("nuitems"), QStringLiteral("tAnna")));
            };
            QSignalSpy clicks(pane.tree(), &NuActionTreeWidget::clicked);
            pane.drag(QStringLiteral("tAnna"));
            QCOMPARE(simulator.result(), Qt::MoveAction);
            QVERIFY(pane.shownUIDs().contains(QStringLiteral("tAnna")));
            QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ TestSql::logEntry("UPDATE", "nuitems", "tAnna") }));
            // Only tAnna changed project, so Home goes from 2 to 1 with tNotes left, Garden from 0
            // to 1, and the context still counts its one task.
            QCOMPARE(library.count("pH"), 1);
            QCOMPARE(library.count("pG"), 1);
            QCOMPARE(library.count("cA"), 1);
            // The press selected the row; the finished move leaves no row current.
            QVERIFY(!clicks.isEmpty());
            // The last click signal carries an invalid index, which tells listeners that no task
            // is selected any more.
            QVERIFY(!clicks.last().first().toModelIndex().isValid());
            QVERIFY(!pane.tree()->currentIndex().isValid());
            // Back home for the next case.
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("update nuitems set nuprojects_uid='pH' where uid='tAnna'")));
        }
        // From the task's own project to another: its row leaves, and the row of its sub-task
        // (which stays in Home below a task Home no longer holds) goes to the top, as a load
        // shows Home, and the list on show is not read again.
        {
            Pane pane(tdb.db(), QStringLiteral("pH"));
            QVERIFY(pane.shownUIDs().contains(QStringLiteral("tNotes")));
            ActionModel* shown = pane.pane.actionModel();
            // Together with the unchanged model pointer, a reset count of 0 shows that the rows
            // were changed in place.
            QSignalSpy reset(shown, &QAbstractItemModel::modelReset);
            sink.onDrop = [] {
                QVERIFY(KySqlRunner().write(QStringLiteral("update nuitems set nuprojects_uid=? where uid=?"),
                                            { QStringLiteral("pG"), QStringLiteral("tAnna") }, QStringLiteral("UPDATE"),
                                            QStringLiteral("nuitems"), QStringLiteral("tAnna")));
            };
            pane.drag(QStringLiteral("tAnna"));
            QCOMPARE(simulator.result(), Qt::MoveAction);
            QCOMPARE(pane.pane.actionModel(), shown);
            QCOMPARE(reset.count(), 0);
            const QStringList left = pane.shownUIDs();
            QVERIFY(!left.contains(QStringLiteral("tAnna")) && left.contains(QStringLiteral("tNotes")));
            // A second model with the same parameters reads the database after the drop and serves
            // as the reference. Only its top rows are collected while the pane's list holds all
            // levels, so the two match only if tNotes has become a top row.
            ActionModel fresh(tdb.db(), shown->listParams());
            QStringList loaded;
            for (int row = 0; row < fresh.rowCount(); ++row)
                loaded << fresh.index(row, KyTaskColumns::ColUid).data().toString();
            QCOMPARE(left, loaded);
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("update nuitems set nuprojects_uid='pH' where uid='tAnna'")));
        }
        // From Review Next Steps: the row stays and shows its project as stored now.
        {
            Pane pane(tdb.db(), QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
            QVERIFY(pane.shownUIDs().contains(QStringLiteral("tAnna")));
            sink.onDrop = [&]() {
                TestSql::exec(tdb.db(), QStringLiteral("update nuitems set nuprojects_uid='pG' where uid='tAnna'"));
            };
            pane.drag(QStringLiteral("tAnna"));
            QCOMPARE(simulator.result(), Qt::MoveAction);
            // Looked up after the drag, since an index taken before it may no longer be valid. The
            // project column must show pG, although the row was loaded with pH.
            const QModelIndex row = pane.pane.actionModel()->indexForUID(QStringLiteral("tAnna"));
            QVERIFY(row.isValid());
            QCOMPARE(row.siblingAtColumn(KyTaskColumns::ColProjectUid).data().toString(), QStringLiteral("pG"));
        }
        // From the task's own project: the list is read again (the drop renamed the task).
        {
            // The case before left tAnna in Garden. Moving tNotes there as well makes it a child
            // row again, which the check for the expanded row at the end needs.
            TestSql::exec(tdb.db(), QStringLiteral("update nuitems set nuprojects_uid='pG' where uid='tNotes'"));
            Pane pane(tdb.db(), QStringLiteral("pG"));
            sink.onDrop = [&]() {
                // The job changes the name and not the project, so the task still belongs to the
                // list and the new name shows that the list was read again.
                TestSql::exec(tdb.db(), QStringLiteral("update nuitems set name='Renamed' where uid='tAnna'"));
            };
            pane.drag(QStringLiteral("tAnna"));
            const QModelIndex row = pane.pane.actionModel()->indexForUID(QStringLiteral("tAnna"));
            QCOMPARE(row.data().toString(), QStringLiteral("Renamed"));
            QVERIFY(pane.tree()->isExpanded(row));
        }
    }

    void aCopyOrARefusalLeavesTheRow_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("copy") << int(Qt::CopyAction);
        QTest::newRow("link") << int(Qt::LinkAction);
        QTest::newRow("refused") << int(Qt::IgnoreAction);
    }

    void aCopyOrARefusalLeavesTheRow()
    {
        QFETCH(int, action);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator simulator;
        DropSink sink;
        // Set before the drag, as the sink answers the enter and move events with it as well as
        // the drop.
        sink.action = Qt::DropAction(action);
        simulator.aimAt(&sink, { QPoint(10, 10) });
        Pane pane(tdb.db(), QStringLiteral("cA"), TaskListParams::Kind::ContextList);
        MERIVON_FIXTURE(tdb.db(), "row nuitemcontext  uid=l1 itemuid=tAnna contextuid=cA type=''");
        // The link row was written after the pane had loaded, so the list must be read again
        // before tAnna has a row to drag.
        pane.pane.reloadWithFilterApplied(true);
        LibraryBeside library(tdb.db());
        // The sink has no drop job here, so any difference from these counts would come from the
        // tree itself.
        const QMap<QString, int> counts = library.counts();
        pane.drag(QStringLiteral("tAnna"));
        QCOMPARE(simulator.dragCount(), 1);
        QCOMPARE(simulator.result(), Qt::DropAction(action));
        QVERIFY(pane.shownUIDs().contains(QStringLiteral("tAnna")));
        QCOMPARE(library.counts(), counts);
    }

    // A drop on a date segment rebuilds the list while the tree's own drag runs:
    // the tree must not touch the replaced model afterwards.
    void aListRebuiltDuringTheDragIsLeftAlone()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator simulator;
        Pane pane(tdb.db(), QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
        KyDateSegmentControl* bar = pane.pane.dateSegmentControl();
        // The drop needs a target on screen, and this list is the one used here to get the bar.
        QVERIFY(bar->isVisible());
        const int tomorrow = 7;
        simulator.aimAt(bar, { bar->segmentRect(tomorrow).center() });
        // Kept only to compare addresses later; it must not be dereferenced after the drop, which
        // replaces the model.
        ActionModel* before = pane.pane.actionModel();
        TestSql::clearChangeLog(tdb.db());
        const int today = bar->todaySegment();
        // The one is tAnna; tDone has the same review date but is completed.
        QCOMPARE(DateBarBadges::number(bar, today), 1);
        pane.drag(QStringLiteral("tAnna"));
        // The result is a move, the same that makes the tree take out or refresh its row in the
        // other lists. Here that step would reach the replaced model, so the checks below look for
        // a new model and for no second write.
        QCOMPARE(simulator.result(), Qt::MoveAction);
        QVERIFY(pane.pane.actionModel() != before);
        // One write: the review date. The old model wrote nothing after the drop.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ TestSql::logEntry("UPDATE", "nuitems", "tAnna") }));
        // Only the day moves on, from the 16th to the 17th; the 09:00 of the fixture stays.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select review_dt from nuitems where uid='tAnna'")).toString(),
                 QStringLiteral("2026-12-17 09:00:00 +0000"));
        // The date bar's numbers follow: the task left today for tomorrow.
        QCOMPARE(DateBarBadges::number(bar, today), 0);
        QCOMPARE(DateBarBadges::number(bar, tomorrow), 1);
        // The tree must show the new model too, or it would go on showing the rows of the old one.
        QCOMPARE(pane.tree()->model(), pane.pane.actionModel());
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included after it;
// without that the test would not link.
MERIVON_TEST_MAIN(TestTaskDrag)
#include "tst_taskdrag.moc"
