// Times the task pane against a plain read of the same rows on a fixture database
// of 100,000 tasks: a list switch to Review Everything with the view's layout and
// first paint, and a five-letter search typed into the pane's search field.
//   bench_pane [task count]
#include "benchsupport.h"
#include "models/actionmodel.h"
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int taskCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    QSqlDatabase db = BenchSupport::openFixtureDatabase(dir.filePath(QStringLiteral("bench.sqlite")), out);
    if (!db.isValid())
        return 1;
    if (!insertReviewFixture(db, taskCount, 0, out)) {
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
