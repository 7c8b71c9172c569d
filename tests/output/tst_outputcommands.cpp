/*
 * Runs the print, tutorial and import commands as a user reaches them, from the menus of a real
 * main window and from the buttons of the welcome window. menuEntry finds an action by its menu
 * path, and triggering it runs the command. Where the command opens a modal window, a
 * ModalAnswerer made beforehand closes it from a timer, so the call can return. The results are
 * then read from the window's managers and docks, the database and the caught addresses.
 */
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "library/nuprojectdockwidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "output/kyimportmanager.h"
#include "output/kyprintmanager.h"
#include "output/kytutorialmanager.h"
#include "shell/kyfirstrunwelcomewindow.h"
#include "shell/mainwindow.h"
#include "widgets/kymessagebox.h"
#include "tasklist/nuactiondockwidget.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "urlcatcher.h"

namespace {

// Walks down one menu level per path entry, beginning at the menu bar. Texts must match exactly,
// with ampersand and dots: "&File" is found, "File" is not. The result is null for an empty path
// or an entry that does not exist, so callers verify it before triggering.
QAction* menuEntry(MainWindow& window, const QStringList& path)
{
    QList<QAction*> actions = window.menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& text : path) {
        found = nullptr;
        // The loop does not stop at a match, so of two entries with the same text the last one is
        // taken.
        for (QAction* action : actions)
            if (action->text() == text)
                found = action;
        if (!found)
            return nullptr;
        // An entry without a submenu leaves an empty list, so a path that goes on below it ends in
        // nullptr on the next round.
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

// Answers modal windows while a command runs: message boxes with the given
// result (their titles and owners kept); file dialogs are noted and cancelled.
class ModalAnswerer : public QObject
{
public:
    // The answer is captured by value, because the timer's function runs long after the
    // constructor has returned.
    explicit ModalAnswerer(int boxAnswer)
    {
        // A modal window runs an event loop of its own inside the command, and timers still fire
        // there. That lets the poll answer a box while the test is stuck in trigger().
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this, boxAnswer] {
            // This is null while no modal window is up; both casts then give null and the tick
            // does nothing.
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<KyMessageBox*>(modal)) {
                // Text and owner are read before done() closes the box.
                titles << box->text();
                owners << box->owner();
                box->done(boxAnswer);
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                fileDialogs << dialog->windowTitle();
                dialog->reject();
            }
        });
        m_poll.start();
    }
    // Holds each box's text(), not its window title; file dialogs are listed by window title in
    // fileDialogs.
    QStringList titles;
    // Plain pointers, kept for comparing with the expected window and not for calling into it.
    QList<QWidget*> owners;
    QStringList fileDialogs;

private:
    // Ends with the answerer, so boxes opened after its block are no longer answered.
    QTimer m_poll;
};

void finishFirstRun()
{
    TestEnvironment::skipFirstRunWindows();
}

} // namespace

class TestOutputCommands : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The settings are cleared before the first-run windows are skipped; in the other order,
        // anything the skip stored in them would be lost. Both happen before a test builds its
        // MainWindow.
        TestEnvironment::clearSettings();
        finishFirstRun();
        m_urls.catchScheme(QStringLiteral("https"));
    }
    void cleanup() { m_urls.release(); }

    void printShowsTheListOnScreen()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        // Inserted before the main window is built, so the task is there when the window loads its
        // list.
        TestSql::exec(tdb.db(), QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, priority, flagged) "
                                               "values ('T1', 'GLOBAL INBOX', 'Print me', 1, 0)"));
        MainWindow window;
        QAction* print = menuEntry(window, { "&File", "&Print..." });
        QVERIFY(print);
        print->trigger();
        KyPrintManager* manager = window.printManager();
        QVERIFY(manager->isVisible());
        // Compares pointers: the print window uses the very model of the task list, not a second
        // one with the same rows.
        QCOMPARE(manager->actionModel(), window.actionDock()->actionModel());
        QVERIFY(manager->actionModel()->rowCount() >= 1);
        QVERIFY(manager->previewWidget());
        manager->previewWidget()->updatePreview();
        // The page count may arrive after updatePreview() has returned, so it is polled instead of
        // being read once.
        QTRY_COMPARE(manager->previewWidget()->pageCount(), 1);
        manager->reject();
        QVERIFY(!manager->isVisible());
    }

    void tutorialFromHelpMenuAndWelcomeWindow()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAction* create = menuEntry(window, { "&Help", "&Tutorial", "&Create Tutorial Entries" });
        QVERIFY(create);
        {
            // Cancelled creates the entries but opens no page, which the check on the opened
            // addresses below relies on.
            ModalAnswerer answers(KyMessageBox::Cancelled);
            create->trigger();
            QCOMPARE(answers.titles, QStringList{ QStringLiteral("Tutorial entries created") });
            QCOMPARE(answers.owners.first(), &window);
        }
        QVERIFY(window.tutorialManager()->checkForTutorialEntries(0));
        // The library was reloaded and shows the tutorial's projects.
        QVERIFY(window.projectDock()->projectModel()->indexForUID(QStringLiteral("DEMOPROJECT001")).isValid());
        QVERIFY(m_urls.opened.isEmpty());

        // The welcome window's buttons reach the same commands, its boxes on itself.
        KyFirstRunWelcomeWindow welcome(&window, &window);
        welcome.show();
        {
            ModalAnswerer answers(KyMessageBox::Confirmed);
            welcome.setupCreateTutorialButtonPressed();
            QCOMPARE(answers.titles, QStringList{ QStringLiteral("Tutorial entries already exist") });
            QCOMPARE(answers.owners.first(), static_cast<QWidget*>(&welcome));
        }
        welcome.setupShowTutorialButtonPressed();
        welcome.welcomePageInfoMerivon3Pressed();
        // Exactly two addresses, one from each of the two presses above. The confirmed "already
        // exist" box therefore opened nothing.
        QCOMPARE(m_urls.opened, QList<QUrl>({ QUrl(KyTutorialManager::tutorialPageAddress()),
                                              QUrl(KyTutorialManager::tutorialPageAddress()) }));
    }

    void importFromMenuAndWelcomeWindow()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        KyFirstRunWelcomeWindow welcome(&window, &window);
        {
            // Both ask for the file to import; cancelling imports nothing.
            ModalAnswerer answers(KyMessageBox::Confirmed);
            welcome.setupImportButtonPressed();
            QAction* import = menuEntry(window, { "&File", "Import..." });
            QVERIFY(import);
            import->trigger();
            // One dialog from the button and one from the menu. Neither cancel may lead to a
            // message box, which the empty titles show.
            QCOMPARE(answers.fileDialogs, QStringList({ "Import", "Import" }));
            QVERIFY(answers.titles.isEmpty());
        }

        // A finished import reloads the library, which then shows the new project.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.csv"));
        {
            // The inner block closes the file, which flushes its buffer, before the import reads
            // it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The header names eleven columns and each row keeps its ten commas, empty fields
            // included. Task 1 is the project Garden, 1.1 an action in it.
            file.write("Task ID,Type,Task,Project,Context,Start Date,Due Date,Completion Date,Duration,Flagged,Notes\n"
                       "1,Project,Garden,Garden,,,,,,,\n1.1,Action,Cut the hedge,Garden,Outside,,,,,,\n");
        }
        // Called directly with the path, so no file dialog is involved.
        QVERIFY(window.importManager()->processCSVFile(path));
        // The import puts its rows under a project named after the file; its uid is new, so it is
        // looked up by that name.
        const QString root = TestSql::value(tdb.db(), QStringLiteral("select uid from nuprojects where name = ?"),
                                            { QStringLiteral("CSV Import - export.csv") }).toString();
        QVERIFY(!root.isEmpty());
        QVERIFY(window.projectDock()->projectModel()->indexForUID(root).isValid());
    }

private:
    UrlCatcher m_urls;
};

MERIVON_TEST_MAIN(TestOutputCommands)
#include "tst_outputcommands.moc"
