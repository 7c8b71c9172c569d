// TEST_ZONES: Europe/Berlin
// Delete and restore around the Trash, as the main window runs them: a row already in the
// Trash gives Delete nothing to do, and a task brought back (Undo, Restore Item) lands in a
// list the library reaches, with the rows read after each step.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojectdockwidget.h"
#include "models/actionmodel.h"
#include "models/kyundohistory.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "shell/kyeditcommands.h"
#include "shell/kymenustate.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "storage/kydberrornotifier.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kysegmentcontrol.h"
#include "windowfocus.h"

#include <QAction>
#include <QPointer>
#include <QSignalSpy>

namespace {
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));
const QString kInbox = QStringLiteral("GLOBAL INBOX");

const char* const kFixture = R"(
project Home  uid=pH
  task Kept  uid=tKept
  task Parent gone  uid=tParentGone  deleted deleted_dt=2026-12-09T08:00
    task Orphan  uid=tOrphan  deleted deleted_dt=2026-12-09T08:00
  task Lone  uid=tLone  deleted deleted_dt=2026-12-08T08:00
  task Live parent  uid=tLiveParent
    task Child gone  uid=tChildGone  deleted deleted_dt=2026-12-07T08:00
  task Done parent  uid=tDoneParent  completed
    task Open child gone  uid=tOpenChild  deleted deleted_dt=2026-12-06T08:00
project Old  uid=pOld  deleted
  task Trashed  uid=tTrashed  deleted deleted_dt=2026-12-10T08:00
  task Still here  uid=tOldLive
  project Old child  uid=pOldChild
    task Deep  uid=tDeep  deleted deleted_dt=2026-12-10T08:00
task Misfiled  uid=tMisfiled  project='INTERNAL REVIEW FLAGGED'  deleted deleted_dt=2026-12-11T08:00
)";

QVariant column(QSqlDatabase db, const QString& name, const QString& uid)
{
    return TestSql::value(db, QStringLiteral("select %1 from nuitems where uid=?").arg(name), { uid });
}

QString text(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("<null>") : value.toString();
}

int libraryCount(MainWindow& window, const QString& uid)
{
    ProjectModel* library = window.projectDock()->projectModel();
    return library->indexForUID(uid).siblingAtColumn(ProjectItem::CountColumn).data().toInt();
}

QModelIndex row(MainWindow& window, const QString& uid)
{
    return window.actionDock()->actionModel()->indexForUID(uid);
}

int undoSteps(MainWindow& window)
{
    return int(window.editCommands()->undoHistory()->undoStack().size());
}

void pressRestoreItem(MainWindow& window)
{
    auto* control = window.actionDock()->reviewBars()->trashBar()->findChild<KySegmentControl*>();
    QVERIFY(control);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->segmentRect(0).center());
}
} // namespace

class TestTrashCommands : public QObject
{
    Q_OBJECT

    // The user deletes task tKept of project Home with the Delete key: one undo step.
    static void deleteKeptWithTheKey(MainWindow& window, QSqlDatabase db)
    {
        window.listNavigator()->goToProject(QStringLiteral("pH"));
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        tree->setCurrentIndex(row(window, "tKept"));
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(column(db, "deleted_flag", "tKept").toInt(), 1);
        QCOMPARE(undoSteps(window), 1);
    }

private slots:
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
        KyClock::setFixedDateTime(kNow);
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // A row of the Trash is deleted already: Delete is offered nowhere, and asked for
    // anyway (key, Edit menu, pane command) it writes nothing, records nothing and the
    // row stays in the list.
    void deleteOnATrashedRowDoesNothing_data() { TestDatabase::addDriverColumn(); }
    void deleteOnATrashedRowDoesNothing()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.action("goTrash")->trigger();
        NuActionDockWidget* pane = window.actionDock();
        NuActionTreeWidget* tree = pane->actionTreeWidget();
        QCOMPARE(pane->currentListUID(), QStringLiteral("GLOBAL DELETED"));
        QVERIFY(row(window, "tLone").isValid());
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        const QVariant deletedAt = column(tdb.db(), "deleted_dt", "tLone");

        QVERIFY(giveFocus(&window, tree));
        tree->setCurrentIndex(row(window, "tLone"));
        window.menuState()->updateMenuEdit();
        QVERIFY(!pane->actionBar()->deleteButton()->isEnabled());
        QVERIFY(!window.action("delete")->isEnabled());

        QTest::keyClick(tree, Qt::Key_Delete);
        window.action("delete")->trigger();
        pane->delSelectedItem();

        QCOMPARE(column(tdb.db(), "deleted_flag", "tLone").toInt(), 1);
        QCOMPARE(column(tdb.db(), "deleted_dt", "tLone"), deletedAt);
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        QCOMPARE(undoSteps(window), 0);
        QVERIFY(!window.action("undo")->isEnabled());
        QVERIFY(row(window, "tLone").isValid());

        // A trashed task with a sub-task not yet deleted still has something to delete.
        QVERIFY(TestSql::exec(tdb.db(), "update nuitems set deleted_flag=null where uid='tOrphan'"));
        tree->setCurrentIndex(row(window, "tParentGone"));
        QVERIFY(pane->actionBar()->deleteButton()->isEnabled());
        window.close();
    }

    // The user deletes a task, then its project goes to the Trash; Undo brings the task
    // back into the Inbox, where the library reaches it; Redo deletes it again.
    void undoneDeletionUnderATrashedProjectLandsInTheInbox_data() { TestDatabase::addDriverColumn(); }
    void undoneDeletionUnderATrashedProjectLandsInTheInbox()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        const int inboxBefore = libraryCount(window, kInbox);
        deleteKeptWithTheKey(window, tdb.db());
        if (QTest::currentTestFailed())
            return;
        // The project follows it into the Trash.
        QVERIFY(TestSql::exec(tdb.db(), "update nuprojects set deleted_flag=1 where uid='pH'"));

        QVERIFY(giveFocus(&window, tree));
        window.action("undo")->trigger();
        QVERIFY(column(tdb.db(), "deleted_flag", "tKept").isNull());
        QCOMPARE(text(column(tdb.db(), "nuprojects_uid", "tKept")), kInbox);
        QCOMPARE(text(column(tdb.db(), "super_uid", "tKept")), QStringLiteral("<null>"));
        QCOMPARE(libraryCount(window, kInbox), inboxBefore + 1);
        window.action("goInbox")->trigger();
        QVERIFY(row(window, "tKept").isValid());

        QVERIFY(giveFocus(&window, tree));
        window.action("redo")->trigger();
        QCOMPARE(column(tdb.db(), "deleted_flag", "tKept").toInt(), 1);
        QVERIFY(!row(window, "tKept").isValid());
        QCOMPARE(libraryCount(window, kInbox), inboxBefore);

        window.action("undo")->trigger();
        QVERIFY(column(tdb.db(), "deleted_flag", "tKept").isNull());
        QCOMPARE(text(column(tdb.db(), "nuprojects_uid", "tKept")), kInbox);
        QVERIFY(row(window, "tKept").isValid());
        window.close();
    }

    // The user deletes a task, takes it out of the Trash with Restore Item, then presses
    // Undo: the task is where the user put it already, so Undo does nothing visible, says
    // nothing (least of all that another program restored it) and restores nothing twice.
    void undoAfterRestoreItemDoesNothing_data() { TestDatabase::addDriverColumn(); }
    void undoAfterRestoreItemDoesNothing()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        deleteKeptWithTheKey(window, tdb.db());
        if (QTest::currentTestFailed())
            return;
        const QVariant deletedAt = column(tdb.db(), "deleted_dt", "tKept");

        window.action("goTrash")->trigger();
        tree->setCurrentIndex(row(window, "tKept"));
        pressRestoreItem(window);
        QCOMPARE(column(tdb.db(), "deleted_flag", "tKept").toInt(), 0);
        const int count = libraryCount(window, "pH");
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        QSignalSpy said(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);

        QVERIFY(giveFocus(&window, tree));
        window.action("undo")->trigger();
        QCOMPARE(said.count(), 0);
        QCOMPARE(column(tdb.db(), "deleted_flag", "tKept").toInt(), 0);
        QCOMPARE(column(tdb.db(), "deleted_dt", "tKept"), deletedAt);
        QCOMPARE(text(column(tdb.db(), "nuprojects_uid", "tKept")), QStringLiteral("pH"));
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        QCOMPARE(libraryCount(window, "pH"), count);
        // The step is spent: nothing is left to undo or to make again.
        QCOMPARE(undoSteps(window), 0);
        QVERIFY(!window.action("undo")->isEnabled());
        QVERIFY(!window.action("redo")->isEnabled());
        window.close();
    }

    // Restore Item files the task where the library shows it.
    void restoreItemLandsWhereTheLibraryReaches_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("project"); // afterwards
        QTest::addColumn<QString>("parent");  // afterwards
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + " live project stays") << driver << "tLone" << "pH" << "<null>";
            QTest::newRow(d + " live parent stays") << driver << "tChildGone" << "pH" << "tLiveParent";
            QTest::newRow(d + " deleted parent lets go") << driver << "tOrphan" << "pH" << "<null>";
            // Shown only below its parent, which the list leaves out: it would be counted and never seen.
            QTest::newRow(d + " completed parent lets go of an open task")
                << driver << "tOpenChild" << "pH" << "<null>";
            QTest::newRow(d + " trashed project: Inbox") << driver << "tTrashed" << "GLOBAL INBOX" << "<null>";
            QTest::newRow(d + " project under a trashed one: Inbox")
                << driver << "tDeep" << "GLOBAL INBOX" << "<null>";
            QTest::newRow(d + " a list id as project: Inbox") << driver << "tMisfiled" << "GLOBAL INBOX" << "<null>";
        }
    }
    void restoreItemLandsWhereTheLibraryReaches()
    {
        QFETCH(QString, uid);
        QFETCH(QString, project);
        QFETCH(QString, parent);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.action("goTrash")->trigger();
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        const QVariant deletedAt = column(tdb.db(), "deleted_dt", uid);
        const int before = libraryCount(window, project);
        tree->setCurrentIndex(row(window, uid));
        QVERIFY(row(window, uid).isValid());
        const QPointer<ActionModel> trash = window.actionDock()->actionModel();
        const int rows = trash->rowCount();

        pressRestoreItem(window);
        // The row leaves the Trash as the change comes back; the list is not read again.
        QTRY_VERIFY(!row(window, uid).isValid());
        QCOMPARE(window.actionDock()->actionModel(), trash.data());
        QVERIFY(trash->rowCount() < rows);

        QCOMPARE(column(tdb.db(), "deleted_flag", uid).toInt(), 0);
        QCOMPARE(column(tdb.db(), "deleted_dt", uid), deletedAt);
        QCOMPARE(text(column(tdb.db(), "nuprojects_uid", uid)), project);
        QCOMPARE(text(column(tdb.db(), "super_uid", uid)), parent);
        QVERIFY(!row(window, uid).isValid());
        QCOMPARE(libraryCount(window, project), before + 1);
        QCOMPARE(undoSteps(window), 0);
        // The task is in its list, at the top level or under its live parent.
        window.listNavigator()->goToProject(project);
        const QModelIndex shown = row(window, uid);
        QVERIFY(shown.isValid());
        QCOMPARE(shown.parent().isValid(), parent != QLatin1String("<null>"));
        window.close();
    }

    // A task a sync partner takes out of the Trash leaves the Trash list shown, at once;
    // the other rows stay and the list is not read again.
    void aTaskRestoredElsewhereLeavesTheTrash_data() { TestDatabase::addDriverColumn(); }
    void aTaskRestoredElsewhereLeavesTheTrash()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.action("goTrash")->trigger();
        const QPointer<ActionModel> trash = window.actionDock()->actionModel();
        QVERIFY(row(window, "tLone").isValid() && row(window, "tTrashed").isValid());

        KySqlRunner runner(tdb.db());
        QVERIFY(runner.applyReceived(QStringLiteral("update nuitems set deleted_flag=0 where uid=?"), { "tLone" },
                                     QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("tLone"),
                                     QStringLiteral("PHONE")));
        QTRY_VERIFY(!row(window, "tLone").isValid());
        QCOMPARE(window.actionDock()->actionModel(), trash.data());
        QVERIFY(row(window, "tTrashed").isValid());
        // A change that leaves a task in the Trash keeps its row.
        QVERIFY(runner.applyReceived(QStringLiteral("update nuitems set name=? where uid=?"), { "Thrown", "tTrashed" },
                                     QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("tTrashed"),
                                     QStringLiteral("PHONE")));
        QTRY_COMPARE(row(window, "tTrashed").siblingAtColumn(KyTaskColumns::ColName).data().toString(),
                     QStringLiteral("Thrown"));
        QTest::qWait(100);
        QVERIFY(row(window, "tTrashed").isValid());
        window.close();
    }
};

MERIVON_TEST_MAIN(TestTrashCommands)
#include "tst_trashcommands.moc"
