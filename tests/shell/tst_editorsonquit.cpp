// TEST_LOCKS: xvfb_screen
// TEST_TIMEOUT: 600
// What the user typed into an open editor (a task's row, the library's rename
// editor, the inspector) is saved however the program or the window ends: the
// window manager's close, Quit, Close Window, the close of a window made by New
// Window, and the desktop session ending. The program runs its own event loop as
// main() does; keys go through the X server, the close through openbox, and the
// logout through an X session manager the program registers with at start.
#include "fixturetree.h"
#include "inspectoron.h"
#include "sessionmanagerprocess.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "windowfocus.h"
#include "windowmanager.h"
#include "xvfbscreen.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "panels/nucollectiondetailsinspector.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

const char* const kFixture = R"(
project Home  uid=pH
  task Call Anna  uid=T1
)";

SessionManagerProcess* s_sessionManager = nullptr;

// The row editor's title field while it is open.
QLineEdit* openTitle(NuActionTreeWidget* tree)
{
    for (QLineEdit* field : tree->viewport()->findChildren<QLineEdit*>(QStringLiteral("titleLineEdit"))) {
        if (field->isVisible())
            return field;
    }
    return nullptr;
}

// Runs the program's event loop until the program ends by itself, or until `done`
// holds when one is given; false when neither happens in time.
bool runUntilEnded(const std::function<void()>& start, const std::function<bool()>& done = {})
{
    QTimer::singleShot(0, qApp, start);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, qApp, [&done] {
        if (done && done())
            QCoreApplication::exit(2);
    });
    look.start(50);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    watchdog.start(30000);
    const int result = QCoreApplication::exec();
    return result == (done ? 2 : 0);
}

} // namespace

class TestEditorsOnQuit : public QObject
{
    Q_OBJECT

private:
    // Opens the editor and types into it, through the X server; the text the
    // database must hold afterwards, and where to read it.
    struct Typed
    {
        QString before;
        QString expected;
        QString sql;
        QString uid;
    };

    static bool typeInto(MainWindow* window, const QString& editor, Typed* typed)
    {
        if (editor == QLatin1String("task row")) {
            window->listNavigator()->goToProject(QStringLiteral("pH"));
            NuActionTreeWidget* tree = window->taskTree();
            if (!giveFocus(window, tree))
                return false;
            const QModelIndex row = window->actionDock()->actionModel()->indexForUID(QStringLiteral("T1"));
            // A double click on the task's title opens its editor.
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                               tree->visualRect(row).topLeft() + QPoint(80, 12));
            if (!QTest::qWaitFor([tree] { return openTitle(tree) && openTitle(tree)->hasFocus(); }))
                return false;
            *typed = { QStringLiteral("Call Anna"), QStringLiteral("Call Anna today"),
                       QStringLiteral("select name from nuitems where uid=?"), QStringLiteral("T1") };
        } else if (editor == QLatin1String("library rename")) {
            NuProjectTreeWidget* library = window->libraryTree();
            library->setCurrentIndex(window->libraryModel()->indexForUID(QStringLiteral("pH")));
            if (!giveFocus(window, library) || !WindowManager::waitUntilActive(window))
                return false;
            if (!WindowManager::pressKey(QStringLiteral("Return"))
                || !QTest::qWaitFor([library] { return library->openEditor() && library->openEditor()->hasFocus(); }))
                return false;
            *typed = { QStringLiteral("Home"), QStringLiteral("Home today"),
                       QStringLiteral("select name from nuprojects where uid=?"), QStringLiteral("pH") };
        } else {
            QQuickItem* title = openInspectorOn(window, QStringLiteral("pH"), QStringLiteral("Home"));
            if (!title)
                return false;
            NuCollectionDetailsInspector* inspector = window->inspector();
            // The user clicks into the field: the panel's window gets the keyboard.
            if (!WindowManager::clickItem(inspector->view(), QStringLiteral("titleField"))
                || !WindowManager::waitUntilActive(inspector) || !QTest::qWaitFor([title] { return title->hasActiveFocus(); }))
                return false;
            *typed = { QStringLiteral("Home"), QStringLiteral("Home today"),
                       QStringLiteral("select name from nuprojects where uid=?"), QStringLiteral("pH") };
        }
        return WindowManager::pressKey(QStringLiteral("End")) && WindowManager::typeText(QStringLiteral(" today"));
    }

    static QString stored(const TestDatabase& tdb, const Typed& typed)
    {
        return TestSql::value(tdb.db(), typed.sql, { typed.uid }).toString();
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(WindowManager::running());
    }
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }

    void typedTextIsSavedWhenTheWindowEnds_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("editor");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const char* way : { "window manager", "Ctrl+Q", "Ctrl+W", "New Window closed" }) {
                for (const char* editor : { "task row", "library rename", "inspector" })
                    QTest::addRow("%s, %s, %s", qPrintable(driver), way, editor) << driver << way << editor;
            }
        }
    }

    void typedTextIsSavedWhenTheWindowEnds()
    {
        QFETCH(QString, driver);
        QFETCH(QString, way);
        QFETCH(QString, editor);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        auto first = std::make_unique<MainWindow>();
        first->setGeometry(40, 40, 1100, 650);
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        QPointer<MainWindow> window = first.get();
        if (way == QLatin1String("New Window closed")) {
            // The text is typed into the new window, which then closes as the user closes it.
            first->action("newWindow")->trigger();
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* other = qobject_cast<MainWindow*>(widget);
                if (other && other != first.get())
                    window = other;
            }
            QVERIFY(window != first.get());
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        Typed typed;
        QVERIFY(typeInto(window, editor, &typed));
        // Typing alone saves nothing yet.
        QTest::qWait(100);
        QCOMPARE(stored(tdb, typed), typed.before);

        // Close Window in the inspector closes the inspector alone; every other way
        // ends the program, which must then come to its end by itself.
        NuCollectionDetailsInspector* inspector = window->inspector();
        std::function<bool()> done;
        if (way == QLatin1String("Ctrl+W") && editor == QLatin1String("inspector"))
            done = [inspector] { return !inspector->isVisible(); };
        const bool ended = runUntilEnded([&] {
            if (way == QLatin1String("window manager") || way == QLatin1String("New Window closed"))
                QVERIFY(WindowManager::closeWindow(window));
            else if (way == QLatin1String("Ctrl+Q"))
                QVERIFY(WindowManager::pressKey(QStringLiteral("ctrl+q")));
            else
                QVERIFY(WindowManager::pressKey(QStringLiteral("ctrl+w")));
        }, done);
        QVERIFY(ended);
        QCOMPARE(stored(tdb, typed), typed.expected);
    }

    void typedTextIsSavedWhenTheSessionEnds_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("editor");
        for (const QString& driver : TestDatabase::drivers()) {
            for (const char* editor : { "task row", "library rename", "inspector" })
                QTest::addRow("%s, %s", qPrintable(driver), editor) << driver << editor;
        }
    }

    // Logging out: the session manager asks the program to save, then to end.
    void typedTextIsSavedWhenTheSessionEnds()
    {
        QFETCH(QString, editor);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        auto window = std::make_unique<MainWindow>();
        window->setGeometry(40, 40, 1100, 650);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        Typed typed;
        QVERIFY(typeInto(window.get(), editor, &typed));

        QString savedWhenAsked = QStringLiteral("no answer to the save");
        const bool ended = runUntilEnded([&] {
            QVERIFY(s_sessionManager->send("save"));
            if (s_sessionManager->waitFor("saved"))
                savedWhenAsked = stored(tdb, typed);
            QVERIFY(s_sessionManager->send("die"));
        });
        QVERIFY(ended);
        // Saved when the session manager asked, while the program still ran.
        QCOMPARE(savedWhenAsked, typed.expected);
        QCOMPARE(stored(tdb, typed), typed.expected);
    }
};

int main(int argc, char** argv)
{
    if (!XvfbScreen::useTestDisplay())
        return 1;
#ifndef MERIVON_SESSIONMANAGER
    fprintf(stderr, "FAIL: the test's session manager was not built: install libsm-dev and libice-dev.\n");
    return 1;
#else
    // Before the application: Qt registers with the session manager as it starts.
    SessionManagerProcess sessionManager;
    if (!sessionManager.start(MERIVON_SESSIONMANAGER))
        return 1;
    s_sessionManager = &sessionManager;
    TestEnvironment merivonTestEnv;
    QApplication app(argc, argv);
    TestEnvironment::applyApplicationNames();
    TestEditorsOnQuit tc;
    QTEST_SET_MAIN_SOURCE_PATH
    const int result = QTest::qExec(&tc, argc, argv);
    XvfbScreen::keepGraphicsDriversLoaded();
    return result;
#endif
}

#include "tst_editorsonquit.moc"
