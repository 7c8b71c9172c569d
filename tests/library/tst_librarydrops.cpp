// TEST_TIMEOUT: 300
#include "dragsimulator.h"
#include "modalanswerer.h"
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/kyundohistory.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "storage/kyclock.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuprojectdashboardwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kydragpayload.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QUrl>

#include <memory>

namespace {

// kNowText is the same moment as the database stores it. init() sets the clock to it in local
// time, so a completion time matches only if it is written in UTC: at two hours east the clock
// reads 11:00 and the row must say 09:00 +0000.
const QDateTime kNow(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC);
const QString kNowText = QStringLiteral("2026-12-16 09:00:00 +0000");

// Write cards lies in Garden although its parent is in Home, so moving Invite touches two
// projects; it is also the one task Garden counts at the start. Old is both deleted and completed,
// its sub-task only deleted. The context uids have different lengths on purpose, which matters for
// address cards.
const char* const kFixture = R"(
project Home  uid=pH
  task Plan party  uid=tPlan
    task Invite  uid=tInvite
      task Write cards  uid=tCards  project=pG
      task Buy stamps  uid=tStamps
  task Alone  uid=tAlone
  task Old  uid=tOld  deleted  completed
    task Old part  uid=tOldPart  deleted
project Garden  uid=pG
project Attic  uid=pA
  project Box  uid=pBox
context Anna  uid=cAnna
  context Phone  uid=cPhone
context Desk  uid=cDesk
context Tiny  uid=cT1
)";

// Puts the library dock and the task pane side by side on one database. Tests can thus have one
// list on show in the pane and another row current in the library, and see what a drop does to
// both.
class Library
{
public:
    // The dock is handed the pane's tree because the outcome of a drop can depend on the list on
    // show: tasks dragged from the Trash come back, and links appear in a list that is open.
    explicit Library(QSqlDatabase db)
        : dock(db)
        , pane(db)
    {
        dock.resize(300, 900);
        dock.show();
        pane.resize(600, 500);
        pane.show();
        dock.setActionTreeWidget(pane.actionTreeWidget());
    }

    NuProjectTreeWidget* tree() { return dock.projectTreeWidget(); }
    QModelIndex row(const QString& uid) { return dock.projectModel()->indexForUID(uid); }
    // Makes the row current, and shows its list in the task pane, as a click does.
    void show(const QString& uid)
    {
        // The pane is loaded by hand, since making a row current in the dock does not do it here.
        // Rows of type C open as a context list, the rest as a project list, which includes fixed
        // lists such as GLOBAL DELETED.
        const QModelIndex index = row(uid);
        tree()->setCurrentIndex(index);
        const bool context = index.siblingAtColumn(ProjectItem::TypeColumn).data().toString() == QLatin1String("C");
        pane.reloadItemsBySelection(uid, true,
                                    context ? TaskListParams::Kind::ContextList : TaskListParams::Kind::ProjectList, 0, 0);
    }

    // Drags over the row and drops there as the platform does; whether the drop was accepted.
    bool drop(const QMimeData* mime, const QString& uid)
    {
        // Sends enter, move and drop to the middle of the row. The drop is sent only if the move
        // was accepted, so a false result means that either the tree or the dock refused.
        const QPoint at = tree()->visualRect(row(uid)).center();
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        // Reset first, so that a drop refused during the move reads as IgnoreAction and not as the
        // action of an earlier drop.
        action = Qt::IgnoreAction;
        QDragEnterEvent enter(at, offered, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &enter);
        QDragMoveEvent move(at, offered, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &move);
        if (!move.isAccepted()) {
            // A drag that is not accepted ends in a leave, without a drop; the leave also brings
            // the tree out of its drag state before the next call.
            QDragLeaveEvent leave;
            QApplication::sendEvent(tree()->viewport(), &leave);
            return false;
        }
        QDropEvent event(at, offered, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &event);
        // Read after delivery, because the handler sets the action on the event itself.
        action = event.dropAction();
        return event.isAccepted();
    }
    // Hands a drop to the dock straight away, as if the tree had taken the drag.
    bool dropWithoutAsking(const QMimeData* mime, const QString& uid)
    {
        // Skips enter and move and with them the tree's decision, so the test sees whether the
        // dock and the model refuse by themselves.
        QDropEvent event(tree()->visualRect(row(uid)).center(), Qt::CopyAction | Qt::MoveAction, mime,
                         Qt::LeftButton, Qt::NoModifier);
        dock.addNewDropItem(&event);
        action = event.dropAction();
        return event.isAccepted();
    }

    NuProjectDockWidget dock;
    NuActionDockWidget pane;
    // The drop action of the latest drop, set by both drop functions.
    Qt::DropAction action = Qt::IgnoreAction;
};

// Passes pH as the second argument whatever project the task is in: tWeed, for one, lies in
// Garden. The uid also serves as the name.
std::unique_ptr<QMimeData> task(const QString& uid)
{
    return std::unique_ptr<QMimeData>(KyDragPayload::forTask(uid, QStringLiteral("pH"), uid));
}

// Gives project, parent, deleted flag and completion time as text, with "-" for NULL, so that NULL
// and an empty string stay apart. An open top-level task of Home reads pH, -, -, -.
QVariantList taskRow(QSqlDatabase db, const QString& uid)
{
    QVariantList row = TestSql::row(db, QStringLiteral("select nuprojects_uid, super_uid, deleted_flag, completed_dt "
                                                       "from nuitems where uid=?"),
                                    { uid });
    for (QVariant& value : row)
        value = value.isNull() ? QStringLiteral("-") : value.toString();
    return row;
}

// The spy holds only pointers, so the objects must still exist when this is called; the records
// are copied out in the order the signals came.
QList<KyUndoRecord> records(const QSignalSpy& spy)
{
    QList<KyUndoRecord> result;
    for (const QList<QVariant>& arguments : spy)
        result << arguments.first().value<UndoRedoObject*>()->record();
    return result;
}

// Runs the test once for each database driver. The tests fetch the column under the name "driver"
// just before they open the database.
void addDrivers()
{
    QTest::addColumn<QString>("driver");
    for (const QString& driver : TestDatabase::drivers())
        QTest::newRow(qPrintable(driver)) << driver;
}

} // namespace

class TestLibraryDrops : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy keeps signal arguments as QVariant, and for that the pointer type has to be
    // registered before the first spy is made.
    void initTestCase() { qRegisterMetaType<UndoRedoObject*>(); }

    void init()
    {
        TestEnvironment::clearSettings();
        // The clock is fixed before each run, so that completion times can be compared with
        // kNowText to the second.
        KyClock::setFixedDateTime(kNow.toLocalTime());
    }
    // Qt Test calls this after a failed test too, so the fixed time does not outlast its test.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void aTaskIsFiledWithItsSubtasks_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("target");
        // Each driver is combined with four targets: two that change the task's project and two
        // that only mark it completed or deleted.
        for (const QString& driver : TestDatabase::drivers()) {
            for (const char* target : { "pG", "GLOBAL INBOX", "GLOBAL COMPLETED", "GLOBAL DELETED" })
                QTest::addRow("%s %s", qPrintable(driver), target) << driver << QString::fromLatin1(target);
        }
    }

    void aTaskIsFiledWithItsSubtasks()
    {
        QFETCH(QString, driver);
        QFETCH(QString, target);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Library library(tdb.db());
        library.show(QStringLiteral("pH"));
        // Cleared after the fixture and the list are loaded, so the log holds only what the drop
        // writes.
        TestSql::clearChangeLog(tdb.db());
        QSignalSpy undo(&library.dock, &NuProjectDockWidget::undoableActionTriggered);
        QSignalSpy refresh(&library.dock, &NuProjectDockWidget::selectionNeedsRefresh);

        const auto mime = task(QStringLiteral("tInvite"));
        QVERIFY(library.drop(mime.get(), target));
        QCOMPARE(library.action, Qt::MoveAction);

        // The Inbox counts as a project: its uid is stored as the task's project. The other two
        // lists leave the project alone and set one column each, so Invite ends as pH, -, -,
        // kNowText when completed and as pH, -, 1, - when deleted.
        const bool project = target == QLatin1String("pG") || target == QLatin1String("GLOBAL INBOX");
        const QString completed = target == QLatin1String("GLOBAL COMPLETED") ? kNowText : QStringLiteral("-");
        const QString deleted = target == QLatin1String("GLOBAL DELETED") ? QStringLiteral("1") : QStringLiteral("-");
        // The dragged task becomes a top-level task; its sub-tasks stay below it.
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tInvite")),
                 QVariantList({ project ? target : "pH", "-", deleted, completed }));
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tCards")),
                 QVariantList({ project ? target : "pG", "tInvite", deleted, completed }));
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tStamps")),
                 QVariantList({ project ? target : "pH", "tInvite", deleted, completed }));
        // The former parent must stay as it was, although it has lost its sub-task.
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tPlan")), QVariantList({ "pH", "-", "-", "-" }));
        // A task found where the drop files it (tCards in Garden already) is not written.
        const bool cardsChanged = target != QLatin1String("pG");
        QStringList changed { "tInvite", "tCards", "tStamps" };
        if (!cardsChanged)
            changed.removeOne(QStringLiteral("tCards"));
        QStringList logged;
        for (const QString& uid : changed)
            logged << TestSql::logEntry("UPDATE", "nuitems", uid);
        // Compared in order: the dragged task comes first, then its sub-tasks, with one update
        // each.
        QCOMPARE(TestSql::changeLog(tdb.db()), logged);
        // A move with sub-tasks asks once for the list to be shown anew, not once per task.
        QCOMPARE(refresh.size(), 1);

        // One record for the move, each task with its own project.
        const QList<KyUndoRecord> made = records(undo);
        QCOMPARE(made.size(), 1);
        // The dock is the parent of the emitted object and so owns it; a receiver that wants to
        // keep the step has to take its record.
        QCOMPARE(undo.first().first().value<UndoRedoObject*>()->parent(), &library.dock);
        const KyUndoRecord record = made.first();
        QCOMPARE(record.type(), KyUndoRecord::Type::TaskMoved);
        QCOMPARE(record.itemUID(), QStringLiteral("tInvite"));
        // The old value is the project of the dragged task alone; the projects of the sub-tasks
        // are in movedTasks(). The new value is the target's uid, even where that is a fixed list.
        QCOMPARE(record.oldValue().toString(), QStringLiteral("pH"));
        QCOMPARE(record.newValue().toString(), target);
        QStringList moved;
        QStringList from;
        for (const KyUndoRecord::MovedTask& each : record.movedTasks()) {
            moved << each.taskUid;
            from << each.fromProject;
        }
        QCOMPARE(moved, changed);
        // tCards came from Garden and the others from Home. With one old project for the whole
        // move, Undo would bring tCards back to the wrong place.
        QCOMPARE(from, cardsChanged ? QStringList({ "pH", "pG", "pH" }) : QStringList({ "pH", "pH" }));

        // Undone, each task is back where it was, the sub-tasks under their parent.
        KyUndoHistory history;
        QVERIFY(history.push(record));
        QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tCards")), QVariantList({ "pG", "tInvite", "-", "-" }));
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tStamps")), QVariantList({ "pH", "tInvite", "-", "-" }));
        // For the dragged task only project, deleted flag and completion time are compared; the
        // parent, at index 1, is left out by taking the list in two parts.
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tInvite")).mid(0, 1), QVariantList({ "pH" }));
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tInvite")).mid(2), QVariantList({ "-", "-" }));
    }

    void aTaskWithoutSubtasksIsRecounted_data() { addDrivers(); }

    void aTaskWithoutSubtasksIsRecounted()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Library library(tdb.db());
        QSignalSpy refresh(&library.dock, &NuProjectDockWidget::selectionNeedsRefresh);
        // The 1 is tCards; with tAlone added, the count below becomes 2.
        QCOMPARE(library.row(QStringLiteral("pG")).siblingAtColumn(ProjectItem::CountColumn).data().toInt(), 1);
        const auto mime = task(QStringLiteral("tAlone"));
        QVERIFY(library.drop(mime.get(), QStringLiteral("pG")));
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tAlone")), QVariantList({ "pG", "-", "-", "-" }));
        // Without sub-tasks there is no request to show the list anew; the row in the library is
        // recounted in place.
        QCOMPARE(refresh.size(), 0);
        QCOMPARE(library.row(QStringLiteral("pG")).siblingAtColumn(ProjectItem::CountColumn).data().toInt(), 2);
    }

    void aTaskFromTheTrashComesBack_data() { addDrivers(); }

    void aTaskFromTheTrashComesBack()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Library library(tdb.db());
        // The Trash has to be the list on show, since this is what makes the drop restore the task
        // and not just file it.
        library.show(QStringLiteral("GLOBAL DELETED"));
        QSignalSpy undo(&library.dock, &NuProjectDockWidget::undoableActionTriggered);
        const auto mime = task(QStringLiteral("tOld"));
        QVERIFY(library.drop(mime.get(), QStringLiteral("pG")));
        // Both marks are gone: the task had been deleted and completed, and comes back as open.
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tOld")), QVariantList({ "pG", "-", "-", "-" }));
        // Its sub-tasks are filed with it, not restored.
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tOldPart")), QVariantList({ "pG", "tOld", "1", "-" }));
        // Undone, it is deleted and completed again.
        KyUndoHistory history;
        QVERIFY(history.push(records(undo).first()));
        QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
        // The completion time is the one from the fixture, not the fixed clock's, so the undo
        // record must hold the old time.
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tOld")), QVariantList({ "pH", "-", "1", "2026-01-01 10:00:00 +0000" }));
    }

    // Whether a dropped task comes back to life is decided by the list it was dragged
    // from, whatever library row a press has made current since (a press that starts a
    // drag there makes its row current without showing its list).
    void theListDraggedFromDecidesTheRestore_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("shown");      // the task pane's list
        QTest::addColumn<QString>("pressed");    // the library row pressed since
        QTest::addColumn<QString>("task");
        QTest::addColumn<QVariantList>("after"); // project, parent, deleted, completed
        QTest::addColumn<int>("count");          // the target's open tasks afterwards
        // Garden starts with one open task, tCards. A task that comes back to life makes it 2; one
        // that is filed but stays completed leaves it at 1.
        const QString done = QStringLiteral("2026-01-01 10:00:00 +0000");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray name = driver.toLatin1();
            const char* d = name.constData();
            QTest::addRow("%s from the trash, a context pressed", d)
                << driver << "GLOBAL DELETED" << "cAnna" << "tOld" << QVariantList({ "pG", "-", "-", "-" }) << 2;
            QTest::addRow("%s from completed, a project pressed", d)
                << driver << "GLOBAL COMPLETED" << "pA" << "tDone" << QVariantList({ "pG", "-", "-", "-" }) << 2;
            QTest::addRow("%s from a project, completed pressed", d)
                << driver << "pH" << "GLOBAL COMPLETED" << "tDone" << QVariantList({ "pG", "-", "-", done }) << 1;
            QTest::addRow("%s from a project, the trash pressed", d)
                << driver << "pH" << "GLOBAL DELETED" << "tDone" << QVariantList({ "pG", "-", "-", done }) << 1;
        }
    }

    void theListDraggedFromDecidesTheRestore()
    {
        QFETCH(QString, driver);
        QFETCH(QString, shown);
        QFETCH(QString, pressed);
        QFETCH(QString, task);
        QFETCH(QVariantList, after);
        QFETCH(int, count);
        MERIVON_TEST_DATABASE(tdb);
        // The extra line follows the contexts without indentation, so its project has to be named
        // in the line.
        MERIVON_FIXTURE(tdb.db(), QString::fromLatin1(kFixture) + QStringLiteral("task Done  uid=tDone  project=pH  completed\n"));
        Library library(tdb.db());
        library.show(shown);
        const QPoint row = library.tree()->visualRect(library.row(pressed)).center();
        // A real click, as it makes the row current without loading its list into the pane. The
        // two checks after it confirm that the library row and the list on show now differ, which
        // is what the test is about.
        QTest::mouseClick(library.tree()->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        QCOMPARE(library.dock.currentIndexUID(), pressed);
        QCOMPARE(library.pane.currentListUID(), shown);

        // The fetched column is also called task and hides the helper function; the leading colons
        // reach the function.
        const auto mime = ::task(task);
        QVERIFY(library.drop(mime.get(), QStringLiteral("pG")));
        QCOMPARE(taskRow(tdb.db(), task), after);
        QCOMPARE(library.row(QStringLiteral("pG")).siblingAtColumn(ProjectItem::CountColumn).data().toInt(), count);
    }

    void aTaskThatIsNotThereChangesNothing_data() { addDrivers(); }

    void aTaskThatIsNotThereChangesNothing()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Library library(tdb.db());
        TestSql::clearChangeLog(tdb.db());
        QSignalSpy undo(&library.dock, &NuProjectDockWidget::undoableActionTriggered);
        // Tries a uid that no task has and an empty one. Both must end without a write and without
        // an undo step, which would otherwise stand for a move that did not happen.
        for (const char* uid : { "tNobody", "" }) {
            const auto mime = task(QLatin1String(uid));
            QVERIFY(!library.drop(mime.get(), QStringLiteral("pG")));
            QCOMPARE(library.action, Qt::IgnoreAction);
        }
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        QCOMPARE(undo.size(), 0);
    }

    void projectsAndContextsMoveBelowOthers_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        // "-" stands for the top level and an empty text for a refusal, so the two cannot be
        // confused.
        QTest::addColumn<QString>("parent"); // afterwards; empty when the drop is refused
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray name = driver.toLatin1();
            const char* d = name.constData();
            QTest::addRow("%s project below a project", d) << driver << "P" << "pBox" << "pG" << "pG";
            // Dropping on the heading row means the top level: the parent becomes NULL, not the
            // uid of the heading.
            QTest::addRow("%s project to the top", d) << driver << "P" << "pBox" << "INTERNAL PROJECTS" << "-";
            QTest::addRow("%s project below its child", d) << driver << "P" << "pA" << "pBox" << "";
            QTest::addRow("%s project below itself", d) << driver << "P" << "pA" << "pA" << "";
            QTest::addRow("%s project that is not there", d) << driver << "P" << "pNobody" << "pG" << "";
            QTest::addRow("%s context below a context", d) << driver << "C" << "cPhone" << "cDesk" << "cDesk";
            QTest::addRow("%s context to the top", d) << driver << "C" << "cPhone" << "INTERNAL CONTEXTS" << "-";
            QTest::addRow("%s context below itself", d) << driver << "C" << "cAnna" << "cAnna" << "";
            QTest::addRow("%s context below its child", d) << driver << "C" << "cAnna" << "cPhone" << "";
        }
    }

    void projectsAndContextsMoveBelowOthers()
    {
        QFETCH(QString, driver);
        QFETCH(QString, kind);
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QString, parent);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Library library(tdb.db());
        TestSql::clearChangeLog(tdb.db());
        // Both kinds run through the same test; only the table differs, and both keep the parent
        // in super_uid.
        const QString table = kind == QLatin1String("P") ? QStringLiteral("nuprojects") : QStringLiteral("nucontexts");
        // Read before the drop, so that a refused one can be shown to have left the parent as it
        // was.
        const QVariant before = TestSql::value(tdb.db(), QStringLiteral("select super_uid from %1 where uid=?").arg(table),
                                               { dragged });
        std::unique_ptr<QMimeData> mime(KyDragPayload::forLibraryRow(kind, dragged, dragged));
        // The model refuses what the tree would not take in the first place.
        QCOMPARE(library.dropWithoutAsking(mime.get(), target), !parent.isEmpty());
        const QVariant after = TestSql::value(tdb.db(), QStringLiteral("select super_uid from %1 where uid=?").arg(table),
                                              { dragged });
        if (parent.isEmpty()) {
            QCOMPARE(library.action, Qt::IgnoreAction);
            QCOMPARE(after, before);
            QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
            return;
        }
        QCOMPARE(library.action, Qt::MoveAction);
        QCOMPARE(after.isNull() ? QStringLiteral("-") : after.toString(), parent);
        // One update, for the dragged row only; its old and new neighbours are not written.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ TestSql::logEntry("UPDATE", table, dragged) }));
        // The tree shows the new rows, expanded.
        const QModelIndex moved = library.row(dragged);
        QVERIFY(moved.isValid());
        // At the top level the parent is the heading row and not a project or context, so this
        // check is only for drops below another row.
        if (parent != QLatin1String("-")) {
            QCOMPARE(moved.parent().siblingAtColumn(ProjectItem::UidColumn).data().toString(), parent);
            QVERIFY(library.tree()->isExpanded(moved.parent()));
        }
    }

    void linksBecomeTasks_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("row");
        // Tells whether the target's list is on show in the pane during the drop; if not, Home is
        // shown.
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("project");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray name = driver.toLatin1();
            const char* d = name.constData();
            QTest::addRow("%s project", d) << driver << "pG" << false << "pG";
            QTest::addRow("%s shown project", d) << driver << "pG" << true << "pG";
            QTest::addRow("%s inbox", d) << driver << "GLOBAL INBOX" << false << "GLOBAL INBOX";
            // A context holds no tasks of its own, so a link dropped there is filed in the Inbox
            // and tied to the context.
            QTest::addRow("%s context", d) << driver << "cDesk" << false << "GLOBAL INBOX";
            QTest::addRow("%s shown context", d) << driver << "cDesk" << true << "GLOBAL INBOX";
        }
    }

    void linksBecomeTasks()
    {
        QFETCH(QString, driver);
        QFETCH(QString, row);
        QFETCH(bool, shown);
        QFETCH(QString, project);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Library library(tdb.db());
        library.show(shown ? row : QStringLiteral("pH"));
        // Both numbers are taken before the drop, so the checks below compare the growth and do
        // not depend on what the fixture holds.
        const int listed = library.pane.actionModel()->rowCount(QModelIndex());
        const int counted = library.row(row).siblingAtColumn(ProjectItem::CountColumn).data().toInt();
        TestSql::clearChangeLog(tdb.db());
        QMimeData mime;
        // Two addresses with one text: each address becomes a task of its own, and both are named
        // after the first line of the text, "Reading list".
        mime.setUrls({ QUrl(QStringLiteral("https://example.org/a")), QUrl(QStringLiteral("https://example.org/b")) });
        mime.setText(QStringLiteral("Reading list\nfor the weekend"));
        QVERIFY(library.drop(&mime, row));
        QCOMPARE(library.action, Qt::CopyAction);

        // Ordered by id, the order of creation, so the first row must be the one for the first
        // address.
        const QList<QVariantList> made = TestSql::rows(
            tdb.db(), QStringLiteral("select uid, name, url, nuprojects_uid from nuitems where name='Reading list' "
                                     "order by id"));
        QCOMPARE(made.size(), 2);
        QVERIFY(made.at(0).at(0) != made.at(1).at(0));
        QCOMPARE(made.at(0).at(2).toString(), QStringLiteral("https://example.org/a"));
        QCOMPARE(made.at(1).at(2).toString(), QStringLiteral("https://example.org/b"));
        // In this table only the context uid, cDesk, begins with a small c.
        const bool context = row.startsWith(QLatin1Char('c'));
        for (const QVariantList& each : made) {
            QCOMPARE(each.at(3).toString(), project);
            // The empty type is the plain link between task and context. It sets it apart from
            // type R, which a drop with Shift makes in theListOnShowStaysHighlighted(). For a
            // project or the Inbox no such link may exist.
            QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitemcontext where itemuid=? and "
                                                             "contextuid=? and coalesce(type,'')=''"),
                                    { each.at(0), row })
                         .toInt(),
                     context ? 1 : 0);
            // Looks for the entry instead of comparing the whole log, since for a context the drop
            // also has to store the links.
            QVERIFY(TestSql::changeLog(tdb.db()).contains(TestSql::logEntry("INSERT", "nuitems", each.at(0).toString())));
        }
        // The row that took them is recounted; the shown list shows them, the last one current.
        QCOMPARE(library.row(row).siblingAtColumn(ProjectItem::CountColumn).data().toInt(), counted + 2);
        ActionModel* tasks = library.pane.actionModel();
        // Two more rows if the target's list is on show, none if it is Home's: a new task must not
        // turn up in a list it does not belong to.
        QCOMPARE(tasks->rowCount(QModelIndex()), listed + (shown ? 2 : 0));
        if (shown)
            QCOMPARE(library.pane.actionTreeWidget()->currentIndex().siblingAtColumn(KyTaskColumns::ColUid).data().toString(),
                     made.at(1).at(0).toString());

        // Without text a link names its task.
        QMimeData bare;
        // No text is set, so the address itself has to serve as the name.
        bare.setUrls({ QUrl(QStringLiteral("https://example.org/c")) });
        QVERIFY(library.drop(&bare, row));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select name from nuitems where url=?"),
                                { QStringLiteral("https://example.org/c") })
                     .toString(),
                 QStringLiteral("https://example.org/c"));
    }

    void linksAreNotFiledIntoLists_data() { addDrivers(); }

    void linksAreNotFiledIntoLists()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Library library(tdb.db());
        TestSql::clearChangeLog(tdb.db());
        QMimeData mime;
        mime.setUrls({ QUrl(QStringLiteral("https://example.org/a")) });
        // Handed to the dock directly, because the tree would refuse these rows during the move
        // and the dock's own check would not be reached.
        for (const char* uid : { "GLOBAL COMPLETED", "GLOBAL DELETED", "INTERNAL REVIEW FLAGGED", "INTERNAL PROJECTS" }) {
            QVERIFY(!library.dropWithoutAsking(&mime, QLatin1String(uid)));
            QCOMPARE(library.action, Qt::IgnoreAction);
        }
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
    }

    void anAddressCardBecomesAContext_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("parent"); // "-" top level, "" none made
        // The name holds apostrophes, which would break an SQL statement put together without
        // quoting. The address has parameters before its colon, and these must not end up in the
        // stored value.
        const QString card = QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Bob 'the builder' O'Brien\n"
                                            "EMAIL;type=INTERNET;type=pref:bob@example.org\nEND:VCARD\n");
        const QString empty = QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nNOTE:nothing to read\nEND:VCARD\n");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray name = driver.toLatin1();
            const char* d = name.constData();
            // The length of the row's uid decides: cPhone has six characters and becomes the
            // parent, while cAnna with five and cT1 with three lead to a context at the top level.
            QTest::addRow("%s below a context", d) << driver << "cPhone" << card << "cPhone";
            QTest::addRow("%s five-character uid, top level", d) << driver << "cAnna" << card << "-";
            QTest::addRow("%s short uid, top level", d) << driver << "cT1" << card << "-";
            QTest::addRow("%s no fields", d) << driver << "cAnna" << empty << "";
        }
    }

    void anAddressCardBecomesAContext()
    {
        QFETCH(QString, driver);
        QFETCH(QString, row);
        QFETCH(QString, card);
        QFETCH(QString, parent);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Library library(tdb.db());
        TestSql::clearChangeLog(tdb.db());
        QMimeData mime;
        mime.setText(card);
        // Accepted in all four cases, even for the card without usable fields; whether a context
        // came of it is seen only in the table.
        QVERIFY(library.drop(&mime, row));
        QCOMPARE(library.action, Qt::CopyAction);
        // The uid of the new context is not known beforehand, so it is found by leaving out the
        // four from the fixture.
        const QList<QVariantList> made = TestSql::rows(
            tdb.db(), QStringLiteral("select uid, subject, adr_email, super_uid from nucontexts where uid not in "
                                     "('cAnna','cPhone','cDesk','cT1')"));
        if (parent.isEmpty()) {
            QVERIFY(made.isEmpty());
            QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
            return;
        }
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first().at(1).toString(), QStringLiteral("Bob 'the builder' O'Brien"));
        QCOMPARE(made.first().at(2).toString(), QStringLiteral("bob@example.org"));
        QCOMPARE(made.first().at(3).isNull() ? QStringLiteral("-") : made.first().at(3).toString(), parent);
        QCOMPARE(TestSql::changeLog(tdb.db()),
                 QStringList({ TestSql::logEntry("INSERT", "nucontexts", made.first().at(0).toString()) }));
        // The library shows the new context at once.
        const QModelIndex shown = library.row(made.first().at(0).toString());
        QVERIFY(shown.isValid());
        // The database has NULL for a top-level context, but in the model its parent is the
        // heading row.
        QCOMPARE(shown.parent().siblingAtColumn(ProjectItem::UidColumn).data().toString(),
                 parent == QLatin1String("-") ? QStringLiteral("INTERNAL CONTEXTS") : parent);
    }

    // A dropped card that holds nothing to read is taken like any card, but the
    // user learns why no context appeared; a readable card brings no message.
    void aCardWithNothingToReadIsExplained()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Library library(tdb.db());
        // Set up before the first drop, so that a message for the readable card would be noticed
        // as well.
        ModalAnswerer answerer(1);
        QMimeData readable;
        readable.setText(QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Bob Builder\nEND:VCARD\n"));
        QVERIFY(library.drop(&readable, QStringLiteral("cPhone")));
        // Gives a late message time to appear; checked straight after the drop, the empty list
        // would prove little.
        QTest::qWait(100);
        QCOMPARE(answerer.titles, QStringList());

        QMimeData empty;
        empty.setText(QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nNOTE:nothing to read\nEND:VCARD\n"));
        // Counted after the first card, which has already added a context of its own.
        const int contexts = TestSql::value(tdb.db(), QStringLiteral("select count(*) from nucontexts")).toInt();
        QVERIFY(library.drop(&empty, QStringLiteral("cPhone")));
        QCOMPARE(library.action, Qt::CopyAction);
        // The message may appear only after the drop has returned, so the check is repeated until
        // it is there or the time runs out.
        QTRY_COMPARE(answerer.titles, QStringList{ QStringLiteral("The address card was not imported") });
        QVERIFY(answerer.texts.first().contains(QStringLiteral("no address card with a name")));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nucontexts")).toInt(), contexts);
    }

    // The whole way: a task dragged from the task list onto a project of the library.
    void aTaskDraggedFromTheListIntoTheLibrary_data() { addDrivers(); }

    void aTaskDraggedFromTheListIntoTheLibrary()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator drags;
        Library library(tdb.db());
        library.show(QStringLiteral("pH"));
        // As the main window does: a move with sub-tasks shows the current list anew, while the drag runs.
        QObject::connect(&library.dock, &NuProjectDockWidget::selectionNeedsRefresh, &library.pane,
                         [&]() { library.pane.reloadItemsBySelection(QStringLiteral("pH"), true, TaskListParams::Kind::ProjectList, 0, 0); });
        NuActionTreeWidget* tasks = library.pane.actionTreeWidget();
        // The target stays set for both drags below. Garden's row keeps its place, as only tasks
        // are moved.
        drags.aimAt(library.tree()->viewport(), { library.tree()->visualRect(library.row(QStringLiteral("pG"))).center() });

        // Asks for the model and the row's position on each call, because the list is rebuilt
        // between the two drags; the tree widget stays the same.
        const auto dragRow = [&](const QString& uid) {
            const QPoint at = tasks->visualRect(library.pane.actionModel()->indexForUID(uid)).center();
            QTest::mousePress(tasks->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            const QPoint to = at + QPoint(QApplication::startDragDistance(), 0);
            QMouseEvent move(QEvent::MouseMove, to, tasks->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(tasks->viewport(), &move);
        };

        // Without sub-tasks: the row leaves the list it was dragged from.
        dragRow(QStringLiteral("tAlone"));
        QCOMPARE(drags.result(), Qt::MoveAction);
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tAlone")).first().toString(), QStringLiteral("pG"));
        // The list is not shown anew for a task without sub-tasks, so the row has to be taken out
        // of the model in place.
        QVERIFY(!library.pane.actionModel()->indexForUID(QStringLiteral("tAlone")).isValid());

        // With sub-tasks: the list was rebuilt during the drag, and nothing touched the old one.
        ActionModel* before = library.pane.actionModel();
        TestSql::clearChangeLog(tdb.db());
        dragRow(QStringLiteral("tInvite"));
        QCOMPARE(drags.result(), Qt::MoveAction);
        QVERIFY(library.pane.actionModel() != before);
        // The view has to follow the pane to the new model; if it stayed on the old one, its rows
        // would no longer match.
        QCOMPARE(tasks->model(), library.pane.actionModel());
        // tInvite and tStamps; tCards is in Garden already.
        QCOMPARE(TestSql::changeLog(tdb.db()).size(), 2);
        QVERIFY(!library.pane.actionModel()->indexForUID(QStringLiteral("tInvite")).isValid());
        QVERIFY(library.pane.actionModel()->indexForUID(QStringLiteral("tPlan")).isValid());
    }

    // A task taken out of the Trash onto a project, then put below another task: each
    // drop is one undo step, and Undo takes back the last one first.
    void everyTaskDropIsOneUndoStep_data() { addDrivers(); }

    void everyTaskDropIsOneUndoStep()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), QString::fromLatin1(kFixture) + QStringLiteral("task Weed  uid=tWeed  project=pG\n"));
        Library library(tdb.db());
        KyUndoHistory history;
        // Stores the record at once, as a main window would. A failing QVERIFY in here leaves only
        // the lambda, but the test still counts as failed.
        const auto keep = [&history](UndoRedoObject* step) { QVERIFY(history.push(step->record())); };
        // The dock reports drops on the library and the task tree those on the list. Both go into
        // one history, so Undo follows the order of the drops and not the widget.
        QObject::connect(&library.dock, &NuProjectDockWidget::undoableActionTriggered, &library.dock, keep);
        NuActionTreeWidget* tasks = library.pane.actionTreeWidget();
        QObject::connect(tasks, &NuActionTreeWidget::undoableActionTriggered, tasks, keep);

        library.show(QStringLiteral("GLOBAL DELETED"));
        const auto old = task(QStringLiteral("tOld"));
        QVERIFY(library.drop(old.get(), QStringLiteral("pG")));
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tOld")), QVariantList({ "pG", "-", "-", "-" }));
        QCOMPARE(history.undoStack().size(), 1);

        // Dropped on the row of another task of the list, right of its indentation.
        library.show(QStringLiteral("pG"));
        const QModelIndex weed = library.pane.actionModel()->indexForUID(QStringLiteral("tWeed"));
        QVERIFY(weed.isValid());
        const QPoint at = tasks->visualRect(weed).center();
        // Makes sure that the position is further right than the x of 5 used for the drop on empty
        // space at the end.
        QVERIFY(at.x() > 5);
        const auto moved = task(QStringLiteral("tOld"));
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, offered, moved.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tasks->viewport(), &enter);
        QDragMoveEvent over(at, offered, moved.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tasks->viewport(), &over);
        QVERIFY(over.isAccepted());
        QDropEvent drop(at, offered, moved.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tasks->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        // The task keeps its project and stays out of the Trash; only the parent changes, and this
        // is all the second step may hold.
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tOld")), QVariantList({ "pG", "tWeed", "-", "-" }));
        QCOMPARE(history.undoStack().size(), 2);

        // Undo: out of its parent, still in the project and out of the Trash.
        QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tOld")), QVariantList({ "pG", "-", "-", "-" }));
        // Redo puts it below the task again; undone twice, it is back in the Trash.
        QCOMPARE(history.redo().outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tOld")), QVariantList({ "pG", "tWeed", "-", "-" }));
        QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
        // The second undo takes back the first drop, which had changed three things at once:
        // project, deleted flag and completion time all return together.
        QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(taskRow(tdb.db(), QStringLiteral("tOld")), QVariantList({ "pH", "-", "1", "2026-01-01 10:00:00 +0000" }));
        QVERIFY(!history.canUndo());

        // A drop that leaves the task where it was makes no step.
        library.show(QStringLiteral("pG"));
        // Free space below the last row means the top level of the list. tWeed is already a
        // top-level task of Garden, so the drop changes nothing.
        const QPoint empty(5, tasks->viewport()->height() - 2);
        QVERIFY(!tasks->indexAt(empty).isValid());
        // The two steps undone above are waiting to be redone. An empty step would show in
        // canUndo(), and a history commonly drops its redo steps when a new one is pushed.
        const int redos = history.redoStack().size();
        const auto weedAgain = task(QStringLiteral("tWeed"));
        QDragEnterEvent enterEmpty(empty, offered, weedAgain.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tasks->viewport(), &enterEmpty);
        QDragMoveEvent overEmpty(empty, offered, weedAgain.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tasks->viewport(), &overEmpty);
        QDropEvent dropEmpty(empty, offered, weedAgain.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tasks->viewport(), &dropEmpty);
        QVERIFY(!history.canUndo());
        QCOMPARE(history.redoStack().size(), redos);
    }

    // A task dragged out of a context's list: its row stays while the task is still in
    // the context, and leaves when it is not (in the Trash, or completed where the list
    // shows open tasks).
    void aContextsRowStaysWhileItBelongs_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("stays");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray name = driver.toLatin1();
            const char* d = name.constData();
            // Filing into another project or the Inbox leaves the link to the context in place, so
            // the task still belongs in its list.
            QTest::addRow("%s into another project", d) << driver << "pG" << true;
            QTest::addRow("%s into the Inbox", d) << driver << "GLOBAL INBOX" << true;
            QTest::addRow("%s into the Trash", d) << driver << "GLOBAL DELETED" << false;
            QTest::addRow("%s completed", d) << driver << "GLOBAL COMPLETED" << false;
        }
    }

    void aContextsRowStaysWhileItBelongs()
    {
        QFETCH(QString, driver);
        QFETCH(QString, target);
        QFETCH(bool, stays);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), QString::fromLatin1(kFixture) + QStringLiteral(R"(
task Call Anna  uid=tCall  project=pH
  link cAnna
task Write to Anna  uid=tWrite  project=pH
  link cAnna
)"));
        DragSimulator drags;
        Library library(tdb.db());
        library.show(QStringLiteral("cAnna"));
        // Two rows, tCall and tWrite. The second is not moved and shows that just the one row
        // goes.
        ActionModel* listed = library.pane.actionModel();
        QCOMPARE(listed->rowCount(QModelIndex()), 2);
        NuActionTreeWidget* tasks = library.pane.actionTreeWidget();
        drags.aimAt(library.tree()->viewport(), { library.tree()->visualRect(library.row(target)).center() });

        const QPoint at = tasks->visualRect(listed->indexForUID(QStringLiteral("tCall"))).center();
        QTest::mousePress(tasks->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        const QPoint to = at + QPoint(QApplication::startDragDistance(), 0);
        QMouseEvent move(QEvent::MouseMove, to, tasks->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tasks->viewport(), &move);
        QCOMPARE(drags.result(), Qt::MoveAction);

        // Still the same model: the row was kept or removed in place, not by loading the list
        // again.
        QCOMPARE(library.pane.actionModel(), listed);
        // Looked up after the drag, since the row may be gone by now.
        const QModelIndex row = listed->indexForUID(QStringLiteral("tCall"));
        QCOMPARE(row.isValid(), stays);
        // The list and the context's count say the same.
        QTRY_COMPARE(library.row(QStringLiteral("cAnna")).siblingAtColumn(ProjectItem::CountColumn).data().toInt(),
                     stays ? 2 : 1);
        QCOMPARE(listed->rowCount(QModelIndex()), stays ? 2 : 1);
        if (stays)
            QCOMPARE(row.siblingAtColumn(KyTaskColumns::ColProjectUid).data().toString(), target);
    }

    // A library row dragged out (a context onto a task, a project onto the dashboard, or
    // dropped nowhere) leaves the row of the list on show highlighted: the list Add Task
    // files into.
    void theListOnShowStaysHighlighted_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("onto"); // "task", "dashboard", "nowhere"
        QTest::newRow("context Shift-dropped on a task") << "pH" << "cAnna" << "task";
        QTest::newRow("project onto the dashboard") << "INTERNAL PROJECT DASHBOARD" << "pG" << "dashboard";
        QTest::newRow("project dropped nowhere") << "pH" << "pG" << "nowhere";
    }

    void theListOnShowStaysHighlighted()
    {
        QFETCH(QString, shown);
        QFETCH(QString, dragged);
        QFETCH(QString, onto);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        DragSimulator drags;
        Library library(tdb.db());
        library.show(shown);
        QCOMPARE(library.dock.currentIndexUID(), shown);
        NuActionTreeWidget* tasks = library.pane.actionTreeWidget();
        if (onto == QLatin1String("task")) {
            const QPoint at = tasks->visualRect(library.pane.actionModel()->indexForUID(QStringLiteral("tAlone"))).center();
            // With Shift held the context is tied to the task with type R, which is checked below;
            // a plain link would have an empty type.
            drags.aimAt(tasks->viewport(), { at }, Qt::ShiftModifier);
        } else if (onto == QLatin1String("dashboard")) {
            // The dashboard takes the place of the task list only while its own row is shown, so
            // it must be visible to be a target.
            QVERIFY(library.pane.projectDashboard()->isVisible());
            drags.aimAt(library.pane.projectDashboard(), { QPoint(100, 100) });
        } else {
            drags.aimNowhere();
        }

        const QPoint at = library.tree()->visualRect(library.row(dragged)).center();
        // The press makes the dragged row current. The highlight has therefore left the list on
        // show at this point and has to be brought back once the drag is over.
        QTest::mousePress(library.tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        const QPoint to = at + QPoint(QApplication::startDragDistance(), 0);
        QMouseEvent move(QEvent::MouseMove, to, library.tree()->viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(library.tree()->viewport(), &move);
        // The release is sent here, so the checks below see the tree after the whole gesture.
        QTest::mouseRelease(library.tree()->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(drags.dragCount(), 1);

        // The drop took effect.
        if (onto == QLatin1String("task")) {
            QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select type from nuitemcontext where itemuid=? and "
                                                             "contextuid=?"),
                                    { QStringLiteral("tAlone"), dragged })
                         .toString(),
                     QStringLiteral("R"));
        } else if (onto == QLatin1String("dashboard")) {
            QVERIFY(library.pane.projectDashboard()->tileUIDs().contains(dragged));
        }
        QCOMPARE(library.pane.currentListUID(), shown);
        QCOMPARE(library.dock.currentIndexUID(), shown);
        // The current row and the selection are separate things in Qt, so both are checked: the
        // list's row must be selected, and the dragged one must not stay selected beside it.
        QVERIFY(library.tree()->selectionModel()->isSelected(library.row(shown)));
        QVERIFY(!library.tree()->selectionModel()->isSelected(library.row(dragged)));
    }
};

MERIVON_TEST_MAIN(TestLibraryDrops)
#include "tst_librarydrops.moc"
