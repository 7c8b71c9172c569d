// TEST_LOCKS: xvfb_screen
// The panels on a real X display (Xvfb): the in-place editor, the inspector, the
// attachments preview and a picker are shown, the screen is grabbed and saved, and
// their regions are checked; the bars' texts are whole.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "xvfbscreen.h"
#include "testsql.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucalendarinspector.h"
#include "panels/nucollectiondetailsinspector.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kydatesegmentcontrol.h"
#include "widgets/kysegmentcontrol.h"
#include "widgets/nuactiondetailsviewdelegate.h"

#include <QFrame>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>

// One main window is led through three stages: the in-place editor with its date picker, the
// inspector with the attachments preview, and the review and trash lists. At each stage grab()
// lets the drawing settle and saves a picture; in the first two, painted pixels are then counted
// over a widget's screen area to tell a drawn panel from a blank one. Pickers and panels are
// closed again before the next stage, so they do not cover its picture. checkTextsWhole runs again
// whenever other bars may have come into view.
class TestPanelScreens : public QObject
{
    Q_OBJECT

private:
    static QImage grab(QWidget* window, const QString& name)
    {
        // Handles the events already queued, then keeps the event loop running for 300 ms so that
        // later repaints reach the screen. Grabbing at once could catch a half-drawn window.
        QCoreApplication::processEvents();
        QTest::qWait(300);
        const QImage shot = XvfbScreen::grabScreen(window);
        const QString path = XvfbScreen::saveScreenshot(shot, name);
        qInfo("Screenshot: %s", qPrintable(path));
        return shot;
    }

    // Every bar control the window shows has room for its texts.
    static void checkTextsWhole(MainWindow& window)
    {
        // findChildren also returns hidden bars, which are skipped. A failed check leaves this
        // helper only: the failure is recorded and the calling test goes on.
        for (KySegmentControl* bar : window.findChildren<KySegmentControl*>()) {
            if (!bar->isVisible())
                continue;
            for (int i = 0; i < bar->count(); ++i)
                QVERIFY2(!bar->isSegmentTextElided(i), qPrintable(bar->segmentText(i)));
        }
        // The minimum size hint is the measure of enough room: a button that asks for 80 fails at
        // 79 and passes at 80.
        for (KyActionBarButton* button : window.findChildren<KyActionBarButton*>())
            if (button->isVisible())
                QVERIFY2(button->width() >= button->minimumSizeHint().width(), qPrintable(button->objectName()));
    }

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void panelsOnScreen()
    {
        TestEnvironment::clearSettings();
        // Written after the clearing, which would drop it, and before the main window is made.
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        // T1 carries what later checks look at: its two linked contexts give the editor's context
        // field something to paint. The project's long name makes the inspector show a wide title.
        MERIVON_FIXTURE(db, R"(
            defaults task  task_type=0 priority=2 level=0 created_dt=2026-12-01T09:00
            project Quarterly planning of the regional offices and their budgets  uid=pLong status=2 flagged
            task Call the printer about the quote  uid=T1 project='GLOBAL INBOX' review=2026-12-14T10:00 location='Print shop'
              link cAnna
              link cBob  role=R
            task Draft the meeting agenda  uid=T2 project='GLOBAL INBOX' comment='Bring last year''s figures.'
            task Book the train to Hamburg  uid=T3 project='GLOBAL INBOX'
            context Anna  uid=cAnna adr_email=anna@example.org location_city=Hamburg
            context Bob  uid=cBob
        )");
        // Belongs to T1 through itemuid, so the preview has something to show once that task is
        // picked. The content is stored as base64 text.
        QVERIFY(TestSql::insertRow(db, "nuattachments",
                                   { { "uid", "A1" }, { "itemuid", "T1" }, { "link", "file:///home/me/quote.txt" },
                                     { "att_type", "FILE" }, { "attachment", QByteArray("Quote 2026").toBase64() } }));

        // Declared after tdb, so the window is destroyed before the test database.
        MainWindow window;
        window.setGeometry(20, 40, 1100, 650);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();

        // The in-place editor on the first task, with every field laid out in the row.
        NuActionTreeWidget* tasks = window.actionDock()->actionTreeWidget();
        ActionModel* model = window.actionDock()->actionModel();
        const QModelIndex row = model->indexForUID(QStringLiteral("T1"));
        QVERIFY(row.isValid());
        tasks->setCurrentIndex(row);
        tasks->edit(row);
        // The editor is looked up by object name inside the viewport. The waiting macro yields no
        // pointer, so the next line searches again.
        QTRY_VERIFY(tasks->viewport()->findChild<QFrame*>(QStringLiteral("editorframe")));
        QFrame* editor = tasks->viewport()->findChild<QFrame*>(QStringLiteral("editorframe"));
        // The row has to grow for the editor before anything is grabbed: 42 keeps waiting, 43 goes
        // on.
        QTRY_VERIFY(tasks->visualRect(row).height() > 42);
        auto* title = editor->findChild<QLineEdit*>(QStringLiteral("titleLineEdit"));
        QCOMPARE(title->text(), QStringLiteral("Call the printer about the quote"));

        // The date picker at its button.
        auto* delegate = qobject_cast<NuActionDetailsViewDelegate*>(tasks->itemDelegate());
        // Without a position, mouseClick hits the middle of the button.
        QTest::mouseClick(editor->findChild<KyActionBarButton*>(QStringLiteral("dateLineCalendarButton")), Qt::LeftButton);
        QTRY_VERIFY(delegate->calendarPicker()->isVisible());

        // Taken while editor and picker are both open, so this one picture serves the three checks
        // below.
        QImage shot = grab(&window, QStringLiteral("editor.png"));
        // The limit is exclusive: 40 painted pixels still count as blank, 41 pass.
        QVERIFY2(XvfbScreen::paintedPixels(shot, XvfbScreen::onScreen(title)) > 40, "the title field is blank");
        QVERIFY2(XvfbScreen::paintedPixels(shot, XvfbScreen::onScreen(editor->findChild<QWidget*>(QStringLiteral("contextLineEdit")))) > 20,
                 "the context pills are missing");
        QVERIFY2(XvfbScreen::paintedPixels(shot, XvfbScreen::onScreen(delegate->calendarPicker())) > 500, "the date picker is blank");
        delegate->closeAllPickers();

        // The inspector on the long project, the preview on the task.
        ProjectModel* library = window.projectDock()->projectModel();
        emit window.projectDock()->projectTreeWidget()->clicked(library->indexForUID(QStringLiteral("pLong")));
        window.windowCommands()->toggleCollectionDetailsEditor();
        // Worked out from the window's geometry: with x 20 and width 1100, right() is 1119, so the
        // inspector goes to x 719 and y 100. The preview, 680 wide from x 60, ends at 739 and
        // shares at most a narrow strip with it.
        window.inspector()->move(window.geometry().right() - 400, window.geometry().top() + 60);
        window.listNavigator()->showTaskUID(QStringLiteral("T1"));
        window.windowCommands()->togglePropsWindow();
        window.attachmentsPreview()->setGeometry(60, 380, 680, 400);
        QTRY_VERIFY(window.inspector()->isVisible());
        // The earlier picture shows the editor stage, so the panels need a new one.
        shot = grab(&window, QStringLiteral("panels.png"));
        QVERIFY2(XvfbScreen::paintedPixels(shot, XvfbScreen::onScreen(window.inspector())) > 2000, "the inspector is blank");
        QVERIFY2(XvfbScreen::paintedPixels(shot, XvfbScreen::onScreen(window.attachmentsPreview())) > 2000, "the preview is blank");
        checkTextsWhole(window);
        // The same commands that opened the two panels now close them, so they do not lie over the
        // lists.
        window.windowCommands()->toggleCollectionDetailsEditor();
        window.windowCommands()->togglePropsWindow();

        // The review list's date bar and the trash bar.
        window.action("goReviewNextSteps")->trigger();
        // The image is only saved, but the call must stay ahead of checkTextsWhole: its wait gives
        // the newly shown bar time to be laid out.
        grab(&window, QStringLiteral("review.png"));
        checkTextsWhole(window);
        window.action("goTrash")->trigger();
        grab(&window, QStringLiteral("trash.png"));
        checkTextsWhole(window);
        window.close();
    }
};

MERIVON_XVFB_TEST_MAIN(TestPanelScreens)

#include "tst_panelscreens.moc"
