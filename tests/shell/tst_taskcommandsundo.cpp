// TEST_ZONES: Europe/Berlin
// The task commands as the running program reaches them: keys and clicks in the task
// tree of the main window, the Edit menu's Delete, then Undo and Redo.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojectdockwidget.h"
#include "models/actionmodel.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "models/kyundohistory.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kysearchfield.h"
#include "modalanswerer.h"
#include "windowfocus.h"

#include <QAction>
#include <QLineEdit>

namespace {
// Local time in Europe/Berlin, which is one hour ahead of UTC in December, so a completion made
// now is stored as 2026-12-16 09:00:00 +0000.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// Both tasks belong to pH and link to cPhone, so both counts start at 2, and completing or
// deleting one task must lower each of them to 1.
const char* const kFixture = R"(
context Phone  uid=cPhone
project Home  uid=pH
  task First  uid=T1
    link cPhone
  task Second  uid=T2
    link cPhone
)";

// The column name is pasted into the statement because SQL placeholders cannot stand for
// identifiers, so pass only fixed names. The uid is bound as a value.
QVariant column(QSqlDatabase db, const QString& name, const QString& uid)
{
    return TestSql::value(db, QStringLiteral("select %1 from nuitems where uid=?").arg(name), { uid });
}

// Reads the count from the library's model and not from the database, so a write that fails to
// refresh the library is noticed. A uid the model does not know gives an invalid index and reads
// as 0, the same as an empty project.
int libraryCount(MainWindow& window, const QString& uid)
{
    ProjectModel* library = window.projectDock()->projectModel();
    return library->indexForUID(uid).siblingAtColumn(ProjectItem::CountColumn).data().toInt();
}
} // namespace

// Each test builds its own database and main window, acts through the tree or the window's
// actions, and then compares three views of the result: the stored row, the library counts and the
// undo history. The _data functions repeat a test for each row that addDriverColumn supplies.
class TestTaskCommandsUndo : public QObject
{
    Q_OBJECT

    static QModelIndex row(MainWindow& window, const QString& uid)
    {
        // Asks the dock for its model on each call, because reading a list again can put a new
        // model in place. The index is invalid when the task is not in the list.
        return window.actionDock()->actionModel()->indexForUID(uid);
    }

private slots:
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
        KyClock::setFixedDateTime(kNow);
    }
    // QtTest calls this after each data row, even when a check returned early, so the fixed time
    // is replaced before the next test sets its own.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void completionRoundTrip_data() { TestDatabase::addDriverColumn(); }
    // Completes T1 by mouse, then takes it back and repeats it through the actions, checking after
    // each step that the database and the counts agree. The second half does the same for clearing
    // a completion.
    void completionRoundTrip()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.listNavigator()->goToProject(QStringLiteral("pH"));
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        QCOMPARE(libraryCount(window, "pH"), 2);
        QCOMPARE(libraryCount(window, "cPhone"), 2);

        // A click on the completion box: the task, the project's and the context's counts.
        const QRect rect = tree->visualRect(row(window, "T1"));
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // tree itself. The offset has to land on the completion box; elsewhere in the row the
        // click would not complete the task.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.topLeft() + QPoint(20, 15));
        QCOMPARE(column(tdb.db(), "completed_dt", "T1").toString(), QStringLiteral("2026-12-16 09:00:00 +0000"));
        QCOMPARE(libraryCount(window, "pH"), 1);
        QCOMPARE(libraryCount(window, "cPhone"), 1);
        QVERIFY(window.action("undo")->isEnabled());
        // One click must leave exactly one record, or a single Undo would not take the whole
        // command back.
        QCOMPARE(window.editCommands()->undoHistory()->undoStack().size(), 1);

        QVERIFY(giveFocus(&window, tree));
        window.action("undo")->trigger();
        QVERIFY(column(tdb.db(), "completed_dt", "T1").isNull());
        QCOMPARE(libraryCount(window, "pH"), 2);
        QCOMPARE(libraryCount(window, "cPhone"), 2);

        window.action("redo")->trigger();
        QVERIFY(!column(tdb.db(), "completed_dt", "T1").isNull());
        QCOMPARE(libraryCount(window, "pH"), 1);

        // Clearing a completion is undone by completing again.
        window.actionDock()->updateCompletedByMenuSelection(true);
        QVERIFY(giveFocus(&window, tree));
        // T1 is completed at this point because of the redo above, so the toggle clears
        // completed_dt. Undo then has to fill it and Redo has to empty it, the reverse of the
        // first half.
        tree->toggleCompletedForIndex(row(window, "T1"));
        QVERIFY(column(tdb.db(), "completed_dt", "T1").isNull());
        window.action("undo")->trigger();
        QVERIFY(!column(tdb.db(), "completed_dt", "T1").isNull());
        window.action("redo")->trigger();
        QVERIFY(column(tdb.db(), "completed_dt", "T1").isNull());
        window.close();
    }

    // The Edit entries and their keys follow the focus: a record that arrives while another
    // widget has it (a question, the search field) is undoable once the tree has it again,
    // without the Edit menu being opened first.
    void undoStateFollowsTheFocus_data() { TestDatabase::addDriverColumn(); }
    void undoStateFollowsTheFocus()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.listNavigator()->goToProject(QStringLiteral("pH"));
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QLineEdit* search = window.actionDock()->searchField();
        QVERIFY(giveFocus(&window, search));
        QVERIFY(!window.action("undo")->isEnabled());

        tree->setCurrentIndex(row(window, "T1"));
        // Called directly rather than by click or key, so the search field keeps the focus while
        // the record arrives.
        tree->toggleCompletedForIndex(row(window, "T1"));
        QVERIFY(!column(tdb.db(), "completed_dt", "T1").isNull());
        // The record is in the history although Undo stays disabled: the history and the state of
        // the action are separate, and the focus decides the latter.
        QCOMPARE(window.editCommands()->undoHistory()->undoStack().size(), 1);
        // The search field has nothing to undo.
        QVERIFY(!window.action("undo")->isEnabled());

        QVERIFY(giveFocus(&window, tree));
        // Nothing but the focus has changed since the last check, so the change of focus alone
        // must refresh the Edit actions.
        QVERIFY(window.action("undo")->isEnabled());
        QVERIFY(window.action("delete")->isEnabled());
        // Sent as a key instead of trigger(), which brings the shortcut into the test; a shortcut
        // whose action is still disabled would do nothing.
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(column(tdb.db(), "completed_dt", "T1").isNull());
        QVERIFY(!window.action("undo")->isEnabled());
        QVERIFY(window.action("redo")->isEnabled());

        // Back in the search field, typing is what Undo takes back.
        QVERIFY(giveFocus(&window, search));
        // The undone completion can still be redone, as the check before showed, but Redo must not
        // reach it from the search field.
        QVERIFY(!window.action("redo")->isEnabled());
        QVERIFY(!window.action("delete")->isEnabled());
        window.close();
    }

    void deletionByKeyAndMenuRoundTrip_data() { TestDatabase::addDriverColumn(); }
    // Deletes one task by key and the other by action, so both routes have to write the same flag
    // and add one record each. Undo then runs newest first, T2 before T1.
    void deletionByKeyAndMenuRoundTrip()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.listNavigator()->goToProject(QStringLiteral("pH"));
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        QVERIFY(window.action("delete")->isEnabled());

        // The Delete key in the focused tree.
        tree->setCurrentIndex(row(window, "T1"));
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(column(tdb.db(), "deleted_flag", "T1").toInt(), 1);
        // Deletion only sets deleted_flag, so the row can still be read from nuitems while it has
        // left the list.
        QVERIFY(!row(window, "T1").isValid());
        QCOMPARE(libraryCount(window, "pH"), 1);
        QCOMPARE(libraryCount(window, "cPhone"), 1);
        QCOMPARE(window.editCommands()->undoHistory()->undoStack().size(), 1);

        // Edit > Delete.
        QVERIFY(giveFocus(&window, tree));
        tree->setCurrentIndex(row(window, "T2"));
        window.action("delete")->trigger();
        QCOMPARE(column(tdb.db(), "deleted_flag", "T2").toInt(), 1);
        QCOMPARE(libraryCount(window, "pH"), 0);
        QCOMPARE(window.editCommands()->undoHistory()->undoStack().size(), 2);

        QVERIFY(giveFocus(&window, tree));
        window.action("undo")->trigger();
        // Undo has to restore the null the flag had before, not write a 0.
        QVERIFY(column(tdb.db(), "deleted_flag", "T2").isNull());
        QVERIFY(row(window, "T2").isValid());
        window.action("undo")->trigger();
        QVERIFY(column(tdb.db(), "deleted_flag", "T1").isNull());
        QCOMPARE(libraryCount(window, "pH"), 2);
        QCOMPARE(libraryCount(window, "cPhone"), 2);

        window.action("redo")->trigger();
        // After two undos the redo starts with the oldest command, so T1 is deleted again while T2
        // stays.
        QCOMPARE(column(tdb.db(), "deleted_flag", "T1").toInt(), 1);
        QVERIFY(!row(window, "T1").isValid());
        window.close();
    }

    // Auto-Complete under a task completed earlier: each Undo reopens only a task the
    // command completed, and neither Undo nor Redo touches the earlier completion.
    void autoCompleteUndoKeepsEarlierCompletions_data() { TestDatabase::addDriverColumn(); }
    void autoCompleteUndoKeepsEarlierCompletions()
    {
        MERIVON_TEST_DATABASE(tdb);
        // Parent and Other are open, which makes the count of pY 2. Child and Grandchild are
        // completed on earlier days, so any overwriting of their times shows up as a changed date.
        MERIVON_FIXTURE(tdb.db(), R"(
project Yard  uid=pY
  task Parent  uid=tP
    task Other  uid=tOther
    task Child  uid=tChild  completed=2026-12-03T08:00
      task Grandchild  uid=tGrand  completed=2026-12-02T08:00
)");
        // The fixture's times are stored as UTC, so 08:00 stays 08:00, unlike the Berlin time in
        // kNow.
        const QString childDone = QStringLiteral("2026-12-03 08:00:00 +0000");
        const QString grandDone = QStringLiteral("2026-12-02 08:00:00 +0000");
        MainWindow window;
        window.listNavigator()->goToProject(QStringLiteral("pY"));
        window.actionDock()->updateCompletedByMenuSelection(true);
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        {
            // The answerer has to exist before the toggle, because the question is modal and holds
            // up the call until it is answered. The block ends its life before the undo steps. The
            // answer chosen here leads to the open subtask being completed too, as the check of
            // tOther shows.
            ModalAnswerer answer(1);
            tree->toggleCompletedForIndex(row(window, "tP"));
            QCOMPARE(answer.titles, QStringList { "Open subtasks found" });
        }
        // A null becomes a visible marker, because toString() alone would turn both null and an
        // empty text into an empty string.
        const auto completion = [&](const char* uid) {
            const QVariant value = column(tdb.db(), "completed_dt", uid);
            return value.isNull() ? QStringLiteral("<null>") : value.toString();
        };
        const QString now = QStringLiteral("2026-12-16 09:00:00 +0000");
        QCOMPARE(completion("tP"), now);
        QCOMPARE(completion("tOther"), now);
        QCOMPARE(completion("tChild"), childDone);
        QCOMPARE(completion("tGrand"), grandDone);
        // One record for each task that was open, tP and tOther; the two completed earlier add
        // none.
        QCOMPARE(window.editCommands()->undoHistory()->undoStack().size(), 2);
        QCOMPARE(libraryCount(window, "pY"), 0);

        QVERIFY(giveFocus(&window, tree));
        window.action("undo")->trigger();
        // The record of tOther lies on top, so the first Undo reopens the subtask while the parent
        // stays completed.
        QCOMPARE(completion("tOther"), QStringLiteral("<null>"));
        QCOMPARE(completion("tP"), now);
        window.action("undo")->trigger();
        QCOMPARE(completion("tP"), QStringLiteral("<null>"));
        QCOMPARE(completion("tChild"), childDone);
        QCOMPARE(completion("tGrand"), grandDone);
        QCOMPARE(libraryCount(window, "pY"), 2);
        // Both records are used up, so a third Undo would have nothing left to act on.
        QVERIFY(!window.action("undo")->isEnabled());

        window.action("redo")->trigger();
        window.action("redo")->trigger();
        QCOMPARE(completion("tP"), now);
        QCOMPARE(completion("tOther"), now);
        QCOMPARE(completion("tChild"), childDone);
        QCOMPARE(completion("tGrand"), grandDone);
        QCOMPARE(libraryCount(window, "pY"), 0);
        window.close();
    }

    // A move taken back while Review Everything is shown: the row stays and shows its
    // project again, and both projects are counted again.
    void moveUndoneInAReviewListRefreshesTheRow_data() { TestDatabase::addDriverColumn(); }
    void moveUndoneInAReviewListRefreshesTheRow()
    {
        MERIVON_TEST_DATABASE(tdb);
        // The fixture text ends with a line break, so the appended project starts on its own line.
        // It has no tasks, which makes its count go from 0 to 1 and back as T1 moves.
        MERIVON_FIXTURE(tdb.db(), QStringLiteral("%1project Work  uid=pW\n").arg(QLatin1String(kFixture)));
        MainWindow window;
        window.action("goReviewEverything")->trigger();
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        // A plain QModelIndex is kept across the undo and the redo. It stays usable only as long
        // as the model is neither reset nor replaced, which is just what this list has to
        // guarantee.
        const QModelIndex moved = row(window, "T1");
        QVERIFY(moved.isValid());
        // As a drop on the library files it: the write and the record.
        QVERIFY(window.projectDock()->projectModel()->moveNuItemToNuProject("T1", "pW", true, false));
        // The record names the target project and, for each task, the project it came from; Undo
        // needs the latter to send T1 back to pH.
        emit tree->undoableActionTriggered(
            new UndoRedoObject(KyUndoRecord::taskMoved("pW", { { "T1", "pH" } }), tree));

        window.action("undo")->trigger();
        QCOMPARE(column(tdb.db(), "nuprojects_uid", "T1").toString(), QStringLiteral("pH"));
        // Index equality covers model, row and column, so this fails if the list was rebuilt or
        // the row moved.
        QCOMPARE(row(window, "T1"), moved);
        QCOMPARE(moved.siblingAtColumn(KyTaskColumns::ColProjectUid).data().toString(), QStringLiteral("pH"));
        QCOMPARE(libraryCount(window, "pH"), 2);
        QCOMPARE(libraryCount(window, "pW"), 0);

        window.action("redo")->trigger();
        QCOMPARE(moved.siblingAtColumn(KyTaskColumns::ColProjectUid).data().toString(), QStringLiteral("pW"));
        // The name is checked apart from the uid, since a row could carry the new uid and still
        // show the old project's name.
        QCOMPARE(moved.data(ActionModel::ProjectNameRole).toString(), QStringLiteral("Work"));
        QCOMPARE(libraryCount(window, "pH"), 1);
        QCOMPARE(libraryCount(window, "pW"), 1);
        window.close();
    }

    // Review Next Steps is read again when a move is taken back or done again, though
    // neither project is on show.
    void moveUndoneInReviewNextStepsReadsTheListAgain_data() { TestDatabase::addDriverColumn(); }
    void moveUndoneInReviewNextStepsReadsTheListAgain()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), QStringLiteral("%1project Work  uid=pW\n").arg(QLatin1String(kFixture)));
        MainWindow window;
        window.action("goReviewNextSteps")->trigger();
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        QVERIFY(window.projectDock()->projectModel()->moveNuItemToNuProject("T1", "pW", true, false));
        emit tree->undoableActionTriggered(
            new UndoRedoObject(KyUndoRecord::taskMoved("pW", { { "T1", "pH" } }), tree));

        // Undo comes first because the move has just been recorded; Redo then has something to
        // repeat. The step's name is the failure message, which tells the two rounds apart.
        for (const char* step : { "undo", "redo" }) {
            ActionModel* shown = window.actionDock()->actionModel();
            QVERIFY(shown);
            // Marks the model now on show. A list that is read again brings a new model without
            // this property, for which property() gives an invalid value that toBool() turns into
            // false; the old model would still answer true.
            shown->setProperty("readBefore", true);
            window.action(step)->trigger();
            QVERIFY2(window.actionDock()->actionModel(), step);
            QVERIFY2(!window.actionDock()->actionModel()->property("readBefore").toBool(), step);
        }
        // One undo followed by one redo ends where the move left off, with T1 in pW.
        QCOMPARE(column(tdb.db(), "nuprojects_uid", "T1").toString(), QStringLiteral("pW"));
        window.close();
    }
};

MERIVON_TEST_MAIN(TestTaskCommandsUndo)
#include "tst_taskcommandsundo.moc"
