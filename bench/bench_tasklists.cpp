// Times the task model's load of every kind of list against the floors of the same
// list: its own statement read forward only through Qt, and through the SQLite C
// library. Each list is loaded on the fixture without planner statistics and with
// them. Also counts the statements of each load, measures the heap a loaded task
// takes, and the resident memory of the task pane over ten loads of Review Everything.
//   bench_tasklists [task counts...] [--runs N] [--lists TEXT] [--fixtures DIR] [--deep N]
//                   [--memory-only]
// --lists measures only the lists whose name holds TEXT; with --fixtures the fixtures
// are kept in DIR and used again by the next run (for profiling by hand); --deep N also
// loads a project whose tasks form one chain N deep; --memory-only measures the memory
// alone, without the lists' times.
#include "benchsupport.h"
#include "models/actionmodel.h"
#include "models/kyheappolicy.h"
#include "models/tasklistcomposer.h"
#include "models/tasklistkind.h"
#include "models/tasklistparams.h"
#include "models/tasklistthreads.h"
#include "storage/kyclock.h"
#include "storage/kydaybounds.h"
#include "storage/kylistids.h"
#include "storage/kylookupconnection.h"
#include "storage/kyrepeatwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "widgets/kysearchfield.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

using namespace BenchSupport;

QTextStream out(stdout);

int countRows(const ActionModel& model, const QModelIndex& parent = QModelIndex())
{
    int n = model.rowCount(parent);
    for (int r = 0; r < model.rowCount(parent); ++r)
        n += countRows(model, model.index(r, 0, parent));
    return n;
}

struct ListCase {
    QString label;
    TaskListParams params;
};

// Every kind of list as the pane asks for it: open tasks, the default order, level 0.
QList<ListCase> listCases()
{
    const auto list = [](const QString& uid, TaskListParams::Kind kind = TaskListParams::Kind::ProjectList) {
        TaskListParams p;
        p.listUID = uid;
        p.kind = kind;
        return p;
    };
    const QDate today = KyClock::currentDate();
    TaskListParams week = list(QString(KyListIds::ReviewNextSteps));
    week.windowStart = QDateTime(today, QTime(0, 0));
    week.windowEnd = QDateTime(today.addDays(7), QTime(0, 0));
    week.windowEndExclusive = true;
    // A date bar segment of one day: most repeating candidates do not occur in it.
    TaskListParams day = week;
    day.windowStart = KyDayBounds::start(today);
    day.windowEnd = KyDayBounds::end(today);
    TaskListParams search = list(QString(KyListIds::ReviewEverything));
    search.searchText = QStringLiteral("budget");
    return {
        { QStringLiteral("Review Everything"), list(QString(KyListIds::ReviewEverything)) },
        { QStringLiteral("Review Next Steps, one week"), week },
        { QStringLiteral("Review Next Steps, today"), day },
        { QStringLiteral("Review Flagged"), list(QString(KyListIds::ReviewFlagged)) },
        { QStringLiteral("Large project as a tree"), list(QStringLiteral("project-0")) },
        { QStringLiteral("Inbox"), list(QString(KyListIds::Inbox)) },
        { QStringLiteral("Context 7"), list(QStringLiteral("context-7"), TaskListParams::Kind::ContextList) },
        { QStringLiteral("Completed"), list(QString(KyListIds::Completed)) },
        { QStringLiteral("Trash"), list(QString(KyListIds::Deleted)) },
        { QStringLiteral("Search \"budget\""), search },
    };
}

QString withSeparators(qint64 n)
{
    QString digits = QString::number(n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

// Bytes in use on the heap.
qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

// Resident memory of the process in bytes.
qint64 residentMemory()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The heap a loaded task takes: the growth of the heap while Review Everything with
// every undeleted task loads, divided by its rows. A first load warms the caches.
void measureTaskMemory(QSqlDatabase db, int taskCount, QStringList* figures)
{
    TaskListParams p;
    p.listUID = QString(KyListIds::ReviewEverything);
    p.completedFilter = TaskListParams::AllTasks;
    { ActionModel warm(db, p); }
    // A long list is freed on a thread of its own.
    TaskListThreads::pool()->waitForDone();
    malloc_trim(0);
    const qint64 before = heapInUse();
    auto* model = new ActionModel(db, p);
    const qint64 after = heapInUse();
    const int rows = countRows(*model);
    delete model;
    const double perTask = rows > 0 ? double(after - before) / rows : 0;
    out << QStringLiteral("memory: %1 rows loaded, %2 bytes of heap, %3 bytes per task\n")
               .arg(withSeparators(rows), withSeparators(after - before))
               .arg(perTask, 0, 'f', 0);
    if (taskCount >= 100000)
        *figures << figureLine(QStringLiteral("memory per loaded task, %1 tasks").arg(withSeparators(taskCount)),
                               perTask / 600.0, 1);
}

// The pane as the user has it: Review Everything shown ten times, in turn after another
// list and after a search typed and cleared. Resident memory once each load has been
// painted and the list it replaced let go.
void measurePaneMemory(QSqlDatabase db, int taskCount, QStringList* figures)
{
    NuActionDockWidget pane(db);
    pane.resize(1000, 700);
    pane.show();
    QList<qint64> inUse;
    const auto settle = [&pane, &inUse] {
        QCoreApplication::processEvents();
        // The list replaced goes while the new one comes in, as in the window's event
        // loop (processEvents outside it leaves deferred deletes alone).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The whole list in (a long one comes in stages).
        if (pane.actionModel())
            pane.actionModel()->finishLoading();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TaskListThreads::pool()->waitForDone();
        pane.repaint();
        QCoreApplication::processEvents();
        inUse << heapInUse();
    };
    QList<qint64> resident;
    for (int load = 0; load < 10; ++load) {
        if (load % 2 == 0) {
            pane.reloadItemsBySelection(QString(KyListIds::Inbox), true, TaskListParams::Kind::ProjectList, 0, 0);
            settle();
            pane.reloadItemsBySelection(QString(KyListIds::ReviewEverything), true, TaskListParams::Kind::ProjectList, 0, 0);
        } else {
            pane.searchField()->setText(QStringLiteral("budget"));
            settle();
            pane.searchField()->setText(QString());
        }
        settle();
        resident << residentMemory();
    }
    QStringList shown;
    for (qint64 bytes : std::as_const(resident))
        shown << QString::number(bytes / 1e6, 'f', 0);
    // The largest of the later loads, not the last alone: a list switch and a search
    // leave different amounts behind.
    const qint64 largest = *std::max_element(resident.cbegin() + 1, resident.cend());
    const double growth = double(largest) / double(qMax<qint64>(1, resident.first()));
    out << QStringLiteral("resident memory after each of ten loads of Review Everything (%1 rows), MB: %2\n")
               .arg(withSeparators(pane.actionModel()->rowCount(QModelIndex())), shown.join(QStringLiteral(", ")));
    // Beside it the heap in use: resident memory above it lies free in the heaps.
    QStringList held;
    for (int load = 1; load < inUse.size(); load += 2)
        held << QString::number(inUse.at(load) / 1e6, 'f', 0);
    out << QStringLiteral("heap in use after each load, MB: %1\n").arg(held.join(QStringLiteral(", ")));
    if (taskCount >= 100000)
        *figures << figureLine(
            QStringLiteral("resident memory after ten loads, %1 tasks").arg(withSeparators(taskCount)), growth, 1.05);
}

// The most resident memory of the process since the last reset, in bytes; 0 where the
// system does not tell.
qint64 peakResidentMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// The peak starts again from the resident memory now.
bool resetPeakResidentMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The pane as the window's event loop lives it: Review Everything shown ten times, in turn
// after the Inbox and after a search typed and cleared, each list let go while the next one
// comes in. The peak of the resident memory during loads 2 to 10 against the resident memory
// once the first load is in (one long list held): the list that goes is to leave its pages
// to the one that comes.
void measureReloadPeak(QSqlDatabase db, int taskCount, QStringList* figures)
{
    NuActionDockWidget pane(db);
    pane.resize(1000, 700);
    pane.show();
    // The shown list in whole, in the event loop, and what its threads do done.
    const auto inWhole = [&pane] {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&pane, &loop] {
            if (pane.actionModel() && !pane.actionModel()->isLoading())
                loop.quit();
        });
        poll.start(5);
        loop.exec();
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        TaskListThreads::pool()->waitForDone();
    };
    pane.reloadItemsBySelection(QString(KyListIds::ReviewEverything), true, TaskListParams::Kind::ProjectList, 0, 0);
    inWhole();
    const qint64 steady = residentMemory();
    if (!resetPeakResidentMemory()) {
        out << "the peak resident memory cannot be measured here\n";
        return;
    }
    QList<qint64> between;
    for (int load = 1; load < 10; ++load) {
        if (load % 2 == 0) {
            pane.reloadItemsBySelection(QString(KyListIds::Inbox), true, TaskListParams::Kind::ProjectList, 0, 0);
            inWhole();
            pane.reloadItemsBySelection(QString(KyListIds::ReviewEverything), true, TaskListParams::Kind::ProjectList,
                                        0, 0);
        } else {
            pane.searchField()->setText(QStringLiteral("budget"));
            inWhole();
            pane.searchField()->setText(QString());
        }
        inWhole();
        between << residentMemory();
    }
    const qint64 peak = peakResidentMemory();
    QStringList shown;
    for (qint64 bytes : std::as_const(between))
        shown << QString::number(bytes / 1e6, 'f', 0);
    out << QStringLiteral("resident memory in the event loop: after the first load %1 MB, after the next nine %2 MB, "
                          "the most during them %3 MB\n")
               .arg(steady / 1e6, 0, 'f', 0).arg(shown.join(QStringLiteral(", "))).arg(peak / 1e6, 0, 'f', 0);
    if (taskCount >= 100000)
        *figures << figureLine(QStringLiteral("resident memory at its peak during ten loads, %1 tasks")
                                   .arg(withSeparators(taskCount)),
                               double(peak) / double(qMax<qint64>(1, steady)), 1.2);
}

struct Timings {
    QList<qint64> model, plain, c, shown;
    int modelRows = 0, plainRows = 0;
    qint64 statements = -1;
    // A window's first loads, with no answers kept from an earlier load (as after a start):
    // one in each run, so that on a busy machine the figure is a median as the others are.
    QList<qint64> firstModel;
};

struct Options {
    int runs = 5;
    QString lists;
    QString fixtures;
    bool memoryOnly = false;
};

// A review window against the rows it shows (its floor), its median load and its first load.
void printWindowFloor(const QString& label, int taskCount, bool statistics, const Timings& t, qsizetype occurring,
                      QStringList* figures)
{
    const double floor = double(qMax<qint64>(1, median(t.shown)));
    const double ratio = median(t.model) / floor;
    const double first = median(t.firstModel);
    const double firstRatio = first / floor;
    out << QStringLiteral("  the rows it shows read through the C library (its statement, the %1 occurring tasks "
                          "by id): %2 ms; model / that: %3; first load %4 ms, / that: %5\n")
               .arg(withSeparators(occurring))
               .arg(floor / 1e6, 0, 'f', 1)
               .arg(ratio, 0, 'f', 2)
               .arg(first / 1e6, 0, 'f', 1)
               .arg(firstRatio, 0, 'f', 2);
    if (taskCount < 100000)
        return;
    const QString where = QStringLiteral("%1, %2 tasks, %3, against the rows it shows")
                              .arg(label, withSeparators(taskCount), plannerStatisticsLabel(statistics));
    *figures << figureLine(where, ratio, 2.5);
    *figures << figureLine(where + QStringLiteral(", the first load"), firstRatio, 2.5);
}

void measureLists(QSqlDatabase db, int taskCount, const Options& options, bool statistics, bool counting,
                  QStringList* figures)
{
    const int runs = options.runs;
    out << "\n" << withSeparators(taskCount) << " tasks, " << plannerStatisticsLabel(statistics) << " (median of "
        << runs << " runs):\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg("list", -28).arg("rows model/read", 17).arg("model ms", 10).arg("read ms", 9)
               .arg("C read ms", 10).arg("/read", 6).arg("/C", 6).arg("statements", 11);
    for (const ListCase& measured : listCases()) {
        if (!measured.label.contains(options.lists, Qt::CaseInsensitive))
            continue;
        Timings t;
        const bool window = TaskListKind::of(measured.params.listUID).byReviewDate
                            && measured.params.windowStart.isValid();
        QList<qint64> occurring;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            if (window) {
                KyRepeatWindow::forgetAnswers();
                timer.start();
                ActionModel first(db, measured.params);
                t.firstModel << timer.nsecsElapsed();
            }
            resetStatementCount();
            timer.start();
            {
                ActionModel model(db, measured.params);
                t.model << timer.nsecsElapsed();
                t.statements = statementCount();
                t.modelRows = countRows(model);
                if (window && run == 0)
                    occurring = occurringIDs(db, model, measured.params);
            }
            t.plain << plainListRead(db, measured.params, &t.plainRows);
            int cRows = 0;
            t.c << cListRead(db, measured.params, &cRows);
            if (window)
                t.shown << cShownRead(db, measured.params, occurring);
        }
        const double model = median(t.model);
        const double ratio = model / double(qMax<qint64>(1, median(t.plain)));
        const double cRatio = model / double(qMax<qint64>(1, median(t.c)));
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                   .arg(measured.label, -28)
                   .arg(QStringLiteral("%1/%2").arg(withSeparators(t.modelRows), withSeparators(t.plainRows)), 17)
                   .arg(model / 1e6, 10, 'f', 1)
                   .arg(median(t.plain) / 1e6, 9, 'f', 1)
                   .arg(median(t.c) / 1e6, 10, 'f', 1)
                   .arg(ratio, 6, 'f', 2)
                   .arg(cRatio, 6, 'f', 2)
                   .arg(counting ? QString::number(t.statements) : QStringLiteral("n/a"), 11);
        if (window) {
            printWindowFloor(measured.label, taskCount, statistics, t, occurring.size(), figures);
            continue;
        }
        if (taskCount >= 100000) {
            const QString where = QStringLiteral("%1, %2 tasks, %3")
                                      .arg(measured.label, withSeparators(taskCount), plannerStatisticsLabel(statistics));
            *figures << figureLine(where, ratio, 2);
            *figures << figureLine(where + QStringLiteral(", against the C read"), cRatio, 2.5);
        }
    }
}

void runSize(int taskCount, const Options& options)
{
    QTemporaryDir dir;
    const QString path = QDir(options.fixtures.isEmpty() ? dir.path() : options.fixtures)
                             .filePath(QStringLiteral("tasks-%1.mvl").arg(taskCount));
    const bool kept = QFile::exists(path);
    QSqlDatabase db = openFixtureDatabase(path, out);
    if (!db.isValid())
        return;
    QElapsedTimer build;
    build.start();
    if (!kept && !insertUserFixture(db, taskCount, out)) {
        out << "fixture failed: " << db.lastError().text() << Qt::endl;
        return;
    }
    out << "\nfixture of " << withSeparators(taskCount) << " tasks " << (kept ? "kept from before" : "built in ")
        << (kept ? QString() : QStringLiteral("%1 ms").arg(build.elapsed())) << "\n";
    // The decorations of a list read at once are looked up on a connection beside the list's.
    const bool counting = installStatementCounter(db) && [&db] {
        const QSqlDatabase lookups = KyLookupConnection::of(db);
        return lookups.connectionName() == db.connectionName() || installStatementCounter(lookups);
    }();
    QStringList figures;
    // The memory is measured on the file as the last lists left it.
    for (bool statistics : plannerStatisticsStates()) {
        if (!setPlannerStatistics(db, statistics, out))
            return;
        if (!options.memoryOnly)
            measureLists(db, taskCount, options, statistics, counting, &figures);
    }
    if (options.lists.isEmpty()) {
        measureTaskMemory(db, taskCount, &figures);
        measurePaneMemory(db, taskCount, &figures);
        measureReloadPeak(db, taskCount, &figures);
    }
    for (const QString& figure : std::as_const(figures))
        out << figure;
    out.flush();
    closeFixtureDatabase(db);
}

// One project whose tasks form a single chain: the load, a walk down the whole
// tree, the sub-task list of the top task and the teardown, each timed.
void runDeep(int depth)
{
    QTemporaryDir dir;
    QSqlDatabase db = openFixtureDatabase(dir.filePath(QStringLiteral("deep.mvl")), out);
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
    TaskListParams deep;
    deep.listUID = QStringLiteral("deep");
    deep.completedFilter = TaskListParams::AllTasks;
    deep.protectionLevel = 5;
    auto* model = new ActionModel(db, deep);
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
    // As the program does at start-up.
    KyHeapPolicy::install();
    QTemporaryDir home;
    useOwnHome(home.path());
    QApplication app(argc, argv);
    nameApplication();
    QList<int> sizes;
    int deep = 0;
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--deep") && i + 1 < argc)
            deep = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (arg == QLatin1String("--runs") && i + 1 < argc)
            options.runs = qMax(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else if (arg == QLatin1String("--lists") && i + 1 < argc)
            options.lists = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--fixtures") && i + 1 < argc)
            options.fixtures = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--memory-only"))
            options.memoryOnly = true;
        else
            sizes << arg.toInt();
    }
    if (sizes.isEmpty() && deep == 0)
        sizes = {10000, 100000, 1000000};
    out << "Task lists: the model's load (rows, decorations, repeating rows, tree) against its own statement\n"
           "read forward only through Qt (read) and through the SQLite C library (C read), in the same run.\n"
           "rows: rows in the model / rows the statement reads; statements: SQL statements per load.\n";
    for (int size : sizes)
        runSize(size, options);
    if (deep > 0)
        runDeep(deep);
    return 0;
}
