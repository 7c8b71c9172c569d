// TEST_ZONES: UTC Asia/Kolkata
// TEST_FONTS: second
// TEST_SCALES: 1.5
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>

#include <algorithm>

#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "xvfbscreen.h"

#include "models/contextmodel.h"
#include "models/projectmodel.h"
#include "panels/nucollectiondetailsinspector.h"
#include "storage/kydberrornotifier.h"
#include "storage/kyhelper.h"

namespace {
// Garden has a value in the fields the panel shows, and its numbers mostly differ so that a mix-up
// of status 2, priority 3 and level 4 would be noticed. Bare holds NULL in the same fields to
// bring out the defaults. The link to cAnna has no role and the one to cBob has role R, which
// decides where each name appears in the panel.
const char* const kFixture = R"(
    project Garden  uid=pG category=1 status=2 runstatus=1 flagged task_priority=3 task_type=2 level=4 start=2026-12-01 end=2027-02-01
      link cAnna
      link cBob  role=R
    project Bare  uid=pB category=null status=null task_priority=null task_type=null level=null runstatus=null flagged=null
    context Anna  uid=cAnna adr_email=anna@example.org adr_acronym='Anna Berg' location_city=Hamburg
    context Bob  uid=cBob
)";

// Reads what the inspector last handed to the panel, not what the QML items display. A name that
// was not set gives an invalid variant, which reads as an empty string or as 0.
QVariant prop(NuCollectionDetailsInspector& inspector, const char* name)
{
    return inspector.view()->rootContext()->contextProperty(QString::fromLatin1(name));
}
} // namespace

// The tests that need a database have a _data function that adds a driver column, so the same body
// runs once for each driver row. They edit through ReviewDataChangedForField, the entry point the
// panel uses, and then compare the stored row, the library model, the context properties and the
// change log.
class TestNuCollectionDetailsInspector : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and data row. The inspector remembers its
    // position between instances, so without the clearing a position left by geometryAndMoving
    // could break the default of (20, 80) that construction expects.
    void init() { TestEnvironment::clearSettings(); }

    void construction()
    {
        NuCollectionDetailsInspector inspector;
        QCOMPARE(inspector.view()->status(), QQuickWidget::Ready);
        QCOMPARE(prop(inspector, "qtInputTitle").toString(), QStringLiteral("untitled"));
        QCOMPARE(prop(inspector, "qtPlatformID").toString(), QStringLiteral("MAC"));
        QCOMPARE(prop(inspector, "qtInputDefaultItemSecurity").toInt(), 0);
        QCOMPARE(inspector.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(inspector.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(inspector.pos(), QPoint(20, 80));
        QVERIFY(!inspector.isPanelWired());
    }

    void showsAndEditsAProject_data() { TestDatabase::addDriverColumn(); }
    void showsAndEditsAProject()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kFixture);
        ProjectModel library(db, QString(), QString(), 5);
        NuCollectionDetailsInspector inspector;
        inspector.setModel(&library);
        const QModelIndex garden = library.indexForUID(QStringLiteral("pG"));
        QVERIFY(garden.isValid());

        // Hidden: nothing reaches the panel until it is shown.
        inspector.loadItemFromIndex(garden);
        QCOMPARE(prop(inspector, "qtItemUID").toString(), QString());
        // Showing the window wires the panel and hands over the item that was loaded while it was
        // hidden. The property checks below rely on this step.
        inspector.show();
        QVERIFY(inspector.isPanelWired());
        QCOMPARE(inspector.size(), QSize(560, 435));
        QCOMPARE(prop(inspector, "qtItemType").toString(), QStringLiteral("P"));
        QCOMPARE(prop(inspector, "qtInputTitle").toString(), QStringLiteral("Garden"));
        // The property names differ from the columns: category arrives as qtInputFolderType,
        // status as qtInputTrafficLight, runstatus as qtInputDTSActivity and level as
        // qtInputDefaultItemSecurity.
        QCOMPARE(prop(inspector, "qtInputFolderType").toString(), QStringLiteral("1"));
        QCOMPARE(prop(inspector, "qtInputFolderFlagged").toString(), QStringLiteral("1"));
        QCOMPARE(prop(inspector, "qtInputTrafficLight").toString(), QStringLiteral("2"));
        QCOMPARE(prop(inspector, "qtInputDTSActivity").toString(), QStringLiteral("1"));
        QCOMPARE(prop(inspector, "qtInputDefaultItemPriority").toString(), QStringLiteral("3"));
        QCOMPARE(prop(inspector, "qtInputDefaultItemSecurity").toInt(), 4);
        QCOMPARE(prop(inspector, "qtInputDTSStart").toString(),
                 KyHelper::sqlDateToLocaleDate(QStringLiteral("2026-12-01 00:00:00 +0000")));
        // The link without a role supplies the default context, and the link with role R supplies
        // the responsible person.
        QCOMPARE(prop(inspector, "qtInputDefaultContext").toString(), QStringLiteral("Anna"));
        QCOMPARE(prop(inspector, "qtInputRACIResponsible").toString(), QStringLiteral("Bob"));
        QVERIFY(inspector.contextModel());
        // The panel shows them.
        QCOMPARE(inspector.view()->rootObject()->property("isProject").toBool(), true);

        // An edit of a field the library shows: the tree row follows, one change-log row.
        TestSql::clearChangeLog(db);
        // The spy starts after the load, so it counts only the signals caused by the edits below.
        QSignalSpy status(&inspector, &NuCollectionDetailsInspector::projectStatusChanged);
        inspector.ReviewDataChangedForField(QStringLiteral("status"), QStringLiteral("0"));
        QCOMPARE(TestSql::value(db, "select status from nuprojects where uid='pG'").toInt(), 0);
        // Column 6 of the library holds the status. The index is looked up again instead of
        // reusing the earlier one, so the check does not depend on that index surviving the edit.
        QCOMPARE(library.indexForUID("pG").siblingAtColumn(6).data().toString(), QStringLiteral("0"));
        QCOMPARE(prop(inspector, "qtInputTrafficLight").toString(), QStringLiteral("0"));
        QCOMPARE(status.count(), 1);
        // The whole list is compared, so a second log row for the same edit, for example one from
        // the model and one from the inspector, would fail here.
        QCOMPARE(TestSql::changeLog(db), QStringList({ TestSql::logEntry("UPDATE", "nuprojects", "pG") }));

        // A date has no library column: the runner writes it, bound, with its log row.
        inspector.ReviewDataChangedForField(QStringLiteral("start_dt"), QStringLiteral("2027-01-05 00:00:00 +0530"));
        // The stored text keeps the offset +0530 exactly as passed. Only the property given to the
        // panel is converted for display, as the next check shows.
        QCOMPARE(TestSql::value(db, "select start_dt from nuprojects where uid='pG'").toString(),
                 QStringLiteral("2027-01-05 00:00:00 +0530"));
        QCOMPARE(prop(inspector, "qtInputDTSStartSQLDate").toString(),
                 KyHelper::sqlDateToLocaleAdjustedDate(QStringLiteral("2027-01-05 00:00:00 +0530")));
        QCOMPARE(TestSql::changeLog(db).size(), 2);

        // A title with quotes is stored as typed.
        inspector.ReviewDataChangedForField(QStringLiteral("name"), QStringLiteral("Bob's 'garden'; drop table x"));
        QCOMPARE(TestSql::value(db, "select name from nuprojects where uid='pG'").toString(),
                 QStringLiteral("Bob's 'garden'; drop table x"));

        // Fields outside the editable list, or no column at all, write nothing.
        const QStringList before = TestSql::changeLog(db);
        // Four kinds of refusal: the key of the row, the parent link, a text that would form a
        // longer assignment list if it were joined into the SQL, and a column that belongs to
        // contexts. In each case the log must stay as it was.
        inspector.ReviewDataChangedForField(QStringLiteral("uid"), QStringLiteral("stolen"));
        inspector.ReviewDataChangedForField(QStringLiteral("super_uid"), QStringLiteral("pB"));
        inspector.ReviewDataChangedForField(QStringLiteral("name=name, status"), QStringLiteral("1"));
        inspector.ReviewDataChangedForField(QStringLiteral("adr_email"), QStringLiteral("x@y"));
        QCOMPARE(TestSql::changeLog(db), before);
        QCOMPARE(TestSql::value(db, "select count(*) from nuprojects where uid='pG'").toInt(), 1);
        // One signal each for status, start_dt and name makes three; the four refused edits add
        // none.
        QCOMPARE(status.count(), 3);

        // NULL columns show their defaults.
        inspector.loadItemFromIndex(library.indexForUID("pB"));
        QCOMPARE(prop(inspector, "qtInputFolderType").toString(), QStringLiteral("0"));
        QCOMPARE(prop(inspector, "qtInputDefaultItemSecurity").toInt(), 0);
    }

    void aFailedWriteIsShownAndLogsNothing_data() { TestDatabase::addDriverColumn(); }
    void aFailedWriteIsShownAndLogsNothing()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kFixture);
        ProjectModel library(db, QString(), QString(), 5);
        NuCollectionDetailsInspector inspector;
        inspector.setModel(&library);
        inspector.loadItemFromIndex(library.indexForUID("pG"));
        inspector.show();
        // A trigger refuses every change of the project rows.
        const bool sqlite = tdb.driver() == QLatin1String("sqlite");
        // SQLite can raise the error inside the trigger body, while PostgreSQL needs a function
        // that the trigger then calls. Both raise the same text, so one check of the message
        // serves both drivers.
        if (sqlite) {
            QVERIFY(TestSql::exec(db, "create trigger refuse before update on nuprojects begin "
                                      "select raise(abort, 'projects are read-only'); end"));
        } else {
            QVERIFY(TestSql::exec(db, "create function refuse() returns trigger as $$ begin "
                                      "raise exception 'projects are read-only'; end $$ language plpgsql"));
            QVERIFY(TestSql::exec(db, "create trigger refuse before update on nuprojects for each row "
                                      "execute function refuse()"));
        }
        // Cleared after the trigger is in place, so a row found later can only come from the two
        // refused edits.
        TestSql::clearChangeLog(db);
        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QSignalSpy status(&inspector, &NuCollectionDetailsInspector::projectStatusChanged);
        // The two edits take different routes: end_dt is written directly because the library has
        // no column for dates, while category goes through the library model. Both routes must
        // report the failure.
        inspector.ReviewDataChangedForField(QStringLiteral("end_dt"), QStringLiteral("2027-03-01 00:00:00 +0000"));
        inspector.ReviewDataChangedForField(QStringLiteral("category"), QStringLiteral("2"));
        // A lower bound, because the test asks for at least one report per refused edit and leaves
        // open whether a route reports more than once.
        QVERIFY(failed.count() >= 2);
        QVERIFY(failed.first().first().toString().contains(QStringLiteral("read-only")));
        QCOMPARE(status.count(), 0);
        QCOMPARE(TestSql::changeLog(db), QStringList());
        // The panel shows the stored values again.
        QCOMPARE(prop(inspector, "qtInputFolderType").toString(), QStringLiteral("1"));
        // Column 4 of the library holds the category. It must be back at 1, otherwise the tree
        // would show the 2 that the database refused.
        QCOMPARE(library.indexForUID("pG").siblingAtColumn(4).data().toString(), QStringLiteral("1"));
    }

    void editsAContext_data() { TestDatabase::addDriverColumn(); }
    void editsAContext()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kFixture);
        ProjectModel library(db, QString(), QString(), 5);
        NuCollectionDetailsInspector inspector;
        inspector.setModel(&library);
        // Shown before anything is loaded, the reverse of the project test, so this covers a load
        // that reaches an already visible panel.
        inspector.show();
        inspector.loadItemFromIndex(library.indexForUID("cAnna"));
        QCOMPARE(prop(inspector, "qtItemType").toString(), QStringLiteral("C"));
        QCOMPARE(prop(inspector, "qtInputTitle").toString(), QStringLiteral("Anna"));
        QCOMPARE(prop(inspector, "qtInputContactEmail").toString(), QStringLiteral("anna@example.org"));
        QCOMPARE(prop(inspector, "qtInputContactName").toString(), QStringLiteral("Anna Berg"));
        QCOMPARE(prop(inspector, "qtInputLocationCity").toString(), QStringLiteral("Hamburg"));

        TestSql::clearChangeLog(db);
        QSignalSpy status(&inspector, &NuCollectionDetailsInspector::projectStatusChanged);
        inspector.ReviewDataChangedForField(QStringLiteral("adr_email"), QStringLiteral("anna@berg.example"));
        QCOMPARE(TestSql::value(db, "select adr_email from nucontexts where uid='cAnna'").toString(),
                 QStringLiteral("anna@berg.example"));
        QCOMPARE(TestSql::changeLog(db), QStringList({ TestSql::logEntry("UPDATE", "nucontexts", "cAnna") }));
        // The name goes through the library, whose row follows.
        inspector.ReviewDataChangedForField(QStringLiteral("subject"), QStringLiteral("Anna B."));
        QCOMPARE(TestSql::value(db, "select subject from nucontexts where uid='cAnna'").toString(), QStringLiteral("Anna B."));
        // The subject is the text of the library's first column, so data() without a column change
        // is enough to see the new name.
        QCOMPARE(library.indexForUID("cAnna").data().toString(), QStringLiteral("Anna B."));
        // projectStatusChanged belongs to project edits; the two context edits so far must not
        // send it.
        QCOMPARE(status.count(), 0);
        // A project field on a context is refused.
        inspector.ReviewDataChangedForField(QStringLiteral("status"), QStringLiteral("2"));
        // Still the two rows from adr_email and subject.
        QCOMPARE(TestSql::changeLog(db).size(), 2);

        // A header row: only type and uid change, and edits are ignored.
        inspector.loadItemFromIndex(library.index(0, 0));
        QCOMPARE(prop(inspector, "qtItemType").toString(), QStringLiteral("I"));
        // The title still reads Anna because loading a header leaves the other properties alone.
        // The edit below must therefore be judged by the loaded type and not by what the panel
        // still displays.
        QCOMPARE(prop(inspector, "qtInputTitle").toString(), QStringLiteral("Anna"));
        inspector.ReviewDataChangedForField(QStringLiteral("adr_email"), QStringLiteral("none"));
        QCOMPARE(TestSql::changeLog(db).size(), 2);
    }

    void aReplacedLibraryModelIsFollowed_data() { TestDatabase::addDriverColumn(); }
    void aReplacedLibraryModelIsFollowed()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kFixture);
        // On the heap because it has to be destroyed while the inspector is still alive.
        auto* first = new ProjectModel(db, QString(), QString(), 5);
        NuCollectionDetailsInspector inspector;
        inspector.setModel(first);
        inspector.show();
        inspector.loadItemFromIndex(first->indexForUID("pG"));
        ProjectModel second(db, QString(), QString(), 5);
        // The new model is set before the old one is deleted. The inspector then has to find pG
        // again by itself, as no index from the new model is loaded here.
        inspector.setModel(&second);
        delete first;
        QCOMPARE(inspector.model(), &second);
        // The same project, found again in the new model, takes the edit and its tree row follows.
        inspector.ReviewDataChangedForField(QStringLiteral("flagged"), QStringLiteral("0"));
        QCOMPARE(TestSql::value(db, "select flagged from nuprojects where uid='pG'").toInt(), 0);
        // Column 5 of the library holds the flag, which the fixture had set to 1.
        QCOMPARE(second.indexForUID("pG").siblingAtColumn(5).data().toString(), QStringLiteral("0"));
    }

    // Tab walks every control of a project's page in reading order, the left column top to
    // bottom, then the role boxes and the contexts; Shift+Tab walks back. Each control
    // then works from the keyboard: the arrow keys move the ring along a row of choices and
    // Space takes the ringed one, Space chooses a role box and assigns the current context.
    void theKeyboardReachesEveryControl_data() { TestDatabase::addDriverColumn(); }
    // Focus is set up in layers: the window must be active, the QQuickWidget must hold the widget
    // focus, and only then can an item inside the scene receive keys. Skipping one of them would
    // leave the key clicks without a focused control.
    void theKeyboardReachesEveryControl()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kFixture);
        ProjectModel library(db, QString(), QString(), 5);
        NuCollectionDetailsInspector inspector;
        inspector.setModel(&library);
        inspector.loadItemFromIndex(library.indexForUID(QStringLiteral("pG")));
        inspector.show();
        inspector.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&inspector));
        QQuickWidget* view = inspector.view();
        view->setFocus(Qt::OtherFocusReason);
        QVERIFY(QMetaObject::invokeMethod(view->rootObject(), "activateFirstInputOnPanel"));
        // The control holding the keyboard: the item itself, or the list whose row it is.
        const auto focused = [view] {
            // The focus can rest on an unnamed inner item, such as a row of a list, so the search
            // climbs to the nearest ancestor with an object name. With no such ancestor the result
            // is empty.
            QQuickItem* item = view->quickWindow()->activeFocusItem();
            while (item && item->objectName().isEmpty())
                item = item->parentItem();
            return item ? item->objectName() : QString();
        };
        QTRY_COMPARE(focused(), QStringLiteral("titleField"));
        // What the panel shows of a control.
        const auto picture = [view](const char* name) {
            QQuickItem* item = view->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
            const QImage frame = view->grabFramebuffer();
            const qreal ratio = frame.devicePixelRatio();
            const QRectF area = item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
            // Item rectangles are in logical pixels and the grabbed frame is in device pixels,
            // hence the factor. At scale 1.5 an item at x 10 with width 21 covers 15 to 46.5,
            // which toAlignedRect widens to 15 to 47 so that no edge of the ring is cut off.
            return frame.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect());
        };
        // Taken while the title field has the focus, as the pictures without a ring that later
        // ones are compared with.
        const QImage kindWithout = picture("category");
        const QImage roleWithout = picture("role2");

        const QStringList order = { "titleField", "category", "flagged", "status", "runstatus", "startDate",
                                    "dueDate", "task_priority", "task_type", "protectionlevel", "role0", "role1",
                                    "role2", "role3", "role4", "contextList" };
        // The start is recorded first, so sixteen presses give seventeen names, and the last one
        // shows that Tab wraps from the context list to the title.
        QStringList walked { focused() };
        for (int i = 0; i < order.size(); ++i) {
            QTest::keyClick(view, Qt::Key_Tab);
            walked << focused();
        }
        QCOMPARE(walked, order + QStringList { "titleField" });
        QStringList back { focused() };
        for (int i = 0; i < order.size(); ++i) {
            QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
            back << focused();
        }
        QStringList reversed = order;
        // The title stays in front because the walk back starts there; only the fifteen names
        // after it are turned round. The first step back therefore wraps to contextList.
        std::reverse(reversed.begin() + 1, reversed.end());
        QCOMPARE(back, reversed + QStringList { "titleField" });

        // Kind: Folder (1) is taken; the ring starts there, Right moves it to Meeting, Space takes it.
        while (focused() != QLatin1String("category"))
            QTest::keyClick(view, Qt::Key_Tab);
        // The control in the keyboard's hands shows a ring.
        QTRY_VERIFY(picture("category") != kindWithout);
        // Font set and scale are part of the name, so runs with different settings do not
        // overwrite each other's picture.
        XvfbScreen::saveScreenshot(view->grabFramebuffer(),
                                   QStringLiteral("inspector-keyboard-on-kind-%1-%2.png")
                                       .arg(QString::fromLatin1(qgetenv("MERIVON_TEST_FONTS")))
                                       .arg(view->devicePixelRatioF()));
        TestSql::clearChangeLog(db);
        QTest::keyClick(view, Qt::Key_Right);
        // The arrow key moves only the ring. The stored value is still 1 until Space takes the
        // choice, and that single write gives the single log row checked below.
        QCOMPARE(TestSql::value(db, "select category from nuprojects where uid='pG'").toInt(), 1);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(TestSql::value(db, "select category from nuprojects where uid='pG'").toInt(), 2);
        QCOMPARE(TestSql::changeLog(db), QStringList({ TestSql::logEntry("UPDATE", "nuprojects", "pG") }));
        // Left past the first choice stays on it.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(view, Qt::Key_Left);
        // The ring goes from 2 to 1 to 0, and the three remaining presses leave it there. Return
        // takes the ringed choice just as Space does.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(TestSql::value(db, "select category from nuprojects where uid='pG'").toInt(), 0);

        // The Responsible box chosen by Space; the context list then assigns in that role.
        while (focused() != QLatin1String("role2"))
            QTest::keyClick(view, Qt::Key_Tab);
        QTRY_VERIFY(picture("role2") != roleWithout);
        // The ring was checked on role2, but the Responsible box is role1, one step back.
        QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), QStringLiteral("role1"));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(view->rootObject()->property("role").toString(), QStringLiteral("R"));
        while (focused() != QLatin1String("contextList"))
            QTest::keyClick(view, Qt::Key_Tab);
        // Counts only the links in role R. The fixture provides one of them, the link to cBob.
        const QString linked = "select count(*) from nuprojectcontext where projectuid='pG' and type='R'";
        const int before = TestSql::value(db, linked).toInt();
        QTest::keyClick(view, Qt::Key_Space);
        // Only a change of the count is asked for, not its direction, so the test does not depend
        // on which context is current in the list. It polls in case the write is not finished when
        // the key click returns.
        QTRY_VERIFY(TestSql::value(db, linked).toInt() != before);
    }

    void geometryAndMoving()
    {
        NuCollectionDetailsInspector inspector;
        inspector.show();
        const QPoint start = inspector.pos();
        // The press point is (10, 10). A move to the same point has offset zero, and a move to
        // (10, 25) shifts the window by 25 - 10 = 15 downwards.
        inspector.startMoveTrigger(10, 10);
        inspector.moveTrigger(10, 10);
        QCOMPARE(inspector.pos(), start);
        inspector.moveTrigger(10, 25);
        QCOMPARE(inspector.pos(), start + QPoint(0, 15));
        inspector.move(300, 200);
        inspector.close();
        NuCollectionDetailsInspector again;
        // The second inspector is not shown, so the position must already be restored in its
        // constructor. It must also have been saved by the time close() returned, as the first
        // inspector is still alive here.
        QCOMPARE(again.pos(), QPoint(300, 200));
    }
};

MERIVON_TEST_MAIN(TestNuCollectionDetailsInspector)
#include "tst_nucollectiondetailsinspector.moc"
