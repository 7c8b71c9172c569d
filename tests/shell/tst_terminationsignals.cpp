// TEST_LOCKS: xvfb_screen
// TEST_TIMEOUT: 600
// The desktop ends a program that still runs with SIGTERM (a session's end, a
// shutdown), a terminal that closes sends SIGHUP, Ctrl+C SIGINT: the built
// program ends on each as Quit ends it, with what is typed into the row editor
// or the inspector saved, and exit status 0. The program runs on the test
// display under openbox; clicks and keys reach it through the X server. Where
// its controls are is read from the same window made here, from the same
// settings and data, before the program starts.
#include "fixturetree.h"
#include "inspectoron.h"
#include "programonscreen.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "windowmanager.h"
#include "xvfbscreen.h"

#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "panels/nucollectiondetailsinspector.h"
#include "shell/kylistnavigator.h"
#include "shell/kywindowcommands.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"

#include <QClipboard>
#include <QProcess>
#include <QScreen>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSettings>

#include <csignal>
#include <memory>

namespace {

const char* const kFixture = R"(
project Home  uid=pH
task Call Anna  uid=T1 project='GLOBAL INBOX'
)";

// Where the program's controls are on the screen.
struct Places
{
    QRect window;        // the main window's client area
    QPoint taskTitle;    // the title of the task row in the Inbox
    QPoint libraryHome;  // the library row of the project
    QPoint inspectorButton;
    QPoint inspectorTitle;
};

QStringList xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(20000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The visible windows of the process, by xdotool.
QStringList windowsOf(qint64 pid)
{
    return xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                     QString::number(pid), QStringLiteral("--name"), QStringLiteral(".*") });
}

// The client area of an X window in screen pixels.
QRect geometryOf(const QString& window)
{
    QRect area;
    for (const QString& line : xdotool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window })) {
        const QString value = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QLatin1String("X=")))
            area.moveLeft(value.toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            area.moveTop(value.toInt());
        else if (line.startsWith(QLatin1String("WIDTH=")))
            area.setWidth(value.toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            area.setHeight(value.toInt());
    }
    return area;
}

QPoint centreOf(QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

} // namespace

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private:
    // The window the program will make, made here: where its controls come.
    static bool locate(Places* places)
    {
        auto window = std::make_unique<MainWindow>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        places->window = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
        NuActionTreeWidget* tree = window->taskTree();
        const QModelIndex task = window->actionDock()->actionModel()->indexForUID(QStringLiteral("T1"));
        if (!task.isValid())
            return false;
        places->taskTitle = tree->viewport()->mapToGlobal(tree->visualRect(task).topLeft() + QPoint(80, 12));
        NuProjectTreeWidget* library = window->libraryTree();
        const QModelIndex home = window->libraryModel()->indexForUID(QStringLiteral("pH"));
        places->libraryHome = library->viewport()->mapToGlobal(library->visualRect(home).center());
        places->inspectorButton = centreOf(window->statusBarButtons().at(3));
        QQuickItem* title = openInspectorOn(window.get(), QStringLiteral("pH"), QStringLiteral("Home"));
        if (!title)
            return false;
        NuCollectionDetailsInspector* inspector = window->inspector();
        const QPointF inView = title->mapToScene(QPointF(title->width() / 2, title->height() / 2));
        places->inspectorTitle = inspector->view()->mapToGlobal(inView.toPoint());
        // Gone without a close, which would store what this window looked like.
        inspector->setVisible(false);
        window->setVisible(false);
        return true;
    }

    static QString stored(QSqlDatabase db, const QString& editor)
    {
        return editor == QLatin1String("row editor")
            ? TestSql::value(db, QStringLiteral("select name from nuitems where uid = 'T1'")).toString()
            : TestSql::value(db, QStringLiteral("select name from nuprojects where uid = 'pH'")).toString();
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(WindowManager::running());
    }
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
        QSettings().setValue(QStringLiteral("dropFramePosition"), 2);
    }

    void typedTextIsSavedWhenASignalEndsTheProgram_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("signalNumber");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const char* editor : { "row editor", "inspector" }) {
                QTest::addRow("%s, %s, SIGTERM", qPrintable(driver), editor) << driver << editor << SIGTERM;
                QTest::addRow("%s, %s, SIGHUP", qPrintable(driver), editor) << driver << editor << SIGHUP;
                QTest::addRow("%s, %s, SIGINT", qPrintable(driver), editor) << driver << editor << SIGINT;
            }
        }
    }
    void typedTextIsSavedWhenASignalEndsTheProgram()
    {
        QFETCH(QString, editor);
        QFETCH(int, signalNumber);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Places places;
        QVERIFY(locate(&places));

        QProcess program;
        QString why;
        const auto stop = qScopeGuard([&program] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(10000);
            }
        });
        QVERIFY2(ProgramOnScreen::start(program, QProcessEnvironment(), &why), qPrintable(why));
        const QStringList windows = windowsOf(program.processId());
        QVERIFY2(!windows.isEmpty(), "the program shows no window");
        // The program's window is where the same window came here, so are its controls.
        const QRect expected(WindowManager::nativePoint(places.window.topLeft()), places.window.size());
        QStringList seen;
        bool found = false;
        for (const QString& id : windows) {
            const QRect area = geometryOf(id);
            found = found || area == expected;
            seen << QStringLiteral("%1,%2 %3x%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
        }
        QVERIFY2(found, qPrintable(QStringLiteral("expected %1,%2 %3x%4, found %5")
                                       .arg(expected.x()).arg(expected.y()).arg(expected.width())
                                       .arg(expected.height()).arg(seen.join(QStringLiteral("; ")))));

        const QString before = stored(tdb.db(), editor);
        // The program's window has the keyboard: what is typed below reaches it.
        QVERIFY2(QTest::qWaitFor([&] { return windows.contains(QString::number(WindowManager::activeWindow())); },
                                 30000),
                 "the program's window is not the active one");
        // Clicks and keys reach the window with the keyboard in the order they are sent:
        // the editor the clicks open takes the keys that follow them.
        if (editor == QLatin1String("row editor")) {
            QVERIFY(WindowManager::doubleClickAt(places.taskTitle));
        } else {
            QVERIFY(WindowManager::clickAt(places.libraryHome));
            QVERIFY(WindowManager::clickAt(places.inspectorButton));
            // The inspector is a window of its own: once it is up, a click into its title
            // gives it the keyboard, when the window manager says so.
            QVERIFY2(QTest::qWaitFor([&] { return windowsOf(program.processId()).size() > windows.size(); }, 30000),
                     "the inspector did not come up");
            QVERIFY(WindowManager::clickAt(places.inspectorTitle));
            QString active;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             active = QString::number(WindowManager::activeWindow());
                             return !windows.contains(active) && windowsOf(program.processId()).contains(active);
                         },
                         30000),
                     qPrintable(QStringLiteral("the inspector does not have the keyboard: active %1, the program's %2")
                                    .arg(active, windowsOf(program.processId()).join(QLatin1Char(' ')))));
        }
        QVERIFY(WindowManager::pressKey(QStringLiteral("End")));
        QVERIFY(WindowManager::typeText(QStringLiteral(" today")));
        // The editor holds what was typed once it hands all of it to the clipboard, asked after the typing.
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("nothing copied yet"));
        QVERIFY(WindowManager::pressKey(QStringLiteral("ctrl+a")));
        QVERIFY(WindowManager::pressKey(QStringLiteral("ctrl+c")));
        const QString typed = (editor == QLatin1String("row editor") ? QStringLiteral("Call Anna") : QStringLiteral("Home"))
            + QStringLiteral(" today");
        QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(), typed, 30000);
        // Typed, not saved yet: the editor is still open.
        QCOMPARE(stored(tdb.db(), editor), before);
        XvfbScreen::saveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                                   QStringLiteral("terminationsignals-%1.png")
                                       .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1String(", "), QLatin1String("-")).replace(QLatin1Char(' '), QLatin1Char('-'))));

        QCOMPARE(::kill(pid_t(program.processId()), signalNumber), 0);
        QVERIFY2(program.waitForFinished(30000), "the program did not end on the signal");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, ProgramOnScreen::output(program).constData());
        QCOMPARE(stored(tdb.db(), editor), before + QStringLiteral(" today"));
    }
};

MERIVON_XVFB_TEST_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
