#include "shell/merivonstartup.h"

#include "models/kyheappolicy.h"
#include "models/tasklistthreads.h"
#include "panels/kywindowowner.h"
#include "panels/nupanelhost.h"
#include "platform/kygraphicsdrivers.h"
#include "shell/kydatabaseopener.h"
#include "shell/kydesktopopener.h"
#include "shell/kyfirstrunwelcomewindow.h"
#include "shell/kyterminationsignals.h"
#include "shell/kytransparentsplash.h"
#include "shell/mainwindow.h"
#include "storage/dbhandler.h"
#include "storage/kydebug.h"
#include "storage/kyglobal.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSettings>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {
const int kSplashAlignment = Qt::AlignLeft | Qt::AlignBottom;
}

void MerivonStartup::setApplicationIdentity()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("calverin"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("calverin.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Merivon"));
}

void MerivonStartup::storeInstallationId(QSettings& settings)
{
    if (!settings.contains(QStringLiteral("UUID")))
        settings.setValue(QStringLiteral("UUID"), createUUID());
    settings.sync();
}

int MerivonStartup::incrementOpenCounter(QSettings& settings)
{
    const int counter = settings.value(QStringLiteral("merivonOpenCounter"), 0).toInt();
    settings.setValue(QStringLiteral("merivonOpenCounter"), counter + 1);
    settings.sync();
    return counter;
}

bool MerivonStartup::welcomeWindowDue(QSettings& settings)
{
    if (!settings.contains(QStringLiteral("showFirstRunWelcomeDialog")))
        settings.setValue(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("1"));
    settings.sync();
    return settings.value(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("1")).toInt() == 1;
}

QString MerivonStartup::refusalLine(const QString& database, const QString& reason)
{
    // One line, as desktop programs write theirs: the program, the file, why.
    return QStringLiteral("merivon: %1: %2").arg(database, reason.simplified());
}

bool MerivonStartup::openDatabaseAtStart()
{
    DBHandler* handler = KyDatabaseOpener::dbHandler();
    // The splash is mapped and painted before the database is touched.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QMetaObject::Connection painting = QObject::connect(handler, &DBHandler::waitingForLock, [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    const bool opened = handler->createAndOpenMasterDBConnection();
    QObject::disconnect(painting);
    if (!opened)
        printRefusal(handler->lastErrorText());
    return opened;
}

void MerivonStartup::printRefusal(const QString& reason)
{
    const QString database = QSettings().value(QStringLiteral("prefDBDatabaseName")).toString();
    const QByteArray line = refusalLine(database, reason).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

namespace {

// Before the application object: what the process's threads and contexts read.
void prepareProcess()
{
    // Avahi's compatibility library warns on the terminal at the first service call
    // unless told not to; set before any thread exists that might read the environment.
    if (!qEnvironmentVariableIsSet("AVAHI_COMPAT_NOWARN"))
        qputenv("AVAHI_COMPAT_NOWARN", "1");
    // Before any list is read, and before threads have heaps of their own.
    KyHeapPolicy::install();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void setUpApplication()
{
    MerivonStartup::setApplicationIdentity();
    // The desktop entry names the program to launchers and the badge.
    QGuiApplication::setDesktopFileName(QStringLiteral("merivon"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/merivon.png")));
    // Web pages, mails and files the program opens: a desktop that cannot open one is reported.
    KyDesktopOpener::install();
    // Messages go to the window the user works in; which one that is, is noted from the start.
    KyWindowOwner::watch();
    setApplicationDirPath(QCoreApplication::applicationDirPath());
    const QString base = QCoreApplication::applicationDirPath();
    QCoreApplication::addLibraryPath(base + QStringLiteral("/../PlugIns"));
    QCoreApplication::addLibraryPath(base + QStringLiteral("/../PlugIns/Qt"));
    QCoreApplication::addLibraryPath(base + QStringLiteral("/../PlugIns/Qt/imageformats"));
    kyDebug() << "Running app from: " << base;
    kyDebug() << "Using default Font: " << QApplication::font().toString();
    kyDebug() << "Using libraries at: " << QCoreApplication::libraryPaths();
}

// The main window of this start and the database it shows. A large file's pages are
// checked beside the first reads; a file the check finds damaged is refused as at
// open, and the window is made again without it.
class StartedWindow
{
public:
    explicit StartedWindow(DBHandler* handler)
        : m_handler(handler)
    {
    }

    void openDatabase()
    {
        // Connected before the check begins: the splash handles events while it runs.
        m_checked = QObject::connect(m_handler, &DBHandler::masterIntegrityChecked, qApp, [this] {
            m_checkEnded = true;
            if (m_window && m_window->isVisible())
                takeVerdict();
        });
        // The window shows what it read meanwhile, and writes wait for the verdict.
        m_handler->setIntegrityCheckInBackground(true);
        m_opened = MerivonStartup::openDatabaseAtStart();
        m_handler->setIntegrityCheckInBackground(false);
        m_openError = m_opened ? QString() : m_handler->lastErrorText();
        m_openLocation = m_handler->masterLocationText();
        kyDebug() << (m_opened ? "DB connection created." : "DB connection failed.");
    }

    void makeWindow() { m_window = new MainWindow(nullptr); }

    void show(bool withWelcome)
    {
        m_window->show();
        setFirstRunWelcomeParent(m_window, m_window);
        if (withWelcome)
            showFirstRunWelcomeDialog();
    }

    // A database that failed to open is shown, not only logged; the window stays
    // usable so that another database can be chosen.
    void reportOpen()
    {
        if (!m_opened)
            KyDatabaseOpener::showDatabaseErrorAtStart(m_window, m_openError, m_openLocation);
        else if (m_checkEnded)
            takeVerdict();
    }

    // The window may have been made anew since the start.
    void quit()
    {
        if (m_window)
            m_window->quit();
        else
            QCoreApplication::quit();
    }

    void close()
    {
        QObject::disconnect(m_checked);
        // A check still running ends before the connection and the application go.
        if (m_opened)
            m_handler->confirmMasterIntegrity();
        firstRunWelcomeWindow = nullptr;
        setFirstRunWelcomeParent(nullptr, nullptr);
        delete m_window;
        m_window = nullptr;
        // The models the window let go later, and the list threads' reads and counts on
        // connections of their own, end before the database closes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TaskListThreads::pool()->waitForDone();
    }

private:
    void takeVerdict()
    {
        if (!m_opened || m_handler->confirmMasterIntegrity())
            return;
        // Inside a dialog's own event loop the window cannot go yet; its writes are
        // refused meanwhile.
        if (QThread::currentThread()->loopLevel() > 1) {
            QTimer::singleShot(200, qApp, [this] { takeVerdict(); });
            return;
        }
        m_opened = false;
        m_openError = m_handler->lastErrorText();
        MerivonStartup::printRefusal(m_openError);
        const bool welcomeShown = firstRunWelcomeWindow && firstRunWelcomeWindow->isVisible();
        firstRunWelcomeWindow = nullptr;
        delete m_window;
        // Models the window replaced wait for the event loop to be deleted; they
        // hold the connection, which can only go after them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_handler->closeMasterDBConnection();
        makeWindow();
        show(welcomeShown);
        KyDatabaseOpener::showDatabaseErrorAtStart(m_window, m_openError, m_openLocation);
    }

    DBHandler* m_handler;
    MainWindow* m_window = nullptr;
    QMetaObject::Connection m_checked;
    bool m_opened = false;
    bool m_checkEnded = false;
    QString m_openError;
    QString m_openLocation;
};

} // namespace

int MerivonStartup::run(int argc, char** argv)
{
    prepareProcess();
    // The desktop's SIGTERM, a terminal's SIGHUP and Ctrl+C end the program as
    // Quit does, with the open editors saved. Caught from the start, before the
    // application object (connecting to the display takes the first moments of a
    // start): one that comes while the window is still being made ends the program
    // once it is made, instead of killing it half-way.
    KyTerminationSignals termination;
    QApplication app(argc, argv);
    termination.listen();
    setUpApplication();
    bool endAsked = false;
    std::function<void()> end;
    QObject::connect(&termination, &KyTerminationSignals::received, &app, [&endAsked, &end] {
        endAsked = true;
        if (end)
            end();
    });
#ifdef __SANITIZE_ADDRESS__
    // The leak check at exit comes after the display, and Mesa's driver with it, is gone.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &KyGraphicsDrivers::keepLoaded);
#endif

    auto* splash = new KyTransparentSplash(nullptr);
    splash->setPixmap(QPixmap(QStringLiteral(":/Pictomill Desktop/build/KyMerivonStartup2.png")));
    splash->show();

    splash->showMessage(QCoreApplication::translate("main", "Establishing Database Connections..."),
                        kSplashAlignment, Qt::white);
    StartedWindow started(KyDatabaseOpener::dbHandler());
    started.openDatabase();

    splash->showMessage(QCoreApplication::translate("main", "Loading Ressources..."), kSplashAlignment, Qt::white);
    // The image resources are linked in and registered by the static initialisers.

    auto* settings = new QSettings;
    storeInstallationId(*settings);

    // The web engine's settings are applied when the help viewer makes its first web
    // view: touching them here would start the engine and its helper processes
    // before the window shows.

    splash->showMessage(QCoreApplication::translate("main", "Setting up the main window..."),
                        kSplashAlignment, Qt::white);
    // The QML panels of the windows made now (inspector, preview, pickers, alert) are
    // built once the main window has been painted, or when one is wanted before then.
    NuPanelHost::setDeferring(true);
    started.makeWindow();

    splash->showMessage(QCoreApplication::translate("main", "Loading Modules..."), kSplashAlignment, Qt::white);
    const int counter = incrementOpenCounter(*settings);
    kyDebug() << "appOpenCounter: " << counter;

    started.show(welcomeWindowDue(*settings));
    delete splash;
    started.reportOpen();

    end = [&started] { started.quit(); };
    const int result = endAsked ? 0 : app.exec();
    started.close();
    delete settings;
    // The last connection to the file: SQLite folds the log into it, so that the file
    // alone holds the session (a file that moved gets its log emptied into it).
    KyDatabaseOpener::closeDatabase();
    return result;
}
