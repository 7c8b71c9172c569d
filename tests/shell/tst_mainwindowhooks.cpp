// The main window's hooks for events that replace the data under all views
// (a change of database, a sync, a reset), the opening of attachments, the
// Edit menu's state by focus, the Duplicate command, going to a list by its
// identifier and the recount after a task changed.
#include "fixturetree.h"
#include "librarybeside.h"
#include "modalanswerer.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "urlcatcher.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "models/taskattachmentstore.h"
#include "shell/kyattachmentopener.h"
#include "shell/mainwindow.h"
#include "storage/kysqlrunner.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "platform/kyappbadge.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kymessagebox.h"
#include "widgets/kysearchfield.h"
#include "windowfocus.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTimer>

// Runs real main windows on a test database and checks that their lists, menus and counts follow
// what happens beneath them. A test fills the database from a short text fixture, builds one or
// two windows on it, calls a hook or triggers an action, and compares models, widgets and SQL
// tables with what is expected. The fixture has to be written before the window is built, since
// the lists are read right after construction. Settings, the clipboard and the attachment handlers
// outlive a single test, so init() and cleanup() reset them around each one.
class TestMainWindowHooks : public QObject
{
    Q_OBJECT

private:
    // Reads the first column of the top-level rows in model order, so a comparison checks order
    // and duplicates as well as names. The model is fetched from the window on every call, because
    // a hook may have put a new one in place since the last call.
    static QStringList shownNames(MainWindow& window)
    {
        QStringList names;
        ActionModel* model = window.actionDock()->actionModel();
        for (int row = 0; row < model->rowCount(QModelIndex()); ++row)
            names << model->index(row, 0, QModelIndex()).data().toString();
        return names;
    }

    // Only writes the settings; no database is opened until databasePreferencesChanged() is
    // called. The path goes under both the address and the name key, and sync() writes the values
    // out before the function returns.
    static void useSQLiteFile(const QString& path)
    {
        QSettings settings;
        settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
        settings.setValue(QStringLiteral("prefDBServerAddress"), path);
        settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
        settings.sync();
    }

private slots:
    // Runs before each test function and each data row, so a database path from useSQLiteFile() or
    // a badge setting from one test does not reach the next.
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }
    // Qt Test calls this after a failed check too. The handlers are static while the lambdas given
    // to them refer to local lists of a test, so one left in place would write into variables that
    // no longer exist. The clipboard is shared by the whole application as well.
    void cleanup()
    {
        KyAttachmentOpener::setConfirmHandler({});
        KyAttachmentOpener::setLaunchHandler({});
        QGuiApplication::clipboard()->clear();
    }

    // After the storage settings name another database, the library, the task list
    // and new tasks all work on it, not on the closed one.
    void databaseChangeReachesEveryView()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral(R"(
            project Old home  uid=pOld
            task In the old file  uid=T0 project='GLOBAL INBOX'
        )"));
        MainWindow window;
        QCOMPARE(shownNames(window), QStringList{ "In the old file" });

        const QString other = TestEnvironment::instance()->makeFolder(QStringLiteral("other")) + QStringLiteral("/b.mvl");
        // The test puts nothing into this file itself. That the Inbox can be shown and a task
        // saved below means that the change of database also made the new file ready for use.
        useSQLiteFile(other);
        window.databaseHooks()->databasePreferencesChanged();
        // The connection is looked up by its name again, since the name stays while the file
        // behind it changes.
        QCOMPARE(QSqlDatabase::database(QStringLiteral("MASTER")).databaseName(), other);
        QCOMPARE(window.projectDock()->currentIndexUID(), QStringLiteral("GLOBAL INBOX"));
        // pOld was written to the first file only, so a valid index here would be a row left over
        // from it.
        QVERIFY(!window.projectDock()->projectModel()->indexForUID(QStringLiteral("pOld")).isValid());
        QVERIFY(shownNames(window).isEmpty());

        window.action("addAction")->trigger();
        QCOMPARE(shownNames(window), QStringList{ "untitled" });
        // The list alone could show a row that was never saved. The count read through SQL proves
        // that the new task reached the new file, and reached it once.
        QCOMPARE(TestSql::value(QSqlDatabase::database(QStringLiteral("MASTER")),
                                QStringLiteral("select count(*) from nuitems where nuprojects_uid=?"),
                                { QStringLiteral("GLOBAL INBOX") })
                     .toInt(),
                 1);
        // The sync server hands out a database of its own, which has to point to the new file too,
        // or a sync would work on the old one.
        QCOMPARE(window.syncServer()->getDatabase().databaseName(), other);

        // A second window follows the change made in the first one.
        MainWindow second;
        // The first window's list still holds "untitled" from b.mvl. An empty list after this
        // change therefore shows that the window really left that file.
        useSQLiteFile(TestEnvironment::instance()->makeFolder(QStringLiteral("third")) + QStringLiteral("/c.mvl"));
        // Only the first window's hook is called; the second one has to be renewed by the same
        // call.
        window.databaseHooks()->databasePreferencesChanged();
        for (MainWindow* shown : { &window, &second }) {
            QCOMPARE(shown->projectDock()->currentIndexUID(), QStringLiteral("GLOBAL INBOX"));
            QVERIFY(shownNames(*shown).isEmpty());
        }
        second.action("addAction")->trigger();
        QCOMPARE(shownNames(second), QStringList{ "untitled" });
        window.close();
    }

    // After a sync the library is new, the Inbox shown and a level unlocked before is locked.
    void afterSyncTheInboxShowsAtLevelZero()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral(R"(
            task Open  uid=T0 project='GLOBAL INBOX'
            task Secret  uid=T1 project='GLOBAL INBOX' level=3
        )"));
        MainWindow window;
        // The task list and the library model each keep a level of their own, so both are raised.
        // With level 3 on the list the task of level 3 shows beside the open one, which gives the
        // two rows expected next.
        window.actionDock()->setAuthenticationLevel(3, true);
        window.projectDock()->projectModel()->setAuthenticationLevel(3, true);
        QCOMPARE(shownNames(window).size(), 2);
        // Leaves the Inbox, so that finding it selected after the reload is a result of the reload
        // and not of the starting state.
        window.action("goTrash")->trigger();
        // Kept only to compare addresses. After the reload this pointer must not be followed, as
        // the model behind it has been replaced.
        ProjectModel* before = window.projectDock()->projectModel();

        window.databaseHooks()->reloadAfterSync();
        ProjectModel* after = window.projectDock()->projectModel();
        QVERIFY(after != before);
        QCOMPARE(after->authenticationLevel(), 0);
        QCOMPARE(window.actionDock()->listParams().protectionLevel, 0);
        QCOMPARE(window.projectDock()->currentIndexUID(), QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(shownNames(window), QStringList{ "Open" });
        // The count is 1 and not 2: the task of level 3 is left out of the number in the library
        // just as it is left out of the list.
        QCOMPARE(after->indexForUID(QStringLiteral("GLOBAL INBOX")).siblingAtColumn(ProjectItem::CountColumn).data().toInt(),
                 1);
    }

    // A reset leaves the fixed rows only and shows the empty Inbox.
    void resetLeavesTheFixedRows_data() { TestDatabase::addDriverColumn(); }
    // The driver column makes this test run once for each row of its data, whereas the tests using
    // MERIVON_TEST_DATABASE_ON name sqlite themselves.
    void resetLeavesTheFixedRows()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), QStringLiteral(R"(
            project Home  uid=pA
              task Task  uid=T0
            context Phone  uid=cP
        )"));
        MainWindow window;
        MainWindow second;
        // Both windows open the project that the reset is about to delete, so each has to give up
        // its current list and go back to the Inbox.
        window.listNavigator()->goToProject(QStringLiteral("pA"));
        second.listNavigator()->goToProject(QStringLiteral("pA"));
        window.databaseHooks()->resetAllTablesRequested();
        // Every main window, not only the one whose preferences asked.
        for (MainWindow* shown : { &window, &second }) {
            ProjectModel* library = shown->projectDock()->projectModel();
            // The top-level rows 1 and 2 stay in the library after the reset but must have no
            // children; the fixture had put a project and a context into it.
            QCOMPARE(library->rowCount(library->index(1, 0, QModelIndex())), 0);
            QCOMPARE(library->rowCount(library->index(2, 0, QModelIndex())), 0);
            QCOMPARE(shown->projectDock()->currentIndexUID(), QStringLiteral("GLOBAL INBOX"));
            QVERIFY(shownNames(*shown).isEmpty());
        }
        // Counts in the table what the models showed above. With pA or another row of the fixture
        // left behind the number would be above 3.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuprojects")).toInt(), 3);
    }

    // A reset the database refuses is told, and nothing is deleted.
    void aRefusedResetIsToldAndDeletesNothing()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral(R"(
            project Home  uid=pA
              task Task  uid=T0
        )"));
        MainWindow window;
        window.show();
        // The last table of the reset is gone, so it fails after the others were emptied.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("drop table nusync")));
        // Has to exist before the reset is requested: the message box holds up that call until it
        // is answered, so nothing after the call could answer it.
        ModalAnswerer answers(1);
        window.databaseHooks()->resetAllTablesRequested();
        QCOMPARE(answers.titles, QStringList({ QStringLiteral("The local data could not be deleted") }));
        // The text has to name the table that failed, so that the user learns more than that
        // something went wrong.
        QVERIFY2(answers.texts.first().contains(QStringLiteral("nusync")), qPrintable(answers.texts.first()));
        // The task and the project are still there although their tables were emptied before the
        // failure, so the reset has to take its earlier deletes back. A reset that kept them would
        // leave 0 here.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems where uid = 'T0'")).toInt(), 1);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuprojects where uid = 'pA'")).toInt(), 1);
    }

    // A web link opens in the browser whatever the case of its scheme; a stored file
    // is written to a new temporary file on every opening, all gone when the window closes.
    void attachmentsOpenWithTheDesktop()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral("task Offer  uid=T project='GLOBAL INBOX'"));
        // The scheme is stored in capitals on purpose. QUrl turns a scheme into lower case when it
        // parses a link, so the catcher for "https" gets it and the address compared below is
        // written in lower case.
        QVERIFY(TestSql::insertRow(tdb.db(), "nuattachments",
                                   { { "uid", "W" }, { "itemuid", "T" }, { "link", "HTTPS://example.org/offer" },
                                     { "att_type", "URL" } }));
        // The content is stored as base64 text, the form in which the program reads it back. The
        // path in the link need not exist on this machine.
        QVERIFY(TestSql::insertRow(tdb.db(), "nuattachments",
                                   { { "uid", "F" }, { "itemuid", "T" }, { "link", "file:///home/me/notes.txt" },
                                     { "att_type", "FILE" }, { "attachment", QByteArray("notes").toBase64() } }));
        UrlCatcher catcher;
        catcher.catchScheme(QStringLiteral("https"));
        QStringList launched;
        // Takes the place of the desktop: the path is noted, true reports a successful start, and
        // no program runs. Plain text raises no question, so no confirm handler is needed here.
        KyAttachmentOpener::setLaunchHandler([&](const QString& path) {
            launched << path;
            return true;
        });
        MainWindow window;
        window.show();
        window.databaseHooks()->openViewerForAttachment(QStringLiteral("W"));
        QCOMPARE(catcher.opened, QList<QUrl>{ QUrl(QStringLiteral("https://example.org/offer")) });
        QVERIFY(launched.isEmpty());

        window.databaseHooks()->openViewerForAttachment(QStringLiteral("F"));
        window.databaseHooks()->openViewerForAttachment(QStringLiteral("F"));
        QCOMPARE(launched.size(), 2);
        // A program may still have the first copy open, so the second opening must not write to
        // the same path.
        QVERIFY(launched.at(0) != launched.at(1));
        for (const QString& path : std::as_const(launched))
            QVERIFY(QFileInfo::exists(path));
        // The window object is still alive when the files are looked for, so closing it has to
        // remove them; leaving that to the destructor would be too late for the check.
        window.close();
        for (const QString& path : std::as_const(launched))
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    }

    // An attachment whose content never arrived: opening it says so and names it;
    // no empty file is written for the desktop, and nothing asks whether to run one.
    void anAttachmentWithoutContentSaysSo()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral("task Offer  uid=T project='GLOBAL INBOX'"));
        // No value is given for the content column, which is how a record looks whose file has not
        // come along. The %20 in the link tests that the name is decoded before it is shown.
        QVERIFY(TestSql::insertRow(tdb.db(), "nuattachments",
                                   { { "uid", "E" }, { "itemuid", "T" }, { "link", "file:///home/me/install%20it.sh" },
                                     { "att_type", "FILE" } }));
        QStringList asked, launched;
        // Both handlers would agree to everything. A question or a start that should not happen is
        // thus not held back but turns up in one of the two lists.
        KyAttachmentOpener::setConfirmHandler([&](QWidget*, const QString& path) {
            asked << path;
            return true;
        });
        KyAttachmentOpener::setLaunchHandler([&](const QString& path) {
            launched << path;
            return true;
        });
        MainWindow window;
        window.show();
        const QDir temporary(TaskAttachmentStore::temporaryFolder());
        // The file names before and after are compared, not a count with zero, so copies already
        // lying in the folder do not disturb the test.
        const QStringList before = temporary.entryList(QDir::Files);
        ModalAnswerer answerer(KyMessageBox::Confirmed);
        window.databaseHooks()->openViewerForAttachment(QStringLiteral("E"));
        QCOMPARE(asked, QStringList());
        QCOMPARE(launched, QStringList());
        QCOMPARE(temporary.entryList(QDir::Files), before);
        QCOMPARE(answerer.titles, QStringList{ "The attachment has no content" });
        QVERIFY2(answerer.texts.value(0).contains(QLatin1String("\"install it.sh\"")), qPrintable(answerer.texts.value(0)));
        window.close();
    }

    // The question before a file that could run programs names the attachment, not
    // the temporary copy the desktop would be handed.
    void theQuestionAboutARunnableFileNamesTheAttachment()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral("task Offer  uid=T project='GLOBAL INBOX'"));
        QVERIFY(TestSql::insertRow(tdb.db(), "nuattachments",
                                   { { "uid", "R" }, { "itemuid", "T" }, { "link", "file:///home/me/install.sh" },
                                     { "att_type", "FILE" },
                                     { "attachment", QByteArray("#!/bin/sh\necho hi\n").toBase64() } }));
        QStringList launched;
        // Only the launch handler is replaced. The confirm handler stays unset, unlike in the test
        // before, so the opener shows its real message box and the wording can be read from it.
        KyAttachmentOpener::setLaunchHandler([&](const QString& path) {
            launched << path;
            return true;
        });
        MainWindow window;
        window.show();
        QStringList questions;
        // The box runs an event loop of its own inside openViewerForAttachment(), so only
        // something started earlier can reach it. Every 20 ms the timer looks for an active
        // message box, notes its text and cancels it. The list of questions is declared before the
        // timer and so outlives the lambda that refers to it.
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, [&questions] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                questions << box->text();
                box->done(QMessageBox::Cancel);
            }
        });
        answer.start();
        window.databaseHooks()->openViewerForAttachment(QStringLiteral("R"));
        // Exactly one question: a second entry would mean that the user was asked again after
        // cancelling.
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.at(0).startsWith(QLatin1String("\"install.sh\" is a kind of file that can run programs")),
                 qPrintable(questions.at(0)));
        QCOMPARE(launched, QStringList());
        window.close();
    }

    // The Edit entries follow the widget with the focus and the clipboard.
    void editMenuFollowsTheFocus()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral("task Call Anna  uid=T project='GLOBAL INBOX'"));
        MainWindow window;
        KySearchField* search = window.actionDock()->searchField();
        // The menu state is worked out from the widget that has the focus, so the focus has to be
        // there before updateMenuEdit() is called.
        QVERIFY(giveFocus(&window, search));

        // A clipboard with an image but no text gives the search field nothing to paste, and an
        // empty field has nothing to cut. The clipboard takes ownership of the data, so it is not
        // deleted here.
        auto* image = new QMimeData;
        image->setImageData(QImage(4, 4, QImage::Format_RGB32));
        QGuiApplication::clipboard()->setMimeData(image);
        window.menuState()->updateMenuEdit();
        QVERIFY(!window.action("paste")->isEnabled());
        QVERIFY(!window.action("cut")->isEnabled());
        QGuiApplication::clipboard()->setText(QStringLiteral("text"));
        // Typed key by key so that there is an edit to undo, then selected so that there is
        // something to cut, copy and delete.
        QTest::keyClicks(search, QStringLiteral("anna"));
        search->selectAll();
        // The entries are not expected to change by themselves in this test; it asks for a new
        // state after each change of clipboard, selection or focus.
        window.menuState()->updateMenuEdit();
        QVERIFY(window.action("paste")->isEnabled());
        QVERIFY(window.action("cut")->isEnabled());
        QVERIFY(window.action("copy")->isEnabled());
        QVERIFY(window.action("delete")->isEnabled());
        QVERIFY(window.action("undo")->isEnabled());
        // Empties the field so that the typed text cannot filter the task list used next.
        search->clear();

        // The task tree with a current task.
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        tree->setCurrentIndex(window.actionDock()->actionModel()->index(0, 0, QModelIndex()));
        window.menuState()->updateMenuEdit();
        for (const char* name : { "duplicate", "delete", "deselect", "sendItem" }) {
            QAction* action = window.action(name);
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        }
        // The clipboard still holds "text", yet Paste is off: plain text can be pasted into the
        // search field but not into the tree.
        for (const char* name : { "cut", "copy", "paste", "undo" }) {
            QAction* action = window.action(name);
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        }
        QVERIFY(window.action("find")->isEnabled());

        // On the dashboard Duplicate and Paste are off; Deselect and Send keep their state.
        // The library tree counts as a tree too.
        auto* links = new QMimeData;
        // A file link, unlike plain text, can be pasted on a list: the same clipboard enables
        // Paste at the end, in the Inbox. So it is the dashboard that keeps Paste off in between.
        links->setUrls({ QUrl(QStringLiteral("file:///tmp/a")) });
        QGuiApplication::clipboard()->setMimeData(links);
        NuProjectTreeWidget* library = window.projectDock()->projectTreeWidget();
        window.action("goProjectDashboard")->trigger();
        QVERIFY(giveFocus(&window, library));
        // Both are switched on by hand, as an entry that was off already could not show whether
        // the update left it alone or turned it off.
        window.action("deselect")->setEnabled(true);
        window.action("sendItem")->setEnabled(true);
        window.menuState()->updateMenuEdit();
        QVERIFY(!window.action("duplicate")->isEnabled());
        QVERIFY(!window.action("paste")->isEnabled());
        QVERIFY(window.action("deselect")->isEnabled());
        QVERIFY(window.action("sendItem")->isEnabled());
        window.action("goInbox")->trigger();
        window.menuState()->updateMenuEdit();
        QVERIFY(window.action("paste")->isEnabled());
        window.close();
    }

    // Duplicate copies the current task into the list; without one it does nothing.
    void duplicateCopiesTheCurrentTask_data() { TestDatabase::addDriverColumn(); }
    void duplicateCopiesTheCurrentTask()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), QStringLiteral("task Call Anna  uid=T project='GLOBAL INBOX' priority=3"));
        MainWindow window;
        // No task has been made current yet, so this call must leave the single row as it is.
        window.editCommands()->duplicate();
        QCOMPARE(shownNames(window), QStringList{ "Call Anna" });

        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        tree->setCurrentIndex(window.actionDock()->actionModel()->index(0, 0, QModelIndex()));
        window.editCommands()->duplicate();
        QCOMPARE(shownNames(window), QStringList({ "Call Anna", "Call Anna" }));
        // Looks in the table for both name and priority, so a copy that took over the name but
        // lost priority 3 would give 1 and fail.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems where name=? and priority=3"),
                                { QStringLiteral("Call Anna") })
                     .toInt(),
                 2);
        ProjectModel* library = window.projectDock()->projectModel();
        // The Inbox count in the library has to rise to 2 along with the list, without a reload.
        QCOMPARE(library->indexForUID(QStringLiteral("GLOBAL INBOX")).siblingAtColumn(ProjectItem::CountColumn).data().toInt(),
                 2);
    }
    // A list identifier selects its library row and opens its list; the review
    // aliases open Review Next Steps with their segment, a context its own kind.
    void goToProjectByIdentifier_data()
    {
        // The first column is the identifier passed in; the other four are what has to hold
        // afterwards. The load flag is the kind of the list as a number, 1 for the context and 0
        // for the other rows.
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("libraryRow");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("loadFlag");
        QTest::addColumn<int>("segment"); // -1: none selected
        QTest::newRow("Inbox") << "GLOBAL INBOX" << "GLOBAL INBOX" << "GLOBAL INBOX" << 0 << -1;
        QTest::newRow("flagged") << "INTERNAL REVIEW FLAGGED" << "INTERNAL REVIEW FLAGGED"
                                 << "INTERNAL REVIEW FLAGGED" << 0 << -1;
        QTest::newRow("everything") << "INTERNAL REVIEW EVERYTHING" << "INTERNAL REVIEW EVERYTHING"
                                    << "INTERNAL REVIEW EVERYTHING" << 0 << -1;
        // An alias has no library row of its own. Both aliases end on Review Next Steps and differ
        // only in the segment selected there, 3 for overdue and 2 for this week.
        QTest::newRow("overdue alias") << "INTERNAL REVIEW OVERDUE" << "INTERNAL REVIEW NEXT STEPS"
                                       << "INTERNAL REVIEW NEXT STEPS" << 0 << 3;
        QTest::newRow("this week alias") << "INTERNAL REVIEW THIS WEEK" << "INTERNAL REVIEW NEXT STEPS"
                                         << "INTERNAL REVIEW NEXT STEPS" << 0 << 2;
        QTest::newRow("project") << "pA" << "pA" << "pA" << 0 << -1;
        QTest::newRow("context") << "cP" << "cP" << "cP" << 1 << -1;
        // The test starts in the trash, so ending on "GLOBAL DELETED" means that the request for a
        // deleted project moved nothing.
        QTest::newRow("deleted project: nothing changes") << "pGone" << "GLOBAL DELETED" << "GLOBAL DELETED" << 0
                                                          << -1;
    }
    void goToProjectByIdentifier()
    {
        QFETCH(QString, uid);
        QFETCH(QString, libraryRow);
        QFETCH(QString, list);
        QFETCH(int, loadFlag);
        QFETCH(int, segment);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral(R"(
            project Home  uid=pA
            project Gone  uid=pGone deleted
            context Phone  uid=cP
        )"));
        MainWindow window;
        // Sets up three things that going to a list has to change: another list is open, a filter
        // is on and the search field holds text.
        window.action("goTrash")->trigger();
        window.action("filterDecisions")->setChecked(true);
        window.actionDock()->searchField()->setText(QStringLiteral("call"));
        window.listNavigator()->goToProject(uid);
        QCOMPARE(window.projectDock()->currentIndexUID(), libraryRow);
        QCOMPARE(window.actionDock()->currentListUID(), list);
        QCOMPARE(int(window.actionDock()->currentListKind()), loadFlag);
        QCOMPARE(window.actionDock()->dateSegmentControl()->selectedSegment(), segment);
        // In this data only the refused row ends on the trash, so the condition picks out the rows
        // where the list was really changed. Those must also have lost the filter and the search
        // text, which could otherwise hide tasks of the new list.
        if (libraryRow != QLatin1String("GLOBAL DELETED")) {
            QVERIFY(!window.action("filterDecisions")->isChecked());
            QVERIFY(window.actionDock()->searchField()->text().isEmpty());
        }
    }

    // A task changed through the program (here a write as a sync partner's arrives,
    // and a delete as Redo makes it): its project and every context it is linked to,
    // in a role too, show the new count, and so does the badge.
    void recountAfterATaskChanged()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), QStringLiteral(R"(
            project Work  uid=pB
              task Report  uid=T
                link cPlain
                link cRole  role=R
            context Plain  uid=cPlain
            context Role  uid=cRole
            task Inbox task  uid=I project='GLOBAL INBOX'
        )"));
        // Written before the window is built, so the badge starts out with this setting.
        QSettings().setValue(QStringLiteral("appIconBadge"), 3);
        MainWindow window;
        ProjectModel* library = window.projectDock()->projectModel();
        // Holds on to the model pointer, which works because this test calls no hook that replaces
        // the library model.
        auto count = [library](const char* uid) { return LibraryBeside::countIn(library, QString::fromLatin1(uid)); };
        QCOMPARE(count("pB"), 1);
        QCOMPARE(count("cPlain"), 1);
        // The role link counts for its context too.
        QCOMPARE(count("cRole"), 1);
        QCOMPARE(window.appBadge()->badgeLabel(), QStringLiteral("1"));
        // Goes through the program's own runner instead of TestSql, telling it the kind of
        // statement, the table and the identifier of the task. The identifier is taken from the
        // last value, so "where uid=?" has to be the last placeholder of every statement passed
        // in.
        const auto write = [](const QString& sql, const QVariantList& values) {
            return KySqlRunner().write(sql, values, QStringLiteral("UPDATE"), QStringLiteral("nuitems"),
                                       values.last().toString());
        };

        QVERIFY(write(QStringLiteral("update nuitems set completed_dt=? where uid=?"),
                      { QStringLiteral("2026-01-01 10:00:00 +0000"), QStringLiteral("T") }));
        QCOMPARE(count("pB"), 0);
        QCOMPARE(count("cPlain"), 0);
        QCOMPARE(count("cRole"), 0);
        // The Inbox is the current row: its task deleted, counted again, and the badge shows it.
        window.actionDock()->deleteItemWithUID(QStringLiteral("I"));
        QCOMPARE(count("GLOBAL INBOX"), 0);
        QCOMPARE(window.appBadge()->badgeLabel(), QStringLiteral("0"));

        // T is still completed when it moves, so the Inbox count stays at 0. Only clearing the
        // completion date below makes it 1.
        QVERIFY(write(QStringLiteral("update nuitems set nuprojects_uid=? where uid=?"),
                      { QStringLiteral("GLOBAL INBOX"), QStringLiteral("T") }));
        QCOMPARE(count("GLOBAL INBOX"), 0);
        QVERIFY(write(QStringLiteral("update nuitems set completed_dt=null where uid=?"), { QStringLiteral("T") }));
        QCOMPARE(count("GLOBAL INBOX"), 1);
        // The link to the context belongs to the task and not to its project, so it counts again
        // after the move.
        QCOMPARE(count("cRole"), 1);
        QCOMPARE(window.appBadge()->badgeLabel(), QStringLiteral("1"));
    }
};

// The class is declared in a source file, so the moc output has to be included after it.
MERIVON_TEST_MAIN(TestMainWindowHooks)
#include "tst_mainwindowhooks.moc"
