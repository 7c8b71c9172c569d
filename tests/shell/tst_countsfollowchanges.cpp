// Every count the user sees in the main window (the library rows, the launcher
// badge, the date bar's numbers) and the shown list follow each change made
// through the program, whichever part made it.
#include "appbadgelabel.h"
#include "datebarbadges.h"
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "windowfocus.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/tasklistloader.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "platform/kyappbadge.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "storage/kysqlrunner.h"
#include "storage/kylistids.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskreviewbars.h"
#include "tasklist/reviewsegmentwindows.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kydragpayload.h"
#include "widgets/kysegmentcontrol.h"
#include "widgets/kytaglabel.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

#include <memory>

namespace {

// Wednesday 16 December 2026, 09:00 UTC.
const QDateTime kNow(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC);
// The Today segment of the long date bar.
constexpr int kTodaySegment = 6;

const char* const kFixture = R"(
project Kitchen  uid=pK
  task Dishes  uid=K1  review=2026-12-16T12:00
    link cPhone
  task Oven  uid=K2
project Garden  uid=pG
context Phone  uid=cPhone
task Call back  uid=I1  project='GLOBAL INBOX'  review=2026-12-16T15:00
  link cPhone
)";

int libraryCount(MainWindow& window, const QString& uid)
{
    const QModelIndex row = window.projectDock()->projectModel()->indexForUID(uid);
    return row.isValid() ? row.siblingAtColumn(ProjectItem::CountColumn).data().toInt() : -1;
}

// What a count from the database says, for the same row.
int storedOpenTasks(QSqlDatabase db, const QString& column, const QString& uid)
{
    const QString sql = column == QLatin1String("project")
        ? QStringLiteral("select count(*) from nuitems where nuprojects_uid=? and completed_dt is null "
                         "and (deleted_flag is null or deleted_flag=0) and (protectionlevel is null or protectionlevel=0)")
        : QStringLiteral("select count(*) from nuitems nu, nuitemcontext ac where ac.itemuid=nu.uid and ac.contextuid=? "
                         "and nu.completed_dt is null and (nu.deleted_flag is null or nu.deleted_flag=0) "
                         "and (nu.protectionlevel is null or nu.protectionlevel=0)");
    return TestSql::value(db, sql, { uid }).toInt();
}

QString badge(MainWindow& window)
{
    return AppBadgeLabel::counted(window);
}

QImage iconImage(const QIcon& icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QImage() : icon.pixmap(sizes.first()).toImage();
}

// Whether the Today segment of the date bar shows this number.
bool todayBadgeShows(MainWindow& window, int number)
{
    KyTagLabel label;
    label.setLabelStyle(2);
    // Counted beside the window: the last number shows until the new one is in.
    return DateBarBadges::waitForCounts(window.actionDock()->dateBar())
        && iconImage(window.actionDock()->dateSegmentControl()->segmentIcon(kTodaySegment))
        == label.composeNumberTag(number, 0).toImage();
}

void select(MainWindow& window, const QString& uid)
{
    const QModelIndex row = window.projectDock()->projectModel()->indexForUID(uid);
    QVERIFY2(row.isValid(), qPrintable(uid));
    window.projectDock()->projectTreeWidget()->setCurrentIndex(row);
    window.listNavigator()->showRow(row);
}

// Drops on a library row as the tree hands a drop to its dock; whether it was taken.
bool dropOnLibrary(MainWindow& window, const QMimeData* mime, const QString& uid)
{
    NuProjectTreeWidget* tree = window.projectDock()->projectTreeWidget();
    const QModelIndex row = window.projectDock()->projectModel()->indexForUID(uid);
    QDropEvent event(tree->visualRect(row).center(), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                     Qt::NoModifier);
    window.projectDock()->addNewDropItem(&event);
    return event.isAccepted();
}

QStringList shownUids(MainWindow& window)
{
    QStringList uids;
    ActionModel* model = window.actionDock()->actionModel();
    for (int row = 0; model && row < model->rowCount(); ++row)
        uids << model->index(row, KyTaskColumns::ColUid).data().toString();
    return uids;
}

} // namespace

class TestCountsFollowChanges : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
        KyClock::setFixedDateTime(kNow);
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // The project a task is dragged out of counts it no more, at once, and again after undo.
    void projectATaskLeftIsCountedAgain_data() { TestDatabase::addDriverColumn(); }
    void projectATaskLeftIsCountedAgain()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QSettings().setValue(QStringLiteral("appIconBadge"), 1);
        MainWindow window;
        window.resize(1000, 700);
        window.show();
        select(window, QStringLiteral("pK"));
        QCOMPARE(libraryCount(window, "pK"), 2);
        QCOMPARE(libraryCount(window, "pG"), 0);
        QCOMPARE(badge(window), QStringLiteral("2"));

        std::unique_ptr<QMimeData> dragged(KyDragPayload::forTask(QStringLiteral("K1"), QStringLiteral("pK"),
                                                                  QStringLiteral("Dishes")));
        QVERIFY(dropOnLibrary(window, dragged.get(), QStringLiteral("pG")));
        QCOMPARE(TestSql::value(tdb.db(), "select nuprojects_uid from nuitems where uid='K1'").toString(),
                 QStringLiteral("pG"));
        QCOMPARE(libraryCount(window, "pK"), 1);
        QCOMPARE(libraryCount(window, "pG"), 1);
        QCOMPARE(libraryCount(window, "cPhone"), 2);
        QCOMPARE(badge(window), QStringLiteral("2"));
        for (const char* uid : { "pK", "pG" })
            QCOMPARE(libraryCount(window, uid), storedOpenTasks(tdb.db(), "project", uid));

        // Taken back from the library: both rows follow the undo's own write.
        QVERIFY(giveFocus(&window, window.projectDock()->projectTreeWidget()));
        QVERIFY(window.action("undo")->isEnabled());
        window.action("undo")->trigger();
        QCOMPARE(TestSql::value(tdb.db(), "select nuprojects_uid from nuitems where uid='K1'").toString(),
                 QStringLiteral("pK"));
        QCOMPARE(libraryCount(window, "pK"), 2);
        QCOMPARE(libraryCount(window, "pG"), 0);
        QCOMPARE(badge(window), QStringLiteral("2"));
    }

    // Links dropped on a context become Inbox tasks of that context: the
    // context, the Inbox row and the Inbox badge all count them.
    void linksDroppedOnAContextCountInTheInbox_data() { TestDatabase::addDriverColumn(); }
    void linksDroppedOnAContextCountInTheInbox()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QSettings().setValue(QStringLiteral("appIconBadge"), 3);
        MainWindow window;
        window.resize(1000, 700);
        window.show();
        select(window, QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(libraryCount(window, "GLOBAL INBOX"), 1);
        QCOMPARE(libraryCount(window, "cPhone"), 2);
        QCOMPARE(badge(window), QStringLiteral("1"));

        QMimeData links;
        links.setUrls({ QUrl(QStringLiteral("https://example.org/a")), QUrl(QStringLiteral("https://example.org/b")) });
        QVERIFY(dropOnLibrary(window, &links, QStringLiteral("cPhone")));
        QCOMPARE(TestSql::value(tdb.db(), "select count(*) from nuitems where nuprojects_uid='GLOBAL INBOX'").toInt(), 3);
        QCOMPARE(libraryCount(window, "cPhone"), 4);
        QCOMPARE(libraryCount(window, "GLOBAL INBOX"), 3);
        QCOMPARE(badge(window), QStringLiteral("3"));
        QCOMPARE(libraryCount(window, "cPhone"), storedOpenTasks(tdb.db(), "context", "cPhone"));
        QCOMPARE(libraryCount(window, "GLOBAL INBOX"), storedOpenTasks(tdb.db(), "project", "GLOBAL INBOX"));
    }

    // A new review date from the reschedule bar or from a drop on the date bar
    // moves the launcher badge's count of today's tasks and the date bar's numbers.
    void theBadgeFollowsARescheduleAndADateDrop_data() { TestDatabase::addDriverColumn(); }
    void theBadgeFollowsARescheduleAndADateDrop()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QSettings().setValue(QStringLiteral("appIconBadge"), 1);
        // The bar's second segment is tomorrow at ten.
        QSettings().setValue(QStringLiteral("rescheduleReview"), 1);
        MainWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.action("goReviewNextSteps")->trigger();
        QCOMPARE(badge(window), QStringLiteral("2"));
        QVERIFY(todayBadgeShows(window, 2));

        NuActionDockWidget* pane = window.actionDock();
        pane->actionTreeWidget()->setCurrentIndex(pane->actionModel()->indexForUID(QStringLiteral("K1")));
        KySegmentControl* reschedule = pane->reviewBars()->rescheduleControl();
        QVERIFY(reschedule->isVisible());
        QTest::mouseClick(reschedule, Qt::LeftButton, Qt::NoModifier, reschedule->segmentRect(1).center());
        QCOMPARE(TestSql::value(tdb.db(), "select review_dt from nuitems where uid='K1'").toString(),
                 QStringLiteral("2026-12-17 10:00:00 +0000"));
        QCOMPARE(badge(window), QStringLiteral("1"));
        QVERIFY(todayBadgeShows(window, 1));

        // The undated task dragged onto Today.
        KyDateSegmentControl* days = pane->dateSegmentControl();
        std::unique_ptr<QMimeData> dragged(KyDragPayload::forTask(QStringLiteral("K2"), QStringLiteral("pK"),
                                                                  QStringLiteral("Oven")));
        const QPoint onToday = days->segmentRect(kTodaySegment).center();
        QDragEnterEvent enter(onToday, Qt::CopyAction | Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(days, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(onToday, Qt::CopyAction | Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(days, &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(!TestSql::value(tdb.db(), "select review_dt from nuitems where uid='K2'").isNull());
        QCOMPARE(badge(window), QStringLiteral("2"));
        QVERIFY(todayBadgeShows(window, 2));
    }

    // The badge's count of today keeps the repeating tasks it read before and reads
    // again those a change touched: after each change of a series, one after another,
    // it shows what a count read afresh says.
    void theBadgeFollowsChangesOfRepeatingTasks_data() { TestDatabase::addDriverColumn(); }
    void theBadgeFollowsChangesOfRepeatingTasks()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), QString::fromLatin1(kFixture) + QStringLiteral(R"(
project Chores  uid=pC
  task Water plants  uid=R1  start=2026-12-10T08:00  repeat=d01
  task Feed the cat  uid=R2  start=2026-12-14T07:00  repeat=d02
  task Bins  uid=R3  start=2026-12-15T07:00  repeat=d02
)"));
        QSettings().setValue(QStringLiteral("appIconBadge"), 1);
        MainWindow window;
        window.resize(1000, 700);
        window.show();
        select(window, QStringLiteral("pC"));
        TaskListParams today;
        today.listUID = QString(KyListIds::ReviewNextSteps);
        ReviewSegmentWindows::applyDayWindow(&today, kNow.date());
        const auto afresh = [&] { return QString::number(TaskListLoader(tdb.db()).count(today)); };
        // Dishes, Call back and the two series due today.
        QCOMPARE(badge(window), QStringLiteral("4"));

        const auto edit = [&](const char* uid, int column, const QVariant& value) {
            // The list may be reading again after the last change.
            ActionModel* model = window.actionDock()->actionModel();
            QTRY_VERIFY(!model->isLoading());
            const QModelIndex row = model->indexForUID(QString::fromLatin1(uid));
            QVERIFY2(row.isValid(), uid);
            QVERIFY(model->setData(row.siblingAtColumn(column), value));
        };
        struct Step
        {
            const char* uid;
            int column;
            QVariant value;
            const char* badge;
        };
        const QList<Step> steps {
            // Starts after today: not due yet.
            { "R1", KyTaskColumns::ColStartDt, QStringLiteral("2026-12-20 08:00:00 +0000"), "3" },
            // Every other day from the 15th: due today now.
            { "R3", KyTaskColumns::ColStartDt, QStringLiteral("2026-12-14 07:00:00 +0000"), "4" },
            // Every fifth day from the 14th: not today.
            { "R2", KyTaskColumns::ColRepeat, QStringLiteral("d05"), "3" },
            // Completed: no longer open.
            { "R3", KyTaskColumns::ColCompletedDt, QStringLiteral("2026-12-16 09:00:00 +0000"), "2" },
            // Above the unlocked level.
            { "R2", KyTaskColumns::ColRepeat, QStringLiteral("d01"), "3" },
            { "R2", KyTaskColumns::ColProtectionLevel, 3, "2" },
        };
        for (const Step& step : steps) {
            edit(step.uid, step.column, step.value);
            QTRY_COMPARE(badge(window), QString::fromLatin1(step.badge));
            QCOMPARE(badge(window), afresh());
        }
        // Open, below the level and due today again: counted once more.
        edit("R3", KyTaskColumns::ColCompletedDt, QVariant(QString()));
        // Above the level, the task has left the list: it is unlocked as another window would.
        QVERIFY(KySqlRunner().write(QStringLiteral("update nuitems set protectionlevel=0 where uid=?"),
                                    { QStringLiteral("R2") }, QStringLiteral("UPDATE"), QStringLiteral("nuitems"),
                                    QStringLiteral("R2")));
        QTRY_COMPARE(badge(window), QStringLiteral("4"));
        QCOMPARE(badge(window), afresh());
    }

    // A task set above the unlocked level leaves the shown list at once, and
    // no count the user sees includes it: its project, its context, the Inbox,
    // the badge, the date bar.
    void aTaskAboveTheUnlockedLevelIsCountedNowhere_data() { TestDatabase::addDriverColumn(); }
    void aTaskAboveTheUnlockedLevelIsCountedNowhere()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QSettings().setValue(QStringLiteral("appIconBadge"), 1);
        QSettings().setValue(QStringLiteral("reviewTimeSelection"), 2);
        MainWindow window;
        window.resize(1000, 700);
        window.show();
        window.action("goReviewNextSteps")->trigger();
        QVERIFY(shownUids(window).contains(QStringLiteral("K1")));
        QVERIFY(shownUids(window).contains(QStringLiteral("I1")));
        const int shown = shownUids(window).size();
        QCOMPARE(libraryCount(window, "pK"), 2);
        QCOMPARE(libraryCount(window, "cPhone"), 2);
        QCOMPARE(libraryCount(window, "GLOBAL INBOX"), 1);
        QCOMPARE(badge(window), QStringLiteral("2"));
        QVERIFY(todayBadgeShows(window, 2));

        // As the in-place editor commits a level chosen in its picker.
        ActionModel* model = window.actionDock()->actionModel();
        QVERIFY(model->setData(model->indexForUID(QStringLiteral("K1")).siblingAtColumn(KyTaskColumns::ColProtectionLevel),
                               3));
        QTRY_VERIFY(!shownUids(window).contains(QStringLiteral("K1")));
        QCOMPARE(shownUids(window).size(), shown - 1);
        QCOMPARE(libraryCount(window, "pK"), 1);
        QCOMPARE(libraryCount(window, "cPhone"), 1);
        QCOMPARE(libraryCount(window, "GLOBAL INBOX"), 1);
        QCOMPARE(badge(window), QStringLiteral("1"));
        QVERIFY(todayBadgeShows(window, 1));

        model = window.actionDock()->actionModel();
        QVERIFY(model->setData(model->indexForUID(QStringLiteral("I1")).siblingAtColumn(KyTaskColumns::ColProtectionLevel),
                               4));
        QTRY_VERIFY(!shownUids(window).contains(QStringLiteral("I1")));
        QCOMPARE(libraryCount(window, "cPhone"), 0);
        QCOMPARE(libraryCount(window, "GLOBAL INBOX"), 0);
        QCOMPARE(badge(window), QStringLiteral("0"));
        QVERIFY(todayBadgeShows(window, 0));
        for (const char* uid : { "pK", "GLOBAL INBOX" })
            QCOMPARE(libraryCount(window, uid), storedOpenTasks(tdb.db(), "project", uid));
        QCOMPARE(libraryCount(window, "cPhone"), storedOpenTasks(tdb.db(), "context", "cPhone"));
        // The level is stored as chosen.
        QCOMPARE(TestSql::value(tdb.db(), "select protectionlevel from nuitems where uid='K1'").toInt(), 3);
    }
};

MERIVON_TEST_MAIN(TestCountsFollowChanges)
#include "tst_countsfollowchanges.moc"
