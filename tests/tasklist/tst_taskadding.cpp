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
#include "widgets/kydatesegmentcontrol.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>

namespace {
// Wednesday 16 December 2026, 10:00 in Berlin (09:00 UTC).
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));
// The form in which the database holds kNow: Berlin is one hour ahead of UTC in December, so 10:00
// local is stored as 09:00 with a +0000 offset. It is compared as text, so seconds and offset have
// to match too.
const QString kNowStored = QStringLiteral("2026-12-16 09:00:00 +0000");

// Home sets values that differ from the Inbox's, so a result shows where it came from: type 2
// against 1, priority 3 against 2. Plain sets none, and Odd has a type of two digits, which a new
// task does not take over.
const char* const kFixture = R"(
context Desk  uid=cDesk
context Phone  uid=cPhone
project Home  uid=pH  task_type=2 task_priority=3 protectionlevel=1
  link cDesk
  task Old one  uid=tOld  priority=0
    task Old child  uid=tOldChild
project Plain  uid=pPlain
project Odd  uid=pOdd  task_type=12
)";

// The fixture, and defaults for the Inbox that only tasks filed there at once take.
void writeFixture(QSqlDatabase db)
{
    // QVERIFY2 leaves with a plain return, so this helper has to return void. A failure ends the
    // helper and marks the test as failed, but the calling test function goes on.
    QVERIFY2(FixtureTree::write(db, kFixture, nullptr), "fixture");
    // The Inbox is not part of the fixture text; its row is changed by uid after the fixture is
    // written. A new task with type 1 and priority 2 was therefore filed in the Inbox when it was
    // inserted, not moved there later.
    QVERIFY(TestSql::exec(db, "update nuprojects set task_type=1, task_priority=2 where uid=?", { "GLOBAL INBOX" }));
}

// The tests read the result by position: 0 project, 1 name, 2 type, 3 priority, 4 protection
// level, 5 parent, 6 url, 7 created, 8 review, 9 flagged. A further column belongs at the end, or
// those numbers shift.
QVariantList taskRow(QSqlDatabase db, const QString& uid)
{
    return TestSql::row(db,
                        "select nuprojects_uid, name, task_type, priority, protectionlevel, super_uid, url, "
                        "created_dt, review_dt, flagged from nuitems where uid=?",
                        { uid });
}

// Keeps NULL apart from an empty string, which toString() alone would merge. The tests need the
// difference: a new task's parent is NULL while its url is empty.
QString text(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

// Looks for a title field that is visible, not just present, so a hidden field left in the
// viewport does not count as an open editor.
bool editorOpen(NuActionTreeWidget* tree)
{
    const auto fields = tree->viewport()->findChildren<QLineEdit*>(QStringLiteral("titleLineEdit"));
    return std::any_of(fields.cbegin(), fields.cend(), [](QLineEdit* field) { return field->isVisible(); });
}

// Gives one "context:type" entry for each link, so a link without a type reads "cDesk:". The
// coalesce is needed because joining text with NULL gives NULL in SQL, and the ordering makes the
// list comparable as a whole.
QStringList contextsOf(QSqlDatabase db, const QString& uid)
{
    return TestSql::column(db, "select contextuid || ':' || coalesce(type, '') from nuitemcontext where itemuid=? "
                               "order by contextuid",
                           { uid });
}

// A pane opened on one list and shown on screen, with its tree at hand. Tests that need another
// date segment or protection level set it afterwards through the pane member.
struct Pane
{
    Pane(QSqlDatabase db, const QString& list, TaskListParams::Kind kind = TaskListParams::Kind::ProjectList)
        : pane(db)
    {
        // The pane has to be on screen: QWidget::isVisible() is true only when all ancestors are
        // shown too, so editorOpen() would report false for a pane that was never shown.
        pane.resize(900, 700);
        pane.show();
        pane.reloadItemsBySelection(list, true, kind, 0, 0);
        tree = pane.actionTreeWidget();
    }
    // Reads the uid of the last top-level row. It names the new task only directly after a
    // top-level add, which appends its row; sub-tasks have to be read through their parent's
    // index. In an empty list the index is invalid and the result is an empty string.
    QString lastUID() const
    {
        const QAbstractItemModel* m = tree->model();
        return m->index(m->rowCount() - 1, KyTaskColumns::ColUid).data().toString();
    }
    NuActionDockWidget pane;
    NuActionTreeWidget* tree = nullptr;
};
} // namespace

// Runs the pane's add commands and compares the outcome in several places that have to agree: the
// stored row, the change log, the rows of the list and the counts of a library kept beside it.
// Expected counts are made by raising a copy taken before the command.
class TestTaskAdding : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy can record an argument only if its type is known to the meta-type system, and the
    // undo signal carries this pointer type.
    void initTestCase() { qRegisterMetaType<UndoRedoObject*>(); }
    void init()
    {
        // Qt Test calls init() before every data row as well, so no row sees settings that an
        // earlier one left behind.
        TestEnvironment::clearSettings();
        // With the clock held at kNow, created and review dates can be compared exactly instead of
        // within a tolerance.
        KyClock::setFixedDateTime(kNow);
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void addingToAProject_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("project");
        // 0, 1 and 2 choose the commands for action, information and decision. -1 stands for
        // addNewItemAsDefault(), which leaves the type to the project.
        QTest::addColumn<int>("command"); // the type asked for
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("contexts");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toLatin1();
            // The command's type wins over Home's default of 2, while priority 3, level 1 and the
            // link to Desk still come from the project.
            QTest::newRow(d + " action") << driver << "pH" << 0 << "0" << "3" << "1" << QStringList { "cDesk:" };
            QTest::newRow(d + " information") << driver << "pH" << 1 << "1" << "3" << "1" << QStringList { "cDesk:" };
            QTest::newRow(d + " decision") << driver << "pH" << 2 << "2" << "3" << "1" << QStringList { "cDesk:" };
            QTest::newRow(d + " project default") << driver << "pH" << -1 << "2" << "3" << "1" << QStringList { "cDesk:" };
            // Without project defaults the type, priority and level are stored as 0, not as NULL,
            // and no context is linked.
            QTest::newRow(d + " no default") << driver << "pPlain" << -1 << "0" << "0" << "0" << QStringList();
            // A default type of 12 is neither stored as it stands nor cut to its first digit: the
            // task gets 0.
            QTest::newRow(d + " default not one digit") << driver << "pOdd" << -1 << "0" << "0" << "0" << QStringList();
            QTest::newRow(d + " inbox") << driver << "GLOBAL INBOX" << -1 << "1" << "2" << "0" << QStringList();
        }
    }

    void addingToAProject()
    {
        QFETCH(QString, project);
        QFETCH(int, command);
        QFETCH(QString, type);
        QFETCH(QString, priority);
        QFETCH(QString, level);
        QFETCH(QStringList, contexts);
        MERIVON_TEST_DATABASE(tdb);
        writeFixture(tdb.db());
        Pane p(tdb.db(), project);
        // Checks the model's signals and indexes while rows are inserted, so it has to exist
        // before the command runs.
        QAbstractItemModelTester tester(p.tree->model());
        // Serves twice: as the old number of rows and, since rows count from 0, as the position of
        // the appended row further down.
        const int before = p.tree->model()->rowCount();
        // Drops what was logged while the data was set up, so that the entries counted below come
        // from the add command alone.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        // Open to every level, so that the protected project's new task counts too.
        LibraryBeside library(tdb.db(), 99);
        QMap<QString, int> counts = library.counts();
        // Both spies are made after the list was loaded, so signals sent while the pane was opened
        // do not enter the counts of one.
        QSignalSpy firstRun(&p.pane, &NuActionDockWidget::deactivateFirstRun);
        QSignalSpy selection(&p.pane, &NuActionDockWidget::itemSelectionChanged);

        switch (command) {
        case 0: p.pane.addNewItemAsAction(); break;
        case 1: p.pane.addNewItemAsInformation(); break;
        case 2: p.pane.addNewItemAsDecision(); break;
        default: p.pane.addNewItemAsDefault(); break;
        }

        QCOMPARE(p.tree->model()->rowCount(), before + 1);
        const QString uid = p.lastUID();
        const QVariantList stored = taskRow(tdb.db(), uid);
        QCOMPARE(text(stored.at(0)), project);
        QCOMPARE(text(stored.at(1)), QStringLiteral("untitled"));
        QCOMPARE(text(stored.at(2)), type);
        QCOMPARE(text(stored.at(3)), priority);
        QCOMPARE(text(stored.at(4)), level);
        // No parent: these commands make top-level tasks, whatever the project.
        QCOMPARE(text(stored.at(5)), QStringLiteral("<null>"));
        QCOMPARE(text(stored.at(6)), QString());
        QCOMPARE(text(stored.at(7)), kNowStored);
        QCOMPARE(text(stored.at(8)), QStringLiteral("<null>"));
        QCOMPARE(contextsOf(tdb.db(), uid), contexts);
        const QStringList log = TestSql::changeLog(tdb.db());
        // One insert for the task and one for each context link: two entries for Home, one for
        // Plain. An update in between would break the count, so the project's defaults have to be
        // part of the insert itself.
        QCOMPARE(log.size(), 1 + contexts.size());
        QCOMPARE(log.first(), TestSql::logEntry("INSERT", "nuitems", uid));
        for (const QString& entry : log.mid(1))
            QVERIFY(entry.startsWith(QLatin1String("INSERT nuitemcontext ")));

        // The new row is current, at the end, in the editor with its title selected.
        const QModelIndex row = p.tree->model()->index(before, 0);
        QCOMPARE(p.tree->currentIndex(), row);
        QVERIFY(editorOpen(p.tree));
        QCOMPARE(p.tree->viewport()->findChild<QLineEdit*>(QStringLiteral("titleLineEdit"))->selectedText(),
                 QStringLiteral("untitled"));
        // The library counts the new task in its project and in the contexts it took.
        counts[project] += 1;
        // The entries have the form "cDesk:", and the part before the colon is the key of the
        // count to raise.
        for (const QString& context : contexts)
            counts[context.section(QLatin1Char(':'), 0, 0)] += 1;
        QCOMPARE(library.counts(), counts);
        QCOMPARE(firstRun.count(), 1);
        QCOMPARE(selection.count(), 1);
        QCOMPARE(selection.at(0).at(0).toModelIndex(), row);
    }

    void addingToAnotherList_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("list");
        QTest::addColumn<TaskListParams::Kind>("kind");
        QTest::addColumn<int>("segment"); // of the date bar, -1 none
        QTest::addColumn<QString>("review");
        QTest::addColumn<QString>("flagged");
        QTest::addColumn<QStringList>("contexts");
        QTest::addColumn<QStringList>("log"); // change types after the insert
        QTest::addColumn<QString>("type");    // the Inbox's default, or none in the dated case
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toLatin1();
            // Segment 7 is tomorrow, and the task keeps the present time of day: 10:00 on 17
            // December in Berlin, stored as 09:00 UTC. Two updates follow the insert, one for the
            // date and one for the Inbox. As the task is filed only afterwards, it keeps type 0
            // instead of the Inbox's 1.
            QTest::newRow(d + " next steps, tomorrow") << driver << "INTERNAL REVIEW NEXT STEPS" << TaskListParams::Kind::ProjectList << 7
                << "2026-12-17 09:00:00 +0000" << "0" << QStringList() << QStringList({ "UPDATE", "UPDATE" })
                << "0";
            // A new task has no review date to clear: only its filing in the Inbox is logged.
            QTest::newRow(d + " next steps, someday") << driver << "INTERNAL REVIEW NEXT STEPS" << TaskListParams::Kind::ProjectList << 11 << "<null>"
                << "0" << QStringList() << QStringList({ "UPDATE" }) << "0";
            // Segment 0 sets no date, so the task is inserted straight into the Inbox: it takes
            // type 1 and no update follows.
            QTest::newRow(d + " next steps, everything is not dated") << driver << "INTERNAL REVIEW NEXT STEPS" << TaskListParams::Kind::ProjectList
                << 0 << "<null>" << "0" << QStringList() << QStringList() << "1";
            // The flag is written by an update after the insert, yet the task still has the
            // Inbox's type, so here the filing is part of the insert.
            QTest::newRow(d + " flagged") << driver << "INTERNAL REVIEW FLAGGED" << TaskListParams::Kind::ProjectList << -1 << "<null>" << "1"
                << QStringList() << QStringList({ "UPDATE" }) << "1";
            QTest::newRow(d + " everything") << driver << "INTERNAL REVIEW EVERYTHING" << TaskListParams::Kind::ProjectList << -1 << "<null>"
                << "0" << QStringList() << QStringList() << "1";
            // The only case opened as a context list: the link to Phone is a row of its own, hence
            // the second INSERT in the log.
            QTest::newRow(d + " context") << driver << "cPhone" << TaskListParams::Kind::ContextList << -1 << "<null>" << "0"
                << QStringList { "cPhone:" } << QStringList({ "INSERT" }) << "1";
            // A task added while the Trash is shown is an ordinary Inbox task. The same goes for
            // the completed list below, where the new task is not completed.
            QTest::newRow(d + " trash") << driver << "GLOBAL DELETED" << TaskListParams::Kind::ProjectList << -1 << "<null>" << "0"
                << QStringList() << QStringList() << "1";
            QTest::newRow(d + " completed") << driver << "GLOBAL COMPLETED" << TaskListParams::Kind::ProjectList << -1 << "<null>" << "0"
                << QStringList() << QStringList() << "1";
            QTest::newRow(d + " library header") << driver << "INTERNAL FOCUS" << TaskListParams::Kind::ProjectList << -1 << "<null>" << "0"
                << QStringList() << QStringList() << "1";
        }
    }

    // Lists that are no project file their new task in the Inbox.
    void addingToAnotherList()
    {
        QFETCH(QString, list);
        QFETCH(TaskListParams::Kind, kind);
        QFETCH(int, segment);
        QFETCH(QString, review);
        QFETCH(QString, flagged);
        QFETCH(QStringList, contexts);
        QFETCH(QStringList, log);
        QFETCH(QString, type);
        MERIVON_TEST_DATABASE(tdb);
        writeFixture(tdb.db());
        Pane p(tdb.db(), list, kind);
        if (segment >= 0)
            p.pane.dateSegmentControl()->setSegmentSelected(segment, true, true);
        // Cleared after the segment was chosen, so that the log starts with the insert of the new
        // task.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        LibraryBeside library(tdb.db());
        QMap<QString, int> counts = library.counts();
        const int before = p.tree->model()->rowCount();
        QSignalSpy undoSteps(p.tree, &NuActionTreeWidget::undoableActionTriggered);

        p.pane.addNewItemAsDefault();
        // Its first values (the segment's date, the Inbox, the flag) are part of adding
        // it, which Undo does not take back: no step for them.
        QCOMPARE(undoSteps.count(), 0);

        QCOMPARE(p.tree->model()->rowCount(), before + 1);
        const QString uid = p.lastUID();
        const QVariantList stored = taskRow(tdb.db(), uid);
        QCOMPARE(text(stored.at(0)), QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(text(stored.at(2)), type);
        QCOMPARE(text(stored.at(8)), review);
        QCOMPARE(text(stored.at(9)), flagged);
        QCOMPARE(contextsOf(tdb.db(), uid), contexts);
        QStringList types;
        for (const QString& entry : TestSql::changeLog(tdb.db()))
            types << entry.section(QLatin1Char(' '), 0, 0);
        // Compares kinds and order together. For tomorrow this is INSERT, UPDATE, UPDATE; for a
        // context it is INSERT, INSERT.
        QCOMPARE(types, QStringList { "INSERT" } + log);
        QCOMPARE(TestSql::changeLog(tdb.db()).first(), TestSql::logEntry("INSERT", "nuitems", uid));
        // Filed outside the shown list: the Inbox counts it, and the context it was linked to.
        counts[QStringLiteral("GLOBAL INBOX")] += 1;
        for (const QString& context : contexts)
            counts[context.section(QLatin1Char(':'), 0, 0)] += 1;
        QCOMPARE(library.counts(), counts);
        QVERIFY(editorOpen(p.tree));
        // The row shown has to name the Inbox as its project too, not the list it was added from,
        // or list and database would disagree until the next load.
        QCOMPARE(p.tree->model()->index(before, KyTaskColumns::ColProjectUid).data().toString(),
                 QStringLiteral("GLOBAL INBOX"));
    }

    void nothingIsAddedToTheDashboard()
    {
        // There is no data function here, so the driver is named directly instead of being fetched
        // from a column.
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        writeFixture(tdb.db());
        Pane p(tdb.db(), "INTERNAL PROJECT DASHBOARD");
        const QVariant tasks = TestSql::value(tdb.db(), "select count(*) from nuitems");
        LibraryBeside library(tdb.db());
        const QMap<QString, int> counts = library.counts();
        p.pane.addNewItemAsAction();
        QCOMPARE(TestSql::value(tdb.db(), "select count(*) from nuitems"), tasks);
        QCOMPARE(library.counts(), counts);
    }

    void aRefusedAddLeavesNothing_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("refused"); // statement kind refused
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + " insert") << driver << "pH" << "insert";
            // Here the insert itself succeeds and the update after it fails, so the row already
            // inserted has to be taken back as well.
            QTest::newRow(d + " the dated update") << driver << "INTERNAL REVIEW NEXT STEPS" << "update";
        }
    }

    void aRefusedAddLeavesNothing()
    {
        QFETCH(QString, list);
        QFETCH(QString, refused);
        MERIVON_TEST_DATABASE(tdb);
        writeFixture(tdb.db());
        Pane p(tdb.db(), list);
        // Tomorrow's segment makes the add write a review date after the insert. That is the
        // statement the trigger refuses.
        if (list == QLatin1String("INTERNAL REVIEW NEXT STEPS"))
            p.pane.dateSegmentControl()->setSegmentSelected(7, true, true);
        // SQLite can raise the error inside the trigger body. PostgreSQL needs a function for it,
        // which has to exist before the trigger can name it.
        if (tdb.driver() == QLatin1String("sqlite")) {
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("create trigger refuse before %1 on nuitems begin "
                                                           "select raise(abort, 'refused'); end")
                                                .arg(refused)));
        } else {
            QVERIFY(TestSql::exec(tdb.db(), "create or replace function refuse_write() returns trigger as $$ begin "
                                            "raise exception 'refused'; end $$ language plpgsql"));
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("create trigger refuse before %1 on nuitems for each row "
                                                           "execute function refuse_write()")
                                                .arg(refused)));
        }
        // All starting values are taken after the trigger is in place, directly before the
        // command, so a difference can come only from the refused add.
        const QVariant tasks = TestSql::value(tdb.db(), "select count(*) from nuitems");
        const int rows = p.tree->model()->rowCount();
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        LibraryBeside library(tdb.db());
        const QMap<QString, int> counts = library.counts();
        QSignalSpy selection(&p.pane, &NuActionDockWidget::itemSelectionChanged);

        p.pane.addNewItemAsAction();

        QCOMPARE(TestSql::value(tdb.db(), "select count(*) from nuitems"), tasks);
        // The log entry of an insert that was taken back has to go with it; otherwise the log
        // would name a task that does not exist.
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        QCOMPARE(p.tree->model()->rowCount(), rows);
        QCOMPARE(library.counts(), counts);
        QCOMPARE(selection.count(), 0);
        QVERIFY(!editorOpen(p.tree));
    }

    void addingSubtasks_data() { TestDatabase::addDriverColumn(); }
    void addingSubtasks()
    {
        MERIVON_TEST_DATABASE(tdb);
        writeFixture(tdb.db());
        Pane p(tdb.db(), "pH");
        // Home is protected at level 1: its tasks show once that level is open.
        p.pane.setAuthenticationLevel(1, true);
        auto* tasks = p.pane.actionModel();
        QAbstractItemModelTester tester(tasks);
        LibraryBeside library(tdb.db(), 1);
        // The task and its sub-task: sub-tasks count in the project like top-level tasks, which is
        // why each add below raises the number by one.
        QCOMPARE(library.count("pH"), 2);

        // With a current row: the last child of that row, not selected, no editor.
        const QModelIndex parent = tasks->indexForUID("tOld");
        p.tree->setCurrentIndex(parent);
        p.pane.addNewSubitem();
        QCOMPARE(tasks->rowCount(parent), 2);
        // tOld had one child at row 0, so the new one is at row 1.
        const QString child = tasks->index(1, KyTaskColumns::ColUid, parent).data().toString();
        QVariantList stored = taskRow(tdb.db(), child);
        QCOMPARE(text(stored.at(0)), QStringLiteral("pH"));
        QCOMPARE(text(stored.at(1)), QStringLiteral("untitled"));
        QCOMPARE(text(stored.at(2)), QStringLiteral("2"));
        QCOMPARE(text(stored.at(5)), QStringLiteral("tOld"));
        // Unlike a top-level add, the selection stays on the parent, so calling the command again
        // would add a sibling and not a deeper level.
        QCOMPARE(p.tree->currentIndex(), parent);
        QVERIFY(!editorOpen(p.tree));
        QCOMPARE(library.count("pH"), 3);

        // Without one: a top-level task.
        p.tree->setCurrentIndex(QModelIndex());
        const int before = tasks->rowCount();
        p.pane.addNewSubitem();
        QCOMPARE(tasks->rowCount(), before + 1);
        stored = taskRow(tdb.db(), p.lastUID());
        QCOMPARE(text(stored.at(0)), QStringLiteral("pH"));
        QCOMPARE(text(stored.at(5)), QStringLiteral("<null>"));
        QCOMPARE(library.count("pH"), 4);
    }

    void aSubtaskInAReviewListBelongsToItsParentsProject_data() { TestDatabase::addDriverColumn(); }
    void aSubtaskInAReviewListBelongsToItsParentsProject()
    {
        MERIVON_TEST_DATABASE(tdb);
        writeFixture(tdb.db());
        Pane p(tdb.db(), "INTERNAL REVIEW EVERYTHING");
        // tOld belongs to Home, which is protected at level 1, so the level is opened before its
        // row is looked up.
        p.pane.setAuthenticationLevel(1, true);
        auto* tasks = p.pane.actionModel();
        LibraryBeside library(tdb.db(), 1);
        QMap<QString, int> counts = library.counts();
        const QModelIndex parent = tasks->indexForUID("tOld");
        p.tree->setCurrentIndex(parent);
        p.pane.addNewSubitem();
        // Takes the parent's last child, which lastUID() could not find because it looks at
        // top-level rows only.
        const QString child = tasks->index(tasks->rowCount(parent) - 1, KyTaskColumns::ColUid, parent).data().toString();
        // The parent's project decides, not the list: a top-level task added in this same list
        // would go to the Inbox.
        QCOMPARE(text(taskRow(tdb.db(), child).at(0)), QStringLiteral("pH"));
        QCOMPARE(text(taskRow(tdb.db(), child).at(5)), QStringLiteral("tOld"));
        // Counted in its own project and in the contexts it took from it, not in the Inbox.
        counts[QStringLiteral("pH")] += 1;
        counts[QStringLiteral("cDesk")] += 1;
        QCOMPARE(library.counts(), counts);
    }
};

MERIVON_TEST_MAIN(TestTaskAdding)
#include "tst_taskadding.moc"
