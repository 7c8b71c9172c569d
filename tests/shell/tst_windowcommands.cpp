// Window-level commands of the main window: Close Window with other windows of
// ours in front, the Duplicate keystroke and the dashboard tile check marks.
#include "testdatabase.h"
#include "testenvironment.h"

#include "preferences/preferencesdialog.h"
#include "shell/kyaboutdialog.h"
#include "shell/kyfirstrunwelcomewindow.h"
#include "shell/kyfrontwindow.h"
#include "shell/mainwindow.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QPointer>
#include <QTimer>

// Drives a real MainWindow through its named actions and simulated keystrokes, then checks which
// windows are still visible and what its menus show. init() empties the settings ahead of every
// test row, so a test that needs stored values writes them before it makes its window. activate()
// is the shared step that puts a window in front and waits for it, because the close tests depend
// on which window is active when the command arrives. The about box and welcome window tests
// measure widget geometry instead, and the last test runs the event loop itself to see the program
// end.
class TestWindowCommands : public QObject
{
    Q_OBJECT

private:
    // A QVERIFY that fails in here returns from this helper alone: the failure is recorded, but
    // the calling test goes on with its next line.
    static void activate(QWidget* window)
    {
        window->show();
        window->raise();
        window->activateWindow();
        // Tells Qt directly which window is active, since activateWindow() is a request that the
        // window system may grant late or not at all.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        TestEnvironment::skipFirstRunWindows();
    }

    void closeWindowFromTheMenuClosesThePreferencesInFront()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        activate(&window);
        window.preferences();
        PreferencesDialog* preferences = window.databaseHooks()->preferencesDialog();
        QVERIFY(preferences);
        // Waits out the dialog's own activation. If that came after the next step, it would take
        // the focus away from the main window again.
        QVERIFY(QTest::qWaitForWindowActive(preferences));
        // Reaching the menu bar makes the main window active again.
        activate(&window);
        window.action("closeWindow")->trigger();
        QTRY_VERIFY(!preferences->isVisible());
        QVERIFY(window.isVisible());
        // Nothing else in front now: the main window itself closes.
        window.action("closeWindow")->trigger();
        QTRY_VERIFY(!window.isVisible());
    }

    void closeWindowKeyWorksInEveryWindowOfOurs()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        activate(&window);
        window.preferences();
        PreferencesDialog* preferences = window.databaseHooks()->preferencesDialog();
        activate(preferences);
        // The key goes to the widget that has the focus, as real typing would, or to the dialog
        // itself when there is none.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : preferences;
        QTest::keyClick(focus, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!preferences->isVisible());
        QVERIFY(window.isVisible());

        // Without a parent and deleted on close, the box may be gone by the time it is checked.
        // The QPointer turns null then, so a null pointer and a hidden box both count as closed.
        auto* about = new KyAboutDialog(nullptr);
        about->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<KyAboutDialog> watched(about);
        activate(about);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : about, Qt::Key_W,
                        Qt::ControlModifier);
        QTRY_VERIFY(!watched || !watched->isVisible());
        QVERIFY(window.isVisible());

        // In the main window the key is its own menu command.
        activate(&window);
        // The spy is made this late so that it counts nothing the two earlier keystrokes may have
        // set off. A count of 1 shows that the key ran the action, and ran it once.
        QSignalSpy closeCommand(window.action("closeWindow"), &QAction::triggered);
        QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(closeCommand.count(), 1);
        QTRY_VERIFY(!window.isVisible());
    }

    void duplicateHasAKeystrokeOfItsOwn()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        activate(&window);
        QSignalSpy duplicate(window.action("duplicate"), &QAction::triggered);
        QSignalSpy addTask(window.action("addTask"), &QAction::triggered);
        // A disabled action ignores its shortcut, so without this the count of 0 for duplicate
        // further down would prove nothing.
        window.action("duplicate")->setEnabled(true);
        // The menu shows the keystroke every layout delivers.
        QCOMPARE(window.action("duplicate")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+D")));
        // The last plus in "Ctrl+Shift++" is the key itself. It is kept as a further shortcut,
        // while shortcut() above returns the first of the list.
        QVERIFY(window.action("duplicate")->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Shift++"))));
        // What a US keyboard delivers for Ctrl+Shift and the "+" key.
        QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
        // The plus arrives without Shift among its modifiers, so it matches addTask and not
        // duplicate. That is why duplicate needs a combination without the plus key.
        QCOMPARE(addTask.count(), 1);
        QCOMPARE(duplicate.count(), 0);
        // Enabled once more, because the addTask command that has just run may have changed the
        // action's state.
        window.action("duplicate")->setEnabled(true);
        QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(duplicate.count(), 1);
        QCOMPARE(addTask.count(), 1);
        window.close();
    }

    // An origin at (-1, -1) or of size 0 is a marker, not a position: the test replaces it with a
    // place worked out from the real screen.
    void furtherWindowsAreOffsetFromTheirOrigin_data()
    {
        QTest::addColumn<QRect>("origin");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected"); // relative to the free area's top left
        // The step is 32 pixels each way: 100 + 32 = 132 and 80 + 32 = 112.
        QTest::newRow("room below and right") << QRect(100, 80, 600, 400) << QSize(600, 400) << QPoint(132, 112);
        // A step from here would leave the free area, so it is taken from the area's corner
        // instead: 0 + 32 on both axes.
        QTest::newRow("at the bottom right") << QRect(-1, -1, 600, 400) << QSize(600, 400) << QPoint(32, 32);
        // A window that fills the area has no room for a step and lands on the corner itself.
        QTest::newRow("as large as the free area") << QRect(0, 0, 0, 0) << QSize(0, 0) << QPoint(0, 0);
    }

    // A further main window goes down and right of the one it came from, and back
    // to the free area's corner when that would take it off the screen.
    void furtherWindowsAreOffsetFromTheirOrigin()
    {
        QFETCH(QRect, origin);
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        QWidget from;
        QWidget made;
        const QRect area = from.screen()->availableGeometry();
        // QFETCH made local copies, so the markers can be overwritten. isNull() is true when width
        // and height are both 0.
        if (origin.isNull()) {
            origin = area;
            size = area.size();
        } else if (origin.x() < 0) {
            origin.moveBottomRight(area.bottomRight());
        } else {
            // The free area need not begin at (0, 0), for example beside a desktop panel. The
            // shift makes the row's origin relative to it, just as expected is.
            origin.translate(area.topLeft());
        }
        from.setGeometry(origin);
        made.resize(size);
        KyFrontWindow::placeBeside(&made, &from);
        QCOMPARE(made.geometry().topLeft(), area.topLeft() + expected);
        QCOMPARE(made.size(), size);
    }

    // The seven flags stand in the order of the actions list in the test: inbox, overdue, today,
    // this week, flagged, someday, everything. An invalid QVariant means that no setting is
    // written, which differs from a stored empty list: the first gives the defaults, the second
    // checks nothing.
    void dashboardMenuFollowsTheStoredTiles_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QList<bool>>("checked");
        QTest::newRow("nothing stored: the four default tiles")
            << QVariant() << QList<bool>{ true, true, true, true, false, false, false };
        QTest::newRow("empty list") << QVariant(QStringList()) << QList<bool>(7, false);
        // The project uid belongs to no fixed entry and checks nothing; the other two set flags 4
        // and 6, counted from 0.
        QTest::newRow("project uid and two fixed lists")
            << QVariant(QStringList{ "some project uid", "INTERNAL REVIEW FLAGGED", "INTERNAL REVIEW EVERYTHING" })
            << QList<bool>{ false, false, false, false, true, false, true };
        // "global inbox" in small letters must not check the inbox entry, so flag 5 for someday is
        // the one that is set.
        QTest::newRow("exact identifiers only")
            << QVariant(QStringList{ "global inbox", "INTERNAL REVIEW SOMEDAY" })
            << QList<bool>{ false, false, false, false, false, true, false };
    }

    void dashboardMenuFollowsTheStoredTiles()
    {
        QFETCH(QVariant, stored);
        QFETCH(QList<bool>, checked);
        if (stored.isValid()) {
            const QStringList tiles = stored.toStringList();
            QSettings settings;
            settings.beginWriteArray(QStringLiteral("projectDashboardTiles"), int(tiles.size()));
            for (int i = 0; i < tiles.size(); ++i) {
                settings.setArrayIndex(i);
                settings.setValue(QStringLiteral("dashboardTile"), tiles.at(i));
            }
            settings.endArray();
            settings.setValue(QStringLiteral("projectDashboardTileCount"), int(tiles.size()));
        }
        // The tiles are stored by now, and no reload is asked for before the first check: the
        // window has to pick them up while it is being made.
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        const QList<QAction*> actions = { window.action("dashboardInbox"),   window.action("dashboardOverdue"),
                                          window.action("dashboardToday"),   window.action("dashboardThisWeek"),
                                          window.action("dashboardFlagged"), window.action("dashboardSomeday"),
                                          window.action("dashboardEverything") };
        for (int i = 0; i < actions.size(); ++i)
            QVERIFY2(actions.at(i)->isCheckable() && actions.at(i)->isChecked() == checked.at(i),
                     qPrintable(actions.at(i)->text()));
        // A later change of the list is followed on request.
        {
            QSettings settings;
            // A size of 0 does not remove the entries written before, so old dashboardTile values
            // can still be in the settings. The menu has to go by the stored size or count and not
            // by what it finds there.
            settings.beginWriteArray(QStringLiteral("projectDashboardTiles"), 0);
            settings.endArray();
            settings.setValue(QStringLiteral("projectDashboardTileCount"), 0);
        }
        window.dashboardMenu()->loadProjectDashboardMenuFromSettings();
        for (QAction* action : actions)
            QVERIFY(!action->isChecked());
    }
    void aboutBoxIsAsWideAsItsPicture()
    {
        KyAboutDialog about(nullptr);
        about.show();
        // Sizes are read after the box is exposed, when its layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QLabel* picture = nullptr;
        for (QLabel* label : about.findChildren<QLabel*>())
            if (!label->pixmap().isNull())
                picture = label;
        QVERIFY(picture);
        QCOMPARE(picture->pixmap().width(), 449);
        QCOMPARE(about.width(), picture->pixmap().width());
        // The texts are all there, wrapped inside the box.
        for (QLabel* label : about.findChildren<QLabel*>()) {
            if (label->text().contains(QStringLiteral("Copyright")) || label == about.webLabel()) {
                // right() is x + width - 1, the last column inside the label, so it has to be
                // strictly less than the box's width.
                QVERIFY(label->geometry().right() < about.width());
                // heightForWidth() gives the height the wrapped text needs at the label's present
                // width; a lower label would cut off its last lines.
                QVERIFY(label->height() >= label->heightForWidth(label->width()));
            }
        }
    }

    void welcomeLinkButtonsShowTheirWholeTitle()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        KyFirstRunWelcomeWindow welcome(&window, &window);
        QList<QToolButton*> buttons;
        QList<QLabel*> icons;
        for (QWidget* widget : welcome.syncPageWidgets()) {
            if (auto* button = qobject_cast<QToolButton*>(widget))
                buttons << button;
            else if (auto* label = qobject_cast<QLabel*>(widget))
                icons << label;
        }
        // These counts also guard the loops: a page that returned no widgets would otherwise pass
        // unnoticed.
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(icons.size(), 2);
        QStringList titles;
        for (QToolButton* button : welcome.findChildren<QToolButton*>()) {
            titles << button->text();
            // Wide enough for the whole title: nothing is cut short.
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
            // The rectangle covers what the title needs and not the whole button, so an icon may
            // lie over the spare space at the right of a wide button but not over its text.
            const QRect text(button->x(), button->y(), button->sizeHint().width(), button->height());
            for (QLabel* icon : welcome.findChildren<QLabel*>()) {
                // The 16 x 16 size picks out the small icons; labels of other sizes are left out
                // of the overlap check.
                if (icon->size() == QSize(16, 16))
                    QVERIFY2(!icon->geometry().intersects(text), qPrintable(button->text()));
            }
        }
        QVERIFY(titles.contains(QStringLiteral("Open Merivon Cloud Sync Manual")));
        QVERIFY(titles.contains(QStringLiteral("Open Merivon WiFi Sync Manual")));
    }

    void welcomeLinksOfOnePanelShareOneSize()
    {
        KyFirstRunWelcomeWindow welcome(nullptr, nullptr);
        for (const QList<QWidget*>& page : { welcome.setupPageWidgets(), welcome.syncPageWidgets() }) {
            QList<qreal> sizes;
            for (QWidget* widget : page) {
                if (auto* button = qobject_cast<QToolButton*>(widget))
                    sizes << button->font().pointSizeF();
            }
            // Checked before at(1) and at(2) are read, which need three entries. Sizes are
            // compared within one page; the two pages may differ from each other.
            QCOMPARE(sizes.size(), 3);
            QCOMPARE(sizes.at(1), sizes.at(0));
            QCOMPARE(sizes.at(2), sizes.at(0));
        }
    }

    void welcomeBrowserIconsStayOnTheirPanel()
    {
        KyFirstRunWelcomeWindow welcome(nullptr, nullptr);
        // The limit of 785 is a pixel position in the picture, and text widths change with the
        // resolution, so the numbers below are meant for 96 dpi.
        QCOMPARE(welcome.logicalDpiX(), 96);
        // The "Getting started" and "Concepts" panel of the picture ends at x 785.
        const QList<QWidget*> side = welcome.sideBarWidgets();
        QCOMPARE(side.size(), 12);
        // The list alternates button and icon, six pairs in 12 entries, hence the step of 2 and
        // the icon at i + 1.
        for (int i = 0; i < side.size(); i += 2) {
            auto* button = qobject_cast<QToolButton*>(side.at(i));
            auto* icon = qobject_cast<QLabel*>(side.at(i + 1));
            QVERIFY(button && icon);
            QVERIFY2(icon->geometry().right() < 785, qPrintable(button->text()));
            // Measured from the size hint: the title has to end at or before the icon's left edge,
            // even if the button itself reaches further.
            QVERIFY2(button->x() + button->sizeHint().width() <= icon->x(), qPrintable(button->text()));
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        }
    }

    void closingTheNewWindowLeavesNoProcessBehind_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("the new window") << false;
        QTest::newRow("the first window") << true;
    }

    void closingTheNewWindowLeavesNoProcessBehind()
    {
        QFETCH(bool, closeFirst);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        activate(&window);
        window.action("newWindow")->trigger();
        QPointer<MainWindow> second;
        // The command hands back no pointer, so the new window is found as the one other
        // MainWindow among the top-level widgets.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* candidate = qobject_cast<MainWindow*>(widget);
            if (candidate && candidate != &window)
                second = candidate;
        }
        QVERIFY(second);
        MainWindow* closing = closeFirst ? &window : second.data();
        activate(closing);

        // Close Window on one of them, as from its menu, then let the event
        // loop run: the program must come to its end by itself.
        QTimer::singleShot(0, closing, [closing] { closing->action("closeWindow")->trigger(); });
        // If the program does not end by itself, exec() would block for good. After 20 seconds the
        // watchdog ends it with 1, which the comparison with 0 reports as a failure.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        watchdog.start(20000);
        const int result = QCoreApplication::exec();
        watchdog.stop();
        // One window got the command, yet neither may be left visible. This is checked before the
        // result so that a failure names the classes of the windows that stayed open.
        QStringList left;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                left << QString::fromLatin1(widget->metaObject()->className());
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
        QCOMPARE(result, 0);
        // Closed, the new window is gone too.
        QTRY_VERIFY(!second);
    }
};

MERIVON_TEST_MAIN(TestWindowCommands)
#include "tst_windowcommands.moc"
