// Builds a library of 1,000 projects (nested up to four levels), 200 contexts
// and 100,000 tasks in a temporary SQLite file, then times the library tree
// (with every count) and the context list against one grouped count query
// over the same data, and counts the SQL statements each build runs; on the
// file without planner statistics and with them.
//
// Run by hand with --deep-chain [N] it builds N projects and N contexts nested
// in one chain (100,000 by default) and times loading, walking and tearing
// down both trees against the raw read of the same rows.
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

#include "benchsupport.h"
#include "models/contextmodel.h"
#include "models/projectmodel.h"
#include "storage/dbhandler.h"

namespace {

using namespace BenchSupport;

// Record identifiers as the program makes them: creation time in UTC, then the
// host; rows made one after the other get rising identifiers.
qint64 s_made = 0;
// Context links inserted by the latest buildFixture(), which sets it back to 0 first; measure()
// prints it.
int s_links = 0;
// Adds one millisecond per call to a fixed start, so the first result is "2025-06-01 08:00:00 001
// +0000/bench-host". The counter is shared by all tables and is not reset between fixtures. The
// fields are zero-padded, so comparing the texts gives the order of creation, which the max(uid)
// query in measure() relies on.
QString newUID()
{
    static const QDateTime base(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC);
    return base.addMSecs(++s_made).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss zzz")) + QStringLiteral(" +0000/bench-host");
}

// Runs a prepared insert with the values bound so far and prints the database's error if it fails.
// Running it also sets the positional binding back to the first placeholder, so callers can go on
// with addBindValue() for the next row.
bool check(QSqlQuery& query)
{
    if (query.exec())
        return true;
    std::fprintf(stderr, "fixture: %s\n", qPrintable(query.lastError().text()));
    return false;
}

// Fills projects, then contexts, then tasks with their links, because tasks and links draw their
// targets from the identifier lists the earlier loops collect. Gives up with false at the first
// insert that fails.
bool buildFixture(QSqlDatabase db, int projects, int contexts, int tasks)
{
    DBHandler handler;
    if (!handler.createSQLiteTablesOnConnection(db) || !handler.preloadTablesOnConnection(db))
        return false;
    // The fixed seed makes each run of the benchmark build the same data for the same sizes.
    // Adding, removing or reordering a draw below changes everything drawn after it, and so the
    // figures.
    QRandomGenerator random(20261214);
    // One transaction around all inserts: without it SQLite would commit each row on its own, and
    // building 100,000 tasks would take far longer.
    db.transaction();

    QSqlQuery project(db);
    project.prepare(QStringLiteral("insert into nuprojects (uid, name, super_uid, category, flagged, status,"
                                   " runstatus, task_priority, task_type, protectionlevel) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QStringList projectUIDs;
    QList<int> depth;
    for (int i = 0; i < projects; ++i) {
        // A null string variant is stored as SQL NULL, which marks a project without a parent.
        QVariant parent(QMetaType(QMetaType::QString));
        int level = 0;
        // Roughly a quarter at the top; the others under an earlier project of depth below four.
        if (i > 10 && random.bounded(4) != 0) {
            // Drawn from 0 to i - 1, so the parent already has its identifier and depth recorded
            // and no cycle can arise.
            const int p = random.bounded(i);
            // A drawn parent at depth 3 is refused and the project stays at the top, so levels run
            // from 0 to 3. A parent at depth 2 gives level 3, the deepest there is.
            if (depth.at(p) < 3) {
                parent = projectUIDs.at(p);
                level = depth.at(p) + 1;
            }
        }
        projectUIDs << newUID();
        // Kept in step with projectUIDs: the same index gives a project's identifier and its
        // depth.
        depth << level;
        // The values are bound by position, so these ten calls must keep the order of the column
        // list in the statement.
        project.addBindValue(projectUIDs.last());
        project.addBindValue(QStringLiteral("Project %1").arg(i));
        project.addBindValue(parent);
        project.addBindValue(random.bounded(3));
        project.addBindValue(random.bounded(2));
        project.addBindValue(random.bounded(3));
        project.addBindValue(random.bounded(4));
        project.addBindValue(random.bounded(4));
        project.addBindValue(random.bounded(3));
        // About one project in twenty gets protection level 3, the others 0.
        project.addBindValue(random.bounded(20) == 0 ? 3 : 0);
        if (!check(project))
            return false;
    }
    // Added only after the loop, so the inbox can receive tasks but is never drawn as a parent; it
    // has no entry in depth. With 1,000 projects a task's home is drawn from 1,001 identifiers.
    projectUIDs << QStringLiteral("GLOBAL INBOX");

    QSqlQuery context(db);
    context.prepare(QStringLiteral("insert into nucontexts (uid, subject, super_uid) values (?, ?, ?)"));
    QStringList contextUIDs;
    for (int i = 0; i < contexts; ++i) {
        QVariant parent(QMetaType(QMetaType::QString));
        // Contexts 0 to 20 stay at the top, and later ones go under one of the first twenty about
        // half the time. Those twenty have no parent, so contexts nest two levels at most, and a
        // fixture of five contexts is flat.
        if (i > 20 && random.bounded(2) == 0)
            parent = contextUIDs.at(random.bounded(20));
        contextUIDs << newUID();
        context.addBindValue(contextUIDs.last());
        context.addBindValue(QStringLiteral("Context %1").arg(i));
        context.addBindValue(parent);
        if (!check(context))
            return false;
    }

    QSqlQuery task(db);
    task.prepare(QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, priority, completed_dt, deleted_flag,"
                                " task_type, protectionlevel, created_dt) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery link(db);
    link.prepare(QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)"));
    // Two of the six entries hold no letter, so about a third of the links carry no role.
    const QStringList roles = { QString(), QString(), QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("I") };
    s_links = 0;
    for (int i = 0; i < tasks; ++i) {
        const QString taskUID = newUID();
        // A single draw decides both columns, so no task is completed and deleted at once: 0 to 14
        // is completed, 15 to 19 deleted, and 20 to 99, about 80 in 100, leaves both null.
        const int state = random.bounded(100);
        task.addBindValue(taskUID);
        task.addBindValue(projectUIDs.at(random.bounded(int(projectUIDs.size()))));
        task.addBindValue(QStringLiteral("Task %1 with a name of ordinary length").arg(i));
        task.addBindValue(random.bounded(4));
        task.addBindValue(state < 15 ? QVariant(QStringLiteral("2026-01-02 10:00:00 +0000")) : QVariant(QMetaType(QMetaType::QString)));
        task.addBindValue(state >= 15 && state < 20 ? QVariant(1) : QVariant(QMetaType(QMetaType::Int)));
        task.addBindValue(random.bounded(3));
        // One task in ten gets a level from 0 to 5; the others keep null, which the count query
        // treats like level 0.
        task.addBindValue(random.bounded(10) == 0 ? QVariant(random.bounded(6)) : QVariant(QMetaType(QMetaType::Int)));
        task.addBindValue(QStringLiteral("2026-01-01 09:00:00 +0000"));
        if (!check(task))
            return false;
        const int linkCount = random.bounded(3); // 0, 1 or 2 context links
        for (int l = 0; l < linkCount; ++l) {
            link.addBindValue(newUID());
            ++s_links;
            link.addBindValue(taskUID);
            // Each link draws its context independently, so a task's two links can name the same
            // one; they still differ in their own identifier.
            link.addBindValue(contextUIDs.at(random.bounded(int(contextUIDs.size()))));
            link.addBindValue(roles.at(random.bounded(int(roles.size()))));
            if (!check(link))
                return false;
        }
    }
    return db.commit();
}

// First column of the first row as text. A failed statement, an empty result and a NULL value all
// give an empty string, so the caller cannot tell them apart.
QString scalarText(QSqlDatabase db, const QString& sql)
{
    QSqlQuery query(db);
    return (query.exec(sql) && query.next()) ? query.value(0).toString() : QString();
}

// The raw read the program's counts stand for: open tasks per project, grouped by the database.
qint64 groupedCountQuery(QSqlDatabase db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select nuprojects_uid, count(*) from nuitems where"
                                 " (deleted_flag=0 or deleted_flag is null) and completed_dt is null"
                                 " and (protectionlevel is null or protectionlevel <= ?) group by nuprojects_uid"));
    // Keeps tasks whose level is null or 0. Of the fixture's open tasks that is 9 in 10 plus a
    // sixth of the remaining tenth, so about 73,000 of 100,000 tasks are counted.
    query.addBindValue(0);
    qint64 total = 0;
    if (query.exec()) {
        while (query.next())
            total += query.value(1).toLongLong();
    }
    return total;
}

// Takes a copy because it sorts. The list must not be empty; of 7 values it returns the fourth,
// and of an even number the upper of the two middle ones.
double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Results for one fixture in one planner statistics state. The times and the ratio are medians
// over the recorded runs, while statements and rows are those of the last run.
struct Figures
{
    double projectModelMs = 0;
    double contextModelMs = 0;
    double groupedQueryMs = 0;
    qint64 projectStatements = 0;
    qint64 contextStatements = 0;
    int projectRows = 0;
    int contextRows = 0;
    double ratio = 0;
};

// Rows below parent, counted without recursion (the chain is deep).
int countRows(const QAbstractItemModel& model, const QModelIndex& parent)
{
    int rows = 0;
    // Used as a stack, since the order of visits does not matter for a count. In a chain it never
    // holds more than one index, however deep the nesting.
    QList<QModelIndex> pending { parent };
    while (!pending.isEmpty()) {
        const QModelIndex index = pending.takeLast();
        const int count = model.rowCount(index);
        rows += count;
        for (int i = 0; i < count; ++i)
            pending << model.index(i, 0, index);
    }
    return rows;
}

// The raw read the chain's loads stand for: every row with its parent link.
qint64 rawChainRead(QSqlDatabase db, const QString& table)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    qint64 rows = 0;
    // A table name cannot be a bound value in SQL, so it is put into the text; callers pass fixed
    // names. A failing statement counts as 0 rows.
    if (query.exec(QStringLiteral("select uid, super_uid from %1").arg(table))) {
        while (query.next())
            ++rows;
    }
    return rows;
}

// Fills both tables with one chain each, prints the timings and returns true only if the models
// show the whole chain. The caller removes the connection afterwards, once this function's handle
// is gone.
bool measureDeepChain(const QString& file, int depth)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("MASTER"));
    db.setDatabaseName(file);
    DBHandler handler;
    if (!db.open() || !handler.createSQLiteTablesOnConnection(db) || !handler.preloadTablesOnConnection(db)) {
        std::fprintf(stderr, "the chain fixture could not be built\n");
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    db.transaction();
    const QStringList statements = { QStringLiteral("insert into nuprojects (uid, name, super_uid) values (?, ?, ?)"),
                                     QStringLiteral("insert into nucontexts (uid, subject, super_uid) values (?, ?, ?)") };
    // Both statements take identifier, label and parent in the same order, so one loop serves both
    // tables, which get the same identifiers.
    for (const QString& sql : statements) {
        QSqlQuery insert(db);
        insert.prepare(sql);
        QString parent;
        for (int i = 0; i < depth; ++i) {
            const QString uid = QStringLiteral("chain %1").arg(i, 7, 10, QLatin1Char('0'));
            insert.addBindValue(uid);
            insert.addBindValue(QStringLiteral("Level %1").arg(i));
            // Only the first row finds parent empty and becomes the top; each later row hangs
            // below the one inserted just before it.
            insert.addBindValue(parent.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(parent));
            if (!check(insert))
                return false;
            parent = uid;
        }
    }
    db.commit();
    std::printf("chain fixture: %d nested projects and %d nested contexts built in %lld ms\n", depth, depth,
                timer.elapsed());

    // Must be formatted as in the insert loop, or the look-ups below miss. For a depth of 100,000
    // the ends are "chain 0000000" and "chain 0099999".
    const QString top = QStringLiteral("chain %1").arg(0, 7, 10, QLatin1Char('0'));
    const QString tip = QStringLiteral("chain %1").arg(depth - 1, 7, 10, QLatin1Char('0'));
    timer.restart();
    const qint64 rawRows = rawChainRead(db, QStringLiteral("nuprojects")) + rawChainRead(db, QStringLiteral("nucontexts"));
    const double rawMs = timer.nsecsElapsed() / 1e6;
    {
        timer.restart();
        // Created on the heap so that its destruction can be timed on its own by the delete below.
        auto* model = new ProjectModel(db, QString(), QString(), 0);
        const double loadMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        const bool found = model->indexForUID(tip).isValid();
        const double findMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        const int below = int(model->getSubprojectUIDListForProjectUID(top).size());
        const double walkMs = timer.nsecsElapsed() / 1e6;
        // Counted between two timings, so the walk over the rows enters neither.
        const int rows = countRows(*model, QModelIndex());
        timer.restart();
        delete model;
        const double teardownMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        ContextModel contexts(db, QString(), QString(), nullptr, ContextModel::ItemContexts);
        const double contextMs = timer.nsecsElapsed() / 1e6;
        std::printf("chain of %d: raw read of both tables %.1f ms (%lld rows)\n", depth, rawMs, rawRows);
        std::printf("  ProjectModel load:             %8.1f ms  (%d rows)\n", loadMs, rows);
        std::printf("  indexForUID of the deepest:    %8.1f ms  (%s)\n", findMs, found ? "found" : "NOT FOUND");
        std::printf("  sub-projects of the top:       %8.1f ms  (%d uids)\n", walkMs, below);
        std::printf("  ProjectModel teardown:         %8.1f ms\n", teardownMs);
        // The level printed is that of the last row, or -1 when the model is empty.
        std::printf("  ContextModel load:             %8.1f ms  (%d rows, deepest level %d)\n", contextMs,
                    contexts.rowCount(),
                    contexts.rowCount() > 0
                        ? contexts.index(contexts.rowCount() - 1, 0).data(ContextModel::LevelRole).toInt()
                        : -1);
        // The top does not count among its own sub-projects, so a chain of 100,000 must give
        // 99,999 there. The context model must show all 100,000 as rows without a parent index,
        // the nesting being told by LevelRole.
        if (!found || below != depth - 1 || contexts.rowCount() != depth)
            return false;
    }
    // Both models are destroyed by now, one by the delete and the other at the end of the block,
    // so neither outlives the open connection.
    db.close();
    return true;
}

// Times both builds against the grouped query, run after run.
void measureBuilds(QSqlDatabase db, const QString& taskUID, int runs, Figures* figures)
{
    QList<double> projectTimes, contextTimes, queryTimes, ratios;
    // Makes runs + 1 passes. Pass 0 is left out of the times, so runs must be at least 1 for the
    // medians to have a value.
    for (int run = 0; run <= runs; ++run) { // run 0 warms the page cache
        // Each run times the query and both builds back to back, so that
        // its ratio compares them under the same load.
        QElapsedTimer timer;
        timer.start();
        groupedCountQuery(db);
        const double queryMs = timer.nsecsElapsed() / 1e6;
        resetStatementCount();
        timer.restart();
        {
            ProjectModel model(db, QString(), QString(), 0);
            // The time is taken first and the statement count next, before countRows() walks the
            // model, so the walk affects neither figure.
            const qint64 elapsed = timer.nsecsElapsed();
            figures->projectStatements = statementCount();
            figures->projectRows = countRows(model, QModelIndex());
            if (run > 0)
                projectTimes << elapsed / 1e6;
        }
        // Also drops whatever ran while the project model was walked and destroyed, leaving the
        // context build to be counted alone.
        resetStatementCount();
        timer.restart();
        {
            ContextModel model(db, taskUID, QString(), nullptr, ContextModel::ItemContexts);
            const qint64 elapsed = timer.nsecsElapsed();
            figures->contextStatements = statementCount();
            figures->contextRows = model.rowCount();
            if (run > 0)
                contextTimes << elapsed / 1e6;
        }
        if (run > 0) {
            queryTimes << queryMs;
            // Uses this pass's own times: builds of 40 and 20 ms against a query of 30 ms give
            // 2.0.
            ratios << (projectTimes.last() + contextTimes.last()) / queryMs;
        }
    }
    figures->projectModelMs = medianOf(projectTimes);
    figures->contextModelMs = medianOf(contextTimes);
    figures->groupedQueryMs = medianOf(queryTimes);
    // The median of the per-run ratios, which can differ from the ratio of the three medians
    // above, as those may come from different runs.
    figures->ratio = medianOf(ratios);
}

// Builds the fixture, then measures on it without planner statistics and with them.
bool measure(const QString& file, int projects, int contexts, int tasks, int runs, Figures figures[2])
{
    QElapsedTimer fixtureTimer;
    fixtureTimer.start();
    {
        // The handle lives in this inner block because Qt expects no QSqlDatabase object to be
        // using a connection when it is removed by name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("MASTER"));
        db.setDatabaseName(file);
        if (!db.open() || !buildFixture(db, projects, contexts, tasks)) {
            std::fprintf(stderr, "the fixture could not be built\n");
            return false;
        }
        std::printf("fixture: %d projects, %d contexts, %d tasks, %d context links built in %lld ms\n", projects,
                    contexts, tasks, s_links, fixtureTimer.elapsed());
        if (!installStatementCounter(db)) {
            std::fprintf(stderr, "the statement counter could not be installed\n");
            return false;
        }
        // The highest identifier belongs to the task inserted last, so the context model is built
        // for the same task in each run.
        const QString taskUID = scalarText(db, QStringLiteral("select max(uid) from nuitems"));
        QTextStream err(stderr);
        for (bool statistics : plannerStatisticsStates()) {
            if (!setPlannerStatistics(db, statistics, err))
                return false;
            // Index 1 holds the figures with statistics and index 0 those without; main() reads
            // the array the same way.
            measureBuilds(db, taskUID, runs, &figures[statistics ? 1 : 0]);
        }
        db.close();
    }
    // Frees the name, so that the next call can register the connection again for another file.
    QSqlDatabase::removeDatabase(QStringLiteral("MASTER"));
    return true;
}

} // namespace

// Exit codes: 0 when the targets are met or the chain checks hold, 1 when a fixture or its set-up
// fails, 2 when a target or a chain check is missed.
int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which picks the platform plugin; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    const QStringList args = app.arguments();
    const qsizetype chainArg = args.indexOf(QStringLiteral("--deep-chain"));
    if (chainArg >= 0) {
        // A missing number gives the default at once; text that is no number reads as 0 and, like
        // 1 or a negative value, is replaced by 100,000 in the call below.
        const int depth = chainArg + 1 < args.size() ? args.at(chainArg + 1).toInt() : 100000;
        const bool ok = measureDeepChain(dir.filePath(QStringLiteral("chain.mvl")), depth > 1 ? depth : 100000);
        QSqlDatabase::removeDatabase(QStringLiteral("MASTER"));
        return ok ? 0 : 2;
    }

    // The small library serves only for comparing statement counts; its times are not printed or
    // judged.
    Figures small[2];
    if (!measure(dir.filePath(QStringLiteral("small.mvl")), 10, 5, 1000, 3, small))
        return 1;
    Figures large[2];
    if (!measure(dir.filePath(QStringLiteral("large.mvl")), 1000, 200, 100000, 7, large))
        return 1;

    bool within = true;
    QStringList figureLines;
    for (bool statistics : plannerStatisticsStates()) {
        const Figures& f = large[statistics ? 1 : 0];
        const QString label = plannerStatisticsLabel(statistics);
        std::printf("\nlibrary of 1,000 projects, 200 contexts, 100,000 tasks, %s (median of 7 runs):\n",
                    qPrintable(label));
        std::printf("  ProjectModel with all counts: %8.1f ms  (%d rows, %lld SQL statements)\n", f.projectModelMs,
                    f.projectRows, f.projectStatements);
        std::printf("  ContextModel:                 %8.1f ms  (%d rows, %lld SQL statements)\n", f.contextModelMs,
                    f.contextRows, f.contextStatements);
        std::printf("  one grouped count query:      %8.1f ms\n", f.groupedQueryMs);
        std::printf("  ratio (both builds / query):  %8.2f  (median of the runs' ratios; target: at most 3)\n", f.ratio);
        const Figures& few = small[statistics ? 1 : 0];
        std::printf("statements with 10 projects, 5 contexts: ProjectModel %lld, ContextModel %lld\n",
                    few.projectStatements, few.contextStatements);
        // Compares exact counts between 10 and 1,000 projects and between 5 and 200 contexts. A
        // build that ran one statement per project would differ by 990 here.
        const bool flat = few.projectStatements == f.projectStatements && few.contextStatements == f.contextStatements;
        std::printf("statement count independent of the number of projects and contexts: %s\n", flat ? "yes" : "no");
        figureLines << figureLine(QStringLiteral("library, %1").arg(label), f.ratio, 3);
        // Stays true only if both planner states meet both conditions; one miss makes the exit
        // code 2, though all figures are still printed.
        within = within && flat && f.ratio <= 3.0;
    }
    std::printf("\n");
    for (const QString& line : std::as_const(figureLines))
        std::printf("%s", qPrintable(line));
    return within ? 0 : 2;
}
