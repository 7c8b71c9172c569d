// TEST_LOCKS: xvfb_screen
// TEST_TIMEOUT: 300
// Tasks typed one after another (Ctrl++, the name, Return) through the X server while
// another program holds the database's write lock: the keys given while a new task or
// the name before it waits for the lock wait too, and go into the new task's name once
// it is made. A lock kept until the change is refused makes nothing, and the keys typed
// meanwhile are refused with it: they answer neither the message that says so nor the list.
#include "fixturetree.h"
#include "lockholder.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "windowmanager.h"
#include "xvfbscreen.h"

#include "models/actionmodel.h"
#include "shell/kylistnavigator.h"
#include "shell/kywritefailurenotice.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kymessagebox.h"
#include "widgets/kysearchfield.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Room for a busy machine.
const int kPatience = 30000;

const char* const kFixture = R"(
project Home  uid=pH
  task First  uid=T1
)";

// Tells when all the X server sent the program before a mark has come in: a message of
// our own, sent to the window once the keys are typed, comes in behind them. Input the
// program keeps for later is read by then, and so is input it refuses.
class XMark : public QAbstractNativeEventFilter
{
public:
    explicit XMark(QWidget* window)
        : m_window(window)
    {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        m_connection = x11 ? x11->connection() : nullptr;
        if (m_connection) {
            const QByteArray name("_MERIVON_TEST_MARK");
            xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
                m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr);
            if (atom) {
                m_atom = atom->atom;
                free(atom);
            }
        }
        qApp->installNativeEventFilter(this);
    }
    ~XMark() override { qApp->removeNativeEventFilter(this); }
    XMark(const XMark&) = delete;
    XMark& operator=(const XMark&) = delete;

    bool send()
    {
        if (!m_connection || !m_atom)
            return false;
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = xcb_window_t(m_window->winId());
        message.type = m_atom;
        message.data.data32[0] = uint32_t(++m_sent);
        // No event mask: the server hands it to the window's own program.
        xcb_send_event(m_connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
        return true;
    }
    // Whether the last mark sent has come in.
    bool arrived() const { return m_sent > 0 && m_arrived == m_sent; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (client->type != m_atom)
            return false;
        m_arrived = int(client->data.data32[0]);
        return true;
    }

private:
    QWidget* m_window;
    xcb_connection_t* m_connection = nullptr;
    xcb_atom_t m_atom = 0;
    int m_sent = 0;
    int m_arrived = 0;
};

// Keys typed through the X server from inside the program's own loop (a timer's slot during
// the wait): unlike WindowManager's, this lets the program handle no events before it
// returns, so it takes them in its wait, as it takes a user's.
bool typeMeanwhile(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        fprintf(stderr, "xdotool %s failed: %s\n", qPrintable(arguments.join(QLatin1Char(' '))),
                qPrintable(tool.errorString() + QString::fromLocal8Bit(tool.readAllStandardError())));
        return false;
    }
    return true;
}

QLineEdit* openTitle(NuActionTreeWidget* tree)
{
    for (QLineEdit* edit : tree->viewport()->findChildren<QLineEdit*>(QStringLiteral("titleLineEdit"))) {
        if (edit->isVisible())
            return edit;
    }
    return nullptr;
}

// The names of the tasks the test added, in the order of their names.
QStringList addedNames(QSqlDatabase db)
{
    return TestSql::column(db, QStringLiteral("select name from nuitems where nuprojects_uid=? and uid<>? order by name"),
                           { QStringLiteral("pH"), QStringLiteral("T1") });
}

} // namespace

class TestLockWaitTyping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(WindowManager::running());
    }
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }

    void keysTypedWhileATaskWaitsGoIntoIt_data()
    {
        QTest::addColumn<bool>("nameBefore");   // a task's name is typed before; its Return starts the wait
        QTest::addColumn<bool>("lockGivenBack");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("Ctrl++ waits; its name typed meanwhile")
            << false << true << QStringList{ QStringLiteral("Buy milk") };
        QTest::newRow("Return on a name waits; Ctrl++ and the next name typed meanwhile")
            << true << true << QStringList{ QStringLiteral("Buy milk"), QStringLiteral("Call the plumber") };
        QTest::newRow("Ctrl++ waits until refused; its name typed meanwhile") << false << false << QStringList();
    }
    void keysTypedWhileATaskWaitsGoIntoIt()
    {
        QFETCH(bool, nameBefore);
        QFETCH(bool, lockGivenBack);
        QFETCH(QStringList, stored);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.setGeometry(60, 60, 1000, 650);
        window.listNavigator()->goToProject(QStringLiteral("pH"));
        window.show();
        QVERIFY(WindowManager::waitUntilActive(&window, kPatience));
        NuActionTreeWidget* tree = window.taskTree();
        NuActionDockWidget* pane = window.actionDock();
        QTRY_VERIFY_WITH_TIMEOUT(pane->actionModel() && pane->actionModel()->indexForUID(QStringLiteral("T1")).isValid(),
                                 kPatience);
        tree->setCurrentIndex(pane->actionModel()->indexForUID(QStringLiteral("T1")));
        tree->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(tree->hasFocus(), kPatience);
        XMark mark(&window);

        if (nameBefore) {
            // A task typed as the user does, its name saved by the Return below.
            QVERIFY(WindowManager::pressKey(QStringLiteral("ctrl+plus")));
            QTRY_VERIFY_WITH_TIMEOUT(openTitle(tree) && openTitle(tree)->hasFocus(), kPatience);
            QVERIFY(WindowManager::typeText(QStringLiteral("Call the plumber")));
            QTRY_COMPARE_WITH_TIMEOUT(openTitle(tree)->text(), QStringLiteral("Call the plumber"), kPatience);
        }

        LockHolder other(tdb.sqliteFilePath());
        QVERIFY(other.isHolding());
        auto* note = window.findChild<QWidget*>(QStringLiteral("lockwaitnote"));
        QVERIFY(note);
        auto* refusedLine = note->findChild<QLabel*>(QStringLiteral("lockwaitnoterefused"));
        QVERIFY(refusedLine);
        bool typed = false;
        bool typedOk = false;
        bool typedInTime = false;   // the keys came in while the change waited
        bool refusalSaid = false;
        QString noteText;
        QElapsedTimer clock;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!other.isHolding())
                return;
            if (!typed && note->isVisible()) {
                typed = true;
                noteText = note->findChild<QLabel*>(QStringLiteral("lockwaitnotetext"))->text();
                typedOk = (!nameBefore || typeMeanwhile({ QStringLiteral("key"), QStringLiteral("ctrl+plus") }))
                    && typeMeanwhile({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                       QStringLiteral("Buy milk") })
                    && typeMeanwhile({ QStringLiteral("key"), QStringLiteral("Return") });
                mark.send();
            } else if (typed && !typedInTime && mark.arrived() && note->isVisible()) {
                typedInTime = true;
                refusalSaid = refusedLine->isVisible();
                if (lockGivenBack)
                    other.release();
            }
            // However the window fares, the test goes on.
            if (clock.elapsed() > 60000)
                other.release();
        });
        watch.start();
        clock.start();
        // Return saves the name before, or Ctrl++ makes the task: either waits for the lock.
        QVERIFY(WindowManager::pressKey(nameBefore ? QStringLiteral("Return") : QStringLiteral("ctrl+plus")));
        QTRY_VERIFY_WITH_TIMEOUT(typedInTime || !other.isHolding(), 60000);
        QVERIFY(typedOk);
        QVERIFY2(typedInTime, "the keys did not come in while the change waited");
        // The note says that what is typed is taken after the wait, and nothing was refused.
        QVERIFY2(noteText.contains(QStringLiteral("write lock")), qPrintable(noteText));
        QVERIFY(!refusalSaid);

        if (lockGivenBack) {
            QTRY_COMPARE_WITH_TIMEOUT(addedNames(tdb.db()), stored, kPatience);
            QTRY_VERIFY_WITH_TIMEOUT(!openTitle(tree), kPatience);
            QVERIFY(!window.writeFailureNotice()->messageBox());
        } else {
            // Refused once the wait is over, in a message that names the lock.
            QTRY_VERIFY_WITH_TIMEOUT(window.writeFailureNotice()->messageBox()
                                         && window.writeFailureNotice()->messageBox()->isVisible(),
                                     kPatience);
            other.release();
            KyMessageBox* sheet = window.writeFailureNotice()->messageBox();
            QVERIFY2(sheet->informativeText().contains(QStringLiteral("write lock")),
                     qPrintable(sheet->informativeText()));
            // Whatever the program kept of the keys has come in by a mark sent now.
            QVERIFY(mark.send());
            QTRY_VERIFY_WITH_TIMEOUT(mark.arrived(), kPatience);
            // The keys answered neither the message (Return would close it) nor the list.
            QVERIFY(sheet->isVisible());
            QCOMPARE(addedNames(tdb.db()), stored);
            QVERIFY(!openTitle(tree));
            QVERIFY(pane->searchField()->text().isEmpty());
            QCOMPARE(pane->currentListUID(), QStringLiteral("pH"));
            sheet->accept();
        }
    }
};

MERIVON_XVFB_TEST_MAIN(TestLockWaitTyping)
#include "tst_lockwaittyping.moc"
