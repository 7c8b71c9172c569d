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

// One project for every 100 tasks, 30% completed, 5% deleted, review dates within
// 60 days either side of today, one task in ten without one.
bool buildFixture(QSqlDatabase db, int taskCount)
{
    QRandomGenerator rng(4711);
    const QDateTime now = KyClock::currentDateTime();
    const int projects = qMax(1, taskCount / 100);
    if (!db.transaction())
        return false;
    if (!insertProjects(db, projects))
        return false;
    QSqlQuery task(db);
    task.prepare(QStringLiteral(
        "insert into nuitems (uid, nuprojects_uid, name, priority, flagged, completed_dt, deleted_flag, "
        "review_dt, task_type, protectionlevel, created_dt, comment) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QVariant nullText(QMetaType::fromType<QString>());
    for (int i = 0; i < taskCount; ++i) {
        const QDateTime review = now.addSecs(qint64(rng.bounded(120 * 24)) * 3600 - 60LL * 24 * 3600);
        task.addBindValue(QStringLiteral("task-%1").arg(i, 7, 10, QLatin1Char('0')));
        task.addBindValue(QStringLiteral("project-%1").arg(rng.bounded(projects)));
        task.addBindValue(QStringLiteral("Task %1 %2 %3").arg(i)
                              .arg(fixtureWord(rng))
                              .arg(fixtureWord(rng)));
        task.addBindValue(int(rng.bounded(4)));
        task.addBindValue(rng.bounded(10) == 0 ? 1 : 0);
        task.addBindValue(rng.bounded(100) < 30 ? QVariant(stored(review.addDays(-1))) : nullText);
        task.addBindValue(rng.bounded(100) < 5 ? 1 : 0);
        task.addBindValue(rng.bounded(10) == 0 ? nullText : QVariant(stored(review)));
        task.addBindValue(int(rng.bounded(3)));
        task.addBindValue(0);
        task.addBindValue(stored(now.addSecs(-qint64(i))));
        task.addBindValue(QStringLiteral("A note for task %1").arg(i));
        if (!task.exec()) {
            out << "insert failed: " << task.lastError().text() << Qt::endl;
            return false;
        }
    }
    return db.commit();
}

// The plain read of what a pane's list shows: its statement, every value read once.
qint64 plainRead(QSqlDatabase db, const TaskListParams& params, int* rows)
{
    ActionModel composer(db, QString(), 0, QString(), QDateTime(), QDateTime(), 7, 1, 0, QString(), QString(), 0, 0);
    const ActionModel::TaskListStatement st = composer.composeModelSQL(
        false, QString(), params.listUID, params.kind, 0, params.searchText, params.windowStart, params.windowEnd,
        params.aidFilter, params.completedFilter, params.structure, params.projectScope, params.contextScope,
        params.protectionLevel);
    QElapsedTimer t;
    t.start();
    *rows = 0;
    qint64 sink = 0;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(st.sql);
    for (const QVariant& v : st.values)
        q.addBindValue(v);
    q.exec();
    while (q.next()) {
        ++*rows;
        for (int c = 0; c < ActionModel::TaskColumnCount; ++c)
            sink += q.value(c).toString().size();
    }
    Q_UNUSED(sink);
    return t.nsecsElapsed();
}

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
    if (!buildFixture(db, taskCount)) {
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
            f.plain = qMin(f.plain, plainRead(db, pane.listParams(), &f.rows));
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
                k.plain = qMin(k.plain, plainRead(db, pane.listParams(), &k.rows));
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
