// Times one-task commands in the main window with Review Everything shown, each the
// first command after a fresh load of the list, from the command until the row and the
// library's counts are right and the list is painted again (the dock badge is counted
// beside the window, and the window does not wait for it),
// against the list's own statement read forward only (and through the SQLite C
// library) in the same run; on the fixture without planner statistics and with them.
//   bench_taskcommands [task count] [--runs N] [--fixtures DIR]
// With --fixtures the fixture is made in DIR once and each run works on a copy of it.
#include "benchsupport.h"
#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/kyheappolicy.h"
#include "models/projectcounts.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>
#include <functional>

namespace {

using namespace BenchSupport;

QTextStream out(stdout);

struct Figure {
    QString name;
    QList<qint64> first;   // the first command after a fresh load, one per run
    int runs = 0;
    int right = 0;
};

class Bench
{
public:
    Bench(QSqlDatabase db, MainWindow& window)
        : m_db(db),
          m_window(window),
          m_pane(window.actionDock()),
          m_tree(window.actionDock()->actionTreeWidget())
    {
    }

    // A fresh load of the shown list, as the user's next visit to it makes one, run
    // until the whole list is in (a long list comes in stages); the list it replaces
    // is let go before the command.
    void reload()
    {
        m_pane->reloadWithFilterApplied(true);
        // The replaced list goes as the window's event loop lets it go, right after the
        // request and while the new one loads (processEvents() alone never deletes it):
        // let go only once the new list is in, its rows would still be freed on a pool
        // thread during the command.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        waitForWholeList();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_tree->viewport()->repaint();
        QCoreApplication::processEvents();
    }

    void waitForWholeList()
    {
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        while (m_pane->actionModel()->isLoading());
    }

    // The command, then what the event loop still has to do, then a paint of the list.
    qint64 timed(const std::function<void()>& command)
    {
        QElapsedTimer t;
        t.start();
        command();
        QCoreApplication::processEvents();
        m_tree->viewport()->repaint();
        return t.nsecsElapsed();
    }

    // A row of the shown list that is open, has no open sub-task (deleting one asks
    // first), visible and current.
    QModelIndex pickRow(int n)
    {
        ActionModel* model = m_pane->actionModel();
        for (int row = 500 + 37 * n; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString().isEmpty()
                && !model->hasUndeletedSubtasks(uidOf(index))) {
                m_tree->scrollTo(index);
                m_tree->setCurrentIndex(index);
                QCoreApplication::processEvents();
                return index;
            }
        }
        out << "no open row without open sub-tasks from row " << 500 + 37 * n << " of " << model->rowCount()
            << Qt::endl;
        std::exit(1);
    }

    // A left click on the list as the window system delivers it.
    void click(const QPoint& pos)
    {
        QWidget* viewport = m_tree->viewport();
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            QMouseEvent event(type, pos, viewport->mapToGlobal(pos), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &event);
        }
    }

    void key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(m_tree, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(m_tree, &release);
    }

    // A task dropped on a project's row of the library, as a drag from the list ends.
    bool dropOnLibrary(const QString& taskUID, const QString& projectUID)
    {
        NuProjectTreeWidget* library = m_window.libraryTree();
        const QModelIndex row = m_window.libraryModel()->indexForUID(projectUID);
        if (!row.isValid())
            return false;
        library->scrollTo(row);
        return dropTask(library->viewport(), taskUID, QStringLiteral("task"), library->visualRect(row).center(),
                        Qt::MoveAction | Qt::CopyAction);
    }

    QString uidOf(const QModelIndex& index) const
    {
        return index.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
    }

    // The library rows of the task's project and contexts hold the stored counts, and
    // so do the other projects a move touched.
    bool countsRight(const QString& taskUID, const QStringList& otherProjects = QStringList()) const
    {
        ProjectModel* library = m_window.projectDock()->projectModel();
        ActionModel* model = m_pane->actionModel();
        QStringList rows = otherProjects;
        rows << model->getProjectUIDForActionUID(taskUID);
        rows << model->getContextUIDListForActionUID(taskUID, QString());
        for (const QString& uid : std::as_const(rows)) {
            const QModelIndex row = library->indexForUID(uid);
            if (!row.isValid())
                continue;
            const QString shown = row.siblingAtColumn(ProjectItem::CountColumn).data().toString();
            const ProjectCounts counts { KySqlRunner(m_db) };
            const QString stored = row.siblingAtColumn(ProjectItem::TypeColumn).data().toString() == QLatin1String("C")
                ? counts.contextCount(uid, 0)
                : counts.projectCount(uid, 0);
            if (shown != stored)
                return false;
        }
        return true;
    }

    QSqlDatabase m_db;
    MainWindow& m_window;
    NuActionDockWidget* m_pane;
    NuActionTreeWidget* m_tree;
};

// Each command, each run on a fresh load of the list and on another task.
QList<Figure> measureCommands(Bench& bench, int runs)
{
    NuActionTreeWidget* tree = bench.m_tree;
    NuActionDockWidget* pane = bench.m_pane;
    Figure complete { QStringLiteral("complete one task") };
    Figure add { QStringLiteral("add one task") };
    Figure rename { QStringLiteral("rename one task") };
    Figure remove { QStringLiteral("delete one task") };
    Figure move { QStringLiteral("move one task") };
    const auto measure = [&bench](Figure& figure, const std::function<void()>& command,
                                  const std::function<bool()>& check) {
        figure.first << bench.timed(command);
        ++figure.runs;
        figure.right += check() ? 1 : 0;
    };
    for (int run = 0; run < runs; ++run) {
        // Completion: a click on the row's completion box.
        bench.reload();
        QModelIndex row = bench.pickRow(run);
        QString uid = bench.uidOf(row);
        const QPoint box = tree->visualRect(row).topLeft() + QPoint(20, 15);
        measure(complete, [&] { bench.click(box); }, [&] {
            return !row.siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString().isEmpty()
                && bench.countsRight(uid);
        });

        // A new task (filed in the Inbox), up to its open editor.
        bench.reload();
        measure(add, [&] { pane->addNewItemAsAction(); },
                [&] { return bench.countsRight(bench.uidOf(tree->currentIndex())); });
        tree->prepareModelChange();

        // Renaming: the typed title is saved as the editor closes.
        bench.reload();
        row = bench.pickRow(run + 10);
        uid = bench.uidOf(row);
        const QString title = QStringLiteral("Renamed %1").arg(run);
        tree->edit(row);
        for (QLineEdit* field : tree->viewport()->findChildren<QLineEdit*>(QStringLiteral("titleLineEdit"))) {
            if (field->isVisible())
                field->setText(title);
        }
        measure(rename, [&] { tree->prepareModelChange(); },
                [&] { return row.data().toString() == title && bench.countsRight(uid); });

        // Deleting the current task with its key.
        bench.reload();
        row = bench.pickRow(run + 20);
        uid = bench.uidOf(row);
        tree->setFocus();
        measure(remove, [&] { bench.key(Qt::Key_Backspace); },
                [&] { return !pane->actionModel()->indexForUID(uid).isValid() && bench.countsRight(uid); });

        // Moving: the task dropped on another project in the library; the row stays in
        // Review Everything and shows its new project.
        bench.reload();
        row = bench.pickRow(run + 30);
        uid = bench.uidOf(row);
        const QString from = row.siblingAtColumn(KyTaskColumns::ColProjectUid).data().toString();
        const QString to = from == QLatin1String("project-1") ? QStringLiteral("project-2") : QStringLiteral("project-1");
        bool dropped = false;
        measure(move, [&] { dropped = bench.dropOnLibrary(uid, to); }, [&] {
            const QModelIndex moved = pane->actionModel()->indexForUID(uid);
            return dropped && moved.siblingAtColumn(KyTaskColumns::ColProjectUid).data().toString() == to
                && bench.countsRight(uid, { from });
        });
    }
    return { complete, add, rename, remove, move };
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
    {
        QSettings settings;
        settings.setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        settings.setValue(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("0"));
    }
    int taskCount = 100000;
    int runs = 5;
    QString fixtures;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--fixtures") && i + 1 < args.size())
            fixtures = args.at(++i);
        else
            taskCount = args.at(i).toInt();
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mvl"));
    const QString kept = fixtures.isEmpty() ? QString()
                                            : QDir(fixtures).filePath(QStringLiteral("commands-%1.mvl").arg(taskCount));
    // The commands change the file: a kept fixture is copied, never used itself.
    QSqlDatabase db = openFixtureCopy(kept, path, taskCount, out);
    if (!db.isValid())
        return 1;
    out << "One-task commands on " << taskCount << " tasks with Review Everything shown, each the first after a "
           "fresh load of the list, until the row and the library counts are right and the list is painted "
           "(median of " << runs << " runs), against the list's own statement read forward only (median "
           "of 5).\n";

    MainWindow window;
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    window.action("goReviewEverything")->trigger();
    QApplication::setActiveWindow(&window);
    Bench bench(db, window);
    bench.waitForWholeList();

    QStringList figures;
    QStringList wrong;
    for (bool statistics : plannerStatisticsStates()) {
        if (!setPlannerStatistics(db, statistics, out))
            return 1;
        QList<qint64> plain, c;
        int rows = 0;
        for (int run = 0; run < 5; ++run) {
            plain << plainListRead(db, bench.m_pane->listParams(), &rows);
            c << cListRead(db, bench.m_pane->listParams(), &rows);
        }
        const double read = double(median(plain));
        const QList<Figure> measured = measureCommands(bench, runs);
        out << QStringLiteral("\n%1: shown list %2 rows, read %3 ms, C read %4 ms\n")
                   .arg(plannerStatisticsLabel(statistics))
                   .arg(rows)
                   .arg(read / 1e6, 0, 'f', 1)
                   .arg(median(c) / 1e6, 0, 'f', 1);
        out << QStringLiteral("%1 %2 %3 %4 %5\n").arg("command", -20).arg("ms", 8).arg("slowest", 8).arg("ratio", 7)
                   .arg("right", 7);
        for (const Figure& f : measured) {
            const qint64 slowest = *std::max_element(f.first.cbegin(), f.first.cend());
            out << QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg(f.name, -20)
                       .arg(median(f.first) / 1e6, 8, 'f', 1)
                       .arg(slowest / 1e6, 8, 'f', 1)
                       .arg(median(f.first) / read, 7, 'f', 3)
                       .arg(QStringLiteral("%1/%2").arg(f.right).arg(f.runs), 7);
            if (f.right != f.runs)
                wrong << QStringLiteral("%1, %2").arg(f.name, plannerStatisticsLabel(statistics));
            figures << figureLine(QStringLiteral("%1, %2 tasks, %3").arg(f.name).arg(taskCount)
                                      .arg(plannerStatisticsLabel(statistics)),
                                  median(f.first) / read, 0.1);
        }
    }
    out << "\n";
    for (const QString& figure : std::as_const(figures))
        out << figure;
    if (!wrong.isEmpty())
        out << "\nWRONG RESULT (row or counts not as stored after the command): " << wrong.join(QStringLiteral("; "))
            << Qt::endl;
    out.flush();
    window.close();
    return wrong.isEmpty() ? 0 : 2;
}
