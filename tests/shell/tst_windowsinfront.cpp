// TEST_LOCKS: xvfb_screen
// TEST_TIMEOUT: 600
// Windows the user opens from a main window come up in front of it, active, and
// transient for it, under a real window manager (openbox on the test display);
// a new main window comes up in front too, offset from the one it came from.
#include "testdatabase.h"
#include "testenvironment.h"
#include "windowfocus.h"
#include "windowmanager.h"
#include "xvfbscreen.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/projectmodel.h"
#include "output/kyprintmanager.h"
#include "panels/kyhelpviewer.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucollectiondetailsinspector.h"
#include "panels/nupanelhost.h"
#include "preferences/kyauthenticatedialog.h"
#include "preferences/preferencesdialog.h"
#include "shell/kyaboutdialog.h"
#include "shell/kydatabaseopener.h"
#include "shell/kydesktopopener.h"
#include "shell/kydroptargetwindow.h"
#include "shell/kyfirstrunwelcomewindow.h"
#include "shell/kywindowcommands.h"
#include "shell/mainwindow.h"
#include "shell/merivonstartup.h"
#include "tasklist/nuactiondockwidget.h"
#include "widgets/kymessagebox.h"
#include "widgets/kysearchfield.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QApplication>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QScopeGuard>
#include <QUrl>
#include <QWebEngineView>

namespace {
// The visible top-level window of that class other than the ones listed.
template <typename Window>
Window* shownWindow(const QList<QWidget*>& besides = {})
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<Window*>(widget);
        if (window && window->isVisible() && !besides.contains(window))
            return window;
    }
    return nullptr;
}

QString describe(QWidget* window, QWidget* owner)
{
    return QStringLiteral("window %1 transient for %2 (owner %3), active %4, stacking %5")
        .arg(window->winId(), 0, 16)
        .arg(WindowManager::transientFor(window->winId()), 0, 16)
        .arg(owner->winId(), 0, 16)
        .arg(WindowManager::activeWindow(), 0, 16)
        .arg([] {
            QStringList ids;
            for (WId id : WindowManager::stacking())
                ids << QString::number(id, 16);
            return ids.join(QLatin1Char(' '));
        }());
}
} // namespace

class TestWindowsInFront : public QObject
{
    Q_OBJECT

private:
    // The window is in front of owner, belongs to it and has the keyboard.
    static bool inFrontOf(QWidget* window, QWidget* owner, QString* why)
    {
        const bool ok = QTest::qWaitFor(
            [window, owner] {
                return WindowManager::transientFor(window->winId()) == owner->winId()
                    && WindowManager::isAbove(window->winId(), owner->winId())
                    && WindowManager::activeWindow() == window->winId() && window->isActiveWindow();
            },
            5000);
        if (!ok)
            *why = describe(window, owner);
        return ok;
    }

    // The window a command opens, by the command's name; null while none is shown.
    static QWidget* openedBy(const QString& command, const QList<QWidget*>& earlier = {})
    {
        if (command == QLatin1String("about"))
            return shownWindow<KyAboutDialog>(earlier);
        if (command == QLatin1String("keyboardShortcuts") || command == QLatin1String("helpContents"))
            return shownWindow<KyHelpViewer>();
        if (command == QLatin1String("preferences"))
            return shownWindow<PreferencesDialog>();
        if (command == QLatin1String("print"))
            return shownWindow<KyPrintManager>();
        if (command == QLatin1String("pageSetup"))
            return shownWindow<QPageSetupDialog>();
        if (command == QLatin1String("authorize"))
            return shownWindow<KyAuthenticateDialog>();
        return shownWindow<KyFirstRunWelcomeWindow>();
    }

    // Shows the floating panel over the middle of the window, where the window's
    // dialogs come up; the user goes on in the window, the panel lying over it.
    static void coverMiddle(MainWindow* window, QWidget* panel)
    {
        if (!panel->isVisible()) {
            if (panel == window->attachmentsPreview())
                window->windowCommands()->togglePropsWindow();
            else
                window->windowCommands()->toggleCollectionDetailsEditor();
        }
        QVERIFY(QTest::qWaitForWindowExposed(panel, 20000));
        QRect place = panel->geometry();
        place.moveCenter(window->geometry().center());
        panel->move(place.topLeft());
        QVERIFY(QTest::qWaitFor([&] { return panel->geometry().contains(window->geometry().center()); }, 20000));
        window->activateWindow();
        QVERIFY(WindowManager::waitUntilActive(window, 20000));
        panel->raise();
        QVERIFY2(QTest::qWaitFor([&] { return WindowManager::isAbove(panel->winId(), window->winId()); }, 20000),
                 "the panel does not lie over the window");
        QVERIFY(WindowManager::waitUntilActive(window, 20000));
    }

    // The command's window, asked for while the panel lies over its main window,
    // comes up above the panel, belongs to the main window and has the keyboard.
    // Windows that hold the program until they are answered are looked at (and
    // closed) inside their own event loop.
    bool comesUpAbove(MainWindow* window, const QString& command, QWidget* panel, QString* why,
                      const QList<QWidget*>& earlier = {})
    {
        bool looked = false;
        bool looking = false;
        bool above = false;
        *why = QStringLiteral("no window for %1").arg(command);
        // Polled, so that it runs in whichever event loop turns: the window's own, or one
        // that making the window turns before it shows.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            QPointer<QWidget> shown;
            if (looked || looking || !(shown = openedBy(command, earlier)))
                return;
            looking = true;
            why->clear();
            above = inFrontOf(shown, window, why)
                && QTest::qWaitFor([&] { return WindowManager::isAbove(shown->winId(), panel->winId()); }, 20000);
            if (!above && why->isEmpty())
                *why = QStringLiteral("beneath the panel: ") + describe(shown, window);
            if (shown && shown->isModal())
                shown->close();
            looked = true;
        });
        poll.start();
        window->action(command.toLatin1().constData())->trigger();
        return QTest::qWaitFor([&] { return looked; }, 60000) && above;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(WindowManager::running());
    }
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }

    void commandWindowsComeUpInFront_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("about") << "about";
        QTest::newRow("keyboard shortcuts") << "shortcuts";
        QTest::newRow("help pages") << "help";
        QTest::newRow("preferences") << "preferences";
        QTest::newRow("print") << "print";
        QTest::newRow("welcome") << "welcome";
    }

    // Each asked for while the main window is in front, and again after the user
    // went back to the main window: it comes up in front with the keyboard both times.
    void commandWindowsComeUpInFront()
    {
        QFETCH(QString, command);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.setGeometry(60, 60, 1000, 650);
        window.show();
        QVERIFY(WindowManager::waitUntilActive(&window));
        if (command == QLatin1String("welcome"))
            firstRunWelcomeWindow = new KyFirstRunWelcomeWindow(&window, &window);

        QAction* action = command == QLatin1String("about")        ? window.action("about")
                        : command == QLatin1String("shortcuts")    ? window.action("keyboardShortcuts")
                        : command == QLatin1String("help")         ? window.action("helpContents")
                        : command == QLatin1String("preferences")  ? window.action("preferences")
                        : command == QLatin1String("print")        ? window.action("print")
                                                                   : window.action("showWelcome");
        QVERIFY2(action, qPrintable(command));
        // About builds a new box each time; the others show their one window again.
        QList<QWidget*> earlier;
        auto opened = [&command, &earlier]() -> QWidget* {
            if (command == QLatin1String("about"))
                return shownWindow<KyAboutDialog>(earlier);
            if (command == QLatin1String("shortcuts") || command == QLatin1String("help"))
                return shownWindow<KyHelpViewer>();
            if (command == QLatin1String("preferences"))
                return shownWindow<PreferencesDialog>();
            if (command == QLatin1String("print"))
                return shownWindow<KyPrintManager>();
            return shownWindow<KyFirstRunWelcomeWindow>();
        };

        for (int round = 0; round < 2; ++round) {
            action->trigger();
            QPointer<QWidget> shown;
            QTRY_VERIFY_WITH_TIMEOUT((shown = opened()), 20000);
            QString why;
            QVERIFY2(inFrontOf(shown, &window, &why), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(why)));
            if (command == QLatin1String("help")) {
                // The contents page of the help pages the program comes with.
                QWebEngineView* page = static_cast<KyHelpViewer*>(shown.data())->webView();
                QCOMPARE(page->url(), QUrl::fromLocalFile(NuPanelHost::helpFolder() + QStringLiteral("index.html")));
                QTRY_COMPARE(page->title(), QStringLiteral("Merivon Help"));
            }
            earlier << shown;
            if (command == QLatin1String("print")) {
                shown->close();
                QTRY_VERIFY(!shown || !shown->isVisible());
                QVERIFY(WindowManager::waitUntilActive(&window));
            } else if (round == 0) {
                // The user goes back to the main window (a click on its status bar); asking
                // again gives the keyboard to the window once more.
                QStatusBar* bar = window.statusBar();
                QVERIFY(WindowManager::clickAt(bar->mapToGlobal(QPoint(bar->width() - 40, bar->height() / 2))));
                QVERIFY(WindowManager::waitUntilActive(&window));
            }
        }
        for (QWidget* shown : std::as_const(earlier))
            if (shown)
                shown->close();
        if (command == QLatin1String("welcome")) {
            delete firstRunWelcomeWindow;
            firstRunWelcomeWindow = nullptr;
        }
        window.close();
    }

    // A floating panel (the preview, the inspector) stays above other windows; every
    // window the user opens meanwhile comes up above it all the same, with the keyboard.
    void windowsComeUpAboveAFloatingPanel_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("panel");
        for (const char* command : { "about", "keyboardShortcuts", "helpContents", "preferences", "print", "pageSetup",
                                     "authorize", "showWelcome" })
            QTest::addRow("%s over the preview", command) << command << "preview";
        for (const char* command : { "helpContents", "preferences", "print", "authorize" })
            QTest::addRow("%s over the inspector", command) << command << "inspector";
    }
    void windowsComeUpAboveAFloatingPanel()
    {
        QFETCH(QString, command);
        QFETCH(QString, panel);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.setGeometry(60, 60, 1000, 650);
        window.show();
        QVERIFY(WindowManager::waitUntilActive(&window));
        if (command == QLatin1String("showWelcome"))
            firstRunWelcomeWindow = new KyFirstRunWelcomeWindow(&window, &window);
        const auto forgetWelcome = qScopeGuard([] {
            delete firstRunWelcomeWindow;
            firstRunWelcomeWindow = nullptr;
        });
        QWidget* cover = panel == QLatin1String("preview") ? static_cast<QWidget*>(window.attachmentsPreview())
                                                           : window.inspector();
        coverMiddle(&window, cover);
        if (QTest::currentTestFailed())
            return;

        QString why;
        QVERIFY2(comesUpAbove(&window, command, cover, &why), qPrintable(why));
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != &window && widget != cover && widget->isVisible() && !qobject_cast<QMainWindow*>(widget))
                widget->close();
        cover->hide();
        window.close();
    }

    // A window opened before the panel showed is above it again when asked for again;
    // once the panel is gone it stays above no other program's windows.
    void windowOpenedEarlierComesAboveAPanelShownSince_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("help pages") << "helpContents";
        QTest::newRow("preferences") << "preferences";
    }
    void windowOpenedEarlierComesAboveAPanelShownSince()
    {
        QFETCH(QString, command);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.setGeometry(60, 60, 1000, 650);
        window.show();
        QVERIFY(WindowManager::waitUntilActive(&window));
        window.action(command.toLatin1().constData())->trigger();
        QPointer<QWidget> shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown = openedBy(command)), 20000);
        QString why;
        QVERIFY2(inFrontOf(shown, &window, &why), qPrintable(why));
        QVERIFY(!shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        // The preview comes over both; the user goes back to the main window.
        NuAttachmentsPreview* preview = window.attachmentsPreview();
        coverMiddle(&window, preview);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(WindowManager::isAbove(preview->winId(), shown->winId()));

        QVERIFY2(comesUpAbove(&window, command, preview, &why), qPrintable(why));
        QVERIFY(shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The panel goes: the window takes its place among the others again.
        preview->hide();
        QTRY_VERIFY(!shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QTRY_VERIFY(!shown->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        shown->close();
        window.close();
    }

    // The import's file dialog belongs to the window that asked and has the keyboard.
    void importDialogComesUpInFront()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.setGeometry(60, 60, 1000, 650);
        window.show();
        QVERIFY(WindowManager::waitUntilActive(&window));
        QString why = QStringLiteral("no file dialog");
        bool inFront = false;
        QTimer::singleShot(0, this, [&] {
            QPointer<QFileDialog> dialog;
            if (QTest::qWaitFor([&dialog] { return bool(dialog = shownWindow<QFileDialog>()); }, 10000)) {
                inFront = inFrontOf(dialog, &window, &why);
                dialog->reject();
            }
        });
        window.action("import")->trigger();
        QVERIFY2(inFront, qPrintable(why));
        window.close();
    }

    // The box that says at start that the database could not be opened comes up over the
    // window (and the welcome window, which shows at start by default) with the keyboard:
    // Return and Escape answer it.
    void boxAtStartAnswersTheKeyboard_data()
    {
        QTest::addColumn<bool>("welcome");
        QTest::addColumn<QString>("key");
        QTest::newRow("with the welcome window, Return") << true << "Return";
        QTest::newRow("with the welcome window, Escape") << true << "Escape";
        QTest::newRow("alone, Return") << false << "Return";
        QTest::newRow("alone, Escape") << false << "Escape";
    }
    void boxAtStartAnswersTheKeyboard()
    {
        QFETCH(bool, welcome);
        QFETCH(QString, key);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.setGeometry(60, 60, 1000, 650);
        const auto forgetWelcome = qScopeGuard([] {
            delete firstRunWelcomeWindow;
            firstRunWelcomeWindow = nullptr;
            setFirstRunWelcomeParent(nullptr, nullptr);
        });
        // As the start shows them: the window, the welcome window, then the refusal.
        window.show();
        setFirstRunWelcomeParent(&window, &window);
        if (welcome)
            showFirstRunWelcomeDialog();
        KyDatabaseOpener::showDatabaseErrorAtStart(&window,
                                                   QStringLiteral("The database file is not an SQLite database."),
                                                   QStringLiteral("/home/me/tasks.mvl"));
        QPointer<KyMessageBox> box;
        QTRY_VERIFY_WITH_TIMEOUT((box = shownWindow<KyMessageBox>()), 20000);
        QVERIFY(WindowManager::waitUntilActive(box, 20000));
        QVERIFY(WindowManager::pressKey(key));
        QTRY_VERIFY_WITH_TIMEOUT(!box || !box->isVisible(), 20000);
        window.close();
    }

    // Ctrl+Q quits from every window of ours, as from the main window's menu; a message
    // waiting for its answer keeps the keys. (The command's end of the program is held
    // back: the test runs on.)
    void quitKeysQuitFromEveryWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("quits");
        QTest::newRow("main window") << "main" << true;
        QTest::newRow("help pages") << "helpContents" << true;
        QTest::newRow("preferences") << "preferences" << true;
        QTest::newRow("print window") << "print" << true;
        QTest::newRow("about box") << "about" << true;
        QTest::newRow("welcome window") << "showWelcome" << true;
        QTest::newRow("preview") << "preview" << true;
        QTest::newRow("inspector") << "inspector" << true;
        QTest::newRow("a message waiting for its answer") << "message" << false;
    }
    void quitKeysQuitFromEveryWindow()
    {
        QFETCH(QString, window);
        QFETCH(bool, quits);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow main;
        main.setGeometry(60, 60, 1000, 650);
        main.show();
        QVERIFY(WindowManager::waitUntilActive(&main));
        QAction* quit = main.action("quit");
        QVERIFY(disconnect(quit, &QAction::triggered, nullptr, nullptr));
        int quitAsked = 0;
        connect(quit, &QAction::triggered, this, [&quitAsked] { ++quitAsked; });
        if (window == QLatin1String("showWelcome"))
            firstRunWelcomeWindow = new KyFirstRunWelcomeWindow(&main, &main);
        const auto forgetWelcome = qScopeGuard([] {
            delete firstRunWelcomeWindow;
            firstRunWelcomeWindow = nullptr;
        });

        QPointer<QWidget> typedIn = &main;
        if (window == QLatin1String("preview") || window == QLatin1String("inspector")) {
            typedIn = window == QLatin1String("preview") ? static_cast<QWidget*>(main.attachmentsPreview())
                                                         : main.inspector();
            coverMiddle(&main, typedIn);
            if (QTest::currentTestFailed())
                return;
            // The user works in the panel, as a click into it makes it the active window.
            typedIn->activateWindow();
        } else if (window == QLatin1String("message")) {
            KyDatabaseOpener::showDatabaseError(&main, QStringLiteral("The database file is not an SQLite database."),
                                                QString());
            QTRY_VERIFY((typedIn = shownWindow<KyMessageBox>()));
        } else if (window != QLatin1String("main")) {
            main.action(window.toLatin1().constData())->trigger();
            QTRY_VERIFY_WITH_TIMEOUT((typedIn = openedBy(window)), 20000);
        }
        QVERIFY(WindowManager::waitUntilActive(typedIn, 20000));
        QVERIFY(WindowManager::pressKey(QStringLiteral("ctrl+q")));
        if (quits) {
            QTRY_COMPARE_WITH_TIMEOUT(quitAsked, 1, 20000);
        } else {
            // Escape, typed after, answers the message: the keys before it were handled by then.
            QVERIFY(WindowManager::pressKey(QStringLiteral("Escape")));
            QTRY_VERIFY_WITH_TIMEOUT(!typedIn || !typedIn->isVisible(), 20000);
            QCoreApplication::processEvents();
            QCOMPARE(quitAsked, 0);
        }
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != &main && widget->isVisible())
                widget->close();
        main.close();
    }

    // A message that comes late (the desktop's answer to Save as PDF or an opened file
    // comes when its program ends) while the user types in the search field: the field
    // keeps every key; the message is in front of its window all the same, and Return
    // answers it once the user goes to it.
    void lateMessageLeavesTheKeysToTheField()
    {
        const QString bin = TestEnvironment::instance()->makeFolder(QStringLiteral("late-bin"));
        const QString answerNow = TestEnvironment::instance()->homePath() + QStringLiteral("/answer-now");
        QFile script(bin + QStringLiteral("/xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The desktop finds no program, and says so when the test lets it.
        script.write("#!/bin/sh\nwhile [ ! -e '" + answerNow.toLocal8Bit() + "' ]; do sleep 0.05; done\n"
                     "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.toLocal8Bit() + ':' + path);
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", path);
            QFile::remove(answerNow);
        });
        KyDesktopOpener::install();

        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.setGeometry(60, 60, 1000, 650);
        window.show();
        QVERIFY(WindowManager::waitUntilActive(&window));
        KySearchField* search = window.actionDock()->searchField();
        QVERIFY(giveFocus(&window, search));
        QVERIFY(QDesktopServices::openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/Garden list.pdf"))));
        QVERIFY(WindowManager::typeText(QStringLiteral("dig")));
        QTRY_COMPARE(search->text(), QStringLiteral("dig"));

        QFile answer(answerNow);
        QVERIFY(answer.open(QIODevice::WriteOnly));
        answer.close();
        QPointer<KyMessageBox> box;
        QTRY_VERIFY_WITH_TIMEOUT((box = shownWindow<KyMessageBox>()), 20000);
        QCOMPARE(box->text(), QStringLiteral("The file could not be opened"));
        QVERIFY(QTest::qWaitForWindowExposed(box, 20000));
        // In front of its window, which keeps the keyboard.
        QTRY_VERIFY_WITH_TIMEOUT(WindowManager::transientFor(box->winId()) == window.winId()
                                     && WindowManager::isAbove(box->winId(), window.winId()),
                                 20000);
        QVERIFY(WindowManager::typeText(QStringLiteral(" beds")));
        QTRY_COMPARE_WITH_TIMEOUT(search->text(), QStringLiteral("dig beds"), 20000);
        QCOMPARE(WindowManager::activeWindow(), window.winId());
        QVERIFY(search->hasFocus());

        // The user goes to the message: the keyboard answers it.
        QVERIFY(WindowManager::click(box));
        QVERIFY(WindowManager::waitUntilActive(box, 20000));
        QVERIFY(WindowManager::pressKey(QStringLiteral("Return")));
        QTRY_VERIFY_WITH_TIMEOUT(!box, 20000);
        QCOMPARE(search->text(), QStringLiteral("dig beds"));
        window.close();
    }

    // A question sheet comes up in front of its window with the keyboard: Escape
    // answers it, and the keyboard goes back to where the user was.
    void sheetTakesTheKeyboardAndGivesItBack()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.setGeometry(60, 60, 1000, 650);
        const QModelIndex completed =
            window.projectDock()->projectModel()->indexForUID(QStringLiteral("GLOBAL COMPLETED"));
        window.libraryTree()->setCurrentIndex(completed);
        window.listNavigator()->showRow(completed);
        window.show();
        QVERIFY(WindowManager::waitUntilActive(&window));
        window.libraryTree()->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window.libraryTree()->hasFocus());

        QString why = QStringLiteral("no sheet");
        bool inFront = false;
        QTimer::singleShot(0, this, [&] {
            QPointer<KyMessageBox> sheet;
            if (!QTest::qWaitFor([&sheet] { return bool(sheet = shownWindow<KyMessageBox>()); }, 10000))
                return;
            inFront = inFrontOf(sheet, &window, &why);
            WindowManager::pressKey(QStringLiteral("Escape"));
            if (!QTest::qWaitFor([&sheet] { return !sheet || !sheet->isVisible(); }, 5000)) {
                why = QStringLiteral("Escape did not reach the sheet");
                inFront = false;
                sheet->reject();
            }
        });
        window.action("moveCompletedToTrash")->trigger();
        QVERIFY2(inFront, qPrintable(why));
        QVERIFY(WindowManager::waitUntilActive(&window));
        QTRY_VERIFY(window.libraryTree()->hasFocus());
        window.close();
    }

    // File > New Window: the new window comes up in front and active, where it does
    // not cover the one it came from, and as a window of its own.
    void newWindowComesUpInFrontBesideTheFirst()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        auto* first = new MainWindow;
        first->setGeometry(60, 60, 1000, 650);
        first->show();
        QVERIFY(WindowManager::waitUntilActive(first));
        // The saved geometry is the first window's place: the new one must not land on it.
        QSettings().setValue(QStringLiteral("MainWindow/geometry"), first->saveGeometry());

        first->action("newWindow")->trigger();
        QPointer<MainWindow> second;
        QTRY_VERIFY((second = shownWindow<MainWindow>({ first })));
        QVERIFY(WindowManager::waitUntilActive(second));
        QVERIFY(WindowManager::isAbove(second->winId(), first->winId()));
        const QPoint offset = second->geometry().topLeft() - first->geometry().topLeft();
        QVERIFY2(offset.x() >= 20 && offset.y() >= 20,
                 qPrintable(QStringLiteral("offset %1, %2").arg(offset.x()).arg(offset.y())));
        QVERIFY(second->screen()->availableGeometry().contains(second->frameGeometry()));
        // Independent main windows: neither belongs to the other.
        QCOMPARE(WindowManager::transientFor(second->winId()), WId(0));
        first->close();
        // Closed with the first, and gone: nothing else would ever free it.
        QTRY_VERIFY(!second);
        delete first;
    }

    // A maximised main window leaves the drop frame's strip free, on either side: the
    // window manager reads the strip the frame reserves and keeps the window beside it.
    void maximisedWindowLeavesTheDropFrameFree_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("left edge") << 0;
        QTest::newRow("right edge") << 1;
    }
    void maximisedWindowLeavesTheDropFrameFree()
    {
        QFETCH(int, position);
        QSettings().setValue(QStringLiteral("dropFramePosition"), position);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        KyDropTargetWindow* frame = window.dropFrame();
        QVERIFY(frame && frame->isVisible());
        window.showMaximized();
        QVERIFY(WindowManager::waitUntilActive(&window));
        const QRect strip = frame->collapsedRect();
        const QRect screen = window.screen()->geometry();
        // Maximised: the window takes the rest of the screen's width, and not the strip.
        QTRY_VERIFY2(!window.frameGeometry().intersects(strip)
                         && window.frameGeometry().width() >= screen.width() - strip.width() - 2,
                     qPrintable(QStringLiteral("window %1,%2 %3x%4, strip %5,%6 %7x%8")
                                    .arg(window.frameGeometry().x()).arg(window.frameGeometry().y())
                                    .arg(window.frameGeometry().width()).arg(window.frameGeometry().height())
                                    .arg(strip.x()).arg(strip.y()).arg(strip.width()).arg(strip.height())));
        QVERIFY(window.isMaximized());
    }
};

MERIVON_XVFB_TEST_MAIN(TestWindowsInFront)
#include "tst_windowsinfront.moc"
