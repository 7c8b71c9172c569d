// TEST_ZONES: Europe/Berlin
#include "fixturetree.h"
#include "librarybeside.h"
#include "otherconnection.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "storage/kyclock.h"
#include "storage/kydberrornotifier.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskcommands.h"
#include "widgets/kymessagebox.h"

#include <QAbstractItemModelTester>
#include <QTimer>

namespace {
// 10:00 in Berlin is 09:00 UTC.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));
// Completion and deletion times are compared with this text, so the seconds and the UTC offset
// have to match as well.
const QString kNowStored = QStringLiteral("2026-12-16 09:00:00 +0000");

// Parent has an open child, a completed child with an open task below it, and a deleted child, so
// one click has to treat three states differently. Settled has only completed or deleted sub-tasks
// and Keeper a completed one, which matters because completing and deleting ask under different
// conditions.
const char* const kFixture = R"(
project Home  uid=pH
  task Parent  uid=tParent
    task Open child  uid=tOpen
    task Done child  uid=tDoneChild  completed=2026-12-01T08:00
      task Grandchild  uid=tGrand
    task Gone child  uid=tGone  deleted
  task Single  uid=tSingle
  task Dated  uid=tDated  completed_dt='2011-06-08'
  task Finished  uid=tFinished  completed=2026-12-02T08:00
  task Repeating  uid=tRepeat  repeat=d0001 start=2026-12-10
  task Settled  uid=tSettled
    task Done sub  uid=tSettledDone  completed
    task Deleted sub  uid=tSettledGone  deleted
  task Keeper  uid=tKeeper
    task Completed sub  uid=tKeeperDone  completed
)";

// Completions made earlier, below a task still open, at two depths.
const char* const kDeepFixture = R"(
project Yard  uid=pY
  task Top  uid=tTop
    task Still open  uid=tStill
    task Child done  uid=tChildDone  completed=2026-12-03T08:00
      task Grand done  uid=tGrandDone  completed=2026-12-02T08:00
        task Great open  uid=tGreat
)";

// A column name cannot be bound as a parameter, so it is put into the statement text, while the
// uid is bound. NULL comes back as "<null>", so that it cannot be mistaken for an empty string.
QString field(QSqlDatabase db, const QString& column, const QString& uid)
{
    const QVariant value = TestSql::value(db, QStringLiteral("select %1 from nuitems where uid=?").arg(column), { uid });
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

// Answers the next confirmation sheet with result and keeps its title; a sheet that
// shows while no answer is armed is cancelled and counted.
class SheetAnswerer : public QObject
{
public:
    // The call under test blocks in the sheet's own event loop, so the test cannot answer after
    // it. A timer still fires inside that loop and closes the sheet from there; one has to exist
    // before the call.
    SheetAnswerer()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The cast gives null when no modal widget is active or when it is of another class;
            // such a tick does nothing.
            auto* box = qobject_cast<KyMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The text is kept before the sheet is closed, since done() ends the sheet's event
            // loop and lets the blocked call go on.
            titles << box->text();
            box->done(m_answer);
        });
        m_timer.start();
    }
    // The answer is not used up: it holds for every later sheet until it is set again.
    void answer(int result) { m_answer = result; }
    // One entry for each sheet answered, in order. Comparing the whole list also finds a sheet
    // that came up twice, and an empty list proves that nothing was asked.
    QStringList titles;

private:
    QTimer m_timer;
    // Cancelling is the starting value, so a sheet that a test did not expect is closed without
    // confirming anything.
    int m_answer = KyMessageBox::Cancelled;
};

// A pane opened on one list with its filters set, and a model tester that watches all later
// changes. It is never shown, as these tests work on the model and the tree's methods, not on
// visible editors.
struct Pane
{
    Pane(QSqlDatabase db, const QString& list, bool showCompleted, bool flat = false)
        : pane(db)
    {
        pane.reloadItemsBySelection(list, true, TaskListParams::Kind::ProjectList, 0, 0);
        if (flat)
            pane.updateTaskStructureByMenuSelection(false);
        // Decides which rows exist at all. With completed tasks hidden, an open task below a
        // completed one has no row either, and then only the database pass can reach it.
        pane.updateCompletedByMenuSelection(showCompleted);
        tree = pane.actionTreeWidget();
        // Made last, when the list is loaded and filtered, so it checks the model during the steps
        // of the test itself.
        tester = std::make_unique<QAbstractItemModelTester>(tree->model());
    }
    // Looks the row up anew at each call. A plain QModelIndex must not be kept over a change of
    // the model, and several tests here reload the list between two checks.
    QModelIndex row(const QString& uid) const { return pane.actionModel()->indexForUID(uid); }
    NuActionDockWidget pane;
    NuActionTreeWidget* tree = nullptr;
    // Declared after the pane, so it is destroyed before it: the tester goes while the model it
    // watches is still there.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// The values of one undo step, copied out of the signal's object so that tests can compare them
// one by one.
struct Record
{
    int type;
    QString uid;
    QString field;
    QVariant oldValue;
    QVariant newValue;
};

// Turns the recorded signals into plain values, in the order they were sent. The spy holds only
// pointers, so this has to run while the undo objects still exist.
QList<Record> records(const QSignalSpy& spy)
{
    QList<Record> out;
    for (const QList<QVariant>& args : spy) {
        auto* r = args.at(0).value<UndoRedoObject*>();
        out << Record { r->actionType(), r->itemUID(), r->changedField(), r->oldValue(), r->newValue() };
    }
    return out;
}

// Builds the change log expected when exactly these tasks were updated. The order counts: tests
// compare it with the log as written, parents first for completing and sub-tasks first for
// deleting.
QStringList updates(const QStringList& uids)
{
    QStringList rows;
    for (const QString& uid : uids)
        rows << TestSql::logEntry("UPDATE", "nuitems", uid);
    return rows;
}

// Makes the database refuse every update of one task.
bool refuseUpdatesOf(QSqlDatabase db, const QString& uid)
{
    // The uid is written into the trigger text because a trigger definition takes no bound
    // parameters. The when clause limits the error to one task, so updates made before it succeed
    // and have to be rolled back.
    if (db.driverName() == QLatin1String("QSQLITE"))
        return TestSql::exec(db, QStringLiteral("create trigger refuse_one before update on nuitems when old.uid = '%1' "
                                                "begin select raise(abort, 'refused'); end")
                                     .arg(uid));
    // In PostgreSQL the function makes the distinction. It has to return new for the other tasks,
    // as a row trigger that runs before the update and returns null would silently skip them. The
    // trigger is created only if the function was.
    return TestSql::exec(db, QStringLiteral("create or replace function refuse_one() returns trigger as $$ begin "
                                            "if old.uid = '%1' then raise exception 'refused'; end if; return new; "
                                            "end $$ language plpgsql")
                                 .arg(uid))
        && TestSql::exec(db, QStringLiteral("create trigger refuse_one before update on nuitems for each row "
                                            "execute function refuse_one()"));
}
} // namespace

// Completes, reopens and deletes tasks through the tree and checks that the database, the change
// log, the undo steps, the rows and the library's counts tell the same story. Other cases have the
// database refuse a write, or another connection change a task behind the list's back.
class TestTaskCompletion : public QObject
{
    Q_OBJECT

private slots:
    // Needed for the spies to record the undo signal and for records() to read the pointer back
    // out of a QVariant.
    void initTestCase() { qRegisterMetaType<UndoRedoObject*>(); }
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(kNow);
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void completingAndReopening_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("stored");   // completed_dt afterwards
        QTest::addColumn<QString>("oldValue"); // of the undo record
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + " open task") << driver << "tSingle" << kNowStored << "";
            // A date without a time does not count as a completion: the row shows it as empty, a
            // click completes the task instead of reopening it, and the undo step has an empty old
            // value.
            QTest::newRow(d + " a bare date is open") << driver << "tDated" << kNowStored << "";
            // Completing asks only because of sub-tasks that are open and not in the Trash.
            // Settled has neither kind left, so no sheet appears.
            QTest::newRow(d + " sub-tasks all done or deleted") << driver << "tSettled" << kNowStored << "";
            QTest::newRow(d + " repeating task stays one task") << driver << "tRepeat" << kNowStored << "";
            // The click works in both directions: a completed task goes back to NULL, and the undo
            // step keeps the old time so that it can be restored.
            QTest::newRow(d + " completed task opens again")
                << driver << "tFinished" << "<null>" << "2026-12-02 08:00:00 +0000";
        }
    }

    void completingAndReopening()
    {
        QFETCH(QString, uid);
        QFETCH(QString, stored);
        QFETCH(QString, oldValue);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // Completed tasks are shown, so tFinished has a row to click and a task that was just
        // completed can still be looked up.
        Pane p(tdb.db(), "pH", true);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        const QVariant taskCount = TestSql::value(tdb.db(), "select count(*) from nuitems");
        SheetAnswerer sheets;
        QSignalSpy undo(p.tree, &NuActionTreeWidget::undoableActionTriggered);
        LibraryBeside library(tdb.db());
        const int open = library.count("pH");
        QSignalSpy reloads(p.tree, &NuActionTreeWidget::itemListNeedsReload);
        QCOMPARE(p.row(uid).siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString(), oldValue);

        p.tree->toggleCompletedForIndex(p.row(uid));

        // No answer was set, so a sheet would have been cancelled; the empty list shows that there
        // was none.
        QVERIFY(sheets.titles.isEmpty());
        QCOMPARE(field(tdb.db(), "completed_dt", uid), stored);
        QCOMPARE(p.row(uid).siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString(),
                 stored == "<null>" ? QString() : stored);
        // Exactly one update, of the clicked task: sub-tasks and other rows are not written, not
        // even with the values they already have.
        QCOMPARE(TestSql::changeLog(tdb.db()), updates({ uid }));
        const QList<Record> made = records(undo);
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.at(0).type, int(UndoRedoObject::CompletionChanged));
        QCOMPARE(made.at(0).uid, uid);
        QCOMPARE(made.at(0).field, QStringLiteral("completed_dt"));
        QCOMPARE(made.at(0).oldValue.toString(), oldValue);
        // The two directions store different things in the step: an empty value for reopening, and
        // a date-time, not the stored text, for completing.
        if (stored == "<null>")
            QCOMPARE(made.at(0).newValue.toString(), QString());
        else
            QCOMPARE(made.at(0).newValue.toDateTime(), kNow);
        // The project's row counts the open tasks as stored now.
        const int storedOpen = TestSql::value(tdb.db(), "select count(*) from nuitems where nuprojects_uid='pH' "
                                                        "and completed_dt is null and coalesce(deleted_flag, 0)=0")
                                   .toInt();
        QCOMPARE(library.count("pH"), storedOpen);
        // Open or done as the row showed it: a bare date was open in the count too.
        QCOMPARE(storedOpen, stored == "<null>" ? open + 1 : open - 1);
        // With one task changed, its row is updated in place; reading the whole list again is left
        // to auto-complete.
        QCOMPARE(reloads.count(), 0);
        // Nothing else is touched: no sub-task, no next occurrence.
        QCOMPARE(TestSql::value(tdb.db(), "select count(*) from nuitems"), taskCount);
        QCOMPARE(field(tdb.db(), "repeat", "tRepeat"), QStringLiteral("d0001"));
        // This is the time the fixture writes for "completed" without a value. It has to stay when
        // the parent, tSettled, is completed.
        QCOMPARE(field(tdb.db(), "completed_dt", "tSettledDone"), QStringLiteral("2026-01-01 10:00:00 +0000"));
    }

    void autoCompleteInATree_data() { TestDatabase::addDriverColumn(); }
    void autoCompleteInATree()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db(), "pH", true);
        // tGrand lies below a completed task, so it has a row only because completed tasks are
        // shown. The three undo steps expected below depend on that.
        QVERIFY(p.row("tGrand").isValid());
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        SheetAnswerer sheets;
        QSignalSpy undo(p.tree, &NuActionTreeWidget::undoableActionTriggered);
        LibraryBeside library(tdb.db());
        const QMap<QString, int> counts = library.counts();

        // Cancel changes nothing.
        p.tree->toggleCompletedForIndex(p.row("tParent"));
        // The list holds one title, so the sheet came up once. As no answer is set yet, it was
        // cancelled.
        QCOMPARE(sheets.titles, QStringList { "Open subtasks found" });
        QCOMPARE(field(tdb.db(), "completed_dt", "tParent"), QStringLiteral("<null>"));
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        QCOMPARE(undo.count(), 0);
        QCOMPARE(library.counts(), counts);

        sheets.answer(KyMessageBox::Confirmed);
        p.tree->toggleCompletedForIndex(p.row("tParent"));
        // tGrand is reached through tDoneChild, which was completed before: the descent does not
        // stop at a completed task.
        for (const QString& uid : { "tParent", "tOpen", "tGrand" })
            QCOMPARE(field(tdb.db(), "completed_dt", uid), kNowStored);
        QCOMPARE(field(tdb.db(), "completed_dt", "tDoneChild"), QStringLiteral("2026-12-01 08:00:00 +0000"));
        // A sub-task in the Trash is left alone: a later restore brings it back open.
        QCOMPARE(field(tdb.db(), "completed_dt", "tGone"), QStringLiteral("<null>"));
        // Rows with a record each; the database pass finds them done already.
        QStringList recorded;
        for (const Record& r : records(undo))
            recorded << r.uid;
        // The clicked task comes first, then its sub-tasks from the top down. tDoneChild and tGone
        // are missing because neither was changed.
        QCOMPARE(recorded, QStringList({ "tParent", "tOpen", "tGrand" }));
        QCOMPARE(TestSql::changeLog(tdb.db()), updates({ "tParent", "tOpen", "tGrand" }));
        // Three open tasks fewer in the project (the deleted one was in no count).
        QCOMPARE(library.count("pH"), counts.value("pH") - 3);
        // The list was read again.
        QVERIFY(p.tree->model() == p.pane.actionModel());
        // Looked up again after the reload, so this is the value as read from the database, not
        // one left in an old row.
        QCOMPARE(p.row("tParent").siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString(), kNowStored);
    }

    // An earlier completion keeps its time and gets no record, however deep it lies,
    // whether the list holds the sub-tasks as rows or the database pass reaches them.
    void autoCompleteKeepsEarlierCompletions_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("showCompleted");
        QTest::addColumn<QStringList>("recorded");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toLatin1();
            // All tasks have rows, so the open ones each get an undo step, even tGreat below two
            // completed tasks.
            QTest::newRow(d + " project tree") << driver << "pY" << true << QStringList { "tTop", "tStill", "tGreat" };
            // Child done is hidden and tGreat below it with it. tGreat is still completed, but by
            // the database pass, which makes no undo step.
            QTest::newRow(d + " project tree, open rows only")
                << driver << "pY" << false << QStringList { "tTop", "tStill" };
            // The list is flat, so the sub-tasks are not found below the clicked row. The database
            // pass completes them, and only tTop gets an undo step.
            QTest::newRow(d + " flat review list")
                << driver << "INTERNAL REVIEW EVERYTHING" << false << QStringList { "tTop" };
        }
    }
    void autoCompleteKeepsEarlierCompletions()
    {
        QFETCH(QString, list);
        QFETCH(bool, showCompleted);
        QFETCH(QStringList, recorded);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kDeepFixture);
        Pane p(tdb.db(), list, showCompleted);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        SheetAnswerer sheets;
        sheets.answer(KyMessageBox::Confirmed);
        QSignalSpy undo(p.tree, &NuActionTreeWidget::undoableActionTriggered);

        p.tree->toggleCompletedForIndex(p.row("tTop"));

        QCOMPARE(sheets.titles, QStringList { "Open subtasks found" });
        QCOMPARE(field(tdb.db(), "completed_dt", "tChildDone"), QStringLiteral("2026-12-03 08:00:00 +0000"));
        QCOMPARE(field(tdb.db(), "completed_dt", "tGrandDone"), QStringLiteral("2026-12-02 08:00:00 +0000"));
        // The same three tasks are completed in each case; only the number of undo steps depends
        // on what the list shows.
        for (const QString& uid : { "tTop", "tStill", "tGreat" })
            QCOMPARE(field(tdb.db(), "completed_dt", uid), kNowStored);
        QStringList made;
        for (const Record& r : records(undo)) {
            made << r.uid;
            QCOMPARE(r.oldValue.toString(), QString());
        }
        QCOMPARE(made, recorded);
        // Sorted on both sides, because the order depends on which tasks were written through rows
        // and which by the database pass. The number still counts: three entries, one for each
        // task.
        QStringList logged = TestSql::changeLog(tdb.db());
        logged.sort();
        QStringList expected = updates({ "tTop", "tStill", "tGreat" });
        expected.sort();
        QCOMPARE(logged, expected);
    }

    void autoCompleteInAFlatList_data() { TestDatabase::addDriverColumn(); }
    void autoCompleteInAFlatList()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db(), "INTERNAL REVIEW EVERYTHING", false);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        SheetAnswerer sheets;
        sheets.answer(KyMessageBox::Confirmed);
        QSignalSpy undo(p.tree, &NuActionTreeWidget::undoableActionTriggered);
        QSignalSpy reloads(p.tree, &NuActionTreeWidget::itemListNeedsReload);

        p.tree->toggleCompletedForIndex(p.row("tParent"));

        // The tree version makes three steps for the same click; in this list the sub-tasks are
        // left to the database pass, so only the clicked task has one.
        QCOMPARE(records(undo).size(), 1);
        QCOMPARE(records(undo).at(0).uid, QStringLiteral("tParent"));
        for (const QString& uid : { "tParent", "tOpen", "tGrand" })
            QCOMPARE(field(tdb.db(), "completed_dt", uid), kNowStored);
        // The database pass leaves the sub-task in the Trash alone, and logs nothing for it.
        QCOMPARE(field(tdb.db(), "completed_dt", "tGone"), QStringLiteral("<null>"));
        QVERIFY(!TestSql::changeLog(tdb.db()).contains(TestSql::logEntry("UPDATE", "nuitems", "tGone")));
        QCOMPARE(reloads.count(), 1);
        // Review Everything shows open tasks: the completed ones are gone after the reload.
        QVERIFY(!p.row("tParent").isValid());
        QVERIFY(!p.row("tOpen").isValid());
    }

    // Another Merivon completed or reopened a task while this list still shows it as it
    // was: every way of completing (the check box, Complete, Auto-Complete, a written
    // row value) follows the one rule. The task keeps what the other program stored,
    // no change-log row and no undo step is made for it, and its row shows it as stored.
    void changedMeanwhileKeepsWhatWasStored_data()
    {
        QTest::addColumn<QString>("driver");
        // The first two names choose a method of the tree; any other text takes the branch that
        // writes to the model directly.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("elsewhere");  // the task the other program changed
        QTest::addColumn<QString>("stored");     // its completion as stored there
        QTest::addColumn<QStringList>("recorded");
        const QString earlier = QStringLiteral("2026-12-10 08:00:00 +0000");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + " check box, completed meanwhile")
                << driver << "check box" << "tSingle" << "tSingle" << earlier << QStringList();
            QTest::newRow(d + " complete, completed meanwhile")
                << driver << "complete" << "tSingle" << "tSingle" << earlier << QStringList();
            QTest::newRow(d + " row value, completed meanwhile")
                << driver << "row value" << "tSingle" << "tSingle" << earlier << QStringList();
            // tGrand is skipped because it is completed already, yet the rest of the auto-complete
            // goes through: tParent and tOpen are completed and get their steps.
            QTest::newRow(d + " auto-complete, a sub-task completed meanwhile")
                << driver << "check box" << "tParent" << "tGrand" << earlier
                << QStringList { "tParent", "tOpen" };
            // The row still shows the task as completed, so the click means to reopen it. It is
            // open in the database already, and it must not be completed by mistake.
            QTest::newRow(d + " check box, reopened meanwhile")
                << driver << "check box" << "tFinished" << "tFinished" << "<null>" << QStringList();
        }
    }
    void changedMeanwhileKeepsWhatWasStored()
    {
        QFETCH(QString, way);
        QFETCH(QString, clicked);
        QFETCH(QString, elsewhere);
        QFETCH(QString, stored);
        QFETCH(QStringList, recorded);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db(), "pH", true);
        // Makes sure that the list has loaded the task before it is changed elsewhere. Otherwise
        // there would be no outdated row to test.
        QVERIFY(p.row(elsewhere).isValid());
        {
            OtherConnection other(tdb, QStringLiteral("elsewhere"));
            QVERIFY2(other.isOpen(), qPrintable(other.errorText()));
            // NULL is bound as a null value of string type; an empty string would be a different
            // stored value.
            QVERIFY(TestSql::exec(other.db(), "update nuitems set completed_dt=? where uid=?",
                                  { stored == "<null>" ? QVariant(QMetaType::fromType<QString>()) : QVariant(stored),
                                    elsewhere }));
        }
        // Cleared after the other program's write, so that the check for an update of this task
        // sees only what the pane does.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        SheetAnswerer sheets;
        // Matters only for the auto-complete case, which would otherwise be cancelled. The other
        // cases click tasks without sub-tasks.
        sheets.answer(KyMessageBox::Confirmed);
        QSignalSpy undo(p.tree, &NuActionTreeWidget::undoableActionTriggered);
        QSignalSpy refused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);

        if (way == QLatin1String("check box")) {
            p.tree->toggleCompletedForIndex(p.row(clicked));
        } else if (way == QLatin1String("complete")) {
            p.tree->completeItemAtIndex(p.row(clicked), false);
        } else {
            ActionModel* model = p.pane.actionModel();
            QSignalSpy steps(model, &ActionModel::undoableChange);
            // setData() has to report success although it does not replace the stored time, and
            // the model must not announce an undo step of its own.
            QVERIFY(model->setData(p.row(clicked).siblingAtColumn(KyTaskColumns::ColCompletedDt), kNow));
            QCOMPARE(steps.count(), 0);
        }

        QCOMPARE(field(tdb.db(), "completed_dt", elsewhere), stored);
        QVERIFY(!TestSql::changeLog(tdb.db()).contains(TestSql::logEntry("UPDATE", "nuitems", elsewhere)));
        QStringList made;
        for (const Record& r : records(undo))
            made << r.uid;
        QCOMPARE(made, recorded);
        // Finding the task already changed is no error, so no message is sent. A task moved to the
        // Trash elsewhere is treated differently, see checkBoxOfATaskTrashedElsewhere().
        QCOMPARE(refused.count(), 0);
        QCOMPARE(p.row(elsewhere).siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString(),
                 stored == "<null>" ? QString() : stored);
    }

    void autoCompleteIsAllOrNothing_data() { TestDatabase::addDriverColumn(); }
    void autoCompleteIsAllOrNothing()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db(), "pH", true);
        // tGrand is the last of the three in the order tParent, tOpen, tGrand, so the first two
        // updates have gone through by the time this one fails and have to be rolled back.
        QVERIFY(refuseUpdatesOf(tdb.db(), "tGrand"));
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        SheetAnswerer sheets;
        sheets.answer(KyMessageBox::Confirmed);
        QSignalSpy undo(p.tree, &NuActionTreeWidget::undoableActionTriggered);

        p.tree->toggleCompletedForIndex(p.row("tParent"));

        for (const QString& uid : { "tParent", "tOpen", "tGrand" })
            QCOMPARE(field(tdb.db(), "completed_dt", uid), QStringLiteral("<null>"));
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        // A step for tParent or tOpen would offer to undo a change that is not in the database.
        QCOMPARE(undo.count(), 0);
        // The rows show what the database holds.
        QCOMPARE(p.row("tParent").siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString(), QString());
        QCOMPARE(p.row("tOpen").siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString(), QString());
    }

    void aRefusedCompletionLeavesNoRecord_data() { TestDatabase::addDriverColumn(); }
    void aRefusedCompletionLeavesNoRecord()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db(), "pH", true);
        // All writes to the table fail here, so completing, reopening and deleting are tried one
        // after the other in the same state.
        QVERIFY(TestSql::refuseWrites(tdb.db(), "nuitems"));
        QSignalSpy undo(p.tree, &NuActionTreeWidget::undoableActionTriggered);
        p.tree->toggleCompletedForIndex(p.row("tSingle"));
        p.tree->toggleCompletedForIndex(p.row("tFinished"));
        p.tree->setCurrentIndex(p.row("tSingle"));
        p.tree->delSelectedItem();
        QCOMPARE(undo.count(), 0);
        QCOMPARE(p.row("tSingle").siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString(), QString());
        QVERIFY(p.row("tSingle").isValid());
        // Compared with 1 and not with one fixed value, as a task that is not deleted may hold 0
        // or NULL here.
        QVERIFY(field(tdb.db(), "deleted_flag", "tSingle") != QLatin1String("1"));
    }

    void deleting_data() { TestDatabase::addDriverColumn(); }
    void deleting()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db(), "pH", true);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        SheetAnswerer sheets;
        QSignalSpy undo(p.tree, &NuActionTreeWidget::undoableActionTriggered);
        LibraryBeside library(tdb.db());
        const QMap<QString, int> counts = library.counts();
        const int open = library.count("pH");
        QSignalSpy reloads(p.tree, &NuActionTreeWidget::itemListNeedsReload);

        // Nothing current: nothing happens.
        p.tree->delSelectedItem();
        // Without a current row the command must not fall back on another task, such as the first
        // one.
        QCOMPARE(library.counts(), counts);

        // Without sub-tasks, or with deleted ones only: at once, with a record.
        for (const QString& uid : { "tSingle", "tOpen" }) {
            p.tree->setCurrentIndex(p.row(uid));
            p.tree->delSelectedItem();
            QCOMPARE(field(tdb.db(), "deleted_flag", uid), QStringLiteral("1"));
            // Deleting marks the row and keeps it, with the time stored beside the flag.
            QCOMPARE(field(tdb.db(), "deleted_dt", uid), kNowStored);
            QVERIFY(!p.row(uid).isValid());
        }
        QVERIFY(sheets.titles.isEmpty());
        QCOMPARE(TestSql::changeLog(tdb.db()), updates({ "tSingle", "tOpen" }));
        const QList<Record> made = records(undo);
        QCOMPARE(made.size(), 2);
        QCOMPARE(made.at(0).type, int(UndoRedoObject::TaskDeleted));
        QCOMPARE(made.at(0).field, QStringLiteral("deleted_flag"));
        QCOMPARE(made.at(0).oldValue.toString(), QString());
        QCOMPARE(made.at(0).newValue.toString(), QStringLiteral("1"));
        QCOMPARE(library.count("pH"), open - 2);
        QCOMPARE(reloads.count(), 0);

        // Only completed sub-tasks still ask; Cancel leaves everything.
        undo.clear();
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        p.tree->setCurrentIndex(p.row("tKeeper"));
        p.tree->delSelectedItem();
        // Deleting asks because of completed sub-tasks too, while completing does not: what counts
        // here is that they are not in the Trash yet.
        QCOMPARE(sheets.titles, QStringList { "Undeleted subtasks found" });
        QVERIFY(field(tdb.db(), "deleted_flag", "tKeeper") != QLatin1String("1"));
        QCOMPARE(library.count("pH"), open - 2);

        // Auto-Delete takes the completed sub-task along, without a record.
        sheets.answer(KyMessageBox::Confirmed);
        // The cancelled attempt left tKeeper current, so the same command can be given again
        // without selecting the row.
        p.tree->delSelectedItem();
        for (const QString& uid : { "tKeeper", "tKeeperDone" })
            QCOMPARE(field(tdb.db(), "deleted_flag", uid), QStringLiteral("1"));
        // Sub-tasks are written before their parent, the reverse of the order used for completing.
        QCOMPARE(TestSql::changeLog(tdb.db()), updates({ "tKeeperDone", "tKeeper" }));
        QCOMPARE(undo.count(), 0);
        QCOMPARE(reloads.count(), 1);
        // The completed sub-task was in no count.
        QCOMPARE(library.count("pH"), open - 3);
        QVERIFY(!p.row("tKeeper").isValid());
    }

    void autoDeleteIsAllOrNothing_data() { TestDatabase::addDriverColumn(); }
    void autoDeleteIsAllOrNothing()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db(), "pH", true);
        // tGrand lies two levels down, below tDoneChild. What was deleted before the refusal has
        // to come back, and the parent must not go to the Trash without it.
        QVERIFY(refuseUpdatesOf(tdb.db(), "tGrand"));
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        SheetAnswerer sheets;
        sheets.answer(KyMessageBox::Confirmed);
        QSignalSpy reloads(p.tree, &NuActionTreeWidget::itemListNeedsReload);
        p.tree->setCurrentIndex(p.row("tParent"));
        p.tree->delSelectedItem();
        for (const QString& uid : { "tParent", "tOpen", "tDoneChild" })
            QVERIFY(field(tdb.db(), "deleted_flag", uid) != QLatin1String("1"));
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        // Nothing changed, so the list is not read again and the row of tParent stays where it
        // was.
        QCOMPARE(reloads.count(), 0);
        QVERIFY(p.row("tParent").isValid());
    }

    // Another Merivon moved a task to the Trash while this list still shows it open:
    // a click on its box (alone, or with its sub-tasks) stores nothing, says why and
    // makes no undo step; the row still shows the task open.
    void checkBoxOfATaskTrashedElsewhere_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("trashed");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + " the task") << driver << "tSingle" << "tSingle";
            // One sub-task in the Trash stops the whole auto-complete. If it had been completed
            // elsewhere instead, only that sub-task would be skipped.
            QTest::newRow(d + " a sub-task of auto-complete") << driver << "tParent" << "tGrand";
        }
    }
    void checkBoxOfATaskTrashedElsewhere()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, trashed);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Pane p(tdb.db(), "pH", true);
        {
            OtherConnection other(tdb, QStringLiteral("elsewhere"));
            QVERIFY2(other.isOpen(), qPrintable(other.errorText()));
            // Only the flag is set, and from another connection, so the pane is not told and goes
            // on showing the task as open.
            QVERIFY(TestSql::exec(other.db(), "update nuitems set deleted_flag=1 where uid=?", { trashed }));
        }
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        SheetAnswerer sheets;
        sheets.answer(KyMessageBox::Confirmed);
        QSignalSpy undo(p.tree, &NuActionTreeWidget::undoableActionTriggered);
        QSignalSpy refused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);

        p.tree->toggleCompletedForIndex(p.row(clicked));

        // tOpen is checked in both cases. With tParent clicked it is written before tGrand is
        // reached, so it shows whether the earlier updates were rolled back.
        for (const QString& uid : { clicked, trashed, QStringLiteral("tOpen") })
            QCOMPARE(field(tdb.db(), "completed_dt", uid), QStringLiteral("<null>"));
        QCOMPARE(field(tdb.db(), "deleted_flag", trashed), QStringLiteral("1"));
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        QCOMPARE(undo.count(), 0);
        // One message for one click, even when several tasks were to be completed.
        QCOMPARE(refused.count(), 1);
        // The first argument of the signal is the text meant for the user. It has to name the
        // Trash as the reason; the full text is printed if it does not.
        QVERIFY2(refused.at(0).at(0).toString().contains(QStringLiteral("Trash")),
                 qPrintable(refused.at(0).at(0).toString()));
        QCOMPARE(p.row(clicked).siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString(), QString());
    }
};

MERIVON_TEST_MAIN(TestTaskCompletion)
#include "tst_taskcompletion.moc"
