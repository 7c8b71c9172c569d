// TEST_LOCKS: xvfb_screen
// TEST_TIMEOUT: 300
// Windows the user opens from a main window come up in front of it, active, and
// transient for it, under a real window manager (openbox on the test display);
// a new main window comes up in front too, offset from the one it came from.
#include "testdatabase.h"
#include "testenvironment.h"
#include "windowmanager.h"
#include "xvfbscreen.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/projectmodel.h"
#include "output/kyprintmanager.h"
#include "panels/kyhelpviewer.h"
#include "panels/nupanelhost.h"
#include "preferences/preferencesdialog.h"
#include "shell/kyaboutdialog.h"
#include "shell/kydroptargetwindow.h"
#include "shell/kyfirstrunwelcomewindow.h"
#include "shell/mainwindow.h"
#include "shell/merivonstartup.h"
#include "widgets/kymessagebox.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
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
