// TEST_LOCKS: xvfb_screen
// TEST_SCALES: 1.5
// TEST_FONTS: second
// TEST_TIMEOUT: 600
// A failure met in any window of the program is told by exactly one message,
// owned by the window the user works in, in front of it with the keyboard,
// drawn with the desktop's palette (not with a panel's transparent style) and
// with its texts whole, under a real window manager (openbox on the test
// display), at this scale and with this font set; with a floating panel (which
// stays above other windows) over the place where it comes up, the message is
// above every window of the program, drawn, and Return answers it. Each case
// leaves a screenshot in the build's screenshots folder. Every wait is for the
// window manager's or the program's answer, never for a fixed time.
#include "fixturetree.h"
#include "messageboxes.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "windowmanager.h"
#include "xvfbscreen.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "output/kyprintmanager.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucollectiondetailsinspector.h"
#include "shell/kydesktopopener.h"
#include "shell/kywindowcommands.h"
#include "shell/mainwindow.h"
#include "storage/kytaskcolumns.h"
#include "tasklist/nuactiondockwidget.h"
#include "widgets/kymessagebox.h"
#include "widgets/kyfiledialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScopedPointer>
#include <QSet>
#include <QSettings>
#include <QTimer>

#include <functional>

namespace {

const char* const kFixture = R"(
project Garden  uid=pG
  task Dig the beds  uid=T1
)";

// The message windows on screen now.
QList<QDialog*> shownMessages()
{
    QList<QDialog*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if ((qobject_cast<KyMessageBox*>(widget) || qobject_cast<QMessageBox*>(widget)) && widget->isVisible())
            shown << static_cast<QDialog*>(widget);
    }
    return shown;
}

// How long a wait for the window manager or the program may take on a busy
// machine; each wait ends as soon as its condition holds.
const int kLongWait = 20000;

// Whether a program the failure started (the desktop's opener) still runs.
bool startedProgramRuns()
{
    const QList<QProcess*> processes = qApp->findChildren<QProcess*>();
    for (const QProcess* process : processes)
        if (process->state() != QProcess::NotRunning)
            return true;
    return false;
}

// The program's own windows, from the bottom up, as the window manager stacks them.
QList<WId> ourStacking()
{
    QSet<WId> ours;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->internalWinId())
            ours.insert(widget->internalWinId());
    QList<WId> stacked;
    for (WId id : WindowManager::stacking())
        if (ours.contains(id))
            stacked << id;
    return stacked;
}

// How the test answers the message.
enum class Answer { ByCode, ByReturnKey };

// What a message looked like while it was up.
struct Seen
{
    int messages = 0;          // distinct message windows that came up
    int atOnce = 0;            // the most on screen at one time
    QString title;
    QString text;
    QPointer<QWidget> owner;   // the window it belongs to
    bool inFront = false;      // transient for the owner, above it, active
    QString inFrontWhy;
    bool desktopPalette = false;
    QString paletteWhy;
    bool whole = false;
    QString wholeWhy;
    QString screenshot;
    bool topmost = false;      // above every other window of the program
    QString topmostWhy;
    bool drawn = false;        // the screen shows it as it draws itself
    QString drawnWhy;
    bool returnAnswered = false;
};

} // namespace

class TestMessageWindows : public QObject
{
    Q_OBJECT

private:
    QString m_bin;
    QByteArray m_path;
    QString m_folder;

    static QString caseName()
    {
        QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).replace(QLatin1Char('.'), QLatin1Char('_'));
        return QStringLiteral("messagewindows-%1-scale%2-%3.png")
            .arg(name, scale, qEnvironmentVariable("MERIVON_TEST_FONTS", QStringLiteral("first")));
    }

    // Looks at the message the moment it is up (also inside its own event loop),
    // then answers it; the failure itself runs in `failure`.
    static Seen watchWhile(const std::function<void()>& failure, QWidget* expectedOwner,
                           Answer answer = Answer::ByCode)
    {
        Seen seen;
        QList<QPointer<QDialog>> known;
        bool looking = false;
        const auto lookAround = [&] {
            if (looking)
                return;
            const QList<QDialog*> shown = shownMessages();
            seen.atOnce = qMax(seen.atOnce, int(shown.size()));
            for (QDialog* message : shown) {
                if (known.contains(QPointer<QDialog>(message)))
                    continue;
                known << message;
                ++seen.messages;
                if (seen.messages > 1)
                    continue;
                looking = true;
                look(message, expectedOwner, &seen);
                if (answer == Answer::ByReturnKey)
                    answerWithReturn(message, &seen);
                looking = false;
                if (known.constLast() && known.constLast()->isVisible())
                    known.constLast()->done(0);
            }
        };
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, lookAround);
        poll.start();
        failure();
        // A failure met beside the window (the desktop's opener) is told once its answer is in.
        // (No message in time shows in the count the caller checks.)
        static_cast<void>(QTest::qWaitFor([&] { return seen.messages > 0; }, kLongWait));
        // Whatever else the failure set off has run its course: no program it
        // started still runs, and what it left in the event queue is handled.
        static_cast<void>(QTest::qWaitFor([] { return !startedProgramRuns(); }, kLongWait));
        poll.stop();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        lookAround();
        for (QDialog* message : shownMessages())
            message->done(0);
        return seen;
    }

    // The keyboard reaches the message: Return, typed through the X server, answers it.
    static void answerWithReturn(QDialog* message, Seen* seen)
    {
        const QPointer<QDialog> box(message);
        const WId id = message->winId();
        if (!QTest::qWaitFor([&] { return WindowManager::activeWindow() == id; }, kLongWait))
            return;
        if (!WindowManager::pressKey(QStringLiteral("Return")))
            return;
        seen->returnAnswered =
            QTest::qWaitFor([&] { return !box || !box->isVisible(); }, kLongWait) && (!box || box->result() == 1);
    }

    static void look(QDialog* message, QWidget* expectedOwner, Seen* seen)
    {
        auto* box = qobject_cast<KyMessageBox*>(message);
        QVERIFY(QTest::qWaitForWindowExposed(message));
        if (box) {
            seen->title = box->text();
            seen->text = box->informativeText();
            seen->owner = box->owner();
        }
        // In front of the window it belongs to, with the keyboard.
        seen->inFront = QTest::qWaitFor(
            [&] {
                return expectedOwner && WindowManager::transientFor(message->winId()) == expectedOwner->winId()
                    && WindowManager::isAbove(message->winId(), expectedOwner->winId())
                    && WindowManager::activeWindow() == message->winId() && message->isActiveWindow();
            },
            kLongWait);
        seen->inFrontWhy = QStringLiteral("transient for %1 (owner %2), active %3")
                               .arg(WindowManager::transientFor(message->winId()), 0, 16)
                               .arg(expectedOwner ? expectedOwner->winId() : 0, 0, 16)
                               .arg(WindowManager::activeWindow(), 0, 16);
        // Above every other window of the program, as the window manager stacks them.
        QList<WId> stacked;
        seen->topmost = QTest::qWaitFor(
            [&] {
                stacked = ourStacking();
                return !stacked.isEmpty() && stacked.constLast() == message->winId();
            },
            kLongWait);
        QStringList order;
        for (WId id : std::as_const(stacked))
            order << QString::number(id, 16);
        seen->topmostWhy = QStringLiteral("message %1, ours from the bottom: %2")
                               .arg(message->winId(), 0, 16)
                               .arg(order.join(QLatin1Char(' ')));
        // The screen shows it as it draws itself: nothing lies over it, and it is painted.
        double share = 0;
        seen->drawn = seen->topmost
            && QTest::qWaitFor([&] { return (share = XvfbScreen::shareAsDrawn(message)) > 0.97; }, kLongWait);
        seen->drawnWhy = QStringLiteral("%1 of its pixels on the screen as it draws them").arg(share);
        // The desktop's palette, no style sheet of a panel.
        const QColor ground = QApplication::palette().color(QPalette::Window);
        const int inset = int(6 * message->devicePixelRatioF());
        const auto cornerOf = [inset](const QImage& image) {
            return image.isNull() ? QColor() : image.pixelColor(inset, image.height() - inset);
        };
        QImage drawn = XvfbScreen::grabWindow(message);
        // (A corner of another colour in the end shows in the palette's verdict.)
        if (seen->drawn)
            static_cast<void>(QTest::qWaitFor(
                [&] { return cornerOf(drawn = XvfbScreen::grabWindow(message)).rgb() == ground.rgb(); }, kLongWait));
        const QColor corner = cornerOf(drawn);
        seen->desktopPalette = !message->testAttribute(Qt::WA_StyleSheet)
            && message->palette().color(QPalette::Window) == ground
            && message->palette().color(QPalette::WindowText) == QApplication::palette().color(QPalette::WindowText)
            && corner.rgb() == ground.rgb();
        seen->paletteWhy = QStringLiteral("ground %1 drawn %2, style sheet %3")
                               .arg(ground.name(), corner.name())
                               .arg(message->testAttribute(Qt::WA_StyleSheet));
        seen->whole = box && MessageBoxes::textsWhole(box, &seen->wholeWhy);
        seen->screenshot = XvfbScreen::saveScreenshot(XvfbScreen::grabScreen(message), caseName());
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(WindowManager::running());
        // The desktop has no program for files: xdg-open says so, as on a desktop without a viewer.
        m_bin = TestEnvironment::instance()->makeFolder(QStringLiteral("bin"));
        m_folder = TestEnvironment::instance()->makeFolder(QStringLiteral("exports"));
        QFile script(m_bin + QStringLiteral("/xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        m_path = qgetenv("PATH");
        qputenv("PATH", m_bin.toLocal8Bit() + ':' + m_path);
        KyDesktopOpener::install();
    }
    void cleanupTestCase() { qputenv("PATH", m_path); }
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }
    void cleanup() { KyFileDialog::setRunner(nullptr); }

    void aFailureIsOneMessageInFrontOfItsWindow_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("title");
        QTest::newRow("main window") << "main window" << "The change could not be saved.";
        QTest::newRow("main window, a list's marks") << "main window, a list's marks" << "The data could not be read.";
        QTest::newRow("preview") << "preview" << "The file could not be opened";
        QTest::newRow("inspector") << "inspector" << "The change could not be saved.";
        QTest::newRow("print window") << "print window" << "The PDF could not be written";
        QTest::newRow("after a save dialog") << "after a save dialog" << "The file could not be opened";
    }
    void aFailureIsOneMessageInFrontOfItsWindow()
    {
        QFETCH(QString, origin);
        QFETCH(QString, title);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QScopedPointer<MainWindow> made;
        makeWindow(tdb.db(), &made);
        if (QTest::currentTestFailed())
            return;
        MainWindow* window = made.data();
        Failure failure;
        prepare(origin, window, tdb.db(), &failure);
        if (QTest::currentTestFailed())
            return;

        const Seen seen = watchWhile(failure.raise, failure.owner);
        QCOMPARE(seen.messages, 1);
        QCOMPARE(seen.atOnce, 1);
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.owner.data(), failure.owner);
        QVERIFY2(seen.inFront, qPrintable(seen.inFrontWhy));
        QVERIFY2(seen.topmost, qPrintable(seen.topmostWhy));
        QVERIFY2(seen.drawn, qPrintable(seen.drawnWhy));
        QVERIFY2(seen.desktopPalette, qPrintable(seen.paletteWhy));
        QVERIFY2(seen.whole, qPrintable(seen.wholeWhy));
        QVERIFY2(!seen.screenshot.isEmpty(), "no screenshot written");
        qInfo("screenshot: %s", qPrintable(seen.screenshot));
    }

    // The floating panels stay above other windows; a message comes up above them
    // all the same, wherever the failure came from, and the keyboard answers it.
    void aMessageIsAboveAPanelOverItsPlace_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("title");
        QTest::newRow("main window under the preview") << "main window" << "preview" << "The change could not be saved.";
        QTest::newRow("main window under the inspector")
            << "main window" << "inspector" << "The change could not be saved.";
        QTest::newRow("preview under the inspector") << "preview" << "inspector" << "The file could not be opened";
        QTest::newRow("inspector under the preview") << "inspector" << "preview" << "The change could not be saved.";
        QTest::newRow("print window under the preview") << "print window" << "preview" << "The PDF could not be written";
        QTest::newRow("print window under the inspector")
            << "print window" << "inspector" << "The PDF could not be written";
    }
    void aMessageIsAboveAPanelOverItsPlace()
    {
        QFETCH(QString, origin);
        QFETCH(QString, panel);
        QFETCH(QString, title);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QScopedPointer<MainWindow> made;
        makeWindow(tdb.db(), &made);
        if (QTest::currentTestFailed())
            return;
        MainWindow* window = made.data();
        Failure failure;
        prepare(origin, window, tdb.db(), &failure);
        if (QTest::currentTestFailed())
            return;
        QWidget* cover = panel == QLatin1String("preview") ? static_cast<QWidget*>(window->attachmentsPreview())
                                                           : window->inspector();
        coverMiddle(window, cover, failure.owner);
        if (QTest::currentTestFailed())
            return;

        const Seen seen = watchWhile(failure.raise, failure.owner, Answer::ByReturnKey);
        QCOMPARE(seen.messages, 1);
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.owner.data(), failure.owner);
        QVERIFY2(seen.topmost, qPrintable(seen.topmostWhy));
        QVERIFY2(seen.drawn, qPrintable(seen.drawnWhy));
        QVERIFY2(seen.inFront, qPrintable(seen.inFrontWhy));
        QVERIFY2(seen.returnAnswered, "Return did not answer the message");
        qInfo("screenshot: %s", qPrintable(seen.screenshot));
    }

private:
    // What raises the failure, and the window the user works in meanwhile.
    struct Failure
    {
        QWidget* owner = nullptr;
        std::function<void()> raise;
    };

    // The main window on the fixture, active, showing the task's project.
    static void makeWindow(QSqlDatabase db, QScopedPointer<MainWindow>* made)
    {
        MERIVON_FIXTURE(db, kFixture);
        QVERIFY(TestSql::insertRow(db, "nuattachments",
                                   { { "uid", "A1" }, { "itemuid", "T1" }, { "link", "file:///home/me/notes.txt" },
                                     { "att_type", "FILE" }, { "attachment", QByteArray("the notes").toBase64() } }));
        QSettings().setValue(QStringLiteral("dropFramePosition"), 2);
        made->reset(new MainWindow);
        MainWindow* window = made->data();
        window->setGeometry(60, 60, 1000, 650);
        window->show();
        QVERIFY(WindowManager::waitUntilActive(window, kLongWait));
        window->listNavigator()->goToProject(QStringLiteral("pG"));
        QVERIFY(window->actionDock()->actionModel()->indexForUID(QStringLiteral("T1")).isValid());
    }

    // Brings up the window a failure comes from, the user working in it.
    void prepare(const QString& origin, MainWindow* window, QSqlDatabase db, Failure* failure)
    {
        failure->owner = window;
        if (origin == QLatin1String("main window")) {
            failure->raise = [window] {
                // A title the database cannot store, as a paste from another program may bring.
                ActionModel* model = window->actionDock()->actionModel();
                const QModelIndex task = model->indexForUID(QStringLiteral("T1"));
                QVERIFY(!model->setData(task.siblingAtColumn(KyTaskColumns::ColName),
                                        QStringLiteral("Dig") + QChar(0xD800)));
            };
        } else if (origin == QLatin1String("main window, a list's marks")) {
            failure->raise = [window, db] {
                // The list's rows are read; what they show beside their fields is not.
                QVERIFY(TestSql::exec(db, QStringLiteral("alter table nuattachments rename to gone")));
                window->actionDock()->reloadWithFilterApplied(true);
            };
        } else if (origin == QLatin1String("preview")) {
            window->listNavigator()->showTask(
                window->actionDock()->actionModel()->indexForUID(QStringLiteral("T1")));
            window->windowCommands()->togglePropsWindow();
            NuAttachmentsPreview* preview = window->attachmentsPreview();
            QVERIFY(QTest::qWaitForWindowExposed(preview, kLongWait));
            // The user works in the panel, as a click into it makes it the active window.
            preview->activateWindow();
            QVERIFY(WindowManager::waitUntilActive(preview, kLongWait));
            failure->owner = preview;
            failure->raise = [preview] { preview->openExternalViewerForAttachment(QStringLiteral("A1")); };
        } else if (origin == QLatin1String("inspector")) {
            const QModelIndex row = window->libraryModel()->indexForUID(QStringLiteral("pG"));
            window->libraryTree()->setCurrentIndex(row);
            window->listNavigator()->showRow(row);
            window->windowCommands()->toggleCollectionDetailsEditor();
            NuCollectionDetailsInspector* inspector = window->inspector();
            QVERIFY(QTest::qWaitForWindowExposed(inspector, kLongWait));
            inspector->activateWindow();
            QVERIFY(WindowManager::waitUntilActive(inspector, kLongWait));
            failure->owner = inspector;
            QVERIFY(TestSql::refuseWrites(db, QStringLiteral("nuprojects")));
            failure->raise = [inspector] {
                inspector->ReviewDataChangedForField(QStringLiteral("name"), QStringLiteral("Garden shed"));
            };
        } else if (origin == QLatin1String("print window")) {
            window->action("print")->trigger();
            KyPrintManager* printer = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<KyPrintManager*>(widget); shown && shown->isVisible())
                    printer = shown;
            QVERIFY(printer);
            QVERIFY(WindowManager::waitUntilActive(printer, kLongWait));
            failure->owner = printer;
            failure->raise = [this, printer] {
                QVERIFY(!printer->saveListAsPdf(m_folder + QStringLiteral("/no such folder/Garden.pdf")));
            };
        } else {
            // The real save dialog comes up, takes the name and closes once it is on
            // the screen; then the list is written and handed to the desktop, which
            // cannot open it.
            KyFileDialog::setRunner([this](QFileDialog& dialog) {
                dialog.setDirectory(m_folder);
                dialog.selectFile(QStringLiteral("Garden list.html"));
                QTimer::singleShot(0, &dialog, [&dialog] {
                    const bool shown = QTest::qWaitForWindowExposed(&dialog, kLongWait);
                    static_cast<QDialog&>(dialog).accept();
                    QVERIFY2(shown, "the save dialog did not come up");
                });
                static_cast<QDialog&>(dialog).exec();
                return dialog.result() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
            });
            failure->raise = [window] { window->action("exportList")->trigger(); };
        }
    }

    // Shows the panel over the middle of the window, where a message for that
    // window comes up; the user goes on working in the window, the panel above it.
    static void coverMiddle(MainWindow* window, QWidget* panel, QWidget* owner)
    {
        if (!panel->isVisible()) {
            if (panel == window->attachmentsPreview())
                window->windowCommands()->togglePropsWindow();
            else
                window->windowCommands()->toggleCollectionDetailsEditor();
        }
        QVERIFY(QTest::qWaitForWindowExposed(panel, kLongWait));
        QRect place = panel->geometry();
        place.moveCenter(owner->geometry().center());
        panel->move(place.topLeft());
        QVERIFY(QTest::qWaitFor([&] { return panel->geometry().contains(owner->geometry().center()); }, kLongWait));
        owner->activateWindow();
        QVERIFY(WindowManager::waitUntilActive(owner, kLongWait));
        // A panel the user clicked last lies over a window the user works in.
        panel->raise();
        QVERIFY2(QTest::qWaitFor([&] { return WindowManager::isAbove(panel->winId(), owner->winId()); }, kLongWait),
                 "the panel does not lie over the window");
        QVERIFY(WindowManager::waitUntilActive(owner, kLongWait));
    }
};

MERIVON_XVFB_TEST_MAIN(TestMessageWindows)
#include "tst_messagewindows.moc"
