/*
 * Runs the real main window on an SQLite test database and checks that choices in the preferences
 * window take effect outside it. One test changes boxes on the General page and looks at the
 * badge, the task pane and the drop frame straight after each change. The other answers the
 * Storage page's file dialog and checks that the MASTER connection has moved to the chosen file.
 * Both reach the preferences window through the main window's databaseHooks(), after the main
 * window has been asked to open it.
 */
#include "appbadgelabel.h"
#include "dialogdriver.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "platform/kyappbadge.h"
#include "preferences/cloudpage.h"
#include "preferences/genericpage.h"
#include "preferences/preferencesdialog.h"
#include "preferences/storagepage.h"
#include "shell/kydroptargetwindow.h"
#include "shell/mainwindow.h"
#include "storage/kyreschedulebarsetting.h"
#include "storage/preferencesdbhandlerlocal.h"
#include "tasklist/nuactiondockwidget.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QSettings>
#include <QSqlDatabase>
#include <QTemporaryDir>

// The preferences window inside the program: what its pages change reaches the
// main window, the drop frame and the database connection.
class TestPreferencesWiring : public QObject
{
    Q_OBJECT

private:
    // Changes a box as a user's choice would, so the page's handlers run before this returns. A
    // failed QVERIFY leaves only this helper: the failure is recorded, but the calling test goes
    // on.
    static void choose(PreferencesDialog* dialog, const char* key, const QString& entry)
    {
        auto* box = dialog->generalPage()->findChild<QComboBox*>(QString::fromLatin1(key));
        QVERIFY(box);
        const int index = box->findText(entry);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
    }

private slots:
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
    }

    void generalPageReachesMainWindow()
    {
        // The database is set up before the window is built, and as locals are destroyed in
        // reverse order, it also outlasts the window.
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.show();
        window.action("preferences")->trigger();
        PreferencesDialog* dialog = window.databaseHooks()->preferencesDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->masterWidget(), static_cast<QWidget*>(&window));
        QCOMPARE(dialog->cloudPage()->cloudSyncController(), window.cloudSyncController());
        QVERIFY(window.cloudSyncController());

        // The badge follows its choice before the page's handler returns (its first count,
        // of the tasks to review today, comes from beside the window).
        QVERIFY(AppBadgeLabel::waitForCount(window));
        QVERIFY(window.appBadge()->isBadgeVisible());
        choose(dialog, "appIconBadge", QStringLiteral("None"));
        QVERIFY(!window.appBadge()->isBadgeVisible());
        choose(dialog, "appIconBadge", QStringLiteral("Items in Inbox"));
        QVERIFY(window.appBadge()->isBadgeVisible());

        // The sort order reaches the task pane and the View menu.
        choose(dialog, "itemSortOrder", QStringLiteral("Alphabetically"));
        // The task pane uses the same number as the page's entry: 4 for Alphabetically and 3 for
        // Due Next.
        QCOMPARE(window.actionDock()->itemSorting(), 4);
        choose(dialog, "itemSortOrder", QStringLiteral("Due Next"));
        QCOMPARE(window.actionDock()->itemSorting(), 3);

        // The review bar kind reaches the task pane.
        choose(dialog, "rescheduleReview", QStringLiteral("On (fixed time)"));
        QCOMPARE(window.actionDock()->rescheduleDisplayBarType(), KyRescheduleBarSetting::AtFixedTime);

        // The drop frame rereads its position.
        QVERIFY(window.dropFrame());
        // Position 0 is the default, Show Left. The two changes below lead to 2 and then 1, so the
        // frame has to reread the setting each time.
        QCOMPARE(window.dropFrame()->position(), 0);
        choose(dialog, "dropFramePosition", QStringLiteral("Don't show"));
        QCOMPARE(window.dropFrame()->position(), 2);
        choose(dialog, "dropFramePosition", QStringLiteral("Show Right"));
        QCOMPARE(window.dropFrame()->position(), 1);

        // The same window comes back, keeping its values.
        dialog->close();
        window.preferences(2);
        // The same pointer shows that closing only hid the window and that preferences(2) brought
        // it back on the cloud page.
        QCOMPARE(window.databaseHooks()->preferencesDialog(), dialog);
        QCOMPARE(dialog->currentPage(), 2);
        QCOMPARE(dialog->generalPage()->findChild<QComboBox*>(QStringLiteral("itemSortOrder"))->currentText(),
                 QStringLiteral("Due Next"));
        window.close();
    }

    void storagePageSwitchesTheDatabase()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("other.mvl"));
        PreferencesDBHandlerLocal maker;
        // The second file needs the program's tables, because the Storage page refuses a database
        // without them.
        QVERIFY2(maker.createDatabaseWithPath(other), qPrintable(maker.lastErrorText()));
        // Confirms that MASTER starts on the test's own file, so that finding the other path at
        // the end proves a switch.
        const QString before = QSqlDatabase::database(QStringLiteral("MASTER")).databaseName();
        QCOMPARE(before, tdb.sqliteFilePath());

        MainWindow window;
        window.show();
        window.preferences(1);
        StoragePage* page = window.databaseHooks()->preferencesDialog()->storagePage();
        bool answered = false;
        // The answer must be arranged before selectDatabaseFile() is called, because that call
        // returns only after the dialog has been dealt with.
        whenDialogShows<QFileDialog>(page, [&](QFileDialog* fileDialog) {
            answered = true;
            QCOMPARE(fileDialog->windowTitle(), QStringLiteral("Open Merivon Database"));
            QCOMPARE(fileDialog->nameFilters(), QStringList{ QStringLiteral("Merivon Database Files (*.mvl)") });
            fileDialog->selectFile(other);
            // accept() is protected in QFileDialog, but it is a slot, so it can be called by name
            // through the meta-object.
            QMetaObject::invokeMethod(fileDialog, "accept");
        });
        page->selectDatabaseFile();
        // Fails the test if the file dialog never appeared, in which case the checks inside the
        // lambda would not have run.
        QVERIFY(answered);
        QCOMPARE(QSettings().value(QStringLiteral("prefDBDatabaseName")).toString(), other);
        // The main window reopened MASTER on the chosen file and shows its Inbox.
        QSqlDatabase master = QSqlDatabase::database(QStringLiteral("MASTER"));
        QVERIFY(master.isOpen());
        QCOMPARE(master.databaseName(), other);
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("GLOBAL INBOX"));
        window.close();
    }
};

MERIVON_TEST_MAIN(TestPreferencesWiring)
#include "tst_preferenceswiring.moc"
