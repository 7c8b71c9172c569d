// Times the task pane against a plain read of the same rows on a fixture database
// of 100,000 tasks: a list switch to Review Everything with the view's layout and
// first paint, a five-letter search typed into the pane's search field, and the
// same switch as the user makes it, a click on the library row in the main window
// (in the default order, as a user who never chose one has it).
//   bench_pane [task count]
#include "benchsupport.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "shell/mainwindow.h"
#include "storage/dbhandler.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kysearchfield.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QTextStream>

#include <functional>
#include <limits>

namespace {

using namespace BenchSupport;

QTextStream out(stdout);

// The pane's work until the list is on screen: the switch, the view's layout and paint.
qint64 timeUntilPainted(NuActionDockWidget& pane, const std::function<void()>& action)
{
    QElapsedTimer t;
    t.start();
    action();
    QCoreApplication::processEvents();
    pane.actionTreeWidget()->viewport()->repaint();
    QCoreApplication::processEvents();
    return t.nsecsElapsed();
}

// A left click on a row of a view, as the window system delivers it.
void clickRow(QAbstractItemView* view, const QModelIndex& row)
{
    view->scrollTo(row);
    const QPointF at = view->visualRect(row).center();
    const QPointF global = view->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &release);
}

struct Figure {
    QString name;
    int rows = 0;
    qint64 pane = std::numeric_limits<qint64>::max();
    qint64 plain = std::numeric_limits<qint64>::max();
    double ratio() const { return double(pane) / double(qMax<qint64>(1, plain)); }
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
    QSqlDatabase db = BenchSupport::openFixtureDatabase(dir.filePath(QStringLiteral("bench.sqlite")), out);
    if (!db.isValid())
        return 1;
    if (!insertUserFixture(db, taskCount, out)) {
        out << "fixture failed: " << db.lastError().text() << Qt::endl;
        return 1;
    }
    out << "Task pane on " << taskCount << " tasks: the pane's time until the list is painted against a "
           "plain read of the same rows (best of 5).\n";

    QList<Figure> figures;
    {
        NuActionDockWidget pane(db);
        pane.resize(1000, 700);
        pane.show();
        QCoreApplication::processEvents();
        Figure f;
        f.name = QStringLiteral("list switch to Review Everything");
        for (int run = 0; run < 5; ++run) {
            pane.reloadItemsBySelection(QString(KyListIds::Inbox), true, 0, 0, 0);
            QCoreApplication::processEvents();
            f.pane = qMin(f.pane, timeUntilPainted(pane, [&] {
                pane.reloadItemsBySelection(QString(KyListIds::ReviewEverything), true, 0, 0, 0);
            }));
            f.plain = qMin(f.plain, plainListRead(db, pane.listParams(), &f.rows));
        }
        figures << f;

        const QString word = QStringLiteral("budge");
        for (int length = 1; length <= word.size(); ++length) {
            Figure k;
            k.name = QStringLiteral("search keystroke %1 (\"%2\")").arg(length).arg(word.left(length));
            for (int run = 0; run < 5; ++run) {
                pane.searchField()->setText(word.left(length - 1));
                QCoreApplication::processEvents();
                k.pane = qMin(k.pane, timeUntilPainted(pane, [&] {
                    const QString key = word.mid(length - 1, 1);
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
                    QCoreApplication::sendEvent(pane.searchField(), &press);
                    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, key);
                    QCoreApplication::sendEvent(pane.searchField(), &release);
                }));
                k.plain = qMin(k.plain, plainListRead(db, pane.listParams(), &k.rows));
            }
            figures << k;
        }
    }

    {
        // The whole path of a library click: the main window's navigator, the pane, the
        // inspector and the menus, until the list is painted.
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QCoreApplication::processEvents();
        NuActionDockWidget& pane = *window.actionDock();
        NuProjectTreeWidget* library = window.libraryTree();
        const QModelIndex everything = window.libraryModel()->indexForUID(QString(KyListIds::ReviewEverything));
        const QModelIndex inbox = window.libraryModel()->indexForUID(QString(KyListIds::Inbox));
        Figure f;
        f.name = QStringLiteral("library click to Review Everything");
        for (int run = 0; run < 5; ++run) {
            clickRow(library, inbox);
            QCoreApplication::processEvents();
            f.pane = qMin(f.pane, timeUntilPainted(pane, [&] { clickRow(library, everything); }));
            if (pane.currentListUID() != KyListIds::ReviewEverything || pane.itemSorting() != TaskListParams::SortFlagged) {
                out << "the library click did not show Review Everything in the default order" << Qt::endl;
                return 1;
            }
            f.plain = qMin(f.plain, plainListRead(db, pane.listParams(), &f.rows));
        }
        figures << f;
        window.close();
    }

    out << QStringLiteral("%1 %2 %3 %4 %5\n").arg("step", -36).arg("rows", 8).arg("pane ms", 10)
               .arg("plain ms", 10).arg("ratio", 7);
    for (const Figure& f : std::as_const(figures))
        out << QStringLiteral("%1 %2 %3 %4 %5\n").arg(f.name, -36).arg(f.rows, 8).arg(f.pane / 1e6, 10, 'f', 1)
                   .arg(f.plain / 1e6, 10, 'f', 1).arg(f.ratio(), 7, 'f', 2);
    for (const Figure& f : std::as_const(figures))
        out << QStringLiteral("figure %1: ratio %2, target at most 2\n").arg(f.name).arg(f.ratio(), 0, 'f', 2);
    out.flush();
    return 0;
}
