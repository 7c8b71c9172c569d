// TEST_LOCKS: xvfb_screen
// TEST_TIMEOUT: 300
// TEST_GTK_THEMES: Adwaita:dark
// Every file dialog of the program (Import, Export Task List, Save as PDF, the Storage
// page's Select and Create new) on a real display under a window manager, and once more
// under the desktop's GTK theme. Shown on the database's folder, a dialog lists the
// database, its log and its shared memory without opening them: the program keeps
// SQLite's locks on them, so another program that opens and closes the file afterwards
// leaves the log where it is, and a change made after that is in the file a fresh
// connection reads. Each dialog comes up in front of the window that asked for it, with
// the keyboard, above a floating panel lying over that window.
#include "fixturetree.h"
#include "processlocks.h"
#include "sqliteshell.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "windowmanager.h"
#include "xvfbscreen.h"

#include "output/kyprintmanager.h"
#include "panels/nucollectiondetailsinspector.h"
#include "preferences/preferencesdialog.h"
#include "preferences/storagepage.h"
#include "shell/kydatabasehooks.h"
#include "shell/kylistnavigator.h"
#include "shell/kywindowcommands.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "models/actionmodel.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPointer>
#include <QScopeGuard>
#include <QScopedPointer>
#include <QSet>
#include <QSettings>
#include <QTimer>

#include <functional>

namespace {

// How long a wait for the window manager or the program may take on a busy machine;
// each wait ends as soon as its condition holds.
const int kLongWait = 20000;

const char* const kFixture = R"(
project Garden  uid=pG
  task Dig the beds  uid=T1
)";

QFileDialog* shownFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The program's own windows, from the bottom up, as the window manager stacks them.
QList<WId> ourStacking()
{
    QSet<WId> ours;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->internalWinId())
            ours.insert(widget->internalWinId());
    QList<WId> stacked;
    for (WId id : WindowManager::stacking())
        if (ours.contains(id))
            stacked << id;
    return stacked;
}

} // namespace

class TestFileDialogs : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<MainWindow> m_window;

    // The main window on the fixture, active, showing the project (a list that can be exported).
    void makeWindow(QSqlDatabase db)
    {
        MERIVON_FIXTURE(db, kFixture);
        m_window.reset(new MainWindow);
        m_window->setGeometry(60, 60, 1000, 650);
        m_window->show();
        QVERIFY(WindowManager::waitUntilActive(m_window.data(), kLongWait));
        m_window->listNavigator()->goToProject(QStringLiteral("pG"));
        QVERIFY(m_window->actionDock()->actionModel()->indexForUID(QStringLiteral("T1")).isValid());
    }

    // Before the database goes: the window's models hold its connection.
    void closeWindow()
    {
        if (m_window)
            m_window->close();
        m_window.reset();
    }

    // Brings up the window the dialog is asked from, the user working in it, and answers
    // the command that opens the dialog there.
    QWidget* prepare(const QString& dialog, std::function<void()>* command)
    {
        MainWindow* window = m_window.data();
        if (dialog == QLatin1String("import")) {
            *command = [window] { window->action("import")->trigger(); };
            return window;
        }
        if (dialog == QLatin1String("export")) {
            *command = [window] { window->action("exportList")->trigger(); };
            return window;
        }
        if (dialog == QLatin1String("save as pdf")) {
            window->action("print")->trigger();
            QPointer<KyPrintManager> printer;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<KyPrintManager*>(widget); shown && shown->isVisible())
                    printer = shown;
            if (!printer || !WindowManager::waitUntilActive(printer, kLongWait))
                return nullptr;
            *command = [printer] { printer->saveAsPDF(); };
            return printer;
        }
        window->preferences(1);
        PreferencesDialog* preferences = window->databaseHooks()->preferencesDialog();
        if (!preferences || !WindowManager::waitUntilActive(preferences, kLongWait))
            return nullptr;
        StoragePage* page = preferences->storagePage();
        if (dialog == QLatin1String("storage select"))
            *command = [page] { page->selectDatabaseFile(); };
        else
            *command = [page] { page->createDatabaseFile(); };
        return preferences;
    }

    // Runs the command; once its file dialog is up, act runs on it inside the dialog's own
    // event loop, and the dialog is cancelled. False when no file dialog came up.
    static bool whileDialogShows(const std::function<void()>& command, const std::function<void(QFileDialog*)>& act)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            QPointer<QFileDialog> dialog;
            if (!QTest::qWaitFor([&dialog] { return bool(dialog = shownFileDialog()); }, kLongWait))
                return;
            shown = true;
            act(dialog);
            if (dialog)
                dialog->reject();
        });
        command();
        return shown;
    }

    static void addDialogRows()
    {
        QTest::addColumn<QString>("dialog");
        for (const char* dialog : { "import", "export", "save as pdf", "storage select", "storage new" })
            QTest::newRow(dialog) << dialog;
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
    void cleanup() { closeWindow(); }

    void aDialogOnTheDatabaseFolderLeavesItsLocks_data() { addDialogRows(); }
    void aDialogOnTheDatabaseFolderLeavesItsLocks()
    {
        QFETCH(QString, dialog);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        const auto windowGoes = qScopeGuard([this] { closeWindow(); });
        QSettings().setValue(QStringLiteral("prefDBDatabaseName"), tdb.sqliteFilePath());
        makeWindow(tdb.db());
        if (QTest::currentTestFailed())
            return;
        const QString file = tdb.sqliteFilePath();
        const QString log = file + QStringLiteral("-wal");
        const QString memory = file + QStringLiteral("-shm");
        QVERIFY(QFileInfo::exists(log) && QFileInfo::exists(memory));
        QVERIFY(ProcessLocks::heldOn(file) > 0);
        QVERIFY(ProcessLocks::heldOn(memory) > 0);

        std::function<void()> command;
        QVERIFY(prepare(dialog, &command));
        QStringList kinds;
        const bool shown = whileDialogShows(command, [&](QFileDialog* fileDialog) {
            // The user goes to the database's folder and has every file listed.
            fileDialog->setDirectory(QFileInfo(file).absolutePath());
            fileDialog->setNameFilter(QStringLiteral("All files (*)"));
            auto* files = fileDialog->findChild<QFileSystemModel*>();
            if (!files)
                return;
            // The kind the dialog shows of each has been found.
            static_cast<void>(QTest::qWaitFor(
                [&] {
                    kinds.clear();
                    for (const QString& path : { file, log, memory })
                        kinds << files->type(files->index(path));
                    return !kinds.contains(QString());
                },
                kLongWait));
        });
        QVERIFY2(shown, "no file dialog came up");
        // (A platform's own dialog has no list here to look at.)
        QVERIFY2(kinds.size() == 3 && !kinds.contains(QString()),
                 qPrintable(QStringLiteral("kinds shown: ") + kinds.join(QLatin1Char('|'))));

        QVERIFY2(ProcessLocks::heldOn(file) > 0, "the locks on the database went with the dialog");
        QVERIFY2(ProcessLocks::heldOn(memory) > 0, "the locks on the shared memory went with the dialog");
        QString output;
        QVERIFY2(SQLiteShell::run(file, QStringLiteral("select count(*) from nuitems;"), &output), qPrintable(output));
        QVERIFY2(QFileInfo::exists(log), "the other program removed the log");
        QVERIFY(TestSql::insertRow(tdb.db(), QStringLiteral("nuitems"),
                                   { { "uid", "T2" }, { "name", "Sow the beans" }, { "nuprojects_uid", "pG" } }));
        QVERIFY2(SQLiteShell::run(file, QStringLiteral("select name from nuitems where uid = 'T2';"), &output),
                 qPrintable(output));
        QCOMPARE(output, QStringLiteral("Sow the beans"));
    }

    // The inspector, which stays above other windows, lies over the window the user
    // works in: the dialog comes up above it all the same, in front of that window.
    void aDialogIsInFrontAboveAPanel_data() { addDialogRows(); }
    void aDialogIsInFrontAboveAPanel()
    {
        QFETCH(QString, dialog);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        const auto windowGoes = qScopeGuard([this] { closeWindow(); });
        QSettings().setValue(QStringLiteral("prefDBDatabaseName"), tdb.sqliteFilePath());
        makeWindow(tdb.db());
        if (QTest::currentTestFailed())
            return;
        MainWindow* window = m_window.data();
        m_window->windowCommands()->toggleCollectionDetailsEditor();
        QWidget* panel = window->inspector();
        QVERIFY(QTest::qWaitForWindowExposed(panel, kLongWait));
        std::function<void()> command;
        QPointer<QWidget> asker = prepare(dialog, &command);
        QVERIFY(asker);
        QRect place = panel->geometry();
        place.moveCenter(asker->geometry().center());
        panel->move(place.topLeft());
        QVERIFY(QTest::qWaitFor([&] { return panel->geometry().contains(asker->geometry().center()); }, kLongWait));
        asker->activateWindow();
        QVERIFY(WindowManager::waitUntilActive(asker, kLongWait));
        panel->raise();
        QVERIFY2(QTest::qWaitFor([&] { return WindowManager::isAbove(panel->winId(), asker->winId()); }, kLongWait),
                 "the panel does not lie over the window");
        QVERIFY(WindowManager::waitUntilActive(asker, kLongWait));

        bool inFront = false;
        bool topmost = false;
        QString why;
        const bool shown = whileDialogShows(command, [&](QFileDialog* fileDialog) {
            const WId id = fileDialog->winId();
            inFront = QTest::qWaitFor(
                [&] {
                    return asker && WindowManager::transientFor(id) == asker->winId()
                        && WindowManager::isAbove(id, asker->winId()) && WindowManager::activeWindow() == id
                        && fileDialog->isActiveWindow();
                },
                kLongWait);
            QList<WId> stacked;
            topmost = QTest::qWaitFor(
                [&] {
                    stacked = ourStacking();
                    return !stacked.isEmpty() && stacked.constLast() == id;
                },
                kLongWait);
            QStringList order;
            for (WId each : std::as_const(stacked))
                order << QString::number(each, 16);
            why = QStringLiteral("dialog %1 transient for %2 (asked from %3), active %4; ours from the bottom: %5")
                      .arg(id, 0, 16)
                      .arg(WindowManager::transientFor(id), 0, 16)
                      .arg(asker ? asker->winId() : 0, 0, 16)
                      .arg(WindowManager::activeWindow(), 0, 16)
                      .arg(order.join(QLatin1Char(' ')));
        });
        QVERIFY2(shown, "no file dialog came up");
        QVERIFY2(inFront, qPrintable(why));
        QVERIFY2(topmost, qPrintable(why));
    }
};

MERIVON_XVFB_TEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
