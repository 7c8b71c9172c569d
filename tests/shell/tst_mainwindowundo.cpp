// Undo and redo from the main window's Edit menu: which widget has the focus
// decides what is undone; task records are replayed on the database and the
// list, the library counts and the menu follow.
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
#include "storage/undoredoobject.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kysearchfield.h"
#include "windowfocus.h"

#include <QAction>

// Drives Undo and Redo on a real MainWindow and checks each outcome from several sides: the
// database column, the uids in the task list, the library count, the stacks and the enabled state
// of the actions. A test first opens its database and writes any fixture rows, then builds the
// window on them. A record reaches the undo stack through a real key press, through a dock's
// signal, or hand-made through gotNewUndoObject. Where focus matters it is given before Undo runs,
// since it picks the target. The private helpers read the state back, so a test compares what is
// stored with what is shown.
class TestMainWindowUndo : public QObject
{
    Q_OBJECT

private:
    // Walks the rows under the invalid root index only, so a task nested below another one would
    // not be listed. The order is the model's, and the comparisons with a full list depend on it.
    static QStringList shownUids(MainWindow& window)
    {
        QStringList uids;
        ActionModel* model = window.actionDock()->actionModel();
        for (int row = 0; row < model->rowCount(QModelIndex()); ++row)
            uids << model->index(row, KyTaskColumns::ColUid, QModelIndex()).data().toString();
        return uids;
    }

    // Finds the project's row by uid and reads the count cell beside it. An invalid index gives an
    // empty QVariant, which also reads as 0.
    static int libraryCount(MainWindow& window, const QString& uid)
    {
        ProjectModel* library = window.projectDock()->projectModel();
        return library->indexForUID(uid).siblingAtColumn(ProjectItem::CountColumn).data().toInt();
    }

    // The column name is pasted into the statement because SQL cannot bind an identifier; only the
    // uid is bound. Pass a literal column name. The raw QVariant is returned so that callers can
    // tell NULL from 0 or an empty text.
    static QVariant column(QSqlDatabase db, const QString& column, const QString& uid)
    {
        return TestSql::value(db, QStringLiteral("select %1 from nuitems where uid=?").arg(column), { uid });
    }

private slots:
    // QtTest calls this before each test function and each data row, so settings written by one
    // test do not carry over to the next.
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }

    // Delete, undo, redo, undo: deleted, restored, deleted again, restored; the
    // record ends on the redo stack and the list and the Inbox count follow.
    void deletionRoundTripWithTheTaskTreeFocused_data() { TestDatabase::addDriverColumn(); }
    // Runs once for each row of the driver column, so the same round trip has to hold on each
    // driver listed there.
    void deletionRoundTripWithTheTaskTreeFocused()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), QStringLiteral(R"(
            task Keep  uid=T0 project='GLOBAL INBOX'
            task Throw away  uid=T1 project='GLOBAL INBOX'
        )"));
        MainWindow window;
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        QCOMPARE(libraryCount(window, QStringLiteral("GLOBAL INBOX")), 2);

        // Delete on the current row, as the user gives it.
        tree->setCurrentIndex(window.actionDock()->actionModel()->indexForUID(QStringLiteral("T1")));
        // The key goes to the tree itself, so the program makes the undo record here, unlike the
        // tests that hand in their own.
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(column(tdb.db(), QStringLiteral("deleted_flag"), QStringLiteral("T1")).toInt(), 1);
        QCOMPARE(shownUids(window), QStringList{ "T0" });
        QCOMPARE(libraryCount(window, QStringLiteral("GLOBAL INBOX")), 1);
        QVERIFY(window.action("undo")->isEnabled());
        QVERIFY(!window.action("redo")->isEnabled());
        // Empties the log after the deletion, so that what is read after Undo holds the writes of
        // the undo alone.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));

        window.action("undo")->trigger();
        // Restoring has to put NULL back; a flag of 0 would fail this check.
        QVERIFY(column(tdb.db(), QStringLiteral("deleted_flag"), QStringLiteral("T1")).isNull());
        QCOMPARE(shownUids(window), QStringList({ "T0", "T1" }));
        QCOMPARE(libraryCount(window, QStringLiteral("GLOBAL INBOX")), 2);
        // The whole log is compared: the undo may write exactly one UPDATE, on T1, and touch no
        // other row or table.
        QCOMPARE(TestSql::changeLog(tdb.db()),
                 QStringList{ TestSql::logEntry(QStringLiteral("UPDATE"), QStringLiteral("nuitems"),
                                                QStringLiteral("T1")) });
        QVERIFY(!window.action("undo")->isEnabled());
        QVERIFY(window.action("redo")->isEnabled());

        window.action("redo")->trigger();
        QCOMPARE(column(tdb.db(), QStringLiteral("deleted_flag"), QStringLiteral("T1")).toInt(), 1);
        QCOMPARE(shownUids(window), QStringList{ "T0" });
        QCOMPARE(libraryCount(window, QStringLiteral("GLOBAL INBOX")), 1);

        window.action("undo")->trigger();
        QVERIFY(column(tdb.db(), QStringLiteral("deleted_flag"), QStringLiteral("T1")).isNull());
        // One record travels between the stacks and is not duplicated: after undo, redo, undo the
        // undo stack goes 1, 0, 1, 0 and the redo stack ends with 1.
        QVERIFY(window.editCommands()->undoHistory()->undoStack().isEmpty());
        QCOMPARE(window.editCommands()->undoHistory()->redoStack().size(), 1);
        QCOMPARE(window.editCommands()->undoHistory()->redoStack().first().type(), KyUndoRecord::Type::TaskDeleted);
        window.close();
    }

    // A completion taken back with the tree focused: the task is open and shown again.
    void completionUndoneShowsTheTaskAgain()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral("task Done  uid=T1 project='GLOBAL INBOX' completed"));
        MainWindow window;
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        QVERIFY(shownUids(window).isEmpty());
        // The fixture task is already completed, so this record supplies the history that led
        // there. The fourth argument is the value Undo writes back and the fifth the one Redo
        // would write: here empty and the completion time. The empty one is expected in the column
        // as NULL.
        window.editCommands()->gotNewUndoObject(new UndoRedoObject(4, QStringLiteral("T1"), QStringLiteral("completed_dt"),
                                                                   QString(), QStringLiteral("2026-01-01 10:00:00 +0000"),
                                                                   tree));
        window.action("undo")->trigger();
        QVERIFY(column(tdb.db(), QStringLiteral("completed_dt"), QStringLiteral("T1")).isNull());
        QCOMPARE(shownUids(window), QStringList{ "T1" });
        QCOMPARE(libraryCount(window, QStringLiteral("GLOBAL INBOX")), 1);
        window.close();
    }

    // A task dropped from project A on project B, undone with the library focused:
    // back in A at the top level, both rows counted again, A's list reloaded.
    void moveUndoneWithTheLibraryFocused()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral(R"(
            project Home  uid=pA
              task Parent  uid=T0
            project Work  uid=pB
              task Moved  uid=T1
        )"));
        MainWindow window;
        // The list must stand on pA, the project the task returns to, so that the later checks
        // show whether the open list was reloaded.
        window.listNavigator()->goToProject(QStringLiteral("pA"));
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("pA"));
        QCOMPARE(libraryCount(window, QStringLiteral("pA")), 1);
        QCOMPARE(libraryCount(window, QStringLiteral("pB")), 1);
        QVERIFY(giveFocus(&window, window.projectDock()->projectTreeWidget()));
        // The fixture has T1 in pB already, as after the drop, so only the record is sent, from pA
        // to pB. Emitting the dock's signal also tests its connection to the edit commands. The
        // counts of pA and pB then go from 1 and 1 to 2 and 0 on Undo, and back to 1 and 1 on
        // Redo.
        emit window.projectDock()->undoableActionTriggered(
            new UndoRedoObject(1, QStringLiteral("T1"), QStringLiteral("nuprojects_uid"), QStringLiteral("pA"),
                               QStringLiteral("pB"), window.projectDock()));
        QVERIFY(window.action("undo")->isEnabled());

        window.action("undo")->trigger();
        QCOMPARE(column(tdb.db(), QStringLiteral("nuprojects_uid"), QStringLiteral("T1")).toString(),
                 QStringLiteral("pA"));
        QVERIFY(column(tdb.db(), QStringLiteral("super_uid"), QStringLiteral("T1")).isNull());
        QCOMPARE(libraryCount(window, QStringLiteral("pA")), 2);
        QCOMPARE(libraryCount(window, QStringLiteral("pB")), 0);
        QVERIFY(shownUids(window).contains(QStringLiteral("T1")));

        window.action("redo")->trigger();
        QCOMPARE(column(tdb.db(), QStringLiteral("nuprojects_uid"), QStringLiteral("T1")).toString(),
                 QStringLiteral("pB"));
        QCOMPARE(libraryCount(window, QStringLiteral("pA")), 1);
        QCOMPARE(libraryCount(window, QStringLiteral("pB")), 1);
        QVERIFY(!shownUids(window).contains(QStringLiteral("T1")));
        window.close();
    }

    // In a line edit, Undo undoes the typing there and leaves the records alone.
    void lineEditFocusUndoesTyping()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral("task Gone  uid=T1 project='GLOBAL INBOX' deleted"));
        MainWindow window;
        KySearchField* search = window.actionDock()->searchField();
        QVERIFY(giveFocus(&window, search));
        // A task record waits on the stack while the user types, so an Undo sent to the wrong
        // target would show in the stack and in deleted_flag.
        window.editCommands()->gotNewUndoObject(new UndoRedoObject(KyUndoRecord::taskDeleted(QStringLiteral("T1")), &window));
        QTest::keyClicks(search, QStringLiteral("abc"));
        QCOMPARE(search->text(), QStringLiteral("abc"));
        // A disabled QAction ignores trigger(), so the action is enabled by hand to make sure the
        // request reaches its handler.
        window.action("undo")->setEnabled(true);
        window.action("undo")->trigger();
        // Asks only that the text changed, not how many characters one undo step takes back.
        QVERIFY(search->text() != QStringLiteral("abc"));
        QCOMPARE(window.editCommands()->undoHistory()->undoStack().size(), 1);
        QCOMPARE(column(tdb.db(), QStringLiteral("deleted_flag"), QStringLiteral("T1")).toInt(), 1);
        window.close();
    }

    // A record whose task is gone is dropped: nothing is written, Undo ends disabled.
    void recordOfARemovedTaskIsDropped()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral("task Gone  uid=T1 project='GLOBAL INBOX' deleted"));
        MainWindow window;
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        {
            // The record's maker goes away before the undo: the copy stays usable.
            auto* record = new UndoRedoObject(KyUndoRecord::taskDeleted(QStringLiteral("T1")), nullptr);
            window.editCommands()->gotNewUndoObject(record);
            delete record;
        }
        QCOMPARE(window.editCommands()->undoHistory()->undoStack().size(), 1);
        // Removes the row directly in SQL, so the record stays on the stack while its task no
        // longer exists. The log is cleared afterwards, or this delete could be taken for a write
        // of the undo.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("delete from nuitems where uid=?"), { QStringLiteral("T1") }));
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        window.action("undo")->trigger();
        QVERIFY(window.editCommands()->undoHistory()->undoStack().isEmpty());
        // The record must not move to the redo stack either, where it would offer to replay a
        // change on a missing row.
        QVERIFY(window.editCommands()->undoHistory()->redoStack().isEmpty());
        QVERIFY(!window.action("undo")->isEnabled());
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        window.close();
    }

    // With nothing to undo the tree-focused Undo changes nothing and refreshes the menu.
    void emptyStackRefreshesTheMenu()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        QVERIFY(giveFocus(&window, window.actionDock()->actionTreeWidget()));
        // Puts the menu in a state that does not fit the empty stack. Since Undo starts out
        // enabled, finding it disabled afterwards shows that undo() refreshed it even with no
        // record to replay.
        window.action("undo")->setEnabled(true);
        window.editCommands()->undo();
        QVERIFY(!window.action("undo")->isEnabled());
        QVERIFY(!window.action("redo")->isEnabled());
        window.close();
    }

    // Another database makes the records meaningless: they are forgotten.
    void databaseResetForgetsTheRecords()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral("task Gone  uid=T1 project='GLOBAL INBOX' deleted"));
        MainWindow window;
        window.editCommands()->gotNewUndoObject(new UndoRedoObject(KyUndoRecord::taskDeleted(QStringLiteral("T1")), &window));
        // Confirms the record arrived; without this the empty stack after the reset would prove
        // nothing.
        QCOMPARE(window.editCommands()->undoHistory()->undoStack().size(), 1);
        window.databaseHooks()->resetAllTablesRequested();
        QVERIFY(window.editCommands()->undoHistory()->undoStack().isEmpty());
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("GLOBAL INBOX"));
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it.
MERIVON_TEST_MAIN(TestMainWindowUndo)
#include "tst_mainwindowundo.moc"
