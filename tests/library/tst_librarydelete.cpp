// Deleting projects and contexts from the library, emptying the trash and
// moving completed tasks to it, each checked on the stored rows and the
// change log.
#include "fixturetree.h"
#include "modalanswerer.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "storage/kydberrornotifier.h"
#include "widgets/kymessagebox.h"

#include <QSignalSpy>

namespace {

// pO holds open, completed, protected and sub-tasks and two sub-projects, one
// of them deleted before; pF only completed tasks; pT only a trashed task.
const char* const kFixture = R"(
context Phone  uid=cP
  context Mobile  uid=cM
context Desk  uid=cD
context Idle  uid=cI
context Old  uid=cOld
project Office  uid=pO
  link cP
  task Open task  uid=t1
    link cP
    task Sub task  uid=t2  completed
  task Done task  uid=t3  completed
  task Secret  uid=t4  level=3
  project Plans  uid=pS
    task Plan open  uid=t5
      link cM
  project Gone  uid=pG  deleted
    task In gone  uid=t6
project Finished  uid=pF
  task All done  uid=t7  completed
    link cD
project Empty  uid=pE
project Trashed  uid=pT
  task Already  uid=t8  deleted
    link cOld
project Parent  uid=pP
  project Child  uid=pC
context Spare  uid=cS
)";

// The fixed opening of the question about a project. The data rows hold just the sentence that
// follows, and the test joins the two before comparing, so wording and line breaks must match the
// box to the letter.
const char* const kProjectAsks = "Do you really want to permanently delete the selected Project? This action cannot "
                                 "be undone.<br><br>";
// The same opening for a context. It differs from the project one by a single word, so a box that
// mixed up the two kinds would fail the comparison.
const char* const kContextAsks = "Do you really want to permanently delete the selected Context? This action cannot "
                                 "be undone.<br><br>";

// Expected change-log lines are built with the same TestSql helper throughout, so they can be
// compared as plain strings with what changeLog() returns.
QString entry(const char* type, const char* table, const QString& uid)
{
    return TestSql::logEntry(QString::fromLatin1(type), QString::fromLatin1(table), uid);
}

// The uids come back sorted, so expected lists must be in ascending order too. On the untouched
// fixture this gives t8 alone: t6 sits in the deleted project pG but is not itself marked.
QStringList deletedTasks(QSqlDatabase db)
{
    return TestSql::column(db, QStringLiteral("select uid from nuitems where deleted_flag = 1 order by uid"));
}

// A table name cannot be bound as a query value, so it is spliced into the text; callers pass
// fixed names. For nuprojects the untouched fixture gives pG.
QStringList deletedRows(QSqlDatabase db, const QString& table)
{
    return TestSql::column(db, QStringLiteral("select uid from %1 where deleted_flag = 1 order by uid").arg(table));
}

// The tree's commands reach the dock as the main window wires them.
void wire(NuProjectDockWidget& dock)
{
    NuProjectTreeWidget* tree = dock.projectTreeWidget();
    // The tests below emit the tree's signals or press keys on it, and these connections carry
    // them to the dock. Sender and receiver share a thread, so the slot has finished, question
    // included, when the emit returns.
    QObject::connect(tree, &NuProjectTreeWidget::delSelectedItem, &dock, &NuProjectDockWidget::delSelectedProject);
    QObject::connect(tree, &NuProjectTreeWidget::emptyTrash, &dock, &NuProjectDockWidget::emptyTrash);
    QObject::connect(tree, &NuProjectTreeWidget::moveAllCompletedToTrash, &dock,
                     &NuProjectDockWidget::moveAllCompletedToTrash);
}

// Selects the row a command will act on. A uid missing from the model is reported as a failure
// with that uid, but the check returns from this helper alone, not from the calling test.
void makeCurrent(NuProjectDockWidget& dock, const QString& uid)
{
    const QModelIndex row = dock.projectModel()->indexForUID(uid);
    QVERIFY2(row.isValid(), qPrintable(uid));
    dock.projectTreeWidget()->setCurrentIndex(row);
}

} // namespace

// Every test builds a database of its own, loads the fixture, clears the change log and then
// constructs the dock. That order matters: the dock has to find the rows in place, and the log may
// hold nothing but what the command under test wrote.
class TestLibraryDelete : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row, not once per function, so settings saved by a dock
    // in one row cannot change how the next one starts.
    void init() { TestEnvironment::clearSettings(); }

    // Each row gives the project to delete, the question expected and the exact rows that should
    // change. The tasks and projects lists feed both the check of the stored flags and the
    // expected change log, so a new case needs both complete.
    void deletingAProjectAsksWhileItHoldsAnything_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("question");     // "" when deleted at once
        QTest::addColumn<QStringList>("tasks");    // tasks this delete marks deleted
        QTest::addColumn<QStringList>("projects"); // projects it marks deleted
        // Every case is run against each driver, and the driver's name in front keeps the row
        // names distinct.
        for (const QString& driver : TestDatabase::drivers()) {
            // The delete reaches down the whole tree: t5 comes from the sub-project pS, and t6
            // from pG, which was deleted before while its task was not. pG is listed although its
            // flag is already set, because it is marked once more.
            QTest::newRow(qPrintable(driver + QStringLiteral(" items and sub-projects")))
                << driver << "pO"
                << "This Project still has items and Sub-Projects. All items in this project and all Sub-Projects "
                   "will also be deleted."
                << QStringList{ "t1", "t2", "t3", "t4", "t5", "t6" } << QStringList{ "pG", "pO", "pS" };
            // No open task (the count reads 0), yet its completed task is not left behind.
            QTest::newRow(qPrintable(driver + QStringLiteral(" only completed items")))
                << driver << "pF" << "This Project still has items. All items in this project will also be deleted."
                << QStringList{ "t7" } << QStringList{ "pF" };
            // Deleting a sub-project stays inside it: t5 goes with pS, while the parent pO and its
            // own tasks are untouched.
            QTest::newRow(qPrintable(driver + QStringLiteral(" a sub-project with items")))
                << driver << "pS" << "This Project still has items. All items in this project will also be deleted."
                << QStringList{ "t5" } << QStringList{ "pS" };
            // Neither pP nor pC has a task, so the question speaks of sub-projects alone and no
            // nuitems row may change.
            QTest::newRow(qPrintable(driver + QStringLiteral(" sub-projects only")))
                << driver << "pP" << "This Project contains Sub-Projects that wil also be deleted." << QStringList()
                << QStringList{ "pC", "pP" };
            // With nothing to lose there is no question. The empty text makes the test skip the
            // cancel pass and expect no box at all.
            QTest::newRow(qPrintable(driver + QStringLiteral(" empty"))) << driver << "pE" << "" << QStringList()
                                                                         << QStringList{ "pE" };
            // What is in the trash already is no longer held by the project.
            QTest::newRow(qPrintable(driver + QStringLiteral(" only trashed items"))) << driver << "pT" << ""
                                                                                     << QStringList() << QStringList{ "pT" };
        }
    }

    // Where a question is expected, the delete is first cancelled and shown to change nothing,
    // then repeated and confirmed on the same dock. The second pass therefore also shows that
    // cancelling left the project deletable.
    void deletingAProjectAsksWhileItHoldsAnything()
    {
        QFETCH(QString, driver);
        QFETCH(QString, uid);
        QFETCH(QString, question);
        QFETCH(QStringList, tasks);
        QFETCH(QStringList, projects);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // Drops whatever loading the fixture logged, so that the later comparison sees the
        // delete's own writes.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        // The state before the delete is kept because the fixture already has deleted rows. The
        // expectations below are this state plus what the data row adds.
        const QStringList trashedBefore = deletedTasks(tdb.db());
        const QStringList projectsBefore = deletedRows(tdb.db(), QStringLiteral("nuprojects"));

        NuProjectDockWidget dock(tdb.db());
        // On screen, as in the program: the question belongs to the library's window.
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        wire(dock);
        makeCurrent(dock, uid);
        const QModelIndex row = dock.projectModel()->indexForUID(uid);
        // Deleting changes the model, after which an ordinary index may no longer be used. The
        // persistent one is kept up to date by the model, so the parent's rows can be counted
        // again at the end.
        const QPersistentModelIndex parent = row.parent();
        const int rowsBefore = dock.projectModel()->rowCount(parent);
        QSignalSpy refresh(&dock, &NuProjectDockWidget::selectionNeedsRefresh);

        if (!question.isEmpty()) {
            // This answerer lives just for the block, so it is gone before the confirming one is
            // made and the two do not record each other's boxes.
            ModalAnswerer cancel(KyMessageBox::Cancelled);
            dock.delSelectedProject();
            QCOMPARE(cancel.titles, QStringList{ QStringLiteral("Delete Project") });
            QCOMPARE(cancel.texts, QStringList{ QLatin1String(kProjectAsks) + question });
            // value(0) gives an empty entry when no box was recorded, so a missing question fails
            // the comparison instead of reading past the end of the list.
            QCOMPARE(cancel.owners.value(0).data(), &dock);
            // After a cancel the stored flags, the log, the current row and the refresh count must
            // all be as they were.
            QCOMPARE(deletedTasks(tdb.db()), trashedBefore);
            QCOMPARE(TestSql::changeLog(tdb.db()), QStringList());
            QCOMPARE(dock.currentIndexUID(), uid);
            QCOMPARE(refresh.count(), 0);
        }

        ModalAnswerer confirm(KyMessageBox::Confirmed);
        // The Delete key reaches the same command.
        QTest::keyClick(dock.projectTreeWidget(), Qt::Key_Delete);
        // A case with a question must ask it exactly once more here, and a case without one must
        // not have opened any box.
        QCOMPARE(confirm.titles.size(), question.isEmpty() ? 0 : 1);

        // Merging, removing duplicates and sorting puts the expectation in the order of the query.
        // For pO, t8 plus t1 to t6 becomes t1 to t6, t8; for pT nothing is added and t8 stays
        // alone.
        QStringList expectedTasks = trashedBefore + tasks;
        expectedTasks.removeDuplicates();
        expectedTasks.sort();
        QCOMPARE(deletedTasks(tdb.db()), expectedTasks);
        // Tasks deleted with their project get a deletion time. Completed tasks moved to the Trash
        // do not, as the last test in this class checks.
        for (const QString& task : tasks)
            QVERIFY2(!TestSql::value(tdb.db(), QStringLiteral("select deleted_dt from nuitems where uid = ?"), { task })
                          .isNull(),
                     qPrintable(task));
        // Duplicates do occur here: for pO the list is pG from before plus pG, pO and pS, which
        // comes down to three uids.
        QStringList expectedProjects = projectsBefore + projects;
        expectedProjects.removeDuplicates();
        expectedProjects.sort();
        QCOMPARE(deletedRows(tdb.db(), QStringLiteral("nuprojects")), expectedProjects);

        // One change-log row per newly deleted task and per project marked.
        QStringList log = TestSql::changeLog(tdb.db());
        QStringList expectedLog;
        // A task already in the Trash is not written again and so gets no log row. Projects have
        // no such exception: for pO the log holds six task rows and three project rows, pG among
        // them.
        for (const QString& task : tasks)
            if (!trashedBefore.contains(task))
                expectedLog << entry("UPDATE", "nuitems", task);
        for (const QString& project : projects)
            expectedLog << entry("UPDATE", "nuprojects", project);
        // Both sides are sorted because the order in which the delete writes its rows is not part
        // of what is checked.
        log.sort();
        expectedLog.sort();
        QCOMPARE(log, expectedLog);

        // The row left the tree; the list of the row made current is shown.
        QVERIFY(!dock.projectModel()->indexForUID(uid).isValid());
        // The parent loses exactly one row. Sub-projects sit below the deleted row and go with it,
        // so they do not change this count.
        QCOMPARE(dock.projectModel()->rowCount(parent), rowsBefore - 1);
        // One refresh in all, counted from before the cancelled attempt, so the two attempts
        // together may announce a single change of selection.
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(refresh.at(0).at(0).value<QModelIndex>(), dock.currentIndex());
        QVERIFY(dock.currentIndex().isValid());
        // Nothing else lost its assignments.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitemcontext")).toInt(), 4);
    }

    // The fixture has four links from tasks to contexts: t1 to cP, t5 to cM, t7 to cD and t8 to
    // cOld. The test adds a fifth to cS, and one project link joins pO to cP. The numbers that
    // stay are counted from five and one.
    void deletingAContextTakesItsAssignments_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("contexts");   // marked deleted
        QTest::addColumn<int>("itemLinks");          // nuitemcontext rows that stay
        QTest::addColumn<int>("projectLinks");       // nuprojectcontext rows that stay
        for (const QString& driver : TestDatabase::drivers()) {
            // Deleting cP takes its sub-context cM along. The links of t1 and t5 go, leaving 5 - 2
            // = 3, and the only project link goes too, leaving 0.
            QTest::newRow(qPrintable(driver + QStringLiteral(" assigned with sub-contexts")))
                << driver << "cP"
                << "This Context is still assigned to Items and has Sub-Contexts. The context assignments will be "
                   "removed and Sub-Contexts deleted. The items can still be accessed through their Project."
                << QStringList{ "cM", "cP" } << 3 << 0;
            // Deleting the sub-context alone removes the link of t5, leaving 5 - 1 = 4. Its parent
            // cP keeps both its task link and its project link.
            QTest::newRow(qPrintable(driver + QStringLiteral(" sub-context assigned")))
                << driver << "cM"
                << "This Context is still assigned to Items. The context assignments will also be removed. The items "
                   "can still be accessed through their Project."
                << QStringList{ "cM" } << 4 << 1;
            // Assigned to a completed task only: no open count, still asked.
            QTest::newRow(qPrintable(driver + QStringLiteral(" assigned to a completed task")))
                << driver << "cD"
                << "This Context is still assigned to Items. The context assignments will also be removed. The items "
                   "can still be accessed through their Project."
                << QStringList{ "cD" } << 4 << 1;
            // A context nobody uses is deleted without a question, and all five task links and the
            // project link stay.
            QTest::newRow(qPrintable(driver + QStringLiteral(" unused"))) << driver << "cI" << "" << QStringList{ "cI" }
                                                                          << 5 << 1;
            // Assigned to a trashed task only: no question, and the link goes.
            QTest::newRow(qPrintable(driver + QStringLiteral(" assigned to a trashed task")))
                << driver << "cOld" << "" << QStringList{ "cOld" } << 4 << 1;
        }
    }

    // Deleting a context removes link rows outright but just marks the context itself, so the log
    // mixes DELETE and UPDATE entries. The tasks that were linked must come through unchanged.
    void deletingAContextTakesItsAssignments()
    {
        QFETCH(QString, driver);
        QFETCH(QString, uid);
        QFETCH(QString, question);
        QFETCH(QStringList, contexts);
        QFETCH(int, itemLinks);
        QFETCH(int, projectLinks);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        // The expected log has to be gathered before the delete, since the uids of the link rows
        // cannot be read once the rows are gone. For cP this gives three DELETE entries, two for
        // task links and one for the project link, and two UPDATE entries for cP and cM.
        QStringList expectedLog;
        for (const QString& context : contexts) {
            for (const char* table : { "nuitemcontext", "nuprojectcontext" }) {
                const QStringList links = TestSql::column(
                    tdb.db(), QStringLiteral("select uid from %1 where contextuid = ?").arg(QLatin1String(table)),
                    { context });
                for (const QString& link : links)
                    expectedLog << entry("DELETE", table, link);
            }
            expectedLog << entry("UPDATE", "nucontexts", context);
        }

        NuProjectDockWidget dock(tdb.db());
        wire(dock);
        makeCurrent(dock, uid);
        // A link made behind the library's back: the recount afterwards shows it.
        QVERIFY(TestSql::insertRow(tdb.db(), QStringLiteral("nuitemcontext"),
                                   { { "uid", "late" }, { "itemuid", "t1" }, { "contextuid", "cS" } }));
        // The log is cleared a second time so that the link just inserted does not turn up in the
        // comparison. It belongs to cS, which no data row deletes, so expectedLog needs no entry
        // for it.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        QSignalSpy refresh(&dock, &NuProjectDockWidget::selectionNeedsRefresh);
        ModalAnswerer confirm(KyMessageBox::Confirmed);
        // The command is started through the tree's signal, so the wiring is exercised without a
        // key press or a visible window.
        emit dock.projectTreeWidget()->delSelectedItem();

        if (question.isEmpty()) {
            QCOMPARE(confirm.titles, QStringList());
        } else {
            QCOMPARE(confirm.titles, QStringList{ QStringLiteral("Delete Context") });
            QCOMPARE(confirm.texts, QStringList{ QLatin1String(kContextAsks) + question });
        }
        // Comparing the whole list shows that no other context was marked. It works because the
        // expected uids are written in sorted order, cM before cP.
        QCOMPARE(deletedRows(tdb.db(), QStringLiteral("nucontexts")), contexts);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitemcontext")).toInt(), itemLinks);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuprojectcontext")).toInt(), projectLinks);
        // The totals above could hide a wrong link being removed, so each deleted context,
        // sub-contexts included, is also checked to have none left.
        for (const QString& context : contexts)
            QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitemcontext where contextuid = ?"),
                                    { context })
                         .toInt(),
                     0);
        // The tasks stay where they were.
        QCOMPARE(deletedTasks(tdb.db()), QStringList{ QStringLiteral("t8") });

        QStringList log = TestSql::changeLog(tdb.db());
        log.sort();
        expectedLog.sort();
        QCOMPARE(log, expectedLog);

        QVERIFY(!dock.projectModel()->indexForUID(uid).isValid());
        QCOMPARE(refresh.count(), 1);
        // cS had no link when the dock loaded its rows. Its count can read 1 only if the delete
        // counted again from the database, since t1 was linked to it without the model being told.
        const QModelIndex spare = dock.projectModel()->indexForUID(QStringLiteral("cS"));
        QCOMPARE(spare.siblingAtColumn(ProjectItem::CountColumn).data().toString(), QStringLiteral("1"));
    }

    void onlyProjectsAndContextsAreDeleted_data() { TestDatabase::addDriverColumn(); }

    // The answerer would confirm any question, so a delete wrongly offered for one of these rows
    // would go through and be noticed.
    void onlyProjectsAndContextsAreDeleted()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        NuProjectDockWidget dock(tdb.db());
        wire(dock);
        QSignalSpy refresh(&dock, &NuProjectDockWidget::selectionNeedsRefresh);
        ModalAnswerer confirm(KyMessageBox::Confirmed);
        // These rows are built into the library rather than stored by the fixture. Each must still
        // be found in the model after the key press.
        for (const char* uid : { "GLOBAL INBOX", "GLOBAL DELETED", "GLOBAL COMPLETED", "INTERNAL REVIEW NEXT STEPS",
                                 "INTERNAL PROJECT DASHBOARD", "INTERNAL PROJECTS", "INTERNAL CONTEXTS",
                                 "INTERNAL FOCUS" }) {
            makeCurrent(dock, QString::fromLatin1(uid));
            QTest::keyClick(dock.projectTreeWidget(), Qt::Key_Backspace);
            QVERIFY2(dock.projectModel()->indexForUID(QString::fromLatin1(uid)).isValid(), uid);
        }
        // The last case has no current row at all. The slot is called directly, since the point is
        // how it copes with an invalid index.
        dock.projectTreeWidget()->setCurrentIndex(QModelIndex());
        dock.delSelectedProject();
        QCOMPARE(confirm.titles, QStringList());
        QCOMPARE(refresh.count(), 0);
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList());
    }

    void aRefusedDeleteChangesNothing_data() { TestDatabase::addDriverColumn(); }

    // One task the database will not mark: the whole delete is rolled back.
    void aRefusedDeleteChangesNothing()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        NuProjectDockWidget dock(tdb.db());
        wire(dock);
        makeCurrent(dock, QStringLiteral("pO"));
        // Refusing starts after the fixture is loaded and the dock is built, because the fixture
        // itself has to write to nuprojects. Writes to nuitems are still allowed, so tasks marked
        // along the way have to be undone.
        QVERIFY(TestSql::refuseWrites(tdb.db(), QStringLiteral("nuprojects")));
        QSignalSpy reported(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QSignalSpy refresh(&dock, &NuProjectDockWidget::selectionNeedsRefresh);
        ModalAnswerer confirm(KyMessageBox::Confirmed);
        dock.delSelectedProject();
        QCOMPARE(confirm.titles.size(), 1);
        // One failure is reported for the delete as a whole, although pO spans three projects and
        // six tasks.
        QCOMPARE(reported.count(), 1);
        QCOMPARE(deletedTasks(tdb.db()), QStringList{ QStringLiteral("t8") });
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList());
        // The project stays current and no refresh is sent, so the library goes on showing what is
        // still stored.
        QCOMPARE(dock.currentIndexUID(), QStringLiteral("pO"));
        QCOMPARE(refresh.count(), 0);
    }

    void emptyTrashPurgesTheTrash_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("answer");
        // Whether a refresh is expected follows from the current row alone: the Trash on show is
        // read again even after a cancel, while the Inbox is left as it is after a confirm.
        QTest::addColumn<bool>("refreshed");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::newRow(qPrintable(driver + QStringLiteral(" confirmed on the Trash")))
                << driver << "GLOBAL DELETED" << int(KyMessageBox::Confirmed) << true;
            QTest::newRow(qPrintable(driver + QStringLiteral(" cancelled on the Trash")))
                << driver << "GLOBAL DELETED" << int(KyMessageBox::Cancelled) << true;
            QTest::newRow(qPrintable(driver + QStringLiteral(" confirmed on the Inbox")))
                << driver << "GLOBAL INBOX" << int(KyMessageBox::Confirmed) << false;
        }
    }

    void emptyTrashPurgesTheTrash()
    {
        QFETCH(QString, current);
        QFETCH(int, answer);
        QFETCH(bool, refreshed);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // The second fixture puts t9 into the Trash with an attachment. The Trash then holds t8,
        // which has a context link, and t9, so both kinds of dependent row are covered.
        MERIVON_FIXTURE(tdb.db(), "task Binned  uid=t9  project=pE  deleted\n  attachment a9\n");
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        NuProjectDockWidget dock(tdb.db());
        wire(dock);
        makeCurrent(dock, current);
        QSignalSpy refresh(&dock, &NuProjectDockWidget::selectionNeedsRefresh);
        ModalAnswerer answerer(answer);
        // The trash row's own menu entry reaches the same command.
        emit dock.projectTreeWidget()->emptyTrash();
        QCOMPARE(answerer.titles, QStringList{ QStringLiteral("Empty Trash") });
        QCOMPARE(answerer.texts, QStringList{ QStringLiteral("Do you really want to permanently delete all items "
                                                             "from the Trash? This action cannot be undone.") });
        // All rows are read, not just unmarked ones, because emptying the Trash must remove the
        // rows themselves and not set a flag.
        const QStringList remaining = TestSql::column(tdb.db(), QStringLiteral("select uid from nuitems order by uid"));
        if (answer == KyMessageBox::Confirmed) {
            // Completed tasks stay, and so does t6, whose project is deleted but which is not
            // marked itself.
            QCOMPARE(remaining, QStringList({ "t1", "t2", "t3", "t4", "t5", "t6", "t7" }));
            QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitemcontext where itemuid = 't8'"))
                         .toInt(),
                     0);
            QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuattachments")).toInt(), 0);
            // The log names just the two purged tasks. The link and the attachment that went with
            // them leave no entries of their own.
            QStringList log = TestSql::changeLog(tdb.db());
            log.sort();
            QCOMPARE(log, QStringList({ entry("DELETE", "nuitems", QStringLiteral("t8")),
                                        entry("DELETE", "nuitems", QStringLiteral("t9")) }));
        } else {
            // Eight tasks from the main fixture and t9 make nine, all of them still stored after a
            // cancel.
            QCOMPARE(remaining.size(), 9);
            QCOMPARE(TestSql::changeLog(tdb.db()), QStringList());
        }
        QCOMPARE(refresh.count(), refreshed ? 1 : 0);
        if (refreshed)
            QCOMPARE(refresh.at(0).at(0).value<QModelIndex>(), dock.currentIndex());
    }

    // With nothing in the Trash at the unlocked level the command asks nothing about
    // deleting "all items": it says the Trash is empty and changes nothing.
    void emptyTrashOnAnEmptyTrashSaysSo_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("fixture");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::newRow(qPrintable(driver + QStringLiteral(" nothing deleted")))
                << driver << "project Errands  uid=pE\n  task Buy milk  uid=t1\n  task Paid  uid=t2  completed\n";
            // This task is marked deleted but lies above the unlocked level. It must count as
            // absent for the message and still survive in the database.
            QTest::newRow(qPrintable(driver + QStringLiteral(" only a task above the unlocked level")))
                << driver << "project Errands  uid=pE\n  task Buy milk  uid=t1\n  task Secret  uid=t2  level=3  deleted\n";
        }
    }
    void emptyTrashOnAnEmptyTrashSaysSo()
    {
        QFETCH(QString, fixture);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), fixture);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        NuProjectDockWidget dock(tdb.db());
        wire(dock);
        makeCurrent(dock, QStringLiteral("GLOBAL DELETED"));
        QSignalSpy refresh(&dock, &NuProjectDockWidget::selectionNeedsRefresh);
        // Confirmed is prepared as the answer so that a purge started by mistake would be carried
        // out and show up in the rows read below.
        ModalAnswerer answerer(KyMessageBox::Confirmed);
        emit dock.projectTreeWidget()->emptyTrash();
        QCOMPARE(answerer.titles, QStringList{ QStringLiteral("The Trash is empty") });
        QCOMPARE(answerer.texts, QStringList{ QStringLiteral("There are no items in the Trash to delete.") });
        // Both tasks are still stored in either case, including the deleted one above the unlocked
        // level.
        QCOMPARE(TestSql::column(tdb.db(), QStringLiteral("select uid from nuitems order by uid")),
                 QStringList({ "t1", "t2" }));
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList());
        // The Trash on show is read again, as after an answered question.
        QCOMPARE(refresh.count(), 1);
    }

    void completedTasksMoveToTheTrash_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("refreshed");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::newRow(qPrintable(driver + QStringLiteral(" confirmed on Completed")))
                << driver << "GLOBAL COMPLETED" << int(KyMessageBox::Confirmed) << true;
            QTest::newRow(qPrintable(driver + QStringLiteral(" cancelled on Completed")))
                << driver << "GLOBAL COMPLETED" << int(KyMessageBox::Cancelled) << true;
            // The command works on the whole database whichever row is current. With pO on show
            // the tasks still move, but no refresh is expected, although two of them belong to pO.
            QTest::newRow(qPrintable(driver + QStringLiteral(" confirmed on a project")))
                << driver << "pO" << int(KyMessageBox::Confirmed) << false;
        }
    }

    // Confirming must mark the completed tasks wherever they are: t2 below another task, t3
    // directly in a project and t7 in a project of its own.
    void completedTasksMoveToTheTrash()
    {
        QFETCH(QString, current);
        QFETCH(int, answer);
        QFETCH(bool, refreshed);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        NuProjectDockWidget dock(tdb.db());
        wire(dock);
        makeCurrent(dock, current);
        QSignalSpy refresh(&dock, &NuProjectDockWidget::selectionNeedsRefresh);
        ModalAnswerer answerer(answer);
        emit dock.projectTreeWidget()->moveAllCompletedToTrash();
        QCOMPARE(answerer.titles, QStringList{ QStringLiteral("Move all Completed items to Trash") });
        QCOMPARE(answerer.texts, QStringList{ QStringLiteral("Do you really want to move all Complted items to the "
                                                             "Trash? This action cannot be undone.") });
        if (answer == KyMessageBox::Confirmed) {
            // The three completed tasks join t8, which was in the Trash before. Open tasks such as
            // t1 and t5 must not appear.
            QCOMPARE(deletedTasks(tdb.db()), QStringList({ "t2", "t3", "t7", "t8" }));
            // Moved, not deleted by the user: no deletion time.
            QCOMPARE(TestSql::column(tdb.db(), QStringLiteral("select deleted_dt from nuitems where uid in ('t2', "
                                                              "'t3', 't7')")),
                     QStringList({ "<null>", "<null>", "<null>" }));
            // There are three entries and none for t8, so a task already in the Trash is not
            // written again.
            QStringList log = TestSql::changeLog(tdb.db());
            log.sort();
            QCOMPARE(log, QStringList({ entry("UPDATE", "nuitems", QStringLiteral("t2")),
                                        entry("UPDATE", "nuitems", QStringLiteral("t3")),
                                        entry("UPDATE", "nuitems", QStringLiteral("t7")) }));
        } else {
            QCOMPARE(deletedTasks(tdb.db()), QStringList{ QStringLiteral("t8") });
            QCOMPARE(TestSql::changeLog(tdb.db()), QStringList());
        }
        QCOMPARE(refresh.count(), refreshed ? 1 : 0);
    }
};

MERIVON_TEST_MAIN(TestLibraryDelete)

#include "tst_librarydelete.moc"
