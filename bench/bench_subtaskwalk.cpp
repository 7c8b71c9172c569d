// Times the walk below a task (the list of every sub-task at every depth, as a
// task move uses it) on chains of sub-tasks against a plain read of the same
// rows, on an SQLite fixture database with as many unrelated tasks beside it.
//   bench_subtaskwalk [chain depths...]
#include "benchsupport.h"
#include "models/actionmodel.h"
#include "storage/dbhandler.h"
#include "storage/kysqlrunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <limits>

namespace {

// Builds a temporary database for each depth, loads a task model on it and times two calls of that
// model, the sub-task walk from C0 and a move that would make C0 a descendant of itself. Both are
// set against a plain query over the same chain, timed in the same loop. main() prints the
// headings once and then runs the depths in turn; they share nothing but this output stream.
QTextStream out(stdout);

// A chain C0 <- C1 <- ... of the given depth in project P, and as many top-level tasks in Q.
bool buildFixture(QSqlDatabase db, int depth)
{
    // One transaction spans all the inserts, so SQLite does not commit after each row; a depth of
    // 20000 writes 40000 rows.
    if (!db.transaction())
        return false;
    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, super_uid) values (?, ?, ?, ?)")))
        return false;
    for (int i = 0; i < depth; ++i) {
        insert.bindValue(0, QStringLiteral("C%1").arg(i));
        insert.bindValue(1, QStringLiteral("P"));
        insert.bindValue(2, QStringLiteral("chain %1").arg(i));
        // Row 0 gets a typed null and so has no parent; row 5 gets "C4", which the previous pass
        // has already inserted.
        insert.bindValue(3, i ? QVariant(QStringLiteral("C%1").arg(i - 1)) : QVariant(QMetaType::fromType<QString>()));
        if (!insert.exec())
            return false;
        insert.bindValue(0, QStringLiteral("O%1").arg(i));
        insert.bindValue(1, QStringLiteral("Q"));
        insert.bindValue(2, QStringLiteral("other %1").arg(i));
        insert.bindValue(3, QVariant(QMetaType::fromType<QString>()));
        if (!insert.exec())
            return false;
    }
    return db.commit();
}

// The rows the walk reports, read plainly by their project.
int plainRead(QSqlDatabase db)
{
    QSqlQuery query(db);
    // Forward-only lets Qt drop each row once it is passed instead of caching the result, which
    // keeps the baseline low.
    query.setForwardOnly(true);
    query.exec(QStringLiteral("select uid, super_uid from nuitems where nuprojects_uid='P'"));
    int rows = 0;
    while (query.next())
        ++rows;
    return rows;
}

// Keeps the fastest of five runs for each timing, while the row counts, the statement count and
// the refusal shown are those of the last run.
void runDepth(int depth)
{
    QTemporaryDir dir;
    QSqlDatabase db = BenchSupport::openFixtureDatabase(dir.filePath(QStringLiteral("bench.sqlite")), out);
    if (!db.isValid())
        return;
    if (!buildFixture(db, depth)) {
        out << "fixture failed: " << db.lastError().text() << Qt::endl;
        return;
    }
    {
        // The model lives in this inner block so that it is destroyed before the database is
        // closed below.
        TaskListParams chain;
        // The model lists project Q, while the walk and the move work on the chain in P.
        chain.listUID = QStringLiteral("Q");
        chain.structure = TaskListParams::Flat;
        chain.protectionLevel = 5;
        ActionModel model(db, chain);
        qint64 bestWalk = std::numeric_limits<qint64>::max();
        qint64 bestRefusal = std::numeric_limits<qint64>::max();
        qint64 bestPlain = std::numeric_limits<qint64>::max();
        int walked = 0;
        int plainRows = 0;
        quint64 statements = 0;
        bool refused = false;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            const quint64 before = KySqlRunner::statementCount();
            t.start();
            walked = model.getSubtasksUIDListForTaskUID(QStringLiteral("C0")).size();
            bestWalk = qMin(bestWalk, t.nsecsElapsed());
            // Taken before the move is tried, so the difference covers the walk's statements
            // alone.
            statements = KySqlRunner::statementCount() - before;

            // The move that would close a cycle: the deepest task as the parent of the top one.
            t.restart();
            // With depth 3 this asks for C2 as the parent of C0, though C2 already hangs below C0
            // through C1. A false return counts as refused.
            refused = !model.setSuperUIDForUID(QStringLiteral("C%1").arg(depth - 1), QStringLiteral("C0"));
            bestRefusal = qMin(bestRefusal, t.nsecsElapsed());

            t.restart();
            plainRows = plainRead(db);
            bestPlain = qMin(bestPlain, t.nsecsElapsed());
        }
        // The floor of 1 ns keeps the division defined. A walk of 6 ms against a plain read of 2
        // ms gives 3.00.
        const double walkRatio = double(bestWalk) / double(qMax<qint64>(1, bestPlain));
        const double refusalRatio = double(bestRefusal) / double(qMax<qint64>(1, bestPlain));
        // Nanoseconds divided by 1e6 give milliseconds. The plain count includes C0 itself, so it
        // equals the depth.
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                   .arg(depth, 8)
                   .arg(QStringLiteral("%1/%2").arg(walked).arg(plainRows), 13)
                   .arg(bestWalk / 1e6, 9, 'f', 1)
                   .arg(bestRefusal / 1e6, 11, 'f', 1)
                   .arg(bestPlain / 1e6, 9, 'f', 1)
                   .arg(statements, 11)
                   .arg(refused ? QStringLiteral("refused") : QStringLiteral("NOT REFUSED"), 12);
        out << "figure subtask_walk_" << depth << ": ratio " << QString::number(walkRatio, 'f', 2)
            << ", target at most 10\n";
        out << "figure cycle_refusal_" << depth << ": ratio " << QString::number(refusalRatio, 'f', 2)
            << ", target at most 10\n";
    }
    out.flush();
    BenchSupport::closeFixtureDatabase(db);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> depths;
    for (int i = 1; i < argc; ++i)
        depths << QString::fromLocal8Bit(argv[i]).toInt();
    if (depths.isEmpty())
        depths = {2000, 20000};
    out << "Sub-task walk below the top of a chain, and the refused move that would close a cycle,\n"
           "against a plain read of the chain's rows (best of 5). rows: walked / read plainly.\n";
    // The widths repeat those of the result rows in runDepth(); change both together or the
    // columns shift.
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
               .arg("depth", 8).arg("rows", 13).arg("walk ms", 9).arg("refusal ms", 11).arg("plain ms", 9)
               .arg("statements", 11).arg("move", 12);
    for (int depth : depths)
        runDepth(depth);
    return 0;
}
