// Times the task model against a plain read of the same rows on SQLite fixture
// databases of 10,000, 100,000 and 1,000,000 tasks, counts the statements of each
// load, and measures the heap a loaded task takes.
//   bench_tasklists [task counts...] [--deep N]
// --deep N also loads a project whose tasks form one chain N deep.
#include "benchsupport.h"
#include "models/actionmodel.h"
#include "models/tasklistcomposer.h"
#include "models/taskrowdecorations.h"
#include "storage/dbhandler.h"
#include "storage/kyclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>

#include <algorithm>
#include <functional>

namespace {

using namespace BenchSupport;

QTextStream out(stdout);

// The plain read: the same statements, every value of every row read once. The
// uids of the rows read feed the row decorations' statements, which a model load
// runs as well.
qint64 plainRead(QSqlDatabase db, const QList<ActionModel::TaskListStatement>& statements, int* rows)
{
    *rows = 0;
    qint64 sink = 0;
    QStringList taskUIDs;
    QStringList projectUIDs;
    // Decorations for the list statement's rows only: the model reads them for
    // the repeating tasks it keeps as well, so the plain side does no more work.
    const auto read = [&](const ActionModel::TaskListStatement& st, bool listRows, bool collect) {
        if (st.isEmpty())
            return;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(st.sql);
        for (const QVariant& v : st.values)
            q.addBindValue(v);
        q.exec();
        const int columns = q.record().count();
        while (q.next()) {
            if (listRows)
                ++*rows;
            if (collect) {
                // The statement orders its columns its own way.
                taskUIDs << q.value(TaskListComposer::statementPosition(ActionModel::ColUid)).toString();
                projectUIDs << q.value(TaskListComposer::statementPosition(ActionModel::ColProjectUid)).toString();
            }
            for (int c = 0; c < columns; ++c)
                sink += q.value(c).toString().size();
        }
    };
    for (int i = 0; i < statements.size(); ++i)
        read(statements.at(i), true, i == 0);
    for (const ActionModel::TaskListStatement& st : TaskRowDecorations::statements(db, taskUIDs, projectUIDs))
        read(st, false, false);
    return sink;
}

int countRows(const ActionModel& model, const QModelIndex& parent = QModelIndex())
{
    int n = model.rowCount(parent);
    for (int r = 0; r < model.rowCount(parent); ++r)
        n += countRows(model, model.index(r, 0, parent));
    return n;
}

struct ListSpec {
    QString label;
    QString list;
    QString search;
    QDateTime start, end;
    int completed;
    int structure;
};

// Bytes in use on the heap.
qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

// The heap a loaded task takes: the growth of the heap while Review Everything (all
// tasks) loads, divided by its rows. A first load warms the database's own caches.
void measureMemory(QSqlDatabase db, int taskCount)
{
    TaskListParams p;
    p.listUID = QStringLiteral("INTERNAL REVIEW EVERYTHING");
    p.completedFilter = TaskListParams::AllTasks;
    p.protectionLevel = 5;
    { ActionModel warm(db, p); }
    malloc_trim(0);
    const qint64 before = heapInUse();
    auto* model = new ActionModel(db, p);
    const qint64 after = heapInUse();
    const int rows = countRows(*model);
    delete model;
    const double perTask = rows > 0 ? double(after - before) / rows : 0;
    out << QStringLiteral("memory: %1 rows loaded, %2 bytes of heap, %3 bytes per task\n")
               .arg(rows).arg(after - before).arg(perTask, 0, 'f', 0);
    if (taskCount >= 100000)
        out << QStringLiteral("figure memory per loaded task: ratio %1, target at most 1\n")
                   .arg(perTask / 600.0, 0, 'f', 2);
}

void runSize(int taskCount)
{
    QTemporaryDir dir;
    QSqlDatabase db = BenchSupport::openFixtureDatabase(dir.filePath(QStringLiteral("bench.sqlite")), out);
    if (!db.isValid())
        return;
    QElapsedTimer build;
    build.start();
    if (!insertUserFixture(db, taskCount, out)) {
        out << "fixture failed: " << db.lastError().text() << Qt::endl;
        return;
    }
    out << "\n" << taskCount << " tasks (fixture built in " << build.elapsed() << " ms)\n";
    const bool counting = installStatementCounter(db);

    const QDate today = KyClock::currentDate();
    const QList<ListSpec> specs = {
        {"Review Everything", "INTERNAL REVIEW EVERYTHING", QString(), QDateTime(), QDateTime(), 1, 0},
        {"Review Next Steps, one week", "INTERNAL REVIEW NEXT STEPS", QString(),
         QDateTime(today, QTime(0, 0)), QDateTime(today.addDays(6), QTime(23, 59)), 1, 0},
        {"Large project as a tree", "project-0", QString(), QDateTime(), QDateTime(), 0, 0},
        {"Search \"budget\"", "INTERNAL REVIEW EVERYTHING", "budget", QDateTime(), QDateTime(), 1, 0},
    };

    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg("list", -30).arg("rows", 13).arg("model ms", 10).arg("plain ms", 10)
               .arg("ratio", 7).arg("statements", 11);
    QStringList figures;
    for (const ListSpec& s : specs) {
        qint64 bestModel = std::numeric_limits<qint64>::max();
        qint64 bestPlain = std::numeric_limits<qint64>::max();
        qint64 statements = -1;
        int modelRows = 0;
        int plainRows = 0;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer t;
            resetStatementCount();
            t.start();
            ActionModel model(db, s.list, 0, s.search, s.start, s.end, 7, s.completed, s.structure,
                              QString(), QString(), 0, 5);
            bestModel = qMin(bestModel, t.nsecsElapsed());
            statements = statementCount();
            modelRows = countRows(model);

            // The same statements: the list (a project tree is read flat in one statement),
            // and the repeating candidates of Review Next Steps.
            QList<ActionModel::TaskListStatement> plain;
            plain << model.composeModelSQL(false, QString(), s.list, 0, 0, s.search, s.start, s.end, 7,
                                           s.completed, s.list.startsWith("project") ? 1 : s.structure,
                                           QString(), QString(), 5);
            if (s.start.isValid())
                plain << TaskListComposer::repeatStatement(s.start, s.end, s.completed, 5, 0);
            t.restart();
            plainRead(db, plain, &plainRows);
            bestPlain = qMin(bestPlain, t.nsecsElapsed());
        }
        const double ratio = double(bestModel) / double(qMax<qint64>(1, bestPlain));
        out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                   .arg(s.label, -30)
                   .arg(QStringLiteral("%1/%2").arg(modelRows).arg(plainRows), 13)
                   .arg(bestModel / 1e6, 10, 'f', 1)
                   .arg(bestPlain / 1e6, 10, 'f', 1)
                   .arg(ratio, 7, 'f', 2)
                   .arg(counting ? QString::number(statements) : QStringLiteral("n/a"), 11);
        figures << QStringLiteral("figure %1: ratio %2, target at most 2\n").arg(s.label).arg(ratio, 0, 'f', 2);
    }
    if (taskCount >= 100000) {
        for (const QString& figure : std::as_const(figures))
            out << figure;
    }
    measureMemory(db, taskCount);
    out.flush();
    closeFixtureDatabase(db);
}

// One project whose tasks form a single chain: the load, a walk down the whole
// tree, the sub-task list of the top task and the teardown, each timed.
void runDeep(int depth)
{
    QTemporaryDir dir;
    QSqlDatabase db = BenchSupport::openFixtureDatabase(dir.filePath(QStringLiteral("deep.sqlite")), out);
    if (!db.isValid())
        return;
    db.transaction();
    QSqlQuery task(db);
    task.prepare(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid, super_uid, priority, flagged) "
                                "values (?, ?, 'deep', ?, 1, 0)"));
    for (int i = 0; i < depth; ++i) {
        task.addBindValue(QStringLiteral("d%1").arg(i, 7, 10, QLatin1Char('0')));
        task.addBindValue(QStringLiteral("Step %1").arg(i));
        task.addBindValue(i == 0 ? QVariant(QMetaType::fromType<QString>())
                                 : QVariant(QStringLiteral("d%1").arg(i - 1, 7, 10, QLatin1Char('0'))));
        task.exec();
    }
    db.commit();

    QElapsedTimer t;
    t.start();
    auto* model = new ActionModel(db, QStringLiteral("deep"), 0, QString(), QDateTime(), QDateTime(), 7, 0, 0,
                                  QString(), QString(), 0, 5);
    const qint64 load = t.restart();
    int levels = 0;
    for (QModelIndex at = model->index(0, 0); at.isValid(); at = model->index(0, 0, at))
        ++levels;
    const qint64 walk = t.restart();
    const int below = int(model->getSubtasksUIDListForTaskUID(QStringLiteral("d0000000")).size());
    const qint64 subtasks = t.restart();
    delete model;
    const qint64 teardown = t.restart();
    out << QStringLiteral("\nchain of %1 sub-tasks: load %2 ms, %3 levels walked in %4 ms, "
                          "%5 sub-tasks listed in %6 ms, teardown %7 ms\n")
               .arg(depth).arg(load).arg(levels).arg(walk).arg(below).arg(subtasks).arg(teardown);
    out.flush();
    closeFixtureDatabase(db);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    int deep = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--deep") && i + 1 < argc)
            deep = QString::fromLocal8Bit(argv[++i]).toInt();
        else
            sizes << arg.toInt();
    }
    if (sizes.isEmpty() && deep == 0)
        sizes = {10000, 100000, 1000000};
    out << "Task lists: model build time against a plain read of the same rows (best of 5).\n"
           "rows: rows in the model / rows read plainly; statements: SQL statements per model build.\n";
    for (int size : sizes)
        runSize(size);
    if (deep > 0)
        runDeep(deep);
    return 0;
}
