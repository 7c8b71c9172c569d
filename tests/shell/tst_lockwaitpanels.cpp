// TEST_LOCKS: xvfb_screen
// TEST_SCALES: 1.5
// TEST_FONTS: second
// TEST_TIMEOUT: 240
// A change waits for another program's write lock while a floating panel (the Preview,
// the inspector) lies over the top of the main window, where the window's note comes up.
// A click into the panel meanwhile is refused, and the panel says so over itself, above
// it on the screen under a real window manager, with its text whole: the note in the
// main window lies under the panel, where the user does not see it.
#include "fixturetree.h"
#include "lockholder.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "windowmanager.h"
#include "xvfbscreen.h"

#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucollectiondetailsinspector.h"
#include "shell/kylistnavigator.h"
#include "shell/kywindowcommands.h"
#include "shell/mainwindow.h"
#include "storage/kysqlrunner.h"
#include "tasklist/nuactiondockwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace {

const char* const kFixture = R"(
project Garden  uid=pG
  task Dig the beds  uid=T1
)";

// Upper limit in milliseconds for a wait on the window system. The waits end as soon as their
// condition holds, so a quick run does not spend it.
const int kLongWait = 20000;

// The note shown in a window of its own (not the main window's), when one is up.
QWidget* noteOverAnotherWindow(const MainWindow& window)
{
    // Hidden notes are passed over, so a note counts only while it is up. Null means there is none
    // yet, and the caller asks again on its next tick.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("lockwaitnote") && widget->isVisible()
            && !window.isAncestorOf(widget))
            return widget;
    }
    return nullptr;
}

// Compares the label's height with what its text needs when wrapped at the present width: text
// needing 48 pixels is whole in a label 48 high, but cut off in one 32 high. A missing or hidden
// label counts as not whole.
bool labelWhole(QWidget* note, const char* name)
{
    auto* label = note->findChild<QLabel*>(QLatin1String(name));
    return label && label->isVisible() && label->height() >= label->heightForWidth(label->width());
}

} // namespace

class TestLockWaitPanels : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }

    void aClickRefusedInAPanelIsToldOverThePanel_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("preview") << QStringLiteral("preview");
        QTest::newRow("inspector") << QStringLiteral("inspector");
    }
    // The write near the end does not return while the lock is held, so the click, the search for
    // the note and the release all happen in a timer callback during that call. The callback only
    // records flags; they are checked after the write has returned.
    void aClickRefusedInAPanelIsToldOverThePanel()
    {
        QFETCH(QString, panel);
        QVERIFY(WindowManager::running());
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // Gives T1 an attachment for the preview, before the window is built.
        QVERIFY(TestSql::insertRow(tdb.db(), "nuattachments",
                                   { { "uid", "A1" }, { "itemuid", "T1" }, { "link", "file:///home/me/notes.txt" },
                                     { "att_type", "FILE" }, { "attachment", QByteArray("the notes").toBase64() } }));
        MainWindow window;
        window.setGeometry(60, 60, 1000, 650);
        window.show();
        QVERIFY(WindowManager::waitUntilActive(&window, kLongWait));
        window.listNavigator()->goToProject(QStringLiteral("pG"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                ActionModel* model = window.actionDock()->actionModel();
                return model && model->indexForUID(QStringLiteral("T1")).isValid();
            },
            kLongWait));

        QWidget* shown = nullptr;
        if (panel == QLatin1String("preview")) {
            window.listNavigator()->showTask(window.actionDock()->actionModel()->indexForUID(QStringLiteral("T1")));
            window.windowCommands()->togglePropsWindow();
            shown = window.attachmentsPreview();
        } else {
            const QModelIndex row = window.libraryModel()->indexForUID(QStringLiteral("pG"));
            window.libraryTree()->setCurrentIndex(row);
            window.listNavigator()->showRow(row);
            window.windowCommands()->toggleCollectionDetailsEditor();
            shown = window.inspector();
        }
        QVERIFY(QTest::qWaitForWindowExposed(shown, kLongWait));
        // The panel's top in the middle of the window's top, where the window's note comes.
        const QPoint noteSpot = window.mapToGlobal(QPoint(window.width() / 2, window.centralWidget()->y() + 30));
        QRect place = shown->geometry();
        place.moveTopLeft(QPoint(noteSpot.x() - place.width() / 2, noteSpot.y() - 20));
        shown->move(place.topLeft());
        // A window manager may carry out a move later or adjust it, so the test waits until the
        // panel really covers the spot. Raising below is likewise only a request, checked by the
        // actual stacking.
        QVERIFY(QTest::qWaitFor([&] { return shown->geometry().contains(noteSpot); }, kLongWait));
        shown->raise();
        QVERIFY2(QTest::qWaitFor([&] { return WindowManager::isAbove(shown->winId(), window.winId()); }, kLongWait),
                 "the panel does not lie over the window");

        std::optional<LockHolder> other;
        // Taken after the test's own set-up writes, which would otherwise have to wait for the
        // lock as well.
        other.emplace(tdb.sqliteFilePath());
        QVERIFY(other->isHolding());
        // The window's note already exists before any wait, so the callback has only to watch for
        // it becoming visible.
        QPointer<QWidget> mainNote = window.findChild<QWidget*>(QStringLiteral("lockwaitnote"));
        QVERIFY(mainNote);
        bool clicked = false;
        // A guarded pointer, since the note may be destroyed when the wait ends; it is then null
        // in the last check.
        QPointer<QWidget> note;
        bool told = false;
        bool overPanel = false;
        bool whole = false;
        double share = 0;
        bool seen = false;
        QElapsedTimer clock;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            // Once the lock is released nothing more is recorded, so the flags describe only what
            // was seen during the wait.
            if (!other || !other->isHolding())
                return;
            // The window's note shows that the change is now waiting, so the click falls inside
            // the wait. Returning at once lets the click be delivered before its note is looked
            // for; a click that failed is tried again on the next tick.
            if (!clicked && mainNote && mainNote->isVisible()) {
                // Below the place of the panel's own note.
                clicked = WindowManager::clickAt(shown->mapToGlobal(QPoint(shown->width() / 2, shown->height() * 3 / 4)));
                return;
            }
            if (clicked && !note) {
                note = noteOverAnotherWindow(window);
                told = note;
            }
            if (note && !seen) {
                // Measured again on each tick until more than 97% of the pixels match, so a note
                // not fully drawn yet gets more time. The last share measured goes into the
                // failure message.
                share = XvfbScreen::shareAsDrawn(note);
                if (share > 0.97) {
                    seen = true;
                    overPanel = shown->frameGeometry().contains(note->geometry());
                    whole = labelWhole(note, "lockwaitnotetext") && labelWhole(note, "lockwaitnoterefused");
                    qInfo("screenshot: %s",
                          qPrintable(XvfbScreen::saveScreenshot(XvfbScreen::grabScreen(&window),
                                                                QStringLiteral("lockwaitpanels-%1.png").arg(panel))));
                }
            }
            // After 60 seconds the lock is released even without a note, so the write can finish
            // and the checks below report the failure instead of the test hanging.
            if (seen || clock.elapsed() > 60000)
                other->release();
        });
        // Clock and timer must run before the write starts, because only the callback releases the
        // lock that the write waits for.
        clock.start();
        watch.start();
        KySqlRunner runner;
        const bool saved = runner.write(QStringLiteral("update nuitems set name = ? where uid = ?"),
                                        { QStringLiteral("Renamed"), QStringLiteral("T1") }, QStringLiteral("UPDATE"),
                                        QStringLiteral("nuitems"), QStringLiteral("T1"));
        watch.stop();

        // The checks follow the order of the stages, so the first to fail names the stage that was
        // not reached.
        QVERIFY2(clicked, "the window's note did not come up while the change waited");
        QVERIFY2(told, "the refused click was not told over the panel");
        QVERIFY2(seen, qPrintable(QStringLiteral("the note over the panel is not what the screen shows there "
                                                 "(%1 of its pixels)").arg(share)));
        QVERIFY(overPanel);
        QVERIFY(whole);
        // The refused click must not cost the waiting change: it is reported as saved, and the new
        // name is in the table.
        QVERIFY(saved);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select name from nuitems where uid=?"), { QStringLiteral("T1") }).toString(),
                 QStringLiteral("Renamed"));
        // The wait over, the note goes with it.
        QVERIFY(!note || !note->isVisible());
    }
};

MERIVON_XVFB_TEST_MAIN(TestLockWaitPanels)
#include "tst_lockwaitpanels.moc"
