// What the change collector makes of the writes it is told of: each row once,
// each task's project and contexts before and after, the columns an update of a
// task's row changed, and nothing left of a transaction that was cleared.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "storage/kychangecollector.h"

namespace {

// T1's links carry the fixed uids L1 and L2 because the cases delete or repoint a link by its uid.
// T2 has no link, so its contexts print as nothing, and no task is linked to cErrands, so a link
// to it shows up as an addition. The expected strings below are written out against these uids.
const char* const kFixture = R"(
project Home  uid=pH
  task Paint  uid=T1
    link cPhone  uid=L1 role=''
    link cDesk  uid=L2 role=R
  task Sweep  uid=T2
project Work  uid=pW
context Phone  uid=cPhone
context Desk  uid=cDesk
context Errands  uid=cErrands
)";

// One write as the statement path makes it: the collector told before the
// statement (unless the change is logged after the caller's own statement),
// the statement, the collector told after.
struct Write
{
    QString changeType;
    QString table;
    QString uid;
    QString sql;
    QVariantList values;
    // When false, the collector first hears of the row after the statement has run, when the row
    // no longer shows its old values.
    bool toldBefore = true;
};

// The values are bound to the question marks in the order given. The write is told both before and
// after its statement unless loggedAfter() switches the first call off.
Write write(const char* changeType, const char* table, const char* uid, const char* sql,
            const QVariantList& values)
{
    return Write { QString::fromLatin1(changeType), QString::fromLatin1(table), QString::fromLatin1(uid),
                   QString::fromLatin1(sql), values, true };
}

// The write is taken by value, so a case can use moveT1 or linkT2 in this form while other cases
// keep the usual one.
Write loggedAfter(Write w)
{
    w.toldBefore = false;
    return w;
}

// A failed statement returns false before written() is called, so the collector has heard of the
// intention only. The tests stop at that point through their QVERIFY.
bool apply(KyChangeCollector& collector, const QSqlDatabase& db, const Write& w)
{
    // This has to come before the statement: once nuprojects_uid is overwritten, the project the
    // task came from can't be read from its row any more.
    if (w.toldBefore)
        collector.aboutToWrite(db, w.changeType, w.table, w.uid);
    if (!TestSql::exec(db, w.sql, w.values))
        return false;
    collector.written(db, w.changeType, w.table, w.uid);
    return true;
}

// One line per change: type table uid [task: project before>after contexts before>after]
// and, for an update that changed only columns, "columns" and their names.
QStringList lines(const KyChangeBatch& batch)
{
    QStringList out;
    for (const KyChange& c : batch.changes) {
        QString line = c.changeType + QLatin1Char(' ') + c.table + QLatin1Char(' ') + c.uid;
        // A row that belongs to no task ends after its uid, as in "UPDATE nuprojects pH".
        if (c.isTaskChange()) {
            // The lists are sorted as copies, since the batch is const and the expected strings
            // must not depend on the order in which the links were read. A state that does not
            // exist prints as nothing: a deleted T2 gives "[T2: pH> >]".
            QStringList before = c.contextsBefore;
            QStringList after = c.contextsAfter;
            before.sort();
            after.sort();
            // The five values go into one arg() call, which fills the markers in a single pass, so
            // a percent sign inside a value is not taken for a marker.
            line += QStringLiteral(" [%1: %2>%3 %4>%5]")
                        .arg(c.taskUid, c.projectBefore, c.projectAfter, before.join(QLatin1Char(',')),
                             after.join(QLatin1Char(',')));
        }
        // The dash tells an update that changed no column from a change that is not limited to
        // columns, which gets no suffix at all.
        if (c.columnsOnly)
            line += QStringLiteral(" columns ")
                + (c.changedColumns.isEmpty() ? QStringLiteral("-") : c.changedColumns.join(QLatin1Char(',')));
        out << line;
    }
    return out;
}

} // namespace

// QTest keeps each cell of a data table as a QVariant, so Write must be a known metatype for
// QList<Write> to be stored and fetched. The macro specialises a global template and therefore
// stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Write)

class TestKyChangeCollector : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row, not just once per test function, so no row sees
    // settings left by the one before.
    void init() { TestEnvironment::clearSettings(); }

    void whatTheWritesChanged_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QList<Write>>("writes");
        QTest::addColumn<QStringList>("expected");
        const Write moveT1 = write("UPDATE", "nuitems", "T1", "update nuitems set nuprojects_uid=? where uid=?",
                                   { "pW", "T1" });
        const Write renameT1 = write("UPDATE", "nuitems", "T1", "update nuitems set name=? where uid=?",
                                     { "Paint red", "T1" });
        const Write placeT1 = write("UPDATE", "nuitems", "T1", "update nuitems set location=? where uid=?",
                                    { "Shed", "T1" });
        const Write renameT2 = write("UPDATE", "nuitems", "T2", "update nuitems set name=? where uid=?",
                                     { "Sweep twice", "T2" });
        const Write unlinkL1 = write("DELETE", "nuitemcontext", "L1", "delete from nuitemcontext where uid=?", { "L1" });
        const Write linkT2 = write("INSERT", "nuitemcontext", "L9",
                                   "insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)",
                                   { "L9", "T2", "cErrands", "" });
        // The link keeps its uid and its task and only points elsewhere, so T1 loses cPhone and
        // gains cErrands in one change.
        const Write relinkL1 = write("UPDATE", "nuitemcontext", "L1",
                                     "update nuitemcontext set contextuid=? where uid=?", { "cErrands", "L1" });
        // T3 is not in the fixture, so both its project and its contexts before must come out
        // empty.
        const Write newT3 = write("INSERT", "nuitems", "T3", "insert into nuitems (uid, nuprojects_uid, name) values (?, ?, ?)",
                                  { "T3", "GLOBAL INBOX", "New" });
        const Write renameT3 = write("UPDATE", "nuitems", "T3", "update nuitems set name=? where uid=?",
                                     { "Newer", "T3" });
        const Write deleteT2 = write("DELETE", "nuitems", "T2", "delete from nuitems where uid=?", { "T2" });
        const Write renameHome = write("UPDATE", "nuprojects", "pH", "update nuprojects set name=? where uid=?",
                                       { "Garden", "pH" });
        // The statement itself does change T2. Only the uid told to the collector is empty, and
        // that alone must keep the change out of the batch.
        const Write noUid = write("UPDATE", "nuitems", "", "update nuitems set name=? where uid=?", { "x", "T2" });

        // The lines expected stand in the order of each row's first write, and every line of a
        // task shows the state after the last write. With renameT2, moveT1 and linkT2, the line
        // for T2's rename already ends in cErrands, and it has no columns suffix because the
        // contexts changed too. The move told only afterwards gives "pW>pW" and a dash, since the
        // old project was already gone.
        const QList<std::tuple<const char*, QList<Write>, QStringList>> cases {
            { "a task moved to another project", { moveT1 },
              { "UPDATE nuitems T1 [T1: pH>pW cDesk,cPhone>cDesk,cPhone] columns nuprojects_uid" } },
            { "two columns in two writes: one change naming both", { renameT1, placeT1 },
              { "UPDATE nuitems T1 [T1: pH>pH cDesk,cPhone>cDesk,cPhone] columns name,location" } },
            { "a value written again changes no column",
              { write("UPDATE", "nuitems", "T1", "update nuitems set name=? where uid=?", { "Paint", "T1" }) },
              { "UPDATE nuitems T1 [T1: pH>pH cDesk,cPhone>cDesk,cPhone] columns -" } },
            { "a link removed", { unlinkL1 }, { "DELETE nuitemcontext L1 [T1: pH>pH cDesk,cPhone>cDesk]" } },
            { "a link added", { linkT2 }, { "INSERT nuitemcontext L9 [T2: pH>pH >cErrands]" } },
            { "a link added, told only after", { loggedAfter(linkT2) },
              { "INSERT nuitemcontext L9 [T2: pH>pH >cErrands]" } },
            { "a link to another context", { relinkL1 },
              { "UPDATE nuitemcontext L1 [T1: pH>pH cDesk,cPhone>cDesk,cErrands]" } },
            { "a new task changed again is still new", { newT3, renameT3 },
              { "INSERT nuitems T3 [T3: >GLOBAL INBOX >]" } },
            { "a task deleted", { deleteT2 }, { "DELETE nuitems T2 [T2: pH> >]" } },
            { "a task changed, then deleted", { renameT2, deleteT2 }, { "DELETE nuitems T2 [T2: pH> >]" } },
            { "a task's change told only after its statement", { loggedAfter(moveT1) },
              { "UPDATE nuitems T1 [T1: pW>pW cDesk,cPhone>cDesk,cPhone] columns -" } },
            { "a task renamed and unlinked: contexts changed, no columns alone", { renameT1, unlinkL1 },
              { "UPDATE nuitems T1 [T1: pH>pH cDesk,cPhone>cDesk]",
                "DELETE nuitemcontext L1 [T1: pH>pH cDesk,cPhone>cDesk]" } },
            { "several tasks, each with its own states", { renameT2, moveT1, linkT2 },
              { "UPDATE nuitems T2 [T2: pH>pH >cErrands]",
                "UPDATE nuitems T1 [T1: pH>pW cDesk,cPhone>cDesk,cPhone] columns nuprojects_uid",
                "INSERT nuitemcontext L9 [T2: pH>pH >cErrands]" } },
            { "a row of no task", { renameHome }, { "UPDATE nuprojects pH" } },
            { "a write without a uid", { noUid }, {} },
        };
        // Every case runs on every driver, and the driver leads the row's name so that a failure
        // shows which database it came from.
        for (const QString& driver : TestDatabase::drivers()) {
            for (const auto& [name, writes, expected] : cases)
                QTest::newRow(qPrintable(driver + QLatin1Char(' ') + QLatin1String(name)))
                    << driver << writes << expected;
        }
    }
    void whatTheWritesChanged()
    {
        QFETCH(QList<Write>, writes);
        QFETCH(QStringList, expected);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        KyChangeCollector collector;
        for (const Write& w : writes)
            QVERIFY2(apply(collector, tdb.db(), w), qPrintable(w.sql));
        // Only the write without a uid may leave the collector empty. A value written again still
        // counts as a change, though it names no column.
        QCOMPARE(collector.isEmpty(), expected.isEmpty());
        QCOMPARE(lines(collector.take(tdb.db())), expected);
        // Taken once: the next transaction starts empty.
        QVERIFY(collector.isEmpty());
        QVERIFY(collector.take(tdb.db()).isEmpty());
    }

    // More tasks than one read of their states takes: each gets its own.
    void manyTasks_data() { TestDatabase::addDriverColumn(); }
    void manyTasks()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        const int tasks = 450;
        // One transaction spares a commit for each of the 450 inserts. The collector is not told
        // of these rows, so the moves below count as updates of existing tasks.
        QVERIFY(tdb.db().transaction());
        for (int i = 0; i < tasks; ++i) {
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("insert into nuitems (uid, nuprojects_uid, name) values (?, ?, ?)"),
                                  { QStringLiteral("M%1").arg(i), QStringLiteral("pH"), QStringLiteral("Many") }));
        }
        QVERIFY(tdb.db().commit());
        KyChangeCollector collector;
        for (int i = 0; i < tasks; ++i) {
            const QString uid = QStringLiteral("M%1").arg(i);
            QVERIFY(apply(collector, tdb.db(),
                          Write { QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid,
                                  QStringLiteral("update nuitems set nuprojects_uid=? where uid=?"),
                                  { QStringLiteral("pW"), uid }, true }));
        }
        // A single take() has to deliver the states of all 450 tasks, M0 to M449.
        const KyChangeBatch batch = collector.take(tdb.db());
        QCOMPARE(batch.changes.size(), tasks);
        // Position i must hold task M followed by i, so the order of the writes has to survive
        // however the states are read. A task missed by a read could not show both pH and pW.
        for (int i = 0; i < tasks; ++i) {
            const KyChange& change = batch.changes.at(i);
            QCOMPARE(change.taskUid, QStringLiteral("M%1").arg(i));
            QCOMPARE(change.projectBefore, QStringLiteral("pH"));
            QCOMPARE(change.projectAfter, QStringLiteral("pW"));
            QCOMPARE(change.changedColumns, QStringList { QStringLiteral("nuprojects_uid") });
        }
    }

    // A transaction rolled back leaves nothing behind: not its changes, nor the
    // states before that it read.
    void clearedForARollback_data() { TestDatabase::addDriverColumn(); }
    void clearedForARollback()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // QSqlDatabase is a handle, so this copy works on the same connection, and the rollback
        // undoes the writes made through it.
        QSqlDatabase db = tdb.db();
        KyChangeCollector collector;
        QVERIFY(db.transaction());
        // These two writes leave the collector with changes to two tables and with T1's state from
        // when it was still in pH.
        QVERIFY(apply(collector, db, write("UPDATE", "nuitems", "T1", "update nuitems set nuprojects_uid=? where uid=?",
                                           { "pW", "T1" })));
        QVERIFY(apply(collector, db, write("DELETE", "nuitemcontext", "L1", "delete from nuitemcontext where uid=?",
                                           { "L1" })));
        QVERIFY(db.rollback());
        // The database does not inform the collector of a rollback; this call is the only sign of
        // it that the collector gets here.
        collector.clear();
        QVERIFY(collector.isEmpty());
        QVERIFY(collector.take(db).isEmpty());

        // Meanwhile another program moves the task; the next transaction reads
        // its state before afresh.
        QVERIFY(TestSql::exec(db, QStringLiteral("update nuitems set nuprojects_uid=? where uid=?"), { "pW", "T1" }));
        QVERIFY(db.transaction());
        QVERIFY(apply(collector, db, write("UPDATE", "nuitems", "T1", "update nuitems set name=? where uid=?",
                                           { "Paint red", "T1" })));
        // The line proves both halves of the clearing. A state kept from the first transaction
        // would give "pH>pW", and a change kept from it would add a second line for L1. cPhone is
        // back on both sides because the rollback restored the link.
        QCOMPARE(lines(collector.take(db)),
                 QStringList { "UPDATE nuitems T1 [T1: pW>pW cDesk,cPhone>cDesk,cPhone] columns name" });
        QVERIFY(db.commit());
    }
};

MERIVON_TEST_MAIN(TestKyChangeCollector)
#include "tst_kychangecollector.moc"
