// TEST_ZONES: UTC Europe/Berlin
// The screen-edge drop frame and the main window's handling of what is dropped on it.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "shell/kydropframe.h"
#include "shell/kydroptargetwindow.h"
#include "shell/kyrotatedlabel.h"
#include "shell/kyeditcommands.h"
#include "shell/mainwindow.h"
#include "shell/nudesktopinfoviewer.h"
#include "models/actionmodel.h"
#include "models/kyundohistory.h"
#include "storage/kyclock.h"
#include "tasklist/nuactiondockwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLayout>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

// Drives the drop frame and the main window's drop handling with hand-made events, with no real
// drag taking place. The frame tests build KyDropTargetWindow alone and check its geometry, its
// widening on hover and the target name it sends with newItemDropped. The window tests skip the
// frame and give addNewDropItem an event and a target name, then read the outcome back from a
// temporary SQLite database and the notices on screen. Settings and the clock are shared by the
// whole process, so they are reset around each test, and a test stores its settings before it
// builds the widget that reads them.
Q_DECLARE_METATYPE(QMimeData*)

namespace {

// Builds the payload of a task being dragged: the task's uid as raw bytes under the task format.
// The caller owns the result and must delete it, since a drop event keeps just a pointer to its
// mime data.
QMimeData* taskDrag(const QByteArray& uid)
{
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("tessaflume/nuitems_id"), uid);
    return mime;
}

// Finds the notices through the application's top-level widgets, because the drop code hands none
// back. Hidden ones are left out, so an empty list means that nothing is on show, not that no
// notice exists.
QList<NuDesktopInfoViewer*> notices()
{
    QList<NuDesktopInfoViewer*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* notice = qobject_cast<NuDesktopInfoViewer*>(widget))
            if (notice->isVisible())
                found << notice;
    return found;
}

// When the first notice shown from now on was shown and hidden, in milliseconds on one clock.
class NoticeTimes : public QObject
{
public:
    // A filter on the application object sees the events of the widgets before they do, so the
    // notice can be timed although the test gets no pointer to it before it is shown. Create this
    // before the drop, or the show event is missed.
    NoticeTimes()
    {
        m_clock.start();
        qApp->installEventFilter(this);
    }
    ~NoticeTimes() override { qApp->removeEventFilter(this); }
    // Both times stay at -1 until their event has come, which tells "not yet" from an event at 0
    // ms.
    qint64 shownAt = -1;
    qint64 hiddenAt = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The first show and the first hide after it are kept; later ones change nothing. A hide
        // that comes before any show is ignored, so hiddenAt is never earlier than shownAt once
        // both are set.
        if (qobject_cast<NuDesktopInfoViewer*>(watched)) {
            if (event->type() == QEvent::Show && shownAt < 0)
                shownAt = m_clock.elapsed();
            else if (event->type() == QEvent::Hide && shownAt >= 0 && hiddenAt < 0)
                hiddenAt = m_clock.elapsed();
        }
        // Returning false lets the event go on to its receiver; true would swallow it and the
        // notice would not work as usual.
        return false;
    }

private:
    QElapsedTimer m_clock;
};

// Turns a local time into the text the database holds, which is in UTC with a fixed offset. In
// Berlin in winter, 11:15 on 28 March 2026 becomes "2026-03-28 10:15:00 +0000".
QString stored(const QDateTime& local)
{
    return local.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

} // namespace

// Qt Test runs init and cleanup around every data row, not just once for each function, so the
// rows of one table cannot influence each other through the settings or the clock.
class TestDropTarget : public QObject
{
    Q_OBJECT

private slots:
    // With the first-run key set, a main window comes up without its first-run overlay. The one
    // test about that overlay removes the key again.
    void init()
    {
        TestEnvironment::clearSettings();
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
    }
    // Runs also when a failed check has left a test early, so a time fixed by one test is not
    // carried into the next.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void framesOfSeveralWindowsDoNotCoverEachOther_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("left") << 0;
        QTest::newRow("right") << 1;
    }

    void framesOfSeveralWindowsDoNotCoverEachOther()
    {
        QFETCH(int, position);
        // The position is stored before the frames are made, since a frame takes it up when it is
        // built or told to reload its settings.
        QSettings().setValue(QStringLiteral("dropFramePosition"), position);
        KyDropTargetWindow first(nullptr);
        // This frame lives on the heap so that it can be deleted halfway through the test while
        // its neighbours stay.
        auto* second = new KyDropTargetWindow(nullptr);
        KyDropTargetWindow third(nullptr);
        // A top of 40 is the first place in the column. It also shows that no frame left over from
        // an earlier test still holds that place.
        QCOMPARE(first.collapsedRect().top(), 40);
        const QList<const KyDropTargetWindow*> frames{ &first, second, &third };
        for (const KyDropTargetWindow* frame : frames) {
            QVERIFY(frame->isVisible());
            QVERIFY(frame->geometry().bottom() < QGuiApplication::primaryScreen()->geometry().bottom());
        }
        // The widened rectangles are compared, as they are the larger ones: frames that are clear
        // of each other when collapsed could still overlap once opened. All three pairs are
        // checked.
        QVERIFY(!first.expandedRect().intersects(second->expandedRect()));
        QVERIFY(!second->expandedRect().intersects(third.expandedRect()));
        QVERIFY(!first.expandedRect().intersects(third.expandedRect()));
        QCOMPARE(second->collapsedRect().left(), first.collapsedRect().left());

        // A frame that goes leaves its place to the next one made; the others stay put.
        const QRect freed = second->collapsedRect();
        const QRect kept = third.collapsedRect();
        delete second;
        // Made after the deletion, the fourth frame has to find the gap between the first and the
        // third instead of going below the third.
        KyDropTargetWindow fourth(nullptr);
        QCOMPARE(fourth.collapsedRect(), freed);
        QCOMPARE(third.collapsedRect(), kept);
        // A rebuild after a settings change keeps each frame in its own place.
        third.reloadSettings();
        QCOMPARE(third.geometry(), kept);
    }

    void newWindowGetsAFrameOfItsOwnBelowTheFirst()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.action("newWindow")->trigger();
        MainWindow* second = nullptr;
        // The command returns nothing, so the new window is found as the top-level MainWindow that
        // is not the test's own.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* candidate = qobject_cast<MainWindow*>(widget);
            if (candidate && candidate != &window)
                second = candidate;
        }
        QVERIFY(second);
        QList<KyDropTargetWindow*> frames;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* frame = qobject_cast<KyDropTargetWindow*>(widget); frame && frame->isVisible())
                frames << frame;
        QCOMPARE(frames.size(), 2);
        QVERIFY(!frames.at(0)->geometry().intersects(frames.at(1)->geometry()));
        // Each tab brings its own window forward.
        QVERIFY(frames.at(0)->captionTab()->mainWidget() != frames.at(1)->captionTab()->mainWidget());
        // The second window is on the heap and is released here, while the database it works on is
        // still open.
        delete second;
    }

    void frameSitsAtTheChosenEdge()
    {
        // QRect::right() is the last pixel inside the screen, not the one after it. On a screen
        // 1920 wide it is 1919, so a 20 pixel frame starts at 1919 - 19 = 1900 and a 200 pixel one
        // at 1720.
        const int right = QGuiApplication::primaryScreen()->geometry().right();
        KyDropTargetWindow frame(nullptr);
        QVERIFY(frame.isVisible());
        QCOMPARE(frame.geometry(), QRect(0, 40, 20, 120));
        QCOMPARE(frame.captionTab()->rotation(), 90);
        QVERIFY(frame.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(frame.acceptDrops());
        // The tab is on the inner side: right of the areas on the left edge.
        frame.composeAndSetLayout(true);
        QCOMPARE(frame.geometry(), QRect(0, 40, 200, 120));
        QVERIFY(frame.captionTab()->x() > frame.inboxArea()->x());

        QSettings().setValue(QStringLiteral("dropFramePosition"), 1);
        frame.reloadSettings();
        QVERIFY(frame.isVisible());
        QCOMPARE(frame.geometry(), QRect(right - 19, 40, 20, 120));
        QCOMPARE(frame.captionTab()->rotation(), 270);
        frame.composeAndSetLayout(true);
        QCOMPARE(frame.geometry(), QRect(right - 199, 40, 200, 120));
        QVERIFY(frame.captionTab()->x() < frame.inboxArea()->x());

        // Position 2 stands for no frame at all. Going back to 0 must show the same object again,
        // so the frame has to be hidden by the setting and not lost.
        QSettings().setValue(QStringLiteral("dropFramePosition"), 2);
        frame.reloadSettings();
        QVERIFY(!frame.isVisible());
        QSettings().setValue(QStringLiteral("dropFramePosition"), 0);
        frame.reloadSettings();
        QVERIFY(frame.isVisible());

        // A click on the tab brings the main window forward, also after a rebuild.
        QWidget main;
        frame.setMainWidget(&main);
        frame.reloadSettings();
        // The tab is asked for again after the reload, because a pointer taken before a rebuild
        // may no longer be the tab on show. The plain widget was never shown, so its being visible
        // proves that the click reached it.
        QTest::mouseClick(frame.captionTab(), Qt::LeftButton);
        QVERIFY(main.isVisible());
    }

    void neverShownWithPositionTwoAtStart()
    {
        // Here the setting is there before the frame is built; the test above covers the change on
        // a living frame.
        QSettings().setValue(QStringLiteral("dropFramePosition"), 2);
        KyDropTargetWindow frame(nullptr);
        QVERIFY(!frame.isVisible());
    }

    void widensOnHoverAndCollapsesAfterLeaving()
    {
        KyDropTargetWindow frame(nullptr);
        QVERIFY(!frame.isExpanded());
        // The events are made by hand and sent straight to the frame, so the result does not
        // depend on where the real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 45), QPointF(5, 45));
        QApplication::sendEvent(&frame, &enter);
        QVERIFY(frame.isExpanded());
        QCOMPARE(frame.width(), 200);
        QVERIFY(frame.reviewTodayArea()->isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&frame, &leave);
        QVERIFY(frame.isExpanded()); // not before 50 ms
        QApplication::sendEvent(&frame, &enter);
        // 120 ms is well past the 50 ms delay. If coming back did not call off the pending
        // collapse, the frame would be narrow by now.
        QTest::qWait(120);
        QVERIFY(frame.isExpanded()); // came back in time
        QApplication::sendEvent(&frame, &leave);
        QTRY_VERIFY(!frame.isExpanded());
        QCOMPARE(frame.width(), 20);
        QVERIFY(!frame.inboxArea()->isVisible());
    }

    // The action is the one the frame must have chosen when the event returns. Links are copied,
    // the program's own items are moved, and a refused drag ends with the ignore action.
    void dragsAreWelcomedByKind_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("task") << "tessaflume/nuitems_id" << int(Qt::MoveAction) << true;
        QTest::newRow("project") << "tessaflume/nuprojects_uid" << int(Qt::MoveAction) << true;
        QTest::newRow("links") << "text/uri-list" << int(Qt::CopyAction) << true;
        QTest::newRow("context") << "tessaflume/nucontexts_uid" << int(Qt::MoveAction) << true;
        QTest::newRow("plain text") << "text/plain" << int(Qt::IgnoreAction) << false;
    }

    void dragsAreWelcomedByKind()
    {
        QFETCH(QString, format);
        QFETCH(int, action);
        QFETCH(bool, accepted);
        KyDropTargetWindow frame(nullptr);
        QMimeData mime;
        if (format == QLatin1String("text/uri-list"))
            mime.setUrls({ QUrl(QStringLiteral("https://example.org/")) });
        else
            mime.setData(format, "x");
        // Both copy and move are offered, so the action read back is the frame's own choice and
        // not the sole one possible.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &enter);
        QCOMPARE(int(enter.dropAction()), action);
        QCOMPARE(enter.isAccepted(), accepted);
        // Checked for the refused kind too: the frame widens for plain text although it will not
        // take it.
        QVERIFY(frame.isExpanded());
    }

    void dropTargetFollowsTheHeight()
    {
        KyDropTargetWindow frame(nullptr);
        frame.composeAndSetLayout(true);
        // Activating the layout places the areas at once. Without it their positions would be
        // settled later by the event loop, and the heights used below would be wrong.
        frame.layout()->activate();
        QSignalSpy dropped(&frame, &KyDropTargetWindow::newItemDropped);
        const QWidget* today = frame.reviewTodayArea();
        const QWidget* tomorrow = frame.reviewTomorrowArea();
        QVERIFY(today->y() > frame.inboxArea()->y());
        QVERIFY(tomorrow->y() > today->y());
        // Only the height decides the target, so a drop on the caption tab counts for the area
        // beside it. The y of an area plus its height is the first pixel below it: with Today at
        // 40 and 40 high, 80 is Tomorrow if that starts at 80, but still Today if it starts at 86.
        // Row 119 is the last of the 120 pixel frame; below the end of Tomorrow the drop goes to
        // the Inbox.
        const QList<QPair<QPoint, QString>> cases = {
            { QPoint(60, frame.inboxArea()->y() + 2), QStringLiteral("GLOBAL INBOX") },
            { QPoint(60, today->y()), QStringLiteral("INTERNAL REVIEW TODAY") },
            { QPoint(60, today->y() + today->height()), tomorrow->y() <= today->y() + today->height()
                  ? QStringLiteral("INTERNAL REVIEW TOMORROW") : QStringLiteral("INTERNAL REVIEW TODAY") },
            { QPoint(60, tomorrow->y() + 3), QStringLiteral("INTERNAL REVIEW TOMORROW") },
            { QPoint(frame.captionTab()->x() + 5, today->y() + 3), QStringLiteral("INTERNAL REVIEW TODAY") },
            { QPoint(60, 119), tomorrow->y() + tomorrow->height() >= 119 ? QStringLiteral("INTERNAL REVIEW TOMORROW")
                                                                         : QStringLiteral("GLOBAL INBOX") },
        };
        for (const auto& drop : cases) {
            QMimeData mime;
            mime.setUrls({ QUrl(QStringLiteral("https://example.org/")) });
            QDropEvent event(drop.first, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            // Straight to the window's handler: outside a real drag the application
            // has no drag in progress to route the drop through.
            static_cast<QObject*>(&frame)->event(&event);
            QCOMPARE(dropped.last().at(1).toString(), drop.second);
        }
        // Exactly one signal for each drop. Looking at the last signal alone would not notice a
        // drop that was reported twice.
        QCOMPARE(dropped.size(), cases.size());
    }

    // Filing in the Inbox takes the task out of its project and from under its parent, while the
    // review targets touch the date alone. A refused drop must leave all three as the fixture set
    // them.
    void taskDropsMoveOrScheduleTheTask_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("reviewHours"); // -1: unchanged
        QTest::addColumn<int>("reviewDays");  // calendar days on top: the same local time
        QTest::newRow("inbox area") << "GLOBAL INBOX" << QByteArray("task-b") << true << "GLOBAL INBOX" << QString()
                                    << -1 << 0;
        // The length is given because the text holds a zero byte: 6 letters, the zero and 4 more
        // make 11. The uid ends at the zero, and what follows must not keep the task from being
        // found.
        QTest::newRow("no target: inbox") << QString() << QByteArray("task-b\0junk", 11) << true << "GLOBAL INBOX"
                                          << QString() << -1 << 0;
        QTest::newRow("review today keeps the project") << "INTERNAL REVIEW TODAY" << QByteArray("task-b") << true
                                                        << "pWork" << "task-a" << 2 << 0;
        QTest::newRow("review tomorrow keeps the project") << "INTERNAL REVIEW TOMORROW" << QByteArray("task-b")
                                                           << true << "pWork" << "task-a" << 3 << 1;
        QTest::newRow("unknown uid") << "GLOBAL INBOX" << QByteArray("no-such-task") << false << "pWork" << "task-a"
                                     << -1 << 0;
        // The quotes belong to the uid and must be compared as text. Taken as part of a condition
        // they would match every task, and task-b would get a review date.
        QTest::newRow("unknown uid on review") << "INTERNAL REVIEW TODAY" << QByteArray("x' or '1'='1") << false
                                               << "pWork" << "task-a" << -1 << 0;
    }

    void taskDropsMoveOrScheduleTheTask()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, payload);
        QFETCH(bool, accepted);
        QFETCH(QString, project);
        QFETCH(QString, parent);
        QFETCH(int, reviewHours);
        QFETCH(int, reviewDays);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), R"(
            project Work  uid=pWork
              task Plan  uid=task-a
                task Call  uid=task-b
        )");
        QSettings settings;
        // The two offsets differ so that using the wrong one for a target shows up in the stored
        // time.
        settings.setValue(QStringLiteral("dropFrameTimeOffsetToday"), 2);
        settings.setValue(QStringLiteral("dropFrameTimeOffsetTomorrow"), 3);
        // The day before the clocks go forward in Berlin. Tomorrow's review is 09:15 plus 3 hours
        // on the next calendar day, 12:15 local time, stored as 10:15 UTC; adding 24 hours instead
        // would give 11:15 UTC.
        const QDateTime now(QDate(2026, 3, 28), QTime(9, 15));
        KyClock::setFixedDateTime(now);
        MainWindow window;
        QMimeData* mime = taskDrag(payload);
        // The drag carries a link as well, to prove that the task format wins. This matters most
        // for the unknown uids, which must not fall back to filing the link.
        mime->setUrls({ QUrl(QStringLiteral("https://example.org/not-a-task")) });
        QDropEvent event(QPointF(5, 5), Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        // Cleared first, so that an accepted event can only be the work of the handler.
        event.setAccepted(false);
        const int tasksBefore = TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems")).toInt();
        if (target.isEmpty())
            window.windowDrops()->addNewDropItem(&event, QString());
        else
            window.windowDrops()->addNewDropItem(&event, target);
        QCOMPARE(event.isAccepted(), accepted);
        if (accepted)
            QCOMPARE(event.dropAction(), Qt::MoveAction);
        const QVariantList row = TestSql::row(
            tdb.db(), QStringLiteral("select nuprojects_uid, super_uid, review_dt from nuitems where uid='task-b'"));
        QCOMPARE(row.at(0).toString(), project);
        QCOMPARE(row.at(1).toString(), parent);
        if (reviewHours >= 0)
            QCOMPARE(row.at(2).toString(), stored(now.addSecs(3600LL * reviewHours).addDays(reviewDays)));
        else
            QVERIFY(row.at(2).toString().isEmpty());
        // A task drag never makes link tasks, and never shows the link notice.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems")).toInt(), tasksBefore);
        QVERIFY(notices().isEmpty());
        // Whatever the area, a task it changed is one undo step, which takes it back.
        KyUndoHistory* history = window.editCommands()->undoHistory();
        // A refused drop must not leave an empty step behind, or the user's next undo would appear
        // to do nothing.
        QCOMPARE(history->undoStack().size(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(history->undo().outcome, KyUndoHistory::Outcome::Replayed);
            const QVariantList undone = TestSql::row(
                tdb.db(), QStringLiteral("select nuprojects_uid, review_dt from nuitems where uid='task-b'"));
            QCOMPARE(undone.at(0).toString(), QStringLiteral("pWork"));
            QVERIFY(undone.at(1).toString().isEmpty());
        }
        delete mime;
    }

    void projectDragChangesNothing()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), R"(
            project Work  uid=pWork
        )");
        MainWindow window;
        // Emptied after the window is built, so the log holds what the drop writes and nothing
        // from starting up.
        TestSql::clearChangeLog(tdb.db());
        QMimeData mime;
        mime.setData(QStringLiteral("tessaflume/nuprojects_uid"), "pWork");
        QDropEvent event(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        window.windowDrops()->addNewDropItem(&event, QStringLiteral("GLOBAL INBOX"));
        // The frame welcomes a project drag when it enters, yet the drop itself is refused here
        // and files nothing.
        QVERIFY(!event.isAccepted());
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        QVERIFY(notices().isEmpty());
    }

    void linkDropShowsTheNoticeAndEndsTheFirstRun_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("notice");
        QTest::newRow("inbox") << QString() << "URL added to Inbox";
        QTest::newRow("today") << "INTERNAL REVIEW TODAY" << "URL added to Inbox for review today";
        QTest::newRow("tomorrow") << "INTERNAL REVIEW TOMORROW" << "URL added to Inbox for review tomorrow";
    }

    void linkDropShowsTheNoticeAndEndsTheFirstRun()
    {
        QFETCH(QString, target);
        QFETCH(QString, notice);
        // Undoes what init stored. It has to come before the window is made, for the overlay to be
        // active at the start.
        QSettings().remove(QStringLiteral("firstRunDialogDisabled"));
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        QVERIFY(window.firstRun()->overlayActive());
        QMimeData mime;
        mime.setUrls({ QUrl(QStringLiteral("https://example.org/a")), QUrl(QStringLiteral("https://example.org/b")) });
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("GLOBAL INBOX"));
        // Declared after the window, so the filter is gone before the window is destroyed, and
        // before the drop, so the notice's show is caught.
        const NoticeTimes times;
        if (target.isEmpty())
            window.windowDrops()->addNewDropItem(&event, QString());
        else
            window.windowDrops()->addNewDropItem(&event, target);
        QVERIFY(event.isAccepted());
        QCOMPARE(event.dropAction(), Qt::CopyAction);
        // The Inbox on show lists the two new tasks.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems where "
                                                         "nuprojects_uid='GLOBAL INBOX'")).toInt(), 2);
        // The rows are in the database already, but the list on show may follow later, so this
        // check waits while the one above does not.
        QTRY_COMPARE(window.actionDock()->actionModel()->rowCount(), 2);
        const QList<NuDesktopInfoViewer*> shown = notices();
        QCOMPARE(shown.size(), 1); // one notice for several links
        QCOMPARE(shown.first()->text(), notice);
        QVERIFY(shown.first()->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!window.firstRun()->overlayActive());
        QCOMPARE(QSettings().value(QStringLiteral("firstRunDialogDisabled")).toString(), QStringLiteral("1"));
        // The guarded pointer turns null when the notice is deleted, so the wait below covers its
        // release and not just its hiding.
        QPointer<NuDesktopInfoViewer> gone(shown.first());
        QTRY_VERIFY_WITH_TIMEOUT(!gone, 30000); // hidden and released
        // By itself, once its time was up: timed from its own show to its hide, however late
        // the test looks at it.
        QVERIFY(times.shownAt >= 0 && times.hiddenAt >= 0);
        // The 300 ms are leeway for timer precision. There is no upper limit on the time, since a
        // busy machine may hide the notice late.
        QVERIFY2(times.hiddenAt - times.shownAt >= NuDesktopInfoViewer::showMSecs - 300,
                 qPrintable(QStringLiteral("shown for %1 ms").arg(times.hiddenAt - times.shownAt)));
    }

    void linkDropFilesInboxTasks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("reviewDays"); // -1: no review date
        QTest::newRow("inbox") << "GLOBAL INBOX" << -1;
        QTest::newRow("today") << "INTERNAL REVIEW TODAY" << 0;
        QTest::newRow("tomorrow") << "INTERNAL REVIEW TOMORROW" << 1;
    }

    void linkDropFilesInboxTasks()
    {
        QFETCH(QString, target);
        QFETCH(int, reviewDays);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), R"(
            project Work  uid=pWork
        )");
        // Late in the evening, so that a day counted in UTC or in hours would differ from the
        // local one. No offsets are stored in this test, and the review falls on the very time of
        // the drop, today or one calendar day on.
        const QDateTime now(QDate(2026, 3, 28), QTime(22, 40));
        KyClock::setFixedDateTime(now);
        MainWindow window;
        // Another list is on show, which proves that links are filed in the Inbox and not in the
        // project the user is looking at.
        window.listNavigator()->goToProject(QStringLiteral("pWork"));
        // The quote and the SQL text must reach the table as plain characters; the row counts
        // further down would change if they were run.
        const QString hostile = QStringLiteral("https://example.org/x');delete from nuitems;--");
        const QString file = TestEnvironment::instance()->makeFolder(QStringLiteral("drops")) + QStringLiteral("/note.txt");
        // Opening for writing creates the file, so the second link names one that exists.
        QFile(file).open(QIODevice::WriteOnly);
        QMimeData mime;
        mime.setUrls({ QUrl(hostile), QUrl::fromLocalFile(file) });
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        window.windowDrops()->addNewDropItem(&event, target);
        QVERIFY(event.isAccepted());
        // Ordering by id gives the tasks in the order they were made, which must be that of the
        // links in the drop.
        const QList<QVariantList> rows = TestSql::rows(
            tdb.db(), QStringLiteral("select name, url, review_dt from nuitems where nuprojects_uid='GLOBAL INBOX' "
                                     "order by id"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).at(1).toString(), QUrl(hostile).toString());
        QCOMPARE(rows.at(0).at(0).toString(), QUrl(hostile).toString());
        QCOMPARE(rows.at(1).at(1).toString(), QUrl::fromLocalFile(file).toString());
        for (const QVariantList& row : rows) {
            if (reviewDays < 0)
                QVERIFY(row.at(2).toString().isEmpty());
            else
                QCOMPARE(row.at(2).toString(), stored(now.addDays(reviewDays)));
        }
        // Each link is also recorded once as its task's attachment (file links through the store's checks).
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuattachments")).toInt(), 2);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuprojects where uid='pWork'")).toInt(),
                 1);
    }

    void noticeKeepsItsTextForAnEmptyMessage()
    {
        auto* notice = new NuDesktopInfoViewer(nullptr, QStringLiteral("Info Panel"));
        // An empty message leaves the text from the constructor in place, so the notice never
        // comes up blank.
        notice->showToFade(QString());
        QCOMPARE(notice->text(), QStringLiteral("Info Panel"));
        QCOMPARE(notice->size(), QSize(680, 100));
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        // Dividing by 2.3 puts the notice a little left of the centre, and the fraction is cut
        // off. On a 1280 by 720 screen x is 600 / 2.3 = 260 and y is 620 / 2 = 310.
        QCOMPARE(notice->pos(), QPoint(int((screen.width() - 680) / 2.3), (screen.height() - 100) / 2));
        notice->fadeOut();
    }
};

MERIVON_TEST_MAIN(TestDropTarget)
#include "tst_droptarget.moc"
