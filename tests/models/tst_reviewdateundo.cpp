// Undo and redo of review dates that one command gave to several tasks: the
// stored texts come back exactly, every task or none, each with its change-log row.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/kyundohistory.h"
#include "storage/undoredoobject.h"

namespace {

// T1's text carries its own offset and T2 has no review date. T3 is named in no record here, so a
// change to its date would show that a replay touched more than its tasks.
const char kTasks[] = R"(
    project Home  uid=pH
      task Call Anna  uid=T1 review='2026-12-16 09:00:00 +0100'
      task Water plants  uid=T2
      task Pay rent  uid=T3 review=2026-12-20T08:00
)";

// Already in UTC form, so the text read back after a redo can equal it exactly. T1's earlier date,
// 09:00 at +0100, comes back as 08:00 at +0000.
const QString kTomorrow = QStringLiteral("2026-12-17 09:37:12 +0000");

// A NULL date reads as the text "<null>", which keeps it apart from the empty string that value(0)
// yields when no row matches.
QString review(QSqlDatabase db, const QString& uid)
{
    return TestSql::column(db, QStringLiteral("select review_dt from nuitems where uid=?"), { uid }).value(0);
}

// A typed null: isNull() holds for it, so "had no review date" stays distinct from an empty text.
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// Tomorrow for T1 and T2, as the reschedule bar stores it.
KyUndoRecord rescheduled(QSqlDatabase db)
{
    // Plain SQL puts the rows in the state that the record's after values name, so an undo has
    // something to take back.
    for (const char* uid : { "T1", "T2" })
        TestSql::exec(db, QStringLiteral("update nuitems set review_dt=? where uid=?"), { kTomorrow, uid });
    // Each entry is task, text before, text after. T1's before value keeps the +0100 offset.
    return KyUndoRecord::reviewDatesChanged({ { "T1", QStringLiteral("2026-12-16 09:00:00 +0100"), kTomorrow },
                                              { "T2", nullText(), kTomorrow } });
}

QString logUpdate(const QString& uid)
{
    return TestSql::logEntry(QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid);
}

} // namespace

// Tests that compare the change log empty it just before the replay, so the rows found there come
// from that undo or redo alone.
class TestReviewDateUndo : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }

    void undoPutsBackEveryDateAsItWasStored_data() { TestDatabase::addDriverColumn(); }
    void undoPutsBackEveryDateAsItWasStored()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, QString::fromLatin1(kTasks));
        KyUndoHistory history;
        QVERIFY(history.push(rescheduled(db)));
        QVERIFY(TestSql::clearChangeLog(db));

        KyUndoHistory::Step step = history.undo();
        QCOMPARE(step.outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(step.record.type(), KyUndoRecord::Type::ReviewDateChanged);
        // Written by a partner with its own offset: it comes back at the same instant,
        // kept in UTC like every task date.
        QCOMPARE(review(db, "T1"), QStringLiteral("2026-12-16 08:00:00 +0000"));
        // The column must be NULL again, not an empty text.
        QCOMPARE(review(db, "T2"), QStringLiteral("<null>"));
        QCOMPARE(review(db, "T3"), QStringLiteral("2026-12-20 08:00:00 +0000"));
        // The order counts: one row for each task, in the record's order, and none for T3.
        QCOMPARE(TestSql::changeLog(db), QStringList({ logUpdate("T1"), logUpdate("T2") }));

        // Otherwise the undo's two rows would stand before the redo's two in the next comparison.
        QVERIFY(TestSql::clearChangeLog(db));
        step = history.redo();
        QCOMPARE(step.outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(review(db, "T1"), kTomorrow);
        QCOMPARE(review(db, "T2"), kTomorrow);
        QCOMPARE(TestSql::changeLog(db), QStringList({ logUpdate("T1"), logUpdate("T2") }));
        // The redo hands the record back to the undo stack, so it can be undone again.
        QCOMPARE(history.undoStack().size(), 1);
        QVERIFY(history.redoStack().isEmpty());
    }

    void aTaskThatIsGoneIsLeftOut_data() { TestDatabase::addDriverColumn(); }
    void aTaskThatIsGoneIsLeftOut()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, QString::fromLatin1(kTasks));
        KyUndoHistory history;
        QVERIFY(history.push(rescheduled(db)));
        // Deleted after the push, so the record still names a task that no longer exists.
        QVERIFY(TestSql::exec(db, QStringLiteral("delete from nuitems where uid=?"), { "T1" }));
        QVERIFY(TestSql::clearChangeLog(db));

        // One remaining task is enough for Replayed.
        QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Replayed);
        QCOMPARE(review(db, "T2"), QStringLiteral("<null>"));
        QCOMPARE(TestSql::changeLog(db), QStringList({ logUpdate("T2") }));
        // With no task left the record is dropped, and nothing is written.
        QVERIFY(TestSql::exec(db, QStringLiteral("delete from nuitems where uid=?"), { "T2" }));
        QVERIFY(TestSql::clearChangeLog(db));
        const KyUndoHistory::Step step = history.redo();
        QCOMPARE(step.outcome, KyUndoHistory::Outcome::Nothing);
        QCOMPARE(step.dropped, 1);
        QCOMPARE(TestSql::changeLog(db), QStringList());
    }

    void aRefusedWriteTakesNothingBack_data() { TestDatabase::addDriverColumn(); }
    void aRefusedWriteTakesNothingBack()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, QString::fromLatin1(kTasks));
        KyUndoHistory history;
        QVERIFY(history.push(rescheduled(db)));
        // The log table refuses, not nuitems, so the date updates could succeed by themselves.
        // Finding both dates unchanged shows that dates and log rows stand or fall together.
        QVERIFY(TestSql::refuseWrites(db, QStringLiteral("nusynclog")));

        QCOMPARE(history.undo().outcome, KyUndoHistory::Outcome::Failed);
        QCOMPARE(review(db, "T1"), kTomorrow);
        QCOMPARE(review(db, "T2"), kTomorrow);
        // The record stays on the stack after a failure, so the undo can be tried again.
        QCOMPARE(history.undoStack().size(), 1);
    }

    // The record survives the hand-over through the widgets' undo object.
    void theUndoObjectCarriesEveryTask()
    {
        // "a" and "b" are not dates, so this also shows that the texts are carried as given.
        const QList<KyUndoRecord::DateChange> changes = { { "T1", QStringLiteral("a"), QStringLiteral("b") },
                                                          { "T2", nullText(), QStringLiteral("b") } };
        const UndoRedoObject object(KyUndoRecord::reviewDatesChanged(changes));
        QCOMPARE(object.actionType(), int(UndoRedoObject::ReviewDateChanged));
        QCOMPARE(object.changedField(), QStringLiteral("review_dt"));
        // The object's single-field getters cannot describe two tasks, so the whole list has to
        // come back through record().
        const KyUndoRecord record = object.record();
        QCOMPARE(record.type(), KyUndoRecord::Type::ReviewDateChanged);
        QCOMPARE(record.dateChanges().size(), 2);
        QCOMPARE(record.dateChanges().at(1).taskUid, QStringLiteral("T2"));
        QVERIFY(record.dateChanges().at(1).before.isNull());
        QVERIFY(record.isValid());
        // From the five fields alone: one task.
        const KyUndoRecord single = KyUndoRecord::fromFields(8, "T9", "review_dt", QString(), QStringLiteral("b"));
        QCOMPARE(single.dateChanges().size(), 1);
        QVERIFY(single.isValid());
        // A record without changes has nothing to replay and counts as invalid.
        QVERIFY(!KyUndoRecord::reviewDatesChanged({}).isValid());
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
MERIVON_TEST_MAIN(TestReviewDateUndo)
#include "tst_reviewdateundo.moc"
