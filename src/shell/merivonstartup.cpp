#include "shell/merivonstartup.h"

#include "shell/kyfirstrunwelcomewindow.h"
#include "shell/kytransparentsplash.h"
#include "shell/mainwindow.h"
#include "storage/dbhandler.h"
#include "storage/kydebug.h"
#include "storage/kyglobal.h"
#include "widgets/kymessagebox.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSettings>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

KyFirstRunWelcomeWindow* firstRunWelcomeWindow = nullptr;

namespace {
DBHandler* s_dbHandler = nullptr;
const int kSplashAlignment = Qt::AlignLeft | Qt::AlignBottom;
}

void showFirstRunWelcomeDialog()
{
    if (!firstRunWelcomeWindow)
        return;
    firstRunWelcomeWindow->setVisible(true);
    firstRunWelcomeWindow->raise();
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

void MerivonStartup::configureWebEngine()
{
    // Tiled backing store, site quirks and frame flattening have no counterpart
    // in the current web engine; the rest map one to one.
    QWebEngineSettings* web = QWebEngineProfile::defaultProfile()->settings();
    web->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    web->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    web->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    web->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    web->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
}

DBHandler* MerivonStartup::dbHandler()
{
    if (!s_dbHandler)
        s_dbHandler = new DBHandler(nullptr);
    return s_dbHandler;
}

void MerivonStartup::showDatabaseError(QWidget* parent, const QString& errorText, const QString& location)
{
    auto* box = new KyMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(QCoreApplication::translate("MerivonStartup", "The database could not be opened"));
    QString details = errorText;
    if (!location.isEmpty())
        details += QLatin1String("\n\n")
            + QCoreApplication::translate("MerivonStartup", "Database: %1").arg(location);
    details += QLatin1String("\n\n")
        + QCoreApplication::translate("MerivonStartup",
                                      "Choose another database in Preferences > Storage.");
    box->setInformativeText(details);
    box->setConfirmButton(QCoreApplication::translate("MerivonStartup", "Close"));
    box->open();
}

bool MerivonStartup::reopenDatabase(QWidget* parent)
{
    DBHandler* handler = dbHandler();
    if (handler->createAndOpenMasterDBConnection())
        return true;
    kyDebug() << "DB connection failed.";
    if (parent)
        showDatabaseError(parent, handler->lastErrorText(), handler->masterLocationText());
    return false;
}

int MerivonStartup::run(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    setApplicationIdentity();
    // The desktop entry names the program to launchers and the badge.
    QGuiApplication::setDesktopFileName(QStringLiteral("merivon"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/merivon.png")));
    setApplicationDirPath(QCoreApplication::applicationDirPath());
    const QString base = QCoreApplication::applicationDirPath();
    QCoreApplication::addLibraryPath(base + QStringLiteral("/../PlugIns"));
    QCoreApplication::addLibraryPath(base + QStringLiteral("/../PlugIns/Qt"));
    QCoreApplication::addLibraryPath(base + QStringLiteral("/../PlugIns/Qt/imageformats"));
    kyDebug() << "Running app from: " << base;
    kyDebug() << "Using default Font: " << QApplication::font().toString();
    kyDebug() << "Using libraries at: " << QCoreApplication::libraryPaths();

    auto* splash = new KyTransparentSplash(nullptr);
    splash->setPixmap(QPixmap(QStringLiteral(":/Pictomill Desktop/build/KyMerivonStartup2.png")));
    splash->show();

    splash->showMessage(QCoreApplication::translate("main", "Establishing Database Connections..."),
                        kSplashAlignment, Qt::white);
    DBHandler* handler = dbHandler();
    const bool opened = handler->createAndOpenMasterDBConnection();
    const QString openError = opened ? QString() : handler->lastErrorText();
    const QString openLocation = handler->masterLocationText();
    kyDebug() << (opened ? "DB connection created." : "DB connection failed.");

    splash->showMessage(QCoreApplication::translate("main", "Loading Ressources..."), kSplashAlignment, Qt::white);
    // The image resources are linked in and registered by the static initialisers.

    auto* settings = new QSettings;
    storeInstallationId(*settings);

    configureWebEngine();

    splash->showMessage(QCoreApplication::translate("main", "Setting up the main window..."),
                        kSplashAlignment, Qt::white);
    auto* mainWindow = new MainWindow(nullptr);

    splash->showMessage(QCoreApplication::translate("main", "Loading Modules..."), kSplashAlignment, Qt::white);
    const int counter = incrementOpenCounter(*settings);
    kyDebug() << "appOpenCounter: " << counter;

    mainWindow->show();

    firstRunWelcomeWindow = new KyFirstRunWelcomeWindow(mainWindow);
    if (welcomeWindowDue(*settings))
        showFirstRunWelcomeDialog();

    delete splash;

    // A database that failed to open is shown, not only logged; the window stays
    // usable so that another database can be chosen.
    if (!opened)
        showDatabaseError(mainWindow, openError, openLocation);

    const int result = app.exec();
    firstRunWelcomeWindow = nullptr;
    delete mainWindow;
    delete settings;
    return result;
}
