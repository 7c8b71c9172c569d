// TEST_ZONES: Europe/Berlin
// Every way of giving a task another review date in the running window is one undo
// step, and a new step leaves nothing to redo: a date typed in the row editor or
// picked in its calendar, a task dropped on a date segment or on the drop frame's
// today area, and the reschedule bar.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/kyundohistory.h"
#include "panels/nucalendarinspector.h"
#include "shell/kyeditcommands.h"
#include "shell/kylistnavigator.h"
#include "shell/kymenustate.h"
#include "shell/kywindowdrops.h"
#include "shell/mainwindow.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskdrophandler.h"
#include "widgets/kydragpayload.h"
#include "widgets/kysegmentcontrol.h"
#include "widgets/nuactiondetailsviewdelegate.h"
#include "windowfocus.h"

#include <QAction>
#include <QDropEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace {

// T1 is the task given a new date; T2 supplies the earlier step that is undone and left open to
// redo.
const char* const kFixture = R"(
    task Call Anna  uid=T1 project='GLOBAL INBOX' review=2026-12-16T09:00 priority=3
    task Water plants  uid=T2 project='GLOBAL INBOX' review=2026-12-16T08:00 priority=2
)";
// T2's review date in its stored form: the fixture's 08:00 is taken as UTC.
const QString kBefore = QStringLiteral("2026-12-16 08:00:00 +0000");

// The column name is put into the statement text because SQL can't bind a name, while the uid is
// bound. A null comes back as "<null>".
QString stored(QSqlDatabase db, const QString& column, const QString& uid)
{
    return TestSql::column(db, QStringLiteral("select %1 from nuitems where uid=?").arg(column), { uid }).value(0);
}

// The index is looked up anew at each use, since a QModelIndex isn't meant to be kept across
// changes to the model.
QModelIndex row(MainWindow& window, const QString& uid)
{
    return window.actionDock()->actionModel()->indexForUID(uid);
}

// Starts editing the row and finds the date field by object name; item views place their editors
// under the viewport, so the search begins there. Gives null if the frame or the field is missing,
// which the caller has to check.
QLineEdit* openReviewField(NuActionTreeWidget* tree, const QModelIndex& index)
{
    tree->setCurrentIndex(index);
    tree->edit(index);
    auto* frame = tree->viewport()->findChild<QFrame*>(QStringLiteral("editorframe"));
    return frame ? frame->findChild<QLineEdit*>(QStringLiteral("dateLineEdit")) : nullptr;
}

} // namespace

class TestReviewDateSteps : public QObject
{
    Q_OBJECT

    // Gives T1 another review date the way named.
    static void reschedule(MainWindow& window, const QString& way)
    {
        NuActionDockWidget* pane = window.actionDock();
        NuActionTreeWidget* tree = pane->actionTreeWidget();
        const QModelIndex t1 = row(window, QStringLiteral("T1"));
        QVERIFY(t1.isValid());
        // Both ways need the row's editor open and differ only in how the date gets into it; the
        // save through Deselect is shared.
        if (way == QLatin1String("row editor") || way == QLatin1String("calendar")) {
            QLineEdit* review = openReviewField(tree, t1);
            QVERIFY(review);
            if (way == QLatin1String("row editor")) {
                review->setText(NuCalendarInspector::editorDateText(QStringLiteral("2026-12-20 09:00:00 +0000")));
            } else {
                auto* delegate = qobject_cast<NuActionDetailsViewDelegate*>(tree->itemDelegate());
                QVERIFY(delegate);
                // The picker's dateSelected is called directly, in place of a click on a calendar
                // day. 21 December is well away from T1's 16 December, so a saved pick must show
                // as a change.
                delegate->calendarPicker()->dateSelected(QStringLiteral("2026-12-21 09:00:00 +0000"));
            }
            // Edit > Deselect saves what the editor holds.
            window.action("deselect")->trigger();
        } else if (way == QLatin1String("reschedule bar")) {
            tree->setCurrentIndex(t1);
            KySegmentControl* control = pane->reviewBars()->rescheduleControl();
            QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->segmentRect(1).center());
            if (QMenu* menu = control->segmentMenu(1))
                menu->close();
        } else if (way == QLatin1String("date segment")) {
            // QDropEvent doesn't own its mime data, so the pointer is declared before the event
            // and outlives it.
            std::unique_ptr<QMimeData> mime(KyDragPayload::forTask(QStringLiteral("T1"), QString(KyListIds::Inbox),
                                                                    QStringLiteral("Call Anna")));
            QDropEvent event(QPointF(1, 1), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            pane->dropHandler()->dropOnDateSegment(&event, 7);
            QVERIFY(event.isAccepted());
        } else {
            // Any name not matched above ends here; of the rows in the data table that is "drop
            // frame". The target is a list id here, not a segment number.
            std::unique_ptr<QMimeData> mime(KyDragPayload::forTask(QStringLiteral("T1"), QString(KyListIds::Inbox),
                                                                    QStringLiteral("Call Anna")));
            QDropEvent event(QPointF(5, 5), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            // Starts as not accepted, so that the check below proves the drop was taken.
            event.setAccepted(false);
            window.windowDrops()->addNewDropItem(&event, QString(KyListIds::ReviewTomorrow));
            QVERIFY(event.isAccepted());
        }
    }

private slots:
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
        // Wednesday 16 December 2026, 10:37:12 in Berlin.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 12, 16), QTime(10, 37, 12)));
    }
    // A null date-time replaces the fixed one, so that December 2026 doesn't carry over into what
    // runs next.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void eachChangeIsOneStepAndClearsRedo_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("list");
        // Each driver gets five rows, one for each way, so two drivers would make ten. The date
        // segment runs in ReviewNextSteps, the other four in the Inbox.
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + " row editor") << driver << "row editor" << QString(KyListIds::Inbox);
            QTest::newRow(d + " calendar") << driver << "calendar" << QString(KyListIds::Inbox);
            QTest::newRow(d + " reschedule bar") << driver << "reschedule bar" << QString(KyListIds::Inbox);
            QTest::newRow(d + " date segment") << driver << "date segment" << QString(KyListIds::ReviewNextSteps);
            QTest::newRow(d + " drop frame") << driver << "drop frame" << QString(KyListIds::Inbox);
        }
    }
    void eachChangeIsOneStepAndClearsRedo()
    {
        QFETCH(QString, way);
        QFETCH(QString, list);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kFixture);
        MainWindow window;
        window.listNavigator()->goToProject(list);
        NuActionTreeWidget* tree = window.actionDock()->actionTreeWidget();
        QVERIFY(giveFocus(&window, tree));
        const KyUndoHistory* history = window.editCommands()->undoHistory();
        // Read before anything changes, as the value that undo has to bring back at the end.
        const QString t1Before = stored(db, "review_dt", "T1");

        // An earlier, unrelated step, taken back: Redo would make it again.
        tree->toggleCompletedForIndex(row(window, QStringLiteral("T2")));
        QVERIFY(stored(db, "completed_dt", "T2") != QLatin1String("<null>"));
        QVERIFY(giveFocus(&window, tree));
        window.action("undo")->trigger();
        QCOMPARE(stored(db, "completed_dt", "T2"), QStringLiteral("<null>"));
        // Without something to redo at this point, the later check that redo is gone would prove
        // nothing.
        QVERIFY(history->canRedo());

        reschedule(window, way);
        // A failed QVERIFY inside reschedule returns only from that helper, so the test has to
        // stop itself here.
        if (QTest::currentTestFailed())
            return;
        // The ways lead to different dates, so the new one is read back and not spelled out; redo
        // must later restore this same text.
        const QString t1After = stored(db, "review_dt", "T1");
        QVERIFY2(t1After != t1Before, qPrintable(t1After));
        // One step, for the date; nothing left to make again.
        QCOMPARE(history->undoStack().size(), 1);
        QCOMPARE(history->undoStack().constFirst().type(), KyUndoRecord::Type::ReviewDateChanged);
        QVERIFY(!history->canRedo());
        QVERIFY(giveFocus(&window, tree));
        // Brings the Edit menu up to date with the history before the enabled state of Redo is
        // read.
        window.menuState()->updateMenuEdit();
        QVERIFY(!window.action("redo")->isEnabled());
        // Triggering a disabled QAction does nothing, so T2 must stay uncompleted and T1 must keep
        // its new date.
        window.action("redo")->trigger();
        QCOMPARE(stored(db, "completed_dt", "T2"), QStringLiteral("<null>"));
        QCOMPARE(stored(db, "review_dt", "T1"), t1After);

        // Undo takes back the date, and only the date.
        window.action("undo")->trigger();
        QCOMPARE(stored(db, "review_dt", "T1"), t1Before);
        QCOMPARE(stored(db, "review_dt", "T2"), kBefore);
        QCOMPARE(stored(db, "completed_dt", "T2"), QStringLiteral("<null>"));
        // Redo now belongs to the date step just undone, not to T2's completion, so T1 gets its
        // new date again.
        window.action("redo")->trigger();
        QCOMPARE(stored(db, "review_dt", "T1"), t1After);
        window.close();
    }
};

MERIVON_TEST_MAIN(TestReviewDateSteps)
#include "tst_reviewdatesteps.moc"
