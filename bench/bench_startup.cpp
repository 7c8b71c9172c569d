// Times the real program from process start to the first paint of its main window
// (library with its counts and the Inbox loaded) on fixture databases of 0, 100,000
// and 1,000,000 tasks, under Xvfb, against a bare QMainWindow program started the
// same way in the same run; and reads what the first window shows (library rows,
// their open-task counts, the Inbox list) plainly from each fixture. Every start is
// made on the fixtures without planner statistics, then with them.
//   bench_startup [runs] [--sizes 0,100000,1000000] [--display :N] [--fixtures DIR]
// Without --display it starts an Xvfb of its own. With --fixtures the fixtures are made
// in DIR and kept there, for profiling the program by hand (HOME and XDG_* as below);
// the next run with the same DIR uses them again.
#include "benchsupport.h"
#include "models/tasklistparams.h"
#include "storage/kylistids.h"
#include "tasklist/nuactiondockwidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <limits>

namespace {

using namespace BenchSupport;

QTextStream out(stdout);

// What both programs print once their window has been painted for the first time.
const QByteArray kMarker("first paint\n");

struct Fixture {
    int tasks = 0;
    QString folder;
    int inboxRows = 0;
    // Without planner statistics, then with them.
    double plainMs[2] = {};
    QList<double> startMs[2];
};

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QString withSeparators(int n)
{
    QString digits = QString::number(n);
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

// The plain read of what the first window shows: the library's projects and contexts,
// their open-task counts grouped by the database (each read the cheapest way the
// indexes allow, whatever the planner's statistics say), and the Inbox list.
double plainFirstWindowRead(QSqlDatabase db, const TaskListParams& inbox, int* inboxRows)
{
    return (plainLibraryRead(db) + plainListRead(db, inbox, inboxRows)) / 1e6;
}

QString databasePath(const Fixture& fixture)
{
    return fixture.folder + QStringLiteral("/merivon.mvl");
}

// The plain read of the fixture's first window (best of runs), on the fixture without
// planner statistics or with them as "analyze" leaves them.
bool measurePlainRead(Fixture& fixture, bool statistics, int runs)
{
    QSqlDatabase db = openFixtureDatabase(databasePath(fixture), out);
    if (!db.isValid())
        return false;
    bool ok = setPlannerStatistics(db, statistics, out);
    if (ok) {
        NuActionDockWidget pane(db);
        pane.reloadItemsBySelection(QString(KyListIds::Inbox), true, TaskListParams::Kind::ProjectList, 0, 0);
        const TaskListParams params = pane.listParams();
        double best = std::numeric_limits<double>::max();
        for (int run = 0; run < runs; ++run)
            best = qMin(best, plainFirstWindowRead(db, params, &fixture.inboxRows));
        fixture.plainMs[statistics ? 1 : 0] = best;
    }
    closeFixtureDatabase(db);
    return ok;
}

// The fixture in folder: home and settings of its own, the database, and the settings of
// a user who has seen the welcome window and the first-run hint.
bool makeFixture(Fixture& fixture)
{
    for (const char* sub : { "home", "config/calverin", "data", "runtime" }) {
        if (!QDir().mkpath(fixture.folder + QLatin1Char('/') + QLatin1String(sub)))
            return false;
    }
    QFile::setPermissions(fixture.folder + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString dbPath = databasePath(fixture);
    // A fixture kept in --fixtures by an earlier run is used again as it is.
    const bool kept = QFile::exists(dbPath);
    QSqlDatabase db = openFixtureDatabase(dbPath, out);
    if (!db.isValid())
        return false;
    const bool ok = fixture.tasks == 0 || kept || insertUserFixture(db, fixture.tasks, out);
    closeFixtureDatabase(db);
    if (!ok)
        return false;

    QSettings settings(fixture.folder + QStringLiteral("/config/calverin/Merivon.conf"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("prefDBDatabaseName"), dbPath);
    settings.setValue(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("0"));
    settings.setValue(QStringLiteral("firstRunDialogDisabled"), 1);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// The environment both programs start in: the fixture's home and settings, the X
// server, and message bus addresses that lead nowhere, so that nothing is announced on
// the network and no session bus is launched for the X display.
QProcessEnvironment environmentFor(const Fixture& fixture, const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const QString noBus = QStringLiteral("unix:path=") + fixture.folder + QStringLiteral("/no-bus");
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), noBus);
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), noBus);
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("HOME"), fixture.folder + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), fixture.folder + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), fixture.folder + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), fixture.folder + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("MERIVON_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    return env;
}

// Milliseconds from the start of the process until it reports its first paint; -1
// (with the reason in error) when it ends or takes a minute.
double timeToFirstPaint(const QString& program, const QProcessEnvironment& env, QString* error)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    process.start(program, {});
    QByteArray seen;
    double ms = -1;
    while (t.elapsed() < 60000) {
        if (process.waitForReadyRead(50)) {
            seen += process.readAllStandardOutput();
            if (seen.contains(kMarker)) {
                ms = t.nsecsElapsed() / 1e6;
                break;
            }
        } else if (process.state() == QProcess::NotRunning) {
            *error = QStringLiteral("%1 ended before its first paint (%2)").arg(program, process.errorString());
            return -1;
        }
    }
    if (ms < 0)
        *error = QStringLiteral("%1 reported no first paint within a minute").arg(program);
    process.kill();
    process.waitForFinished(10000);
    return ms;
}

bool displayAnswers(const QString& display)
{
    QProcess probe;
    probe.start(QStringLiteral("xdpyinfo"), { QStringLiteral("-display"), display });
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// An Xvfb of our own on the first display number that is free.
QString startXvfb(QProcess& xvfb)
{
    for (int n = 120; n < 200; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
            || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        const QString display = QStringLiteral(":%1").arg(n);
        xvfb.start(QStringLiteral("Xvfb"), { display, QStringLiteral("-screen"), QStringLiteral("0"),
                                             QStringLiteral("1600x1200x24"), QStringLiteral("-nolisten"),
                                             QStringLiteral("tcp") });
        if (!xvfb.waitForStarted(10000))
            return QString();
        for (int i = 0; i < 100 && xvfb.state() == QProcess::Running; ++i) {
            if (displayAnswers(display))
                return display;
            QThread::msleep(100);
        }
        xvfb.kill();
        xvfb.waitForFinished();
    }
    return QString();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 7;
    QList<int> sizes{ 0, 100000, 1000000 };
    QString display;
    QString fixturesDir;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--sizes") && !args.isEmpty()) {
            sizes.clear();
            for (const QString& size : args.takeFirst().split(QLatin1Char(',')))
                sizes << size.toInt();
        } else if (arg == QLatin1String("--display") && !args.isEmpty()) {
            display = args.takeFirst();
        } else if (arg == QLatin1String("--fixtures") && !args.isEmpty()) {
            fixturesDir = args.takeFirst();
        } else {
            runs = qMax(1, arg.toInt());
        }
    }
    if (!sizes.contains(0))
        sizes.prepend(0);
    std::sort(sizes.begin(), sizes.end());

    const QString binDir = QCoreApplication::applicationDirPath();
    const QString program = QDir::cleanPath(binDir + QStringLiteral("/../bin/merivon"));
    const QString bare = binDir + QStringLiteral("/bench_barewindow");
    const QString widgetsOnly = binDir + QStringLiteral("/bench_barewidgets");
    for (const QString& file : { program, bare, widgetsOnly }) {
        if (!QFile::exists(file)) {
            out << file << " is not built" << Qt::endl;
            return 1;
        }
    }

    QTemporaryDir temporary;
    if (!fixturesDir.isEmpty() && !QDir().mkpath(fixturesDir)) {
        out << fixturesDir << " could not be made" << Qt::endl;
        return 1;
    }
    const QDir dir(fixturesDir.isEmpty() ? temporary.path() : fixturesDir);
    QList<Fixture> fixtures;
    for (int size : sizes) {
        Fixture fixture;
        fixture.tasks = size;
        fixture.folder = dir.filePath(QStringLiteral("tasks-%1").arg(size));
        out << "fixture of " << withSeparators(size) << " tasks..." << Qt::endl;
        if (!makeFixture(fixture)) {
            out << "the fixture of " << size << " tasks could not be made" << Qt::endl;
            return 1;
        }
        fixtures << fixture;
    }

    QProcess xvfb;
    if (display.isEmpty()) {
        display = startXvfb(xvfb);
        if (display.isEmpty()) {
            out << "Xvfb could not be started (package xvfb, and xdpyinfo from x11-utils)" << Qt::endl;
            return 1;
        }
    }

    // Every start, on the fixtures without planner statistics and then with them. A start
    // of each first, unmeasured: the page cache then holds the libraries and files.
    QList<double> bareMs;
    QList<double> widgetsOnlyMs;
    QString error;
    const QProcessEnvironment bareEnv = environmentFor(fixtures.first(), display);
    for (bool statistics : plannerStatisticsStates()) {
        for (Fixture& fixture : fixtures) {
            if (!measurePlainRead(fixture, statistics, runs))
                return 1;
        }
        for (int run = -1; run < runs; ++run) {
            const double ms = timeToFirstPaint(bare, bareEnv, &error);
            const double widgetsMs = ms < 0 ? ms : timeToFirstPaint(widgetsOnly, bareEnv, &error);
            if (ms < 0 || widgetsMs < 0) {
                out << error << Qt::endl;
                return 1;
            }
            if (run >= 0) {
                bareMs << ms;
                widgetsOnlyMs << widgetsMs;
            }
            for (Fixture& fixture : fixtures) {
                const double started = timeToFirstPaint(program, environmentFor(fixture, display), &error);
                if (started < 0) {
                    out << error << Qt::endl;
                    return 1;
                }
                if (run >= 0)
                    fixture.startMs[statistics ? 1 : 0] << started;
            }
        }
    }
    if (xvfb.state() == QProcess::Running) {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }

    const Fixture& empty = fixtures.first();
    const QList<double> emptyMs = empty.startMs[0] + empty.startMs[1];
    out << "\nFrom process start to the first paint of the main window, under Xvfb (median of " << runs
        << " starts each, interleaved; the bare windows and the empty database over both passes):\n";
    out << QStringLiteral("%1 %2 %3 %4\n").arg("program", -56).arg("start ms", 10).arg("plain read ms", 14)
               .arg("Inbox rows", 11);
    out << QStringLiteral("%1 %2\n").arg("bare QMainWindow, the program's libraries", -56).arg(median(bareMs), 10, 'f', 1);
    out << QStringLiteral("%1 %2\n").arg("bare QMainWindow, Qt Widgets only", -56).arg(median(widgetsOnlyMs), 10, 'f', 1);
    out << QStringLiteral("%1 %2 %3\n").arg("Merivon, empty database", -56).arg(median(emptyMs), 10, 'f', 1)
               .arg(empty.plainMs[0], 14, 'f', 1);
    for (bool statistics : plannerStatisticsStates()) {
        for (const Fixture& fixture : std::as_const(fixtures)) {
            if (fixture.tasks == 0)
                continue;
            const int state = statistics ? 1 : 0;
            out << QStringLiteral("%1 %2 %3 %4\n")
                       .arg(QStringLiteral("Merivon, %1 tasks, %2").arg(withSeparators(fixture.tasks),
                                                                        plannerStatisticsLabel(statistics)), -56)
                       .arg(median(fixture.startMs[state]), 10, 'f', 1)
                       .arg(fixture.plainMs[state], 14, 'f', 1)
                       .arg(fixture.inboxRows, 11);
        }
    }

    out << figureLine(QStringLiteral("start-up, empty database"), median(emptyMs) / qMax(0.001, median(bareMs)), 2);
    // Every size has its figure: what a start adds to the empty database's, against the plain read.
    for (const Fixture& fixture : std::as_const(fixtures)) {
        if (fixture.tasks == 0)
            continue;
        for (bool statistics : plannerStatisticsStates()) {
            const int state = statistics ? 1 : 0;
            const double extra = median(fixture.startMs[state]) - median(emptyMs);
            out << figureLine(QStringLiteral("start-up, %1 tasks, %2")
                                  .arg(withSeparators(fixture.tasks), plannerStatisticsLabel(statistics)),
                              extra / qMax(0.001, fixture.plainMs[state]), 2);
        }
    }
    return 0;
}
