// TEST_ZONES: Europe/Berlin
// Tasks an earlier version filed under a list's id or a context's uid instead of a project:
// the main window lists, counts and names them under the Inbox.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojectdockwidget.h"
#include "models/actionmodel.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kyscopebar.h"

namespace {
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));
const QString kInbox = QStringLiteral("GLOBAL INBOX");

const char* const kFixture = R"(
context Phone  uid=cPhone
project Home  uid=pH
  task Home task  uid=tHome
task Real inbox  uid=tInbox  project='GLOBAL INBOX'
task Flag drop  uid=tFlag  project='INTERNAL REVIEW FLAGGED'
task Done drop  uid=tDone  project='GLOBAL COMPLETED'
task Trash drop  uid=tTrash  project='GLOBAL DELETED'
task Phone drop  uid=tPhone  project=cPhone
task Closed drop  uid=tClosed  project='INTERNAL REVIEW EVERYTHING'  completed
task Gone drop  uid=tGoneDrop  project='INTERNAL REVIEW FLAGGED'  deleted
)";

QStringList shownUIDs(MainWindow& window)
{
    const ActionModel* model = window.actionDock()->actionModel();
    QStringList uids;
    for (int row = 0; row < model->rowCount(); ++row)
        uids << model->index(row, KyTaskColumns::ColUid).data().toString();
    uids.sort();
    return uids;
}

int libraryCount(MainWindow& window, const QString& uid)
{
    ProjectModel* library = window.projectDock()->projectModel();
    return library->indexForUID(uid).siblingAtColumn(ProjectItem::CountColumn).data().toInt();
}

void clickFilter(KyScopeBar* bar, const QString& title)
{
    const int index = bar->filterSegmentTitles().indexOf(title);
    QVERIFY2(index >= 0, qPrintable(title));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->filterSegmentRect(index).center());
}
} // namespace

class TestInboxStrays : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
        KyClock::setFixedDateTime(kNow);
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void strayTasksAreListedCountedAndNamedUnderTheInbox_data() { TestDatabase::addDriverColumn(); }
    void strayTasksAreListedCountedAndNamedUnderTheInbox()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.resize(1200, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList openInInbox = { "tDone", "tFlag", "tInbox", "tPhone", "tTrash" };

        // The Inbox list and its library count.
        window.action("goInbox")->trigger();
        QCOMPARE(shownUIDs(window), openInInbox);
        QCOMPARE(libraryCount(window, kInbox), 5);
        window.actionDock()->updateCompletedByMenuSelection(true);
        QCOMPARE(shownUIDs(window), QStringList({ "tClosed", "tDone", "tFlag", "tInbox", "tPhone", "tTrash" }));
        window.actionDock()->updateCompletedByMenuSelection(false);

        // A context's own list and count are those of its links, not of tasks filed under its uid.
        QCOMPARE(libraryCount(window, "cPhone"), 0);

        // A review list names them Inbox, and its scope bar offers the Inbox once.
        window.action("goReviewEverything")->trigger();
        NuActionDockWidget* pane = window.actionDock();
        for (const QString& uid : openInInbox)
            QCOMPARE(pane->actionModel()->indexForUID(uid).data(ActionModel::ProjectNameRole).toString(),
                     QStringLiteral("Inbox"));
        QStringList offered = pane->scopeRow()->scopeBar()->filterSegmentTitles();
        offered.sort();
        QCOMPARE(offered, QStringList({ "All", "Home", "Inbox" }));

        // Narrowed to the Inbox, the review list holds exactly the Inbox's open tasks.
        clickFilter(pane->scopeRow()->scopeBar(), QStringLiteral("Inbox"));
        QCOMPARE(shownUIDs(window), openInInbox);
        clickFilter(pane->scopeRow()->scopeBar(), QStringLiteral("Home"));
        QCOMPARE(shownUIDs(window), QStringList { "tHome" });

        // Completing one of them counts down the Inbox.
        window.action("goInbox")->trigger();
        pane->actionTreeWidget()->toggleCompletedForIndex(pane->actionModel()->indexForUID("tFlag"));
        QCOMPARE(libraryCount(window, kInbox), 4);
        window.close();
    }
};

MERIVON_TEST_MAIN(TestInboxStrays)
#include "tst_inboxstrays.moc"
