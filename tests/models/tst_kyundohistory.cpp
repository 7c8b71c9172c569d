#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/kyundohistory.h"
#include "models/taskattachmentstore.h"
#include "models/taskcontextlinks.h"
#include "models/taskwriter.h"
#include "storage/kyclock.h"
#include "storage/kydberrornotifier.h"
#include "storage/kysqlrunner.h"
#include "storage/undoredoobject.h"

#include <QSignalSpy>

Q_DECLARE_METATYPE(KyUndoRecord)

namespace {

const QString kNow = QStringLiteral("2026-03-10 14:30:00 +0000");
const QString kEarlier = QStringLiteral("2026-01-01 10:00:00 +0000");
const QDateTime kEarlierMoment(QDate(2026, 1, 1), QTime(10, 0, 0, 437), Qt::UTC);

// The columns an undo step may change, as "project|deleted|deleted_dt|completed|parent".
QString state(QSqlDatabase db, const QString& uid)
{
    const QVariantList row = TestSql::row(
        db, QStringLiteral("select nuprojects_uid, deleted_flag, deleted_dt, completed_dt, super_uid from nuitems "
                           "where uid=?"),
        { uid });
    if (row.isEmpty())
        return QStringLiteral("<no row>");
    QStringList parts;
    for (const QVariant& value : row)
        parts << (value.isNull() ? QStringLiteral("-") : value.toString());
    return parts.join(QLatin1Char('|'));
}

QString logUpdate(const QString& uid)
{
    return TestSql::logEntry(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid);
}

// A move as the library makes it: the dragged task with the tasks below it, whose
// step holds the tasks the move changed (first the dragged one, then those below).
KyUndoRecord move(QSqlDatabase db, const QString& target, const QStringList& uids, bool restore)
{
    TaskContextLinks links(db);
    TaskAttachmentStore attachments(db);
    TaskWriter writer(db, links, attachments);
    const TaskWriter::Result done = writer.moveToList({ uids.first(), KySeenRow::Present }, { target, true, restore, true });
    if (!done.ok || done.undo.size() != 1)
        return KyUndoRecord();
    QStringList moved;
    for (const KyUndoRecord::MovedTask& task : done.undo.first().movedTasks())
        moved << task.taskUid;
    // Only tasks the move changed; those below keep their order.
    for (const QString& uid : moved) {
        if (!uids.contains(uid))
            return KyUndoRecord();
    }
    return done.undo.first();
}

const char kProjects[] = R"(
    project Home  uid=pA
    project Work  uid=pB
    project Garden  uid=pC
)";

} // namespace

// Undo and redo of task changes, replayed on the database.
class TestKyUndoHistory : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 10), QTime(14, 30), Qt::UTC));
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // Every record type: the state after the change, after undo and after redo, each
    // replay with its one change-log row (none for a type that changes nothing).
    void roundTripByType_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("task");       // fixture attributes of task T1, as after the change
        QTest::addColumn<KyUndoRecord>("record");
        QTest::addColumn<QString>("undone");
        QTest::addColumn<QString>("redone");
        QTest::addColumn<bool>("logged");

        const QString t = QStringLiteral("T1");
        for (const QString& driver : TestDatabase::drivers()) {
            auto row = [&](const char* name) {
                return &(QTest::addRow("%s %s", name, qPrintable(driver)) << driver);
            };
            *row("deleted") << QStringLiteral("project=pA deleted_flag=1 deleted_dt='%1'").arg(kEarlier)
                            << KyUndoRecord::taskDeleted(t) << QStringLiteral("pA|-|-|-|-")
                            << QStringLiteral("pA|1|%1|-|-").arg(kNow) << true;
            // A completion made again comes with the time it had, not the time of the replay:
            // the pane records the moment it completed (a local time with milliseconds) ...
            *row("completed") << QStringLiteral("project=pA completed='%1'").arg(kEarlier)
                              << KyUndoRecord::completionChanged(t, QString(), kEarlierMoment.toLocalTime())
                              << QStringLiteral("pA|-|-|-|-") << QStringLiteral("pA|-|-|%1|-").arg(kEarlier) << true;
            // ... and a reopened task the stored text it had.
            *row("reopened") << QStringLiteral("project=pA")
                             << KyUndoRecord::completionChanged(t, kEarlier, QString())
                             << QStringLiteral("pA|-|-|%1|-").arg(kEarlier) << QStringLiteral("pA|-|-|-|-") << true;
            *row("moved, five fields") << QStringLiteral("project=pB")
                                       << KyUndoRecord::fromFields(1, t, QStringLiteral("nuprojects_uid"),
                                                                   QStringLiteral("pA"), QStringLiteral("pB"))
                                       << QStringLiteral("pA|-|-|-|-") << QStringLiteral("pB|-|-|-|-") << true;
            // Dropped on the Trash or on Completed: undo takes the mark back.
            *row("moved to the trash, five fields")
                << QStringLiteral("project=pA deleted_flag=1")
                << KyUndoRecord::fromFields(1, t, QStringLiteral("nuprojects_uid"), QStringLiteral("pA"),
                                            QStringLiteral("GLOBAL DELETED"))
                << QStringLiteral("pA|-|-|-|-") << QStringLiteral("pA|1|-|-|-") << true;
            *row("moved to completed, five fields")
                << QStringLiteral("project=pA completed='%1'").arg(kEarlier)
                << KyUndoRecord::fromFields(1, t, QStringLiteral("nuprojects_uid"), QStringLiteral("pA"),
                                            QStringLiteral("GLOBAL COMPLETED"))
                << QStringLiteral("pA|-|-|-|-") << QStringLiteral("pA|-|-|%1|-").arg(kNow) << true;
            // A type this program does not know changes stacks and nothing else.
            *row("unknown type") << QStringLiteral("project=pA")
                                 << KyUndoRecord::fromFields(3, t, QStringLiteral("name"), QStringLiteral("a"),
                                                             QStringLiteral("b"))
                                 << QStringLiteral("pA|-|-|-|-") << QStringLiteral("pA|-|-|-|-") << false;
        }
    }

    void roundTripByType()
    {
        QFETCH(QString, driver);
        QFETCH(QString, task);
        QFETCH(KyUndoRecord, record);
        QFETCH(QString, undone);
        QFETCH(QString, redone);
        QFETCH(bool, logged);

        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        MERIVON_FIXTURE(tdb.db(), QString::fromLatin1(kProjects) + QStringLiteral("task T  uid=T1 ") + task);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));

        KyUndoHistory history;
        QVERIFY(history.push(record));
        QVERIFY(history.canUndo());
        QVERIFY(!history.canRedo());

        KyUndoHistory::Step step = history.undo();
        QCOMPARE(step.outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(step.record.actionType(), record.actionType());
        QCOMPARE(state(tdb.db(), QStringLiteral("T1")), undone);
        QVERIFY(!history.canUndo());
        QCOMPARE(history.redoStack().size(), 1);
        const QStringList oneUpdate = logged ? QStringList{ logUpdate(QStringLiteral("T1")) } : QStringList();
        QCOMPARE(TestSql::changeLog(tdb.db()), oneUpdate);

        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        step = history.redo();
        QCOMPARE(step.outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(state(tdb.db(), QStringLiteral("T1")), redone);
        QCOMPARE(history.undoStack().size(), 1);
        QVERIFY(!history.canRedo());
        QCOMPARE(TestSql::changeLog(tdb.db()), oneUpdate);

        // Undo once more: the same state as the first undo, the record waits for redo.
        QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(state(tdb.db(), QStringLiteral("T1")), undone);
        QCOMPARE(history.redoStack().size(), 1);
    }

    // A move with sub-tasks is one step; each task goes back to its own project,
    // the dragged one at the top level, the sub-tasks below it.
    void moveWithSubtasksIsOneStep_data() { TestDatabase::addDriverColumn(); }
    void moveWithSubtasksIsOneStep()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), QString::fromLatin1(kProjects) + QStringLiteral(R"(
            task Parent  uid=P0 project=pA
            task Top  uid=T1 project=pA parent=P0
            task Sub one  uid=S1 project=pA parent=T1
            task Sub two  uid=S2 project=pC parent=T1 completed
        )"));
        const KyUndoRecord record = move(tdb.db(), QStringLiteral("pB"), { "T1", "S1", "S2" }, false);
        QCOMPARE(record.movedTasks().size(), 3);
        QCOMPARE(state(tdb.db(), QStringLiteral("S2")), QStringLiteral("pB|-|-|2026-01-01 10:00:00 +0000|T1"));
        QVERIFY(TestSql::clearChangeLog(tdb.db()));

        KyUndoHistory history;
        QVERIFY(history.push(record));
        const KyUndoHistory::Step step = history.undo();
        QCOMPARE(step.outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(state(tdb.db(), QStringLiteral("T1")), QStringLiteral("pA|-|-|-|-"));
        QCOMPARE(state(tdb.db(), QStringLiteral("S1")), QStringLiteral("pA|-|-|-|T1"));
        QCOMPARE(state(tdb.db(), QStringLiteral("S2")), QStringLiteral("pC|-|-|2026-01-01 10:00:00 +0000|T1"));
        QStringList touched = step.touchedProjects;
        touched.sort();
        QCOMPARE(touched, QStringList({ "pA", "pB", "pC" }));
        QStringList log = TestSql::changeLog(tdb.db());
        log.sort();
        QCOMPARE(log, QStringList({ logUpdate("S1"), logUpdate("S2"), logUpdate("T1") }));

        QCOMPARE(history.redo().outcome, KyUndoHistory::Outcome::Replayed);
        for (const char* uid : { "S1", "S2" })
            QCOMPARE(state(tdb.db(), QString::fromLatin1(uid)).section(QLatin1Char('|'), 0, 0), QStringLiteral("pB"));
        QCOMPARE(state(tdb.db(), QStringLiteral("S1")), QStringLiteral("pB|-|-|-|T1"));
    }

    // Marks a task had before the move come back as they were; a move out of the
    // Trash, which cleared both marks, gets them back on undo.
    void moveRestoresEarlierMarks_data() { TestDatabase::addDriverColumn(); }
    void moveRestoresEarlierMarks()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), QString::fromLatin1(kProjects) + QStringLiteral(R"(
            task Top  uid=T1 project=pA
            task Sub deleted before  uid=S1 project=pA parent=T1 deleted
            task Trashed  uid=T2 project=pA deleted completed
        )"));
        KyUndoHistory history;
        QVERIFY(history.push(move(tdb.db(), QStringLiteral("GLOBAL DELETED"), { "T1", "S1" }, false)));
        QCOMPARE(state(tdb.db(), QStringLiteral("T1")), QStringLiteral("pA|1|-|-|-"));
        QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(state(tdb.db(), QStringLiteral("T1")), QStringLiteral("pA|-|-|-|-"));
        QCOMPARE(state(tdb.db(), QStringLiteral("S1")), QStringLiteral("pA|1|-|-|T1"));

        QVERIFY(history.push(move(tdb.db(), QStringLiteral("pB"), { "T2" }, true)));
        QCOMPARE(state(tdb.db(), QStringLiteral("T2")), QStringLiteral("pB|-|-|-|-"));
        QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(state(tdb.db(), QStringLiteral("T2")), QStringLiteral("pA|1|-|2026-01-01 10:00:00 +0000|-"));
        QCOMPARE(history.redo().outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(state(tdb.db(), QStringLiteral("T2")), QStringLiteral("pB|-|-|-|-"));
    }

    // A task brought out of an archive list into the project it is already in, open and
    // out of the Trash (its flag stored as 0, as partners send it), is left as it is:
    // no write, no change-log row, no undo step.
    void moveOfLiveTaskIntoItsProjectWritesNothing_data() { TestDatabase::addDriverColumn(); }
    void moveOfLiveTaskIntoItsProjectWritesNothing()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), QString::fromLatin1(kProjects) + QStringLiteral(R"(
            task Top  uid=T1 project=pA
        )"));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("update nuitems set deleted_flag=0 where uid='T1'")));
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        TaskContextLinks links(tdb.db());
        TaskAttachmentStore attachments(tdb.db());
        TaskWriter writer(tdb.db(), links, attachments);
        const TaskWriter::Result done = writer.moveToList({ "T1", KySeenRow::Present }, { "pA", true, true, true });
        QVERIFY(done.ok);
        QVERIFY(done.undo.isEmpty());
        QVERIFY(done.changed.isEmpty());
        QCOMPARE(state(tdb.db(), QStringLiteral("T1")), QStringLiteral("pA|0|-|-|-"));
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList());
    }

    // A record whose task was removed meanwhile (the trash emptied) is dropped and
    // never replayed; undo goes on with the record below it.
    void recordOfRemovedTaskIsDropped_data() { TestDatabase::addDriverColumn(); }
    void recordOfRemovedTaskIsDropped()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), QString::fromLatin1(kProjects) + QStringLiteral(R"(
            task Kept  uid=T1 project=pA completed
            task Gone  uid=T2 project=pA deleted
            task Moved  uid=T3 project=pB
        )"));
        KyUndoHistory history;
        QVERIFY(history.push(KyUndoRecord::completionChanged(QStringLiteral("T1"), QString(), kEarlier)));
        QVERIFY(history.push(KyUndoRecord::taskDeleted(QStringLiteral("T2"))));
        QVERIFY(history.push(KyUndoRecord::fromFields(1, QStringLiteral("T2"), QStringLiteral("nuprojects_uid"),
                                                      QStringLiteral("pA"), QStringLiteral("pB"))));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("delete from nuitems where uid=?"), { QStringLiteral("T2") }));
        QVERIFY(TestSql::clearChangeLog(tdb.db()));

        const KyUndoHistory::Step step = history.undo();
        QCOMPARE(step.outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(step.dropped, 2);
        QCOMPARE(step.record.itemUID(), QStringLiteral("T1"));
        QCOMPARE(state(tdb.db(), QStringLiteral("T1")), QStringLiteral("pA|-|-|-|-"));
        QCOMPARE(state(tdb.db(), QStringLiteral("T2")), QStringLiteral("<no row>"));
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList{ logUpdate(QStringLiteral("T1")) });
        QVERIFY(!history.canUndo());
        QCOMPARE(history.redoStack().size(), 1);

        // Only dropped records: nothing happens at all.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("delete from nuitems where uid=?"), { QStringLiteral("T1") }));
        const KyUndoHistory::Step none = history.redo();
        QCOMPARE(none.outcome, KyUndoHistory::Outcome::Nothing);
        QCOMPARE(none.dropped, 1);
        QVERIFY(!history.canRedo());
        QVERIFY(!history.canUndo());

        // A move back into a project deleted meanwhile is dropped too; the task stays.
        QVERIFY(history.push(KyUndoRecord::fromFields(1, QStringLiteral("T3"), QStringLiteral("nuprojects_uid"),
                                                      QStringLiteral("pC"), QStringLiteral("pB"))));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("update nuprojects set deleted_flag=1 where uid=?"),
                              { QStringLiteral("pC") }));
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        QCOMPARE(history.undo().dropped, 1);
        QCOMPARE(state(tdb.db(), QStringLiteral("T3")), QStringLiteral("pB|-|-|-|-"));
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
    }

    // A sub-task removed meanwhile is left out; the rest of the move is taken back.
    void removedSubtaskIsLeftOut()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QString::fromLatin1(kProjects) + QStringLiteral(R"(
            task Top  uid=T1 project=pA
            task Sub  uid=S1 project=pA parent=T1
        )"));
        KyUndoHistory history;
        QVERIFY(history.push(move(tdb.db(), QStringLiteral("pB"), { "T1", "S1" }, false)));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("delete from nuitems where uid=?"), { QStringLiteral("S1") }));
        const KyUndoHistory::Step step = history.undo();
        QCOMPARE(step.outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(state(tdb.db(), QStringLiteral("T1")), QStringLiteral("pA|-|-|-|-"));
        QCOMPARE(history.redoStack().constLast().movedTasks().size(), 1);
    }

    // The database refuses: nothing changes, the record stays for another try.
    void refusedWriteKeepsTheRecord_data() { TestDatabase::addDriverColumn(); }
    void refusedWriteKeepsTheRecord()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), QString::fromLatin1(kProjects) + QStringLiteral(R"(
            task Top  uid=T1 project=pB deleted
        )"));
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        QVERIFY(TestSql::refuseWrites(tdb.db(), QStringLiteral("nuitems")));
        KyUndoHistory history;
        QVERIFY(history.push(KyUndoRecord::taskDeleted(QStringLiteral("T1"))));
        QVERIFY(history.push(KyUndoRecord::fromFields(1, QStringLiteral("T1"), QStringLiteral("nuprojects_uid"),
                                                      QStringLiteral("pA"), QStringLiteral("pB"))));
        for (int i = 0; i < 2; ++i) {
            const KyUndoHistory::Step step = history.undo();
            QCOMPARE(step.outcome, KyUndoHistory::Outcome::Failed);
            QCOMPARE(history.undoStack().size(), 2);
            QVERIFY(!history.canRedo());
        }
        QCOMPARE(state(tdb.db(), QStringLiteral("T1")), QStringLiteral("pB|1|-|-|-"));
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
    }

    // The task changed since the step was made. Found as the step would leave it
    // (taken out of the Trash before the undo of its deletion, by the user's own
    // Restore Item say, or completed again before the redo of its completion): nothing
    // is written and nothing is said, least of all that another program did it.
    // Changed otherwise by another program: the replay is refused with a message and
    // changes nothing. Either way the step is dropped (it can never be replayed as
    // made), and the step below it waits for the next Undo.
    void stepOfTaskChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("task");      // fixture attributes of T1 after the change
        QTest::addColumn<KyUndoRecord>("record");
        QTest::addColumn<bool>("redo");         // the step is undone first, then made again
        QTest::addColumn<QString>("meanwhile"); // what was set before the step
        QTest::addColumn<QString>("message");   // empty: nothing is said
        const QString t = QStringLiteral("T1");
        KyUndoRecord::MovedTask outOfTrash;
        outOfTrash.taskUid = t;
        outOfTrash.fromProject = QStringLiteral("pA");
        outOfTrash.restore = true;
        outOfTrash.stateKnown = true;
        outOfTrash.fromDeleted = 1;
        for (const QString& driver : TestDatabase::drivers()) {
            auto row = [&](const char* name) {
                return &(QTest::addRow("%s %s", name, qPrintable(driver)) << driver);
            };
            // Restore Item keeps the deletion time and sets the mark to 0.
            *row("undo a deletion, restored") << QStringLiteral("project=pA deleted deleted_dt=2026-03-01T08:00")
                                              << KyUndoRecord::taskDeleted(t) << false
                                              << QStringLiteral("deleted_flag=0") << QString();
            *row("undo a drop on the trash, restored")
                << QStringLiteral("project=pA deleted")
                << KyUndoRecord::fromFields(1, t, QStringLiteral("nuprojects_uid"), QStringLiteral("pA"),
                                            QStringLiteral("GLOBAL DELETED"))
                << false << QStringLiteral("deleted_flag=0") << QString();
            *row("redo a deletion, trashed") << QStringLiteral("project=pA deleted") << KyUndoRecord::taskDeleted(t)
                                             << true << QStringLiteral("deleted_flag=1") << QString();
            *row("redo a completion, completed again")
                << QStringLiteral("project=pA completed='%1'").arg(kEarlier)
                << KyUndoRecord::completionChanged(t, QString(), kEarlierMoment.toLocalTime()) << true
                << QStringLiteral("completed_dt='2026-02-02 08:00:00 +0000'") << QString();
            *row("undo a completion, reopened")
                << QStringLiteral("project=pA completed='%1'").arg(kEarlier)
                << KyUndoRecord::completionChanged(t, QString(), kEarlier) << false
                << QStringLiteral("completed_dt=null") << QString();
            *row("undo a reopening, completed again")
                << QStringLiteral("project=pA") << KyUndoRecord::completionChanged(t, kEarlier, QString()) << false
                << QStringLiteral("completed_dt='2026-02-02 08:00:00 +0000'") << QString();
            *row("undo a drag out of the trash, trashed")
                << QStringLiteral("project=pB") << KyUndoRecord::taskMoved(QStringLiteral("pB"), { outOfTrash })
                << false << QStringLiteral("deleted_flag=1") << QStringLiteral("moved to the Trash");
        }
    }
    void stepOfTaskChangedMeanwhile()
    {
        QFETCH(QString, task);
        QFETCH(KyUndoRecord, record);
        QFETCH(bool, redo);
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), QString::fromLatin1(kProjects) + QStringLiteral("task T  uid=T1 ") + task
                                      + QStringLiteral("\ntask Other  uid=T2 project=pA completed"));
        KyUndoHistory history;
        QVERIFY(history.push(KyUndoRecord::completionChanged(QStringLiteral("T2"), QString(), kEarlier)));
        QVERIFY(history.push(record));
        if (redo)
            QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("update nuitems set ") + meanwhile
                                            + QStringLiteral(" where uid='T1'")));
        const QString before = state(tdb.db(), QStringLiteral("T1"));
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        QSignalSpy refused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);

        const KyUndoHistory::Step step = redo ? history.redo() : history.undo();

        QCOMPARE(state(tdb.db(), QStringLiteral("T1")), before);
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        if (message.isEmpty()) {
            QCOMPARE(step.outcome, KyUndoHistory::Outcome::Nothing);
            QCOMPARE(step.dropped, 1);
            QCOMPARE(refused.count(), 0);
        } else {
            QCOMPARE(step.outcome, KyUndoHistory::Outcome::Failed);
            QCOMPARE(refused.count(), 1);
            QVERIFY2(refused.at(0).at(0).toString().contains(message), qPrintable(refused.at(0).at(0).toString()));
        }
        QVERIFY(!history.canRedo());
        QCOMPARE(history.undoStack().size(), 1);
        QCOMPARE(history.undoStack().constFirst().itemUID(), QStringLiteral("T2"));
        // The next Undo reaches the step below.
        QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(state(tdb.db(), QStringLiteral("T2")), QStringLiteral("pA|-|-|-|-"));
    }

    void pushRefusesRecordsWithoutTaskAndClearsRedo()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QString::fromLatin1(kProjects) + QStringLiteral("task T  uid=T1 project=pA deleted"));
        KyUndoHistory history;
        QVERIFY(!history.push(KyUndoRecord::taskDeleted(QString())));
        QVERIFY(!history.push(KyUndoRecord::taskMoved(QStringLiteral("pB"), {})));
        QVERIFY(!history.push(KyUndoRecord::fromFields(1, QStringLiteral("T1"), QStringLiteral("nuprojects_uid"),
                                                       QString(), QStringLiteral("pB"))));
        QVERIFY(!history.canUndo());

        QVERIFY(history.push(KyUndoRecord::taskDeleted(QStringLiteral("T1"))));
        QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
        QVERIFY(history.canRedo());
        QVERIFY(history.push(KyUndoRecord::completionChanged(QStringLiteral("T1"), QString(), kNow)));
        QVERIFY(!history.canRedo());
        QCOMPARE(history.redo().outcome, KyUndoHistory::Outcome::Nothing);
        history.clear();
        QVERIFY(!history.canUndo());
    }

    // The record the widgets hand over keeps its five fields, and a typed move its tasks.
    void recordsFromTheWidgetsObject()
    {
        const UndoRedoObject fields(2, QStringLiteral("T1"), QStringLiteral("deleted_flag"), QString(),
                                    QStringLiteral("1"));
        QCOMPARE(fields.record().type(), KyUndoRecord::Type::TaskDeleted);
        QCOMPARE(fields.record().itemUID(), QStringLiteral("T1"));

        KyUndoRecord::MovedTask top;
        top.taskUid = QStringLiteral("T1");
        top.fromProject = QStringLiteral("pA");
        KyUndoRecord::MovedTask sub = top;
        sub.taskUid = QStringLiteral("S1");
        sub.fromProject = QStringLiteral("pC");
        sub.clearParent = false;
        UndoRedoObject moved(KyUndoRecord::taskMoved(QStringLiteral("pB"), { top, sub }));
        QCOMPARE(moved.actionType(), int(UndoRedoObject::TaskMoved));
        QCOMPARE(moved.changedField(), QStringLiteral("nuprojects_uid"));
        QCOMPARE(moved.oldValue().toString(), QStringLiteral("pA"));
        QCOMPARE(moved.newValue().toString(), QStringLiteral("pB"));
        QCOMPARE(moved.record().movedTasks().size(), 2);
        QCOMPARE(moved.record().movedTasks().at(1).fromProject, QStringLiteral("pC"));
        QVERIFY(!moved.record().movedTasks().at(1).clearParent);
        // Changed to another task, the record no longer claims the old sub-tasks.
        moved.setItemUID(QStringLiteral("T9"));
        QCOMPARE(moved.record().movedTasks().size(), 1);
        QCOMPARE(moved.record().movedTasks().first().taskUid, QStringLiteral("T9"));

        const UndoRedoObject unknown(3, QStringLiteral("T1"), QString(), QString(), QString());
        QCOMPARE(unknown.record().type(), KyUndoRecord::Type::Other);
        QCOMPARE(unknown.record().actionType(), 3);
    }
};

MERIVON_TEST_MAIN(TestKyUndoHistory)
#include "tst_kyundohistory.moc"
