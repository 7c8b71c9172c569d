// TEST_ZONES: Europe/Berlin
#include "fixturetree.h"
#include "librarybeside.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "storage/kyclock.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "panels/nucontextinspector.h"
#include "panels/nuprotectionlevelinspector.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/nuactiondetailsviewdelegate.h"
#include "widgets/nutaskeditor.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QQuickItem>
#include <QQuickWidget>
#include <QMenu>
#include <QTimer>

namespace {
// Later than the completion time 2026-12-01T08:00 of the fixture's Done task, so that task was
// completed in the past for every test. init() pins the clock to this value.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// Sorted flagged first: Flagged, then Plain, Urgent (priority 3), Done (completed) below.
const char* const kFixture = R"(
project Home  uid=pH
  task Flagged  uid=tFlag  flagged priority=1
  task Plain  uid=tPlain  priority=0 task_type=0 flagged=0
  task Urgent  uid=tUrgent  priority=3 flagged=0
  task Done  uid=tDone  flagged=0 completed=2026-12-01T08:00
project Work  uid=pW
)";

// The rows a tree shows, top to bottom: each task's uid and where its row is painted.
QStringList shownRows(QTreeView* tree)
{
    // Events still pending are handled first, so the rectangles read below belong to the current
    // layout and not to one about to change.
    QCoreApplication::processEvents();
    QStringList rows;
    // An empty model gives an invalid first index, so the loop does not run and the list comes
    // back empty.
    for (QModelIndex at = tree->model()->index(0, 0); at.isValid();) {
        // The rectangle is in viewport coordinates. Two results can be compared only when the tree
        // is scrolled to the same place in both.
        const QRect place = tree->visualRect(at);
        rows << QStringLiteral("%1 @%2 height %3")
                    .arg(at.siblingAtColumn(KyTaskColumns::ColUid).data().toString())
                    .arg(place.y())
                    .arg(place.height());
        const QModelIndex below = tree->indexBelow(at);
        // An indexBelow() that returned the same index again would keep the loop running forever,
        // so that case ends the walk just like an invalid index does.
        at = below != at ? below : QModelIndex();
    }
    return rows;
}

// Counts the paints a widget receives.
class PaintsSeen : public QObject
{
public:
    // The filter needs no removal: Qt drops an event filter when the filtering object is
    // destroyed, so a local instance stops counting at the end of its scope.
    explicit PaintsSeen(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on. Returning true would swallow it, and the watched
        // widget would neither paint nor handle input.
        return false;
    }
};

// Waits until the viewport has been painted again and the window's loop has handled what
// that paint posted (the rows it painted measured again); false when it was not.
bool paintedAndSettled(QWidget* viewport)
{
    const PaintsSeen seen(viewport);
    // update() only schedules a paint, so the filter has to be in place before it and the wait
    // below has to run the event loop.
    viewport->update();
    if (!QTest::qWaitFor([&seen] { return seen.paints > 0; }, 10000))
        return false;
    bool reached = false;
    // A queued call is placed behind the events already posted. Once this one has run, what the
    // paint posted before it has been handled too, which the paint count alone would not tell.
    QMetaObject::invokeMethod(viewport, [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; }, 10000);
}

// A pane showing project Home with every task, open and completed.
struct Pane
{
    explicit Pane(QSqlDatabase db)
        : pane(db)
    {
        pane.resize(900, 700);
        pane.show();
        QApplication::setActiveWindow(&pane);
        pane.reloadItemsBySelection(QStringLiteral("pH"), true, TaskListParams::Kind::ProjectList, 0, 0);
        pane.updateCompletedByMenuSelection(true);
        tree = pane.actionTreeWidget();
        tester = std::make_unique<QAbstractItemModelTester>(tree->model());
    }
    QModelIndex row(const QString& uid) const
    {
        // The cast is unchecked and holds only while the tree shows an ActionModel directly; a
        // proxy model in between would break it. A task no longer in the list gives an invalid
        // index, which keys() uses to see that a deleted row is gone.
        return static_cast<ActionModel*>(tree->model())->indexForUID(uid);
    }
    // Offsets count from the row's top left corner, and the rectangle is read anew on each call. A
    // point taken before a row expands, moves or disappears may lie on another row afterwards, so
    // compute it right before use.
    QPoint at(const QString& uid, QPoint offset) const
    {
        const QRect rect = tree->visualRect(row(uid));
        return rect.topLeft() + offset;
    }
    // Counts from the bottom edge, so a negative y goes up into the row. The parts of an expanded
    // row that sit at its foot are reached this way whatever the row's height is.
    QPoint atBottom(const QString& uid, QPoint offset) const
    {
        const QRect rect = tree->visualRect(row(uid));
        return QPoint(rect.left() + offset.x(), rect.bottom() + offset.y());
    }
    // Counts from the right edge, so a negative x goes left into the row: -30 lands on the flag
    // ribbon, -100 on the project name, and -2 on the border.
    QPoint atRight(const QString& uid, QPoint offset) const
    {
        const QRect rect = tree->visualRect(row(uid));
        return QPoint(rect.right() + offset.x(), rect.top() + offset.y());
    }
    // Sends the events to the viewport, since a scroll area gets its mouse input there and
    // visualRect() uses the same coordinates. Press and release follow at once, so this is a quick
    // click and never a held one.
    void press(QPoint pos, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(tree->viewport(), button, mods, pos);
        QTest::mouseRelease(tree->viewport(), button, mods, pos);
    }
    QString currentUID() const
    {
        // Without a current row the invalid index passes through sibling and data to an empty
        // string, so comparing with QString() checks that nothing is current.
        return tree->currentIndex().siblingAtColumn(KyTaskColumns::ColUid).data().toString();
    }
    NuActionDockWidget pane;
    NuActionTreeWidget* tree = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Reads the stored value straight from the database, past the model, so a test sees what was saved
// and not what is displayed. A null is returned as "<null>" to keep it apart from an empty string.
QString field(QSqlDatabase db, const QString& column, const QString& uid)
{
    // The column name goes into the statement's text because SQL cannot bind identifiers; the uid
    // is bound as a value.
    const QVariant value = TestSql::value(db, QStringLiteral("select %1 from nuitems where uid=?").arg(column), { uid });
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

// Adds the named row once for each driver, with the driver's name in front of the tag to keep tags
// distinct. The driver is streamed first, so the calling _data function must declare the "driver"
// column first and fill must stream the other columns in their declared order.
void addRowsForBothDrivers(const QString& name, const std::function<void(QTestData&)>& fill)
{
    for (const QString& driver : TestDatabase::drivers()) {
        QTestData& row = QTest::newRow(qPrintable(driver + QLatin1Char(' ') + name)) << driver;
        fill(row);
    }
}

// The row editor is open when its title field shows.
bool editorOpen(NuActionTreeWidget* tree)
{
    // A closed editor can remain a child of the viewport until its deferred deletion runs, so
    // finding the field is not enough; it has to be visible.
    const auto fields = tree->viewport()->findChildren<QLineEdit*>(QStringLiteral("titleLineEdit"));
    return std::any_of(fields.cbegin(), fields.cend(), [](QLineEdit* field) { return field->isVisible(); });
}

// Returns null when no editor is open, so callers check it before use. The field belongs to its
// editor: fetch it again after another edit() and do not use it once the editor has been deleted.
QLineEdit* openTitle(NuActionTreeWidget* tree)
{
    for (QLineEdit* field : tree->viewport()->findChildren<QLineEdit*>(QStringLiteral("titleLineEdit"))) {
        if (field->isVisible())
            return field;
    }
    return nullptr;
}

// Runs fn once the next modal popup menu is up.
void whenMenuShows(const std::function<void(QMenu*)>& fn)
{
    // Must be set up before the call that opens the menu, because that call blocks in the menu's
    // own event loop, where this timer then fires. fn is copied into the timer, but what it
    // captures by reference has to live until then. It gets null when no menu is up.
    QTimer::singleShot(0, [fn] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        fn(menu);
        // Triggering an action from code does not hide the menu. It is closed here so that the
        // blocked call returns and the test goes on.
        if (menu && menu->isVisible())
            menu->close();
    });
}
} // namespace

// Tests mouse and key input on the rows of the task list. Each test builds a new database from the
// fixture, opens a Pane on it, sends input at pixel offsets from a row's edges, and then compares
// the stored fields, the change log, the current row and the emitted signals. QTest pairs a test
// with its _data function by name. The offsets follow the row's painted layout, so moving a part
// of the row means changing them here as well.
class TestTaskRowInput : public QObject
{
    Q_OBJECT

private slots:
    // Signal spies need the argument types of the signals they record to be known to the
    // meta-object system, so the pointer type is registered before any test runs.
    void initTestCase() { qRegisterMetaType<UndoRedoObject*>(); }
    // Runs before every data row, not just once per test function, so settings changed while one
    // row ran do not reach the next.
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(kNow);
    }
    // QTest calls this after a failed row as well, so the fixed time is replaced whatever the
    // outcome.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // Priorities run from 0 to 3 and wrap. A left press steps up: 0 gives 1, and 3 gives (3 + 1) %
    // 4 = 0. A middle press steps down: 0 gives 3, and 3 gives 2.
    void priorityDotsCycle_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("stored"); // empty: unchanged
        // The enums are stored as int so that they fit plain int columns; the test casts them back
        // when it sends the press.
        const int left = Qt::LeftButton;
        const int meta = Qt::MetaModifier;
        addRowsForBothDrivers("left on 0", [=](QTestData& r) { r << "tPlain" << left << 0 << "1"; });
        addRowsForBothDrivers("left on 3", [=](QTestData& r) { r << "tUrgent" << left << 0 << "0"; });
        addRowsForBothDrivers("middle on 0", [](QTestData& r) { r << "tPlain" << int(Qt::MiddleButton) << 0 << "3"; });
        addRowsForBothDrivers("middle on 3", [](QTestData& r) { r << "tUrgent" << int(Qt::MiddleButton) << 0 << "2"; });
        addRowsForBothDrivers("right never", [](QTestData& r) { r << "tPlain" << int(Qt::RightButton) << 0 << ""; });
        addRowsForBothDrivers("meta alone opens the menu instead", [=](QTestData& r) { r << "tPlain" << left << meta << ""; });
        addRowsForBothDrivers("meta and shift is a plain press",
                              [=](QTestData& r) { r << "tPlain" << left << int(meta | Qt::ShiftModifier) << "1"; });
    }

    void priorityDotsCycle()
    {
        QFETCH(QString, uid);
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(QString, stored);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db());
        const QString before = field(tdb.db(), "priority", uid);
        // Building the fixture also writes to the database. With the log emptied here, the
        // comparison below sees only what the press wrote.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        LibraryBeside library(tdb.db());
        const QMap<QString, int> counts = library.counts();

        // 20 pixels in and 35 down is on the dots. The completion box lies above them in the same
        // column, at about 15 down, so a smaller y would complete the task instead.
        p.press(p.at(uid, QPoint(20, 35)), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));

        const bool changes = !stored.isEmpty();
        QCOMPARE(field(tdb.db(), "priority", uid), changes ? stored : before);
        // Exactly one UPDATE is expected for a change. A second write of the same row would fail
        // here even though the stored value is right.
        QCOMPARE(TestSql::changeLog(tdb.db()),
                 changes ? QStringList { TestSql::logEntry("UPDATE", "nuitems", uid) } : QStringList());
        // The model has to show the new priority without a reload. A press that changes nothing
        // also leaves the list without a current row, as it was after loading.
        QCOMPARE(p.row(uid).siblingAtColumn(KyTaskColumns::ColPriority).data().toString(), changes ? stored : before);
        QCOMPARE(p.currentUID(), changes ? uid : QString());
        // A priority is in no count.
        QCOMPARE(library.counts(), counts);
    }

    // The fixture stores task_type 0 for Plain, so "0" stands for an unchanged row. In the box, x
    // = 23 stores 1 and x = 30 stores 2, while x = 20 lies just left of both parts.
    void typeBoxParts_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("stored");
        addRowsForBothDrivers("information", [](QTestData& r) { r << 23 << "1"; });
        addRowsForBothDrivers("decision", [](QTestData& r) { r << 30 << "2"; });
        addRowsForBothDrivers("gap changes nothing", [](QTestData& r) { r << 20 << "0"; });
    }

    void typeBoxParts()
    {
        QFETCH(int, x);
        QFETCH(QString, stored);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db());
        // The type box shows on the expanded row, below the completion box and the dots.
        p.tree->edit(p.row("tPlain"));
        // A collapsed row is 42 pixels high and has no room for the type box. This makes sure the
        // row has expanded before a point near its foot is pressed.
        QVERIFY(p.tree->visualRect(p.row("tPlain")).height() > 60);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        QSignalSpy clicked(p.tree, &QAbstractItemView::clicked);

        p.press(p.atBottom("tPlain", QPoint(x, -8)));

        QCOMPARE(field(tdb.db(), "task_type", "tPlain"), stored);
        // An expected "0" also means that the change log stays empty: the press in the gap must
        // not write the old value back.
        QCOMPARE(TestSql::changeLog(tdb.db()),
                 stored == "0" ? QStringList() : QStringList { TestSql::logEntry("UPDATE", "nuitems", "tPlain") });
        // The row stays current and its editor stays open.
        QCOMPARE(p.currentUID(), QStringLiteral("tPlain"));
        // The press is used up by the type box. This differs from the flag ribbon, where a press
        // emits clicked once.
        QCOMPARE(clicked.count(), 0);
        QVERIFY(editorOpen(p.tree));
    }

    void flagRibbon_data() { TestDatabase::addDriverColumn(); }
    void flagRibbon()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db());
        QSignalSpy clicked(p.tree, &QAbstractItemView::clicked);

        // The empty place of an unflagged task: flagged, current, but clicked carries no row.
        p.press(p.atRight("tPlain", QPoint(-30, 5)));
        QCOMPARE(field(tdb.db(), "flagged", "tPlain"), QStringLiteral("1"));
        QCOMPARE(p.currentUID(), QStringLiteral("tPlain"));
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!clicked.at(0).at(0).toModelIndex().isValid());

        // The ribbon of a flagged task, low in the ribbon where an unflagged one has none.
        clicked.clear();
        // The list is sorted flagged first, so flagging Plain may have moved rows. atRight() looks
        // the row up again and still finds Flagged.
        p.press(p.atRight("tFlag", QPoint(-30, 20)));
        QCOMPARE(field(tdb.db(), "flagged", "tFlag"), QStringLiteral("0"));
        QCOMPARE(p.currentUID(), QStringLiteral("tFlag"));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toModelIndex(), p.row("tFlag"));
    }

    void projectNameGoesToTheProject_data() { TestDatabase::addDriverColumn(); }
    void projectNameGoesToTheProject()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db());
        // A row other than the pressed one is made current, so the last check can tell that the
        // press on the project name did not move the current row.
        p.tree->setCurrentIndex(p.row("tFlag"));
        QSignalSpy goTo(p.tree, &NuActionTreeWidget::goToProjectRequested);
        p.press(p.atRight("tUrgent", QPoint(-100, 10)));
        QCOMPARE(goTo.count(), 1);
        QCOMPARE(goTo.at(0).at(0).toString(), QStringLiteral("pH"));
        QCOMPARE(p.currentUID(), QStringLiteral("tFlag"));
    }

    void leftColumnAndBorders_data() { TestDatabase::addDriverColumn(); }
    void leftColumnAndBorders()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db());
        QSignalSpy clicked(p.tree, &QAbstractItemView::clicked);
        // The log is kept here instead of cleared. Its length is used further down with mid() to
        // look only at the entries added since.
        const QStringList before = TestSql::changeLog(tdb.db());

        p.press(p.at("tUrgent", QPoint(10, 20)));
        QCOMPARE(p.currentUID(), QStringLiteral("tUrgent"));
        QCOMPARE(clicked.count(), 1);

        // Open the editor, type, then press the right border: the edit is saved and no row is current.
        p.tree->edit(p.row("tUrgent"));
        auto* title = openTitle(p.tree);
        QVERIFY(title);
        title->setText(QStringLiteral("Urgent, renamed"));
        clicked.clear();
        // The row is looked up while Urgent is still being edited. Pressing the border of another
        // row has to close that editor, and closing it is what saves the name.
        p.press(p.atRight("tPlain", QPoint(-2, 20)));
        QVERIFY(!p.tree->currentIndex().isValid());
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!clicked.at(0).at(0).toModelIndex().isValid());
        QCOMPARE(field(tdb.db(), "name", "tUrgent"), QStringLiteral("Urgent, renamed"));
        QCOMPARE(TestSql::changeLog(tdb.db()).mid(before.size()),
                 QStringList { TestSql::logEntry("UPDATE", "nuitems", "tUrgent") });
        QVERIFY(!editorOpen(p.tree));

        // Below the last row: nothing current, clicked without a row.
        p.tree->setCurrentIndex(p.row("tPlain"));
        clicked.clear();
        // The four rows take 4 * 42 = 168 pixels when collapsed, so a point 5 pixels above the
        // viewport's lower edge lies below all of them in a pane 700 high.
        p.press(QPoint(200, p.tree->viewport()->height() - 5));
        QVERIFY(!p.tree->currentIndex().isValid());
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!clicked.at(0).at(0).toModelIndex().isValid());
    }

    void slowClickAndDoubleClickOpenTheEditor_data() { TestDatabase::addDriverColumn(); }
    void slowClickAndDoubleClickOpenTheEditor()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db());
        QSignalSpy doubleClicked(p.tree, &QAbstractItemView::doubleClicked);
        // A point clear of the completion box and dots on the left and of the ribbon and project
        // name on the right, so a press here only selects the row.
        const QPoint free = p.at("tPlain", QPoint(300, 20));

        p.press(free); // makes it current
        QCOMPARE(p.currentUID(), QStringLiteral("tPlain"));
        p.press(free); // a quick click on the current row
        QVERIFY(!editorOpen(p.tree));
        QCOMPARE(doubleClicked.count(), 0);

        // The button is held for longer than the double click interval before it is released. On a
        // row that is already current, that slow click emits doubleClicked and opens the editor.
        QTest::mousePress(p.tree->viewport(), Qt::LeftButton, Qt::NoModifier, free);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseRelease(p.tree->viewport(), Qt::LeftButton, Qt::NoModifier, free);
        QCOMPARE(doubleClicked.count(), 1);
        QVERIFY(editorOpen(p.tree));
        auto* title = openTitle(p.tree);
        QVERIFY(title);
        QCOMPARE(title->selectedText(), QStringLiteral("Plain"));
        // The edited row is drawn expanded at once.
        QVERIFY(p.tree->visualRect(p.row("tPlain")).height() > 42);

        // A double click on another row opens the editor there; the first is saved and closed.
        title->setText(QStringLiteral("Plain and simple"));
        doubleClicked.clear();
        // Computed only now: Plain is expanded and has pushed Urgent down, so a point taken before
        // the edit would miss the row.
        const QPoint other = p.at("tUrgent", QPoint(300, 20));
        QMouseEvent pressEvent(QEvent::MouseButtonPress, other, p.tree->viewport()->mapToGlobal(other), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
        // The events are built and sent by hand to deliver a press followed directly by a double
        // click on a row that was not current. sendEvent() returns after the event was handled, so
        // the checks need no wait.
        QCoreApplication::sendEvent(p.tree->viewport(), &pressEvent);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, other, p.tree->viewport()->mapToGlobal(other), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(p.tree->viewport(), &dbl);
        QCOMPARE(doubleClicked.count(), 1);
        QCOMPARE(p.currentUID(), QStringLiteral("tUrgent"));
        QCOMPARE(p.tree->actionDelegate()->editedRow(), p.row("tUrgent"));
        QCOMPARE(field(tdb.db(), "name", "tPlain"), QStringLiteral("Plain and simple"));
    }

    void doubleClickOnTheCompletionBoxActsTwice_data() { TestDatabase::addDriverColumn(); }
    void doubleClickOnTheCompletionBoxActsTwice()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db());
        QSignalSpy records(p.tree, &NuActionTreeWidget::undoableActionTriggered);
        const QPoint box = p.at("tPlain", QPoint(20, 15));
        const QPoint global = p.tree->viewport()->mapToGlobal(box);
        // This is the order in which Qt delivers a real double click: the second press arrives as
        // MouseButtonDblClick. A release carries NoButton as the held buttons, since the button is
        // already up by then.
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                   QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease }) {
            QMouseEvent event(type, box, global, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(p.tree->viewport(), &event);
        }
        // Completed by the press, opened again by the second click.
        QCOMPARE(records.count(), 2);
        QCOMPARE(field(tdb.db(), "completed_dt", "tPlain"), QStringLiteral("<null>"));
        QVERIFY(!editorOpen(p.tree));
    }

    void keys_data() { TestDatabase::addDriverColumn(); }
    void keys()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db());
        p.tree->setFocus();
        QSignalSpy quicklook(p.tree, &NuActionTreeWidget::toggleQuicklook);
        QSignalSpy escape(p.tree, &NuActionTreeWidget::escapePressed);
        QSignalSpy clicked(p.tree, &QAbstractItemView::clicked);

        QTest::keyClick(p.tree, Qt::Key_Space);
        QCOMPARE(quicklook.count(), 1);
        QTest::keyClick(p.tree, Qt::Key_Escape);
        QCOMPARE(escape.count(), 1);

        // Up on the first row moves nowhere and says nothing; Down moves and says so.
        p.tree->setCurrentIndex(p.tree->model()->index(0, 0));
        QTest::keyClick(p.tree, Qt::Key_Up);
        // Also shows that setting the current index from code emits no clicked; otherwise the
        // count would already be 1 here.
        QCOMPARE(clicked.count(), 0);
        QTest::keyClick(p.tree, Qt::Key_Down);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toModelIndex(), p.tree->model()->index(1, 0));

        // Return opens the editor; Escape in it reverts what was typed.
        p.tree->setCurrentIndex(p.row("tUrgent"));
        QTest::keyClick(p.tree, Qt::Key_Return);
        QVERIFY(editorOpen(p.tree));
        auto* title = openTitle(p.tree);
        QVERIFY(title);
        QVERIFY(title->hasFocus());
        QTest::keyClicks(title, QStringLiteral("Typed over"));
        // Sent to the tree, not to the title field, so this covers the tree's own handling of
        // Escape while an editor is open.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(p.tree, &esc);
        QVERIFY(!editorOpen(p.tree));
        QCOMPARE(field(tdb.db(), "name", "tUrgent"), QStringLiteral("Urgent"));
        // Still 1 from the Escape pressed earlier: while an editor is open, the key closes it and
        // escapePressed is not emitted.
        QCOMPARE(escape.count(), 1);
        QVERIFY(p.tree->hasFocus());

        // Delete and Backspace delete the current task.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        QTest::keyClick(p.tree, Qt::Key_Delete);
        // Deleting sets a flag and keeps the database row, so the log below holds one UPDATE for
        // each task and no DELETE. The model drops the row at once.
        QCOMPARE(field(tdb.db(), "deleted_flag", "tUrgent"), QStringLiteral("1"));
        QVERIFY(!p.row("tUrgent").isValid());
        p.tree->setCurrentIndex(p.row("tPlain"));
        QTest::keyClick(p.tree, Qt::Key_Backspace);
        QCOMPARE(field(tdb.db(), "deleted_flag", "tPlain"), QStringLiteral("1"));
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ TestSql::logEntry("UPDATE", "nuitems", "tUrgent"),
                                                             TestSql::logEntry("UPDATE", "nuitems", "tPlain") }));
        // The rows left are shown as a fresh load of the list shows them.
        const QStringList shown = shownRows(p.tree);
        QCOMPARE(shown.size(), 2);
        p.pane.reloadWithFilterApplied();
        // Compares uid, position and height together, so a gap left by a removed row or a wrong
        // order fails even if the right tasks are listed.
        QCOMPARE(shownRows(p.tree), shown);
    }

    // A level picked in the row editor shows in the editor at once and is stored when the
    // editor closes; the library then leaves a task above the unlocked level out of its
    // project's count, and counts it again once its level is taken back.
    void aPickedProtectionLevelCountsOnceTheEditorCloses_data() { TestDatabase::addDriverColumn(); }
    void aPickedProtectionLevelCountsOnceTheEditorCloses()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db());
        LibraryBeside library(tdb.db());
        // Home has four tasks; the completed one is not counted, which leaves 3.
        QCOMPARE(library.count("pH"), 3);
        NuProtectionLevelInspector* picker = p.tree->actionDelegate()->protectionLevelPicker();

        // A failing QVERIFY in here returns only from the lambda, not from the test. That is why
        // each call is followed by a look at currentTestFailed().
        const auto pickLevel = [&](int level) {
            p.tree->edit(p.row("tPlain"));
            QLineEdit* title = openTitle(p.tree);
            QVERIFY(title);
            QWidget* editor = title->parentWidget();
            QTest::mouseClick(editor->findChild<KyActionBarButton*>(QStringLiteral("protectionLevelPopUpButton")),
                              Qt::LeftButton);
            QVERIFY(picker->isVisible());
            // The panel's level button, as the user clicks it.
            QVERIFY(QMetaObject::invokeMethod(picker->view()->rootObject(), "choose", Q_ARG(QVariant, level)));
            QVERIFY(!picker->isVisible());
            QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("protectionLevelEdit"))->text(),
                     QString::number(level));
            QCOMPARE(editor->findChild<QLabel*>(QStringLiteral("protectionLevelHRLabel"))->text(),
                     NuTaskEditor::levelText(level));
            QTest::keyClick(title, Qt::Key_Return);
            // The editor may close only after the event loop has run, so this polls instead of
            // checking once.
            QTRY_VERIFY(!editorOpen(p.tree));
            // The closed editor goes as the event loop turns, before the user's next click.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        // Picked but not stored while the editor is open, nor when Escape leaves it.
        const QString stored = field(tdb.db(), "protectionlevel", "tPlain");
        p.tree->edit(p.row("tPlain"));
        QLineEdit* title = openTitle(p.tree);
        QVERIFY(title);
        QVERIFY(QMetaObject::invokeMethod(picker->view()->rootObject(), "choose", Q_ARG(QVariant, 2)));
        QCOMPARE(field(tdb.db(), "protectionlevel", "tPlain"), stored);
        QCOMPARE(library.count("pH"), 3);
        QTest::keyClick(title, Qt::Key_Escape);
        QTRY_VERIFY(!editorOpen(p.tree));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(field(tdb.db(), "protectionlevel", "tPlain"), stored);
        QCOMPARE(library.count("pH"), 3);

        pickLevel(2);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(field(tdb.db(), "protectionlevel", "tPlain"), QStringLiteral("2"));
        // Level 2 takes Plain out of the count, so 3 becomes 2; level 0 below brings it back to 3.
        // The library has to follow both stored changes.
        QCOMPARE(library.count("pH"), 2);
        pickLevel(0);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(field(tdb.db(), "protectionlevel", "tPlain"), QStringLiteral("0"));
        QCOMPARE(library.count("pH"), 3);
    }

    void renameInPlace_data() { TestDatabase::addDriverColumn(); }
    void renameInPlace()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db());
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        QSignalSpy closed(p.tree, &NuActionTreeWidget::itemEditorClosed);
        p.tree->edit(p.row("tFlag"));
        auto* title = openTitle(p.tree);
        QVERIFY(title);
        QCOMPARE(title->selectedText(), QStringLiteral("Flagged"));
        // The context picker is made only when one of its buttons asks for it.
        const auto pickers = [] {
            // allWidgets() includes hidden widgets, so a picker that was created but not yet shown
            // would be counted too.
            const QWidgetList all = QApplication::allWidgets();
            return std::count_if(all.cbegin(), all.cend(),
                                 [](QWidget* w) { return qobject_cast<NuContextInspector*>(w) != nullptr; });
        };
        QCOMPARE(pickers(), 0);
        // Sends one key event per character, with key code 0 and only the text set, because a line
        // edit inserts the text whatever the key code is. The first character replaces the
        // selected title. The quotes and the letters outside Latin-1 have to reach the database
        // unchanged.
        for (const QChar ch : QStringLiteral("Ünïcode 名前 'quoted'")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(title, &key);
        }
        QTest::keyClick(title, Qt::Key_Return);
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(field(tdb.db(), "name", "tFlag"), QStringLiteral("Ünïcode 名前 'quoted'"));
        QCOMPARE(p.row("tFlag").data().toString(), QStringLiteral("Ünïcode 名前 'quoted'"));
        // The whole rename is one UPDATE; typing must not write anything before Return closes the
        // editor.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList { TestSql::logEntry("UPDATE", "nuitems", "tFlag") });
        QVERIFY(p.tree->visualRect(p.row("tFlag")).height() <= 42);

        // An invalid index opens nothing and leaves no current row.
        p.tree->edit(QModelIndex());
        QVERIFY(!p.tree->currentIndex().isValid());
        QVERIFY(!editorOpen(p.tree));
    }

    // Painting the edited row re-measures it once the event loop runs: the open editor keeps
    // its selected title and what was typed, and closing it brings every row back to its height.
    void theOpenEditorSurvivesItsRowBeingMeasured_data() { TestDatabase::addDriverColumn(); }
    void theOpenEditorSurvivesItsRowBeingMeasured()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db());
        const QModelIndex first = p.tree->model()->index(0, 0);
        const QString firstUID = first.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
        p.tree->edit(first);
        QVERIFY(paintedAndSettled(p.tree->viewport()));
        auto* title = openTitle(p.tree);
        QVERIFY(title);
        QCOMPARE(title->selectedText(), first.data().toString());
        // Typing replaces the title only while it is still selected. Had measuring the row cleared
        // the selection, the text would be something like "FlaggedTyped" and the check below would
        // fail.
        QTest::keyClicks(title, QStringLiteral("Typed"));
        QVERIFY(paintedAndSettled(p.tree->viewport()));
        QCOMPARE(title->text(), QStringLiteral("Typed"));

        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(p.tree, &esc);
        QVERIFY(paintedAndSettled(p.tree->viewport()));
        QVERIFY(!editorOpen(p.tree));
        QVERIFY(!p.tree->actionDelegate()->editedRow().isValid());
        // Every row is checked, not just the edited one, since a height kept from the open editor
        // would also shift the rows below it.
        for (int row = 0; row < p.tree->model()->rowCount(); ++row)
            QCOMPARE(p.tree->visualRect(p.tree->model()->index(row, 0)).height(), 42);
        QCOMPARE(field(tdb.db(), "name", firstUID), first.data().toString());

        // The same after Return on another row.
        p.tree->edit(p.row("tUrgent"));
        QVERIFY(paintedAndSettled(p.tree->viewport()));
        title = openTitle(p.tree);
        QVERIFY(title);
        QCOMPARE(title->selectedText(), QStringLiteral("Urgent"));
        QTest::keyClicks(title, QStringLiteral("Pressing"));
        QVERIFY(paintedAndSettled(p.tree->viewport()));
        QTest::keyClick(title, Qt::Key_Return);
        // Painting again after Return lets the closed row be measured without its editor before
        // the heights are read.
        QVERIFY(paintedAndSettled(p.tree->viewport()));
        QVERIFY(!editorOpen(p.tree));
        QCOMPARE(field(tdb.db(), "name", "tUrgent"), QStringLiteral("Pressing"));
        for (int row = 0; row < p.tree->model()->rowCount(); ++row)
            QCOMPARE(p.tree->visualRect(p.tree->model()->index(row, 0)).height(), 42);
    }

    void contextMenu_data() { TestDatabase::addDriverColumn(); }
    void contextMenu()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db());
        QSignalSpy activated(p.tree, &QAbstractItemView::activated);
        QSignalSpy addDecision(p.tree, &NuActionTreeWidget::newItemAsDecision);
        QStringList entries;
        // Runs while showContextMenu() is still blocked. A failed QVERIFY leaves only the lambda,
        // but entries then stays empty and the comparison after the call fails.
        whenMenuShows([&](QMenu* menu) {
            QVERIFY(menu);
            for (QAction* action : menu->actions())
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            // The entries are collected in full before Delete is triggered, so what the action
            // does to the list cannot affect the recorded texts.
            for (QAction* action : menu->actions()) {
                if (action->text() == QLatin1String("Delete"))
                    action->trigger();
            }
        });
        p.tree->showContextMenu(p.at("tUrgent", QPoint(300, 20)));
        QCOMPARE(entries, QStringList({ "Edit", "-", "Go to Project", "-", "Add Action", "Add Information",
                                        "Add Decision", "-", "Delete" }));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(field(tdb.db(), "deleted_flag", "tUrgent"), QStringLiteral("1"));

        // Below the last row only the add entries.
        entries.clear();
        whenMenuShows([&](QMenu* menu) {
            QVERIFY(menu);
            for (QAction* action : menu->actions())
                entries << action->text();
            // Index 2 is "Add Decision" in this shorter menu, which has no separators; the signal
            // count below confirms that the right entry was triggered.
            menu->actions().at(2)->trigger();
        });
        p.tree->showContextMenu(QPoint(200, p.tree->viewport()->height() - 5));
        QCOMPARE(entries, QStringList({ "Add Action", "Add Information", "Add Decision" }));
        QCOMPARE(addDecision.count(), 1);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code moc generates for it has to be included
// here, after the class definition, for the test to link.
MERIVON_TEST_MAIN(TestTaskRowInput)
#include "tst_taskrowinput.moc"
