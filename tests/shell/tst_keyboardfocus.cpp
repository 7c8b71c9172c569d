// TEST_LOCKS: xvfb_screen
// TEST_TIMEOUT: 300
// Where typed keys go after the row editor's pickers were used, with real clicks
// and keys through the X server under a window manager (openbox on the test
// display): the Authorize dialog takes what is typed, Return saves the open
// editor after the date picker's "Done", and Tab passes over greyed controls.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "windowmanager.h"
#include "xvfbscreen.h"

#include "models/actionmodel.h"
#include "models/kyundohistory.h"
#include "panels/nucalendarinspector.h"
#include "panels/nuprotectionlevelinspector.h"
#include "preferences/kyauthenticatedialog.h"
#include "shell/kyeditcommands.h"
#include "shell/kylistnavigator.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskreviewbars.h"
#include "tasklist/reschedulebar.h"
#include "widgets/kyactionbarbutton.h"
#include "widgets/kysearchfield.h"
#include "widgets/kysegmentcontrol.h"
#include "widgets/nuactiondetailsviewdelegate.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {
const char* const kFixture = R"(
project Home  uid=pH
  task First  uid=T1
  task Second  uid=T2
)";

template <typename Widget>
Widget* shownIn(QWidget* holder, const QString& name)
{
    for (Widget* widget : holder->findChildren<Widget*>(name)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}
} // namespace

class TestKeyboardFocus : public QObject
{
    Q_OBJECT

private:
    // A main window in front with the editor open on the first task.
    struct Editing
    {
        MainWindow window;
        NuActionTreeWidget* tree = nullptr;
        QPointer<QLineEdit> title;
    };

    static bool openEditor(Editing& e)
    {
        e.window.setGeometry(60, 60, 1000, 650);
        e.window.listNavigator()->goToProject(QStringLiteral("pH"));
        e.window.show();
        if (!WindowManager::waitUntilActive(&e.window))
            return false;
        e.tree = e.window.taskTree();
        auto* tasks = qobject_cast<ActionModel*>(e.tree->model());
        const QModelIndex row = tasks ? tasks->indexForUID(QStringLiteral("T1")) : QModelIndex();
        if (!row.isValid())
            return false;
        e.tree->setCurrentIndex(row);
        e.tree->edit(row);
        return QTest::qWaitFor([&e] {
            e.title = shownIn<QLineEdit>(e.tree->viewport(), QStringLiteral("titleLineEdit"));
            return e.title && e.title->hasFocus();
        });
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(WindowManager::running());
    }
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }

    // Alt+E opens Edit with the entries of the window it belongs to: with a task
    // current in the list and an undo step waiting, Undo, Duplicate and Delete are
    // offered as when the menu is opened with the mouse, although the menu bar
    // holds the keyboard while its menu is open.
    void theEditMenuOpenedByItsKeyServesTheWindow()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.setGeometry(60, 60, 1000, 650);
        window.listNavigator()->goToProject(QStringLiteral("pH"));
        window.show();
        QVERIFY(WindowManager::waitUntilActive(&window));
        NuActionTreeWidget* tree = window.taskTree();
        auto* tasks = qobject_cast<ActionModel*>(tree->model());
        QVERIFY(tasks);
        tree->toggleCompletedForIndex(tasks->indexForUID(QStringLiteral("T2")));
        QVERIFY(window.editCommands()->undoHistory()->canUndo());
        tasks = qobject_cast<ActionModel*>(tree->model());
        tree->setCurrentIndex(tasks->indexForUID(QStringLiteral("T1")));
        QVERIFY(tree->currentIndex().isValid());
        tree->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(tree->hasFocus());

        QMenu* edit = window.menu(QStringLiteral("edit"));
        QVERIFY(WindowManager::pressKey(QStringLiteral("alt+e")));
        QTRY_VERIFY_WITH_TIMEOUT(edit->isVisible(), 20000);
        QVERIFY(window.action("undo")->isEnabled());
        QVERIFY(window.action("duplicate")->isEnabled());
        QVERIFY(window.action("delete")->isEnabled());
        QVERIFY(WindowManager::pressKey(QStringLiteral("Escape")));
        QTRY_VERIFY_WITH_TIMEOUT(!edit->isVisible(), 20000);
        window.close();
    }

    // After a protection level was picked, Ctrl+Shift+S opens the Authorize dialog
    // with the keyboard in its password field; when it closes, the keyboard is back
    // in the editor.
    void authorizeTakesTypedKeysAfterAPicker()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Editing e;
        QVERIFY(openEditor(e));

        NuProtectionLevelInspector* picker = e.tree->actionDelegate()->protectionLevelPicker();
        QVERIFY(WindowManager::click(shownIn<KyActionBarButton>(e.tree->viewport(), "protectionLevelPopUpButton")));
        QTRY_VERIFY(picker->isVisible());
        QVERIFY(WindowManager::clickItem(picker->view(), QStringLiteral("level2")));
        QTRY_VERIFY(!picker->isVisible());
        // The level's own field is hidden; its label shows it.
        auto* level = e.tree->viewport()->findChild<QLineEdit*>(QStringLiteral("protectionLevelEdit"));
        QTRY_COMPARE(level ? level->text() : QString(), QStringLiteral("2"));
        QTRY_VERIFY(e.title && e.title->hasFocus());

        QString typed;
        bool active = false;
        QString why = QStringLiteral("no Authorize dialog");
        // The dialog runs its own loop: it is looked for from inside that loop, by a poll.
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            QPointer<KyAuthenticateDialog> dialog = qobject_cast<KyAuthenticateDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            active = WindowManager::waitUntilActive(dialog);
            why = QStringLiteral("active window %1, dialog %2")
                      .arg(WindowManager::activeWindow(), 0, 16).arg(dialog->winId(), 0, 16);
            WindowManager::typeText(QStringLiteral("abc"));
            auto* field = dialog->findChild<QLineEdit*>();
            if (!QTest::qWaitFor([field] { return field && field->text().size() == 3; }, 3000))
                why += QStringLiteral("; the field did not fill");
            typed = field ? field->text() : QStringLiteral("(no field)");
            dialog->reject();
        });
        poll.start();
        QVERIFY(WindowManager::pressKey(QStringLiteral("ctrl+shift+s")));
        QTRY_VERIFY2(!QApplication::activeModalWidget() && !typed.isEmpty(), qPrintable(why));
        QVERIFY2(active, qPrintable(why));
        QCOMPARE(typed, QStringLiteral("abc"));

        // Back where the user was: the editor's title takes the next keys.
        QVERIFY(WindowManager::waitUntilActive(&e.window));
        QTRY_VERIFY(e.title && e.title->hasFocus());
        QVERIFY(WindowManager::pressKey(QStringLiteral("End")));
        QVERIFY(WindowManager::typeText(QStringLiteral("!")));
        QTRY_COMPARE(e.title->text(), QStringLiteral("First!"));
    }

    // The date picker's "Done" hands the keyboard back to the editor: Return saves it.
    void returnSavesTheEditorAfterTheDatePicker()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        Editing e;
        QVERIFY(openEditor(e));
        QVERIFY(WindowManager::pressKey(QStringLiteral("ctrl+a")));
        QVERIFY(WindowManager::typeText(QStringLiteral("Renamed")));
        QTRY_COMPARE(e.title->text(), QStringLiteral("Renamed"));

        NuCalendarInspector* picker = e.tree->actionDelegate()->calendarPicker();
        QVERIFY(WindowManager::click(shownIn<KyActionBarButton>(e.tree->viewport(), "dateLineCalendarButton")));
        QTRY_VERIFY(picker->isVisible());
        QVERIFY(WindowManager::clickItem(picker->view(), QStringLiteral("done")));
        QTRY_VERIFY(!picker->isVisible());
        QVERIFY(WindowManager::waitUntilActive(&e.window));

        QWidget* focus = QApplication::focusWidget();
        const QString where = QStringLiteral("focus on %1 '%2' in %3, window manager's active %4, main window %5")
                                  .arg(focus ? focus->metaObject()->className() : "nothing")
                                  .arg(focus ? focus->objectName() : QString())
                                  .arg(focus ? focus->window()->metaObject()->className() : "-")
                                  .arg(WindowManager::activeWindow(), 0, 16)
                                  .arg(e.window.winId(), 0, 16);
        QVERIFY(WindowManager::pressKey(QStringLiteral("Return")));
        QTRY_VERIFY2(!e.title || !e.title->isVisible(), qPrintable(where));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select name from nuitems where uid = 'T1'")).toString(),
                 QStringLiteral("Renamed"));
    }

    // Tab from the search field walks the pane's controls and passes over the reschedule
    // bar while no task is chosen (every date of it greyed); with a task chosen the
    // same walk stops on it.
    void tabPassesOverTheGreyedRescheduleBar()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.setGeometry(60, 60, 1000, 650);
        window.listNavigator()->goToProject(QStringLiteral("pH"));
        window.show();
        QVERIFY(WindowManager::waitUntilActive(&window));
        KySegmentControl* reschedule = window.actionDock()->reviewBars()->rescheduleBar()->segmentControl();
        KySearchField* search = window.actionDock()->searchField();
        QVERIFY(reschedule->isVisible() && reschedule->count() > 0);
        NuActionTreeWidget* tree = window.taskTree();

        // The stops of Tab from the search field until it comes back there (or 30 presses).
        const auto tabStops = [&] {
            QList<QWidget*> stops;
            search->setFocus(Qt::OtherFocusReason);
            if (!QTest::qWaitFor([search] { return search->hasFocus(); }))
                return stops;
            for (int i = 0; i < 30; ++i) {
                QWidget* before = QApplication::focusWidget();
                if (!WindowManager::pressKey(QStringLiteral("Tab")))
                    break;
                // Focus may stay put at the last stop; the checks below read where it is.
                (void)QTest::qWaitFor([before] { return QApplication::focusWidget() != before; }, 1000);
                QWidget* now = QApplication::focusWidget();
                if (!now || now == search || now == before)
                    break;
                stops << now;
            }
            return stops;
        };

        tree->setCurrentIndex(QModelIndex());
        tree->clearSelection();
        for (int i = 0; i < reschedule->count(); ++i)
            QVERIFY(!reschedule->segmentEnabled(i));
        const QList<QWidget*> greyed = tabStops();
        QVERIFY(!greyed.isEmpty());
        QVERIFY(!greyed.contains(reschedule));
        for (QWidget* stop : greyed)
            QVERIFY2(stop->isEnabled(), stop->metaObject()->className());

        auto* tasks = qobject_cast<ActionModel*>(tree->model());
        tree->setCurrentIndex(tasks->indexForUID(QStringLiteral("T1")));
        QTRY_VERIFY(reschedule->segmentEnabled(0));
        QVERIFY(tabStops().contains(reschedule));
    }
};

MERIVON_XVFB_TEST_MAIN(TestKeyboardFocus)
#include "tst_keyboardfocus.moc"
