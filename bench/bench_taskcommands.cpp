// Times one-task commands in the main window with Review Everything shown (about
// 66,000 rows of a 100,000-task fixture), each from the command until the row, the
// library's counts and the dock badge are right and the list is painted again,
// against a plain read of the list that is shown.
//   bench_taskcommands [task count]
#include "benchsupport.h"
#include "library/nuprojectdockwidget.h"
#include "models/actionmodel.h"
#include "models/kyundohistory.h"
#include "models/projectcounts.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextStream>

#include <functional>
#include <limits>

namespace {

using namespace BenchSupport;

QTextStream out(stdout);

struct Figure {
    QString name;
    qint64 best = std::numeric_limits<qint64>::max();
    int runs = 0;
    int countsRight = 0;
    void add(qint64 ns, bool right)
    {
        best = qMin(best, ns);
        ++runs;
        countsRight += right ? 1 : 0;
    }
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

    // Times the command; then checks what it should have left.
    void measure(Figure& figure, const std::function<void()>& command, const std::function<bool()>& check)
    {
        const qint64 ns = timed(command);
        figure.add(ns, check());
    }

    // A row of the shown list that is open, visible and current.
    QModelIndex pickRow(int n)
    {
        ActionModel* model = m_pane->actionModel();
        for (int row = 500 + 37 * n; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.siblingAtColumn(ActionModel::ColCompletedDt).data().toString().isEmpty()) {
                m_tree->scrollTo(index);
                m_tree->setCurrentIndex(index);
                QCoreApplication::processEvents();
                return index;
            }
        }
        return QModelIndex();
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

    QString uidOf(const QModelIndex& index) const
    {
        return index.siblingAtColumn(ActionModel::ColUid).data().toString();
    }

    // The library rows of the task's project and contexts hold the stored counts, and
    // so do the two projects a move touched.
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

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    for (const char* variable : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        qputenv(variable, home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("calverin"));
    QCoreApplication::setApplicationName(QStringLiteral("Merivon"));
    {
        QSettings settings;
        settings.setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        settings.setValue(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("0"));
    }
    const int taskCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    QSqlDatabase db = openFixtureDatabase(dir.filePath(QStringLiteral("bench.mvl")), out);
    if (!db.isValid())
        return 1;
    if (!insertReviewFixture(db, taskCount, 50, out)) {
        out << "fixture failed: " << db.lastError().text() << Qt::endl;
        return 1;
    }
    out << "One-task commands on " << taskCount << " tasks with Review Everything shown, until the row, the "
           "library counts and the badge are right and the list is painted (best of 5), against a plain read "
           "of the shown list (best of 5).\n";

    MainWindow window;
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    window.action("goReviewEverything")->trigger();
    QCoreApplication::processEvents();
    Bench bench(db, window);
    NuActionTreeWidget* tree = bench.m_tree;
    NuActionDockWidget* pane = bench.m_pane;

    int rows = 0;
    qint64 plain = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 5; ++run)
        plain = qMin(plain, plainListRead(db, pane->listParams(), &rows));

    Figure complete { QStringLiteral("complete one task") };
    Figure add { QStringLiteral("add one task") };
    Figure rename { QStringLiteral("rename one task") };
    Figure remove { QStringLiteral("delete one task") };
    Figure move { QStringLiteral("move one task") };
    QApplication::setActiveWindow(&window);
    ProjectModel* library = window.projectDock()->projectModel();
    for (int run = 0; run < 5; ++run) {
        // Completion: a click on the row's completion box.
        QModelIndex row = bench.pickRow(run);
        QString uid = bench.uidOf(row);
        const QPoint box = tree->visualRect(row).topLeft() + QPoint(20, 15);
        bench.measure(complete, [&] { bench.click(box); }, [&] {
            return !row.siblingAtColumn(ActionModel::ColCompletedDt).data().toString().isEmpty()
                && bench.countsRight(uid);
        });

        // A new task (filed in the Inbox), up to its open editor.
        bench.measure(add, [&] { pane->addNewItemAsAction(); },
                      [&] { return bench.countsRight(bench.uidOf(tree->currentIndex())); });
        tree->prepareModelChange();

        // Renaming: the typed title is saved as the editor closes.
        row = bench.pickRow(run + 10);
        uid = bench.uidOf(row);
        const QString title = QStringLiteral("Renamed %1").arg(run);
        tree->edit(row);
        for (QLineEdit* field : tree->viewport()->findChildren<QLineEdit*>(QStringLiteral("titleLineEdit"))) {
            if (field->isVisible())
                field->setText(title);
        }
        bench.measure(rename, [&] { tree->prepareModelChange(); },
                      [&] { return row.data().toString() == title && bench.countsRight(uid); });

        // Deleting the current task with its key.
        row = bench.pickRow(run + 20);
        uid = bench.uidOf(row);
        tree->setFocus();
        bench.measure(remove, [&] { bench.key(Qt::Key_Backspace); },
                      [&] { return !pane->actionModel()->indexForUID(uid).isValid() && bench.countsRight(uid); });

        // Moving: a task filed into another project (as a drop on the library does it),
        // then moved back by Undo; the row stays and shows its project again.
        row = bench.pickRow(run + 30);
        uid = bench.uidOf(row);
        const QString from = row.siblingAtColumn(ActionModel::ColProjectUid).data().toString();
        const QString to = from == QLatin1String("project-1") ? QStringLiteral("project-2") : QStringLiteral("project-1");
        const KyUndoRecord::MovedTask before = KyUndoHistory::stateBeforeMove(db, uid, true, false);
        library->moveNuItemToNuProject(uid, to, true, false);
        window.editCommands()->gotNewUndoObject(new UndoRedoObject(KyUndoRecord::taskMoved(to, { before }), tree));
        tree->setFocus();
        bench.measure(move, [&] { window.editCommands()->undo(); }, [&] {
            return row.siblingAtColumn(ActionModel::ColProjectUid).data().toString() == from
                && bench.countsRight(uid, { to });
        });
    }

    const QList<Figure> figures { complete, add, rename, remove, move };
    out << QStringLiteral("shown list: %1 rows, plain read %2 ms\n").arg(rows).arg(plain / 1e6, 0, 'f', 1);
    out << QStringLiteral("%1 %2 %3 %4\n").arg("command", -20).arg("ms", 8).arg("ratio", 7).arg("right", 7);
    for (const Figure& f : figures)
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(f.name, -20)
                   .arg(f.best / 1e6, 8, 'f', 1)
                   .arg(double(f.best) / double(plain), 7, 'f', 3)
                   .arg(QStringLiteral("%1/%2").arg(f.countsRight).arg(f.runs), 7);
    for (const Figure& f : figures)
        out << QStringLiteral("figure %1: ratio %2, target at most 0.1\n")
                   .arg(f.name)
                   .arg(double(f.best) / double(plain), 0, 'f', 3);
    out.flush();
    window.close();
    return 0;
}
