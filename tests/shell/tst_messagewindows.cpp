// TEST_LOCKS: xvfb_screen
// TEST_SCALES: 1.5
// TEST_FONTS: second
// TEST_TIMEOUT: 300
// A failure met in any window of the program is told by exactly one message,
// owned by the window the user works in, in front of it with the keyboard,
// drawn with the desktop's palette (not with a panel's transparent style) and
// with its texts whole, under a real window manager (openbox on the test
// display), at this scale and with this font set. Each case leaves a
// screenshot in the build's screenshots folder.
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
#include "widgets/kysavefiledialog.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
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
    static Seen watchWhile(const std::function<void()>& failure, QWidget* expectedOwner)
    {
        Seen seen;
        QList<QPointer<QDialog>> known;
        bool looking = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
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
                looking = false;
                message->done(0);
            }
        });
        poll.start();
        failure();
        // Whatever else the failure sets off has its time to come up.
        QTest::qWait(1500);
        poll.stop();
        for (QDialog* message : shownMessages())
            message->done(0);
        return seen;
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
            5000);
        seen->inFrontWhy = QStringLiteral("transient for %1 (owner %2), active %3")
                               .arg(WindowManager::transientFor(message->winId()), 0, 16)
                               .arg(expectedOwner ? expectedOwner->winId() : 0, 0, 16)
                               .arg(WindowManager::activeWindow(), 0, 16);
        // The desktop's palette, no style sheet of a panel.
        const QColor ground = QApplication::palette().color(QPalette::Window);
        QTest::qWait(200);
        const QImage drawn = XvfbScreen::grabWindow(message);
        const int inset = int(6 * message->devicePixelRatioF());
        const QColor corner = drawn.isNull() ? QColor() : drawn.pixelColor(inset, drawn.height() - inset);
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
    void cleanup() { KySaveFileDialog::setRunner(nullptr); }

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
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QVERIFY(TestSql::insertRow(tdb.db(), "nuattachments",
                                   { { "uid", "A1" }, { "itemuid", "T1" }, { "link", "file:///home/me/notes.txt" },
                                     { "att_type", "FILE" }, { "attachment", QByteArray("the notes").toBase64() } }));
        QSettings().setValue(QStringLiteral("dropFramePosition"), 2);
        MainWindow window;
        window.setGeometry(60, 60, 1000, 650);
        window.show();
        QVERIFY(WindowManager::waitUntilActive(&window));
        window.listNavigator()->goToProject(QStringLiteral("pG"));
        const QModelIndex task = window.actionDock()->actionModel()->indexForUID(QStringLiteral("T1"));
        QVERIFY(task.isValid());

        QWidget* owner = &window;
        std::function<void()> failure;
        if (origin == QLatin1String("main window")) {
            failure = [&] {
                // A title the database cannot store, as a paste from another program may bring.
                ActionModel* model = window.actionDock()->actionModel();
                QVERIFY(!model->setData(task.siblingAtColumn(KyTaskColumns::ColName),
                                        QStringLiteral("Dig") + QChar(0xD800)));
            };
        } else if (origin == QLatin1String("main window, a list's marks")) {
            failure = [&] {
                // The list's rows are read; what they show beside their fields is not.
                QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter table nuattachments rename to gone")));
                window.actionDock()->reloadWithFilterApplied(true);
            };
        } else if (origin == QLatin1String("preview")) {
            window.listNavigator()->showTask(task);
            window.windowCommands()->togglePropsWindow();
            NuAttachmentsPreview* preview = window.attachmentsPreview();
            QVERIFY(QTest::qWaitForWindowExposed(preview));
            // The user works in the panel, as a click into it makes it the active window.
            preview->activateWindow();
            QVERIFY(WindowManager::waitUntilActive(preview));
            owner = preview;
            failure = [preview] { preview->openExternalViewerForAttachment(QStringLiteral("A1")); };
        } else if (origin == QLatin1String("inspector")) {
            const QModelIndex row = window.libraryModel()->indexForUID(QStringLiteral("pG"));
            window.libraryTree()->setCurrentIndex(row);
            window.listNavigator()->showRow(row);
            window.windowCommands()->toggleCollectionDetailsEditor();
            NuCollectionDetailsInspector* inspector = window.inspector();
            QVERIFY(WindowManager::waitUntilActive(inspector));
            owner = inspector;
            QVERIFY(TestSql::refuseWrites(tdb.db(), QStringLiteral("nuprojects")));
            failure = [inspector] {
                inspector->ReviewDataChangedForField(QStringLiteral("name"), QStringLiteral("Garden shed"));
            };
        } else if (origin == QLatin1String("print window")) {
            window.action("print")->trigger();
            KyPrintManager* printer = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<KyPrintManager*>(widget); shown && shown->isVisible())
                    printer = shown;
            QVERIFY(printer);
            QVERIFY(WindowManager::waitUntilActive(printer));
            owner = printer;
            failure = [this, printer] {
                QVERIFY(!printer->saveListAsPdf(m_folder + QStringLiteral("/no such folder/Garden.pdf")));
            };
        } else {
            // The real save dialog comes up, takes the name and closes; then the
            // list is written and handed to the desktop, which cannot open it.
            KySaveFileDialog::setRunner([this](QFileDialog& dialog) {
                dialog.setDirectory(m_folder);
                dialog.selectFile(QStringLiteral("Garden list.html"));
                QTimer::singleShot(400, &dialog, [&dialog] { static_cast<QDialog&>(dialog).accept(); });
                static_cast<QDialog&>(dialog).exec();
                return dialog.result() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
            });
            failure = [&window] { window.action("exportList")->trigger(); };
        }

        const Seen seen = watchWhile(failure, owner);
        QCOMPARE(seen.messages, 1);
        QCOMPARE(seen.atOnce, 1);
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.owner.data(), owner);
        QVERIFY2(seen.inFront, qPrintable(seen.inFrontWhy));
        QVERIFY2(seen.desktopPalette, qPrintable(seen.paletteWhy));
        QVERIFY2(seen.whole, qPrintable(seen.wholeWhy));
        QVERIFY2(!seen.screenshot.isEmpty(), "no screenshot written");
        qInfo("screenshot: %s", qPrintable(seen.screenshot));
    }
};

MERIVON_XVFB_TEST_MAIN(TestMessageWindows)
#include "tst_messagewindows.moc"
