/*
 * Builds one main window: its panes, services and controllers, the signals between them, and the
 * orderly end of it all. The constructor works in stages that lean on each other, since
 * controllers get raw pointers to panes, services and status bar buttons, and menus need the
 * actions the controllers own. Panes and controllers mostly do not call each other; their signals
 * are joined here, with selections going to the list navigator, undo steps to the edit commands
 * and stored outside changes to the database hooks. Cloud sync and the release check are shared by
 * all windows of the process. Closing commits open editors before anything is saved or closed, and
 * the destructor takes controllers down before the widgets they point to.
 */
#include "shell/mainwindow.h"

#include "library/nulibraryrenamewatcher.h"
#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/kyundohistory.h"
#include "output/kyimportmanager.h"
#include "output/kyprintmanager.h"
#include "output/kytutorialmanager.h"
#include "panels/kyhelpviewer.h"
#include "panels/kywindowplacement.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucollectiondetailsinspector.h"
#include "panels/nupanelhost.h"
#include "platform/kyappbadge.h"
#include "platform/kyosxsupport.h"
#include "preferences/preferencesdialog.h"
#include "shell/kyclickhereoverlay.h"
#include "shell/kydroptargetwindow.h"
#include "shell/kyfrontwindow.h"
#include "shell/kyinstallcheck.h"
#include "shell/kymainwindowactions.h"
#include "shell/kyquitkeys.h"
#include "shell/kywindowcloser.h"
#include "shell/kyreadfailurenotice.h"
#include "shell/kylockwaitnotice.h"
#include "shell/kyuncertainwritenotice.h"
#include "shell/kywritefailurenotice.h"
#include "storage/dbhandler.h"
#include "storage/kyink.h"
#include "storage/undoredoobject.h"
#include "sync/kycloudsynccontroller.h"
#include "sync/kyupdatemanager.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nuprojectdashboardwidget.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkProxyFactory>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>

namespace {
// Services that exist once per process, whatever the number of main windows.
QPointer<KyCloudSyncController> s_cloudSyncController;
QPointer<KyUpdateManager> s_updateManager;

QSqlDatabase masterConnection()
{
    // The second argument opens the connection if it is not open yet. The value returned is a
    // handle, so both docks work on the same named connection.
    QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName(), true);
    return db;
}
}

// ---------------------------------------------------------------------------
// Construction, layout and window settings
// ---------------------------------------------------------------------------

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(nullptr)
    , m_syncServer(nullptr)
{
    Q_UNUSED(parent);
    setWindowTitle(tr("Merivon"));
    // Before the panes read anything: a failed read is shown, never taken for no data.
    m_readFailureNotice = new KyReadFailureNotice(this);

    KyWindowCloser::instance();
    // Made before createPanes(), which connects the trees' Escape signals to the full screen
    // support, and before createControllers(), which hands the badge to its counter. Neither has a
    // parent, so the destructor deletes them.
    m_appBadge = new KyAppBadge(nullptr);
    m_osxSupport = new KyOSXSupport(nullptr);
    m_osxSupport->enableFullScreenSupport(this);

    setUnifiedTitleAndToolBarOnMac(true);
    // This attribute belongs to the whole application, so it covers the menus of other windows
    // too.
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, true);

    // Parentless as on the Mac, but made the window's own bar so that it shows on Linux.
    m_menuBar = new QMenuBar(nullptr);
    m_menuBar->setNativeMenuBar(false);
    setMenuBar(m_menuBar);

    // The order matters from here on. Services come before controllers, which take pointers to
    // them; the status bar comes before controllers because the menu state takes its first two
    // buttons; actions come after controllers because the controllers own them; readSettings()
    // comes after the actions because it sets the check mark of one.
    createPanes();
    const bool newCloudController = createServices();
    createStatusBar();
    createControllers();
    connectControllers();

    createMenuActions();
    createMenus();
    createMenuConnections();
    // The inspector is a window of its own beside this one: Quit reaches the program
    // from it too, as it does from the window it belongs to.
    m_inspector->addAction(action(QStringLiteral("quit")));
    KyQuitKeys::instance()->add(this, action(QStringLiteral("quit")));
    createToolBars();
    connectStatusBar();
    createUIConnections();
    readSettings();

    // Writes the database refused are shown, not only logged.
    m_writeFailureNotice = new KyWriteFailureNotice(this);
    // A command whose read failed and whose write was refused for it tells one sheet.
    m_writeFailureNotice->shareSheetWith(m_readFailureNotice);
    // So is a change the server may have saved or not (its answer was lost).
    new KyUncertainWriteNotice(this);
    // A write that waits for another program's lock keeps the window painted and says so.
    m_lockWaitNotice = new KyLockWaitNotice(this);

    // The first list is read only now, with the failure notices in place to report a bad read and
    // the panes' signals already connected to the navigator and the menus.
    showFirstList();
    connectServices();

    // The window filters its own events, so eventFilter() sees them before the usual handlers do.
    installEventFilter(this);
    // Logging out of the desktop asks the program to save, then ends it, and a quit
    // from outside ends it without closing the windows first: what the editors hold
    // is saved either way.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::commitOpenEditors);
    // A normal close has already committed the editors in closeEvent(), so this often finds
    // nothing open; the commit has to bear being called again.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::commitOpenEditors);

    {
        // Only the window that made the shared controller asks for the start-up sync, and only
        // when the setting is 1. Without the first test, opening a second window would ask for
        // another sync.
        QSettings settings;
        if (newCloudController && settings.value(QStringLiteral("cloudAutoSyncType"), 0).toInt() == 1)
            m_cloudSyncController->requestSyncWithCloud();
    }

    // With the first run's overlay active, this replaces the geometry readSettings() gave. On a
    // 1440 by 900 screen at the origin the wanted rect is 1200 by 700 at (120, 100), before it is
    // fitted to the work area and the smallest size.
    if (m_firstRun->overlayActive()) {
        if (QScreen* holder = screen())
            setGeometry(KyWindowPlacement::fitted(holder->geometry().adjusted(120, 100, -120, -100),
                                                  minimumSizeHint(), holder->availableGeometry()));
    }
}

void MainWindow::createPanes()
{
    // Preview and inspector are children of the window, so Qt deletes them with it. They get the
    // window as master widget before anything is shown in them.
    m_attachmentsPreview = new NuAttachmentsPreview(this);
    m_attachmentsPreview->setMasterWidget(this);
    m_inspector = new NuCollectionDetailsInspector(this);
    m_inspector->setMasterWidget(this);

    // Both docks start without a parent; the dock widget and setCentralWidget() take them over
    // further down, and with that their deletion. They must exist before libraryModel(),
    // libraryTree() or taskTree() is called, as these reach through them.
    m_projectDock = new NuProjectDockWidget(masterConnection(), nullptr);
    m_actionDock = new NuActionDockWidget(masterConnection(), nullptr);
    m_projectDock->setActionTreeWidget(m_actionDock->actionTreeWidget());
    m_inspector->setModel(libraryModel());

    libraryTree()->setAttribute(Qt::WA_MacShowFocusRect, false);
    taskTree()->setAttribute(Qt::WA_MacShowFocusRect, false);

    // A focused tree handles Escape itself and reports it by signal, so the key would not have to
    // reach keyPressEvent() for full screen to end.
    connect(taskTree(), &NuActionTreeWidget::escapePressed, m_osxSupport, &KyOSXSupport::escapeFullScreenMode);
    connect(libraryTree(), &NuProjectTreeWidget::escapePressed, m_osxSupport, &KyOSXSupport::escapeFullScreenMode);

    createDockWindows();
    m_projectDock->setMinimumSize(160, 100);
    // createControllers() puts the first run's overlay on the central widget, so this has to be
    // set by then.
    setCentralWidget(m_actionDock);
}

void MainWindow::showFirstList()
{
    {
        QSettings settings;
        // The proxy choice holds for the whole application. It is made before the release check in
        // connectServices() and before the constructor may ask for a cloud sync, so both start
        // under it.
        if (settings.value(QStringLiteral("networkUseSystemProxy"), 0).toInt() > 0)
            QNetworkProxyFactory::setUseSystemConfiguration(true);
    }

    m_wifiSync->registerBonjourService();
    // When the day begins the timer's signal reaches the badge counter, through the connection
    // made in connectControllers().
    m_dayBreak->setNextDaybreakTimer();

    // The frame is a window without a parent, so that it does not belong to this one; the
    // destructor deletes it by hand.
    m_dropFrame = new KyDropTargetWindow(nullptr);
    m_dropFrame->setMainWidget(this);
    connect(m_dropFrame, &KyDropTargetWindow::newItemDropped, m_windowDrops.get(), &KyWindowDrops::addNewDropItem);
    connect(m_databaseHooks.get(), &KyDatabaseHooks::dropFrameSettingsChanged, m_dropFrame,
            &KyDropTargetWindow::reloadSettings);

    m_menuState->setItemSorting(-1);
    // Loaded once by hand, then again whenever the dashboard reports a change of its settings.
    m_dashboardMenu->loadProjectDashboardMenuFromSettings();
    connect(m_actionDock->projectDashboard(), &NuProjectDashboardWidget::projectDashboardSettingsChanged,
            m_dashboardMenu.get(), &KyDashboardMenu::loadProjectDashboardMenuFromSettings);
    connect(m_actionDock->projectDashboard(), &NuProjectDashboardWidget::goToProjectRequested, m_listNavigator.get(),
            &KyListNavigator::goToProject);

    // Goes last but for the badge: showing a list makes panes and menus react, and what they react
    // through is set up above.
    m_listNavigator->goToInbox();
    // The connected signals only tell of later changes, so the number at start-up has to be asked
    // for.
    m_badgeCounter->updateAppBadge();
}

// Makes the helpers the controllers will be given, and returns true only in the window that
// created the shared cloud controller. The constructor uses that answer to decide on the start-up
// sync. The helpers have no parent and are deleted in the destructor.
bool MainWindow::createServices()
{
    m_printManager = new KyPrintManager(nullptr);
    m_helpViewer = new KyHelpViewer(nullptr);
    m_helpViewer->setMainWidget(this);
    m_importManager = new KyImportManager(nullptr);
    m_tutorialManager = new KyTutorialManager(nullptr);
    // Cloud sync and the release check serve the whole process: the first window
    // makes them, further windows share them.
    bool newCloudController = false;
    // A QPointer turns null when its object is deleted, so this test also holds should the
    // controller ever go before the process does.
    if (!s_cloudSyncController) {
        s_cloudSyncController = new KyCloudSyncController(nullptr);
        newCloudController = true;
    }
    m_cloudSyncController = s_cloudSyncController;
    return newCloudController;
}

// Connects whatever can bring rows in from outside to one reload. It runs for each window, so a
// sync by the shared cloud controller refreshes all open windows, while an import or the tutorial
// refreshes the window whose manager ran it.
void MainWindow::connectServices()
{
    // The release check starts once per process, with the first window to get here; later windows
    // find the manager already made.
    if (!s_updateManager) {
        s_updateManager = new KyUpdateManager(nullptr);
        s_updateManager->autocheckForUpdates();
    }
    connect(m_importManager, &KyImportManager::importCompleted, m_databaseHooks.get(), &KyDatabaseHooks::reloadAfterSync);
    connect(m_tutorialManager, &KyTutorialManager::tutorialEntriesCreated, m_databaseHooks.get(),
            &KyDatabaseHooks::reloadAfterSync);
    connect(m_cloudSyncController, &KyCloudSyncController::cloudSyncCompleted, m_databaseHooks.get(),
            &KyDatabaseHooks::reloadAfterSync);
    // What a failed run stored before it failed shows as well.
    connect(m_cloudSyncController, &KyCloudSyncController::cloudSyncFailed, m_databaseHooks.get(), [this] {
        // The hooks are the connection's context object, so it ends when the destructor resets
        // them. The controller outlives this window, and without that a later failure would run
        // this lambda on a window that is gone.
        if (m_cloudSyncController->storedReceivedRows())
            m_databaseHooks->reloadAfterSync();
    });
}

// Takes the window apart in the reverse direction of its making, roughly: event filter,
// controllers, parentless helpers, and then, in the base classes, the child widgets.
MainWindow::~MainWindow()
{
    // Events that arrive during the teardown would otherwise still be looked at, and a move or a
    // deactivation would reach for the task tree's delegate.
    removeEventFilter(this);
    // The controllers go first: the children about to go (taking the focus with them,
    // the library's tree losing its model after the status bar's buttons) reach no
    // controller then. The preferences window goes with the database hooks. The menu
    // state goes before the controllers whose actions it keeps in step.
    m_menuState.reset();
    m_wifiSync.reset();
    m_windowDrops.reset();
    m_windowCommands.reset();
    m_databaseHooks.reset();
    m_editCommands.reset();
    m_dashboardMenu.reset();
    m_dayBreak.reset();
    m_badgeCounter.reset();
    m_libraryCounts.reset();
    m_listNavigator.reset();
    m_firstRun.reset();
    // These have no parent, so nothing else deletes them. They go after the controllers, which
    // hold raw pointers to them: the window commands to the print, help and import objects, the
    // first run to the tutorial manager, the badge counter to the badge.
    delete m_dropFrame;
    delete m_printManager;
    delete m_helpViewer;
    delete m_importManager;
    delete m_tutorialManager;
    delete m_appBadge;
    delete m_osxSupport;
    // The process-wide cloud sync controller and release checker stay until the end.
}

// Makes the controllers in the order of their dependence: each one is handed raw pointers to
// panes, services and controllers made earlier, none of which may be null or go away before it.
// Moving a block up would pass on a null pointer without any error at the time.
void MainWindow::createControllers()
{
    // First, because the menu state, the edit commands and the database hooks all work on this one
    // history.
    m_undoHistory = std::make_unique<KyUndoHistory>(DBHandler::masterConnectionName());

    m_firstRun = std::make_unique<KyFirstRun>(this, m_tutorialManager);
    m_firstRun->setOverlay(new KyClickHereOverlay(centralWidget()));
    m_libraryCounts = std::make_unique<KyLibraryCounts>(m_projectDock);
    m_badgeCounter = std::make_unique<KyBadgeCounter>(m_appBadge, m_projectDock);
    m_dayBreak = std::make_unique<KyDayBreakTimer>(m_actionDock);

    KyMenuState::Parts menus;
    menus.window = this;
    menus.commands = &m_commands;
    menus.pane = m_actionDock;
    menus.library = m_projectDock;
    menus.fullScreen = m_osxSupport;
    menus.undoHistory = m_undoHistory.get();
    // Positions 0 and 1 are the add and delete buttons, by the order of the table in
    // createStatusBar().
    menus.addButton = m_statusButtons.at(0);
    menus.deleteButton = m_statusButtons.at(1);
    m_menuState = std::make_unique<KyMenuState>(menus);
    m_dashboardMenu = std::make_unique<KyDashboardMenu>(&m_commands, m_actionDock, m_projectDock);

    KyListNavigator::Parts navigation;
    navigation.library = m_projectDock;
    navigation.pane = m_actionDock;
    navigation.inspector = m_inspector;
    navigation.preview = m_attachmentsPreview;
    // The navigator gets the menu state and the dashboard menu, so both are made above it.
    navigation.menuState = m_menuState.get();
    navigation.dashboardMenu = m_dashboardMenu.get();
    m_listNavigator = std::make_unique<KyListNavigator>(navigation);
    m_editCommands =
        std::make_unique<KyEditCommands>(m_undoHistory.get(), m_actionDock, m_projectDock, m_listNavigator.get());

    KyDatabaseHooks::Parts hooks;
    hooks.window = this;
    hooks.pane = m_actionDock;
    hooks.library = m_projectDock;
    hooks.inspector = m_inspector;
    hooks.preview = m_attachmentsPreview;
    hooks.cloud = m_cloudSyncController;
    hooks.undoHistory = m_undoHistory.get();
    hooks.navigator = m_listNavigator.get();
    m_databaseHooks = std::make_unique<KyDatabaseHooks>(hooks);

    KyWindowCommands::Parts commands;
    commands.window = this;
    // Only the address is passed: the set of commands is still empty here and is filled by
    // createMenuActions() and createMenus().
    commands.commands = &m_commands;
    commands.pane = m_actionDock;
    commands.library = m_projectDock;
    commands.libraryDock = m_projectDockWidget;
    commands.preview = m_attachmentsPreview;
    commands.inspector = m_inspector;
    commands.fullScreen = m_osxSupport;
    commands.importManager = m_importManager;
    commands.printManager = m_printManager;
    commands.helpViewer = m_helpViewer;
    m_windowCommands = std::make_unique<KyWindowCommands>(commands);
    m_windowDrops = std::make_unique<KyWindowDrops>(m_actionDock, m_projectDock);
    // The service gets the address of the window's own pointer, which the constructor sets to
    // null, so the window can see what is put there.
    m_wifiSync = std::make_unique<KyWifiSyncService>(this, &m_syncServer);
}

// Joins the controllers to each other. They are connected by the window so that most need not know
// of one another, and it has to happen after createControllers(), since a connection to a null
// object is refused with no more than a warning.
void MainWindow::connectControllers()
{
    KyMenuState* menus = m_menuState.get();
    KyEditCommands* edit = m_editCommands.get();
    KyDatabaseHooks* hooks = m_databaseHooks.get();
    connect(edit, &KyEditCommands::editStateChanged, menus, &KyMenuState::updateMenuEdit);
    connect(m_listNavigator.get(), &KyListNavigator::shownTaskChanged, menus, &KyMenuState::updateMenuEdit);
    connect(m_dayBreak.get(), &KyDayBreakTimer::dayBegan, m_badgeCounter.get(), &KyBadgeCounter::updateAppBadge);
    // Drops join the same undo path as the panes, whose connections are made in
    // createUIConnections().
    connect(m_windowDrops.get(), &KyWindowDrops::undoableActionTriggered, edit, &KyEditCommands::gotNewUndoObject);
    connect(m_windowDrops.get(), &KyWindowDrops::deactivateFirstRun, m_firstRun.get(), &KyFirstRun::disableFirstRun);
    connect(hooks, &KyDatabaseHooks::reviewSettingsChanged, menus, &KyMenuState::reviewSettingsChanged);
    connect(hooks, &KyDatabaseHooks::iconSettingsChanged, m_badgeCounter.get(), &KyBadgeCounter::updateAppBadge);
    // The paths collected this way are deleted in closeEvent().
    connect(hooks, &KyDatabaseHooks::temporaryFileWritten, this, &MainWindow::addTemporaryFile);
    // A finished Wi-Fi sync is treated like a cloud sync: the rows may have changed underneath, so
    // everything is read again.
    connect(m_wifiSync.get(), &KyWifiSyncService::syncConnectionClosed, hooks, &KyDatabaseHooks::reloadAfterSync);
    connect(m_windowCommands.get(), &KyWindowCommands::newWindowRequested, this, &MainWindow::newWindow);
}

// Half the screen in each direction, but at least 1100 by 650, centred and then raised by 60. A
// screen of 2560 by 1440 gives 1280 by 720 at (640, 300); one of 1440 by 900 gives 1100 by 650 at
// (170, 65). The result can be larger than a small screen, which is why firstStartGeometry() fits
// it afterwards.
QRect MainWindow::defaultGeometry(const QSize& screen)
{
    const float W = float(screen.width());
    const float H = float(screen.height());
    const int w = (W / 2.0f >= 1100.0f) ? int(W / 2.0f) : 1100;
    const int h = (H / 2.0f >= 650.0f) ? int(H / 2.0f) : 650;
    const int x = int(W / 2.0f - float(w) / 2.0f);
    int y = int(H / 2.0f - float(h) / 2.0f - 60.0f);
    // Keeps the top edge on the screen: at a height of 768 the sum is 384 - 325 - 60 = -1, which
    // becomes 30.
    if (y < 30)
        y = 30;
    return QRect(x, y, w, h);
}

void MainWindow::createDockWindows()
{
    m_projectDockWidget = new QDockWidget(tr("Projects"), this);
    // saveState() and restoreState() know a dock by its object name; with another name the saved
    // place of the library would no longer be found.
    m_projectDockWidget->setObjectName(QStringLiteral("ProjectsDock"));
    m_projectDockWidget->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_projectDockWidget->setWidget(m_projectDock);
    addDockWidget(Qt::LeftDockWidgetArea, m_projectDockWidget);
    // An empty widget as title bar hides the usual one. Setting a new one does not delete the one
    // before, so that is done here; on a new dock it is null, and deleting null does nothing.
    QWidget* previousTitle = m_projectDockWidget->titleBarWidget();
    m_projectDockWidget->setTitleBarWidget(new QWidget(m_projectDockWidget));
    delete previousTitle;
    m_projectDockWidget->setStyleSheet(QStringLiteral("QTreeView { border-style: none; }"));
}

void MainWindow::createStatusBar()
{
    // Keeps the first button 8 pixels off the window's edge.
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    spacer->setGeometry(0, 0, 8, 19);
    spacer->setMinimumWidth(8);
    spacer->setMinimumHeight(19);
    statusBar()->addWidget(spacer, 0);

    const QString padded = QStringLiteral("border: 1px transparent; padding-top: 2px; padding-bottom: 2px; "
                                          "padding-right: 6px; padding-left: 6px;");
    struct ButtonSpec { const char* icon; QString style; };
    // The order of this table is the order in m_statusButtons, and other methods use the
    // positions: 0 add, 1 delete, 2 wheel menu, 3 inspector, 4 cloud. A button put in between
    // shifts those after it, so createControllers() and connectStatusBar() must change with it.
    const ButtonSpec specs[] = {
        { ":/Pictomill Desktop/build/StatusbarButtonAdd.png",
          QStringLiteral("border: 1px green; padding-top: 2px; padding-bottom: 2px; padding-right: 6px; "
                         "padding-left: 6px;") },
        { ":/Pictomill Desktop/build/StatusbarButtonDel.png", padded },
        { ":/Pictomill Desktop/build/StatusbarButtonWheelMenu.png",
          QStringLiteral("border: 1px transparent; padding-top: 2px; padding-bottom: 2px; padding-right: 3px; "
                         "padding-left: 6px;") },
        { ":/Pictomill Desktop/build/StatusbarButtonInspector.png", padded },
        { ":/Pictomill Desktop/build/StatusbarButtonCloud.png", padded },
    };
    // The pictures are drawn dark for a light bar; on a dark theme's bar they take its text colour.
    const QPalette bar = statusBar()->palette();
    for (const ButtonSpec& spec : specs) {
        // The button keeps the recoloured picture, made from the palette as it is at this moment.
        const QPixmap picture(QString::fromUtf8(spec.icon));
        auto* button = new QPushButton(
            QIcon(KyInk::pictureOn(picture, bar.color(QPalette::Window), bar.color(QPalette::ButtonText))), QString());
        button->setFlat(true);
        button->setStyleSheet(spec.style);
        statusBar()->addWidget(button, 0);
        m_statusButtons.append(button);
    }
    // The wheel menu's button alone gets an icon size of its own, set after the loop has filled
    // the list.
    m_statusButtons.at(2)->setIconSize(QSize(26, 16));
}

// Runs after createControllers(), because three of the buttons act through the window commands and
// the database hooks.
void MainWindow::connectStatusBar()
{
    connect(m_statusButtons.at(0), &QPushButton::clicked, m_projectDock, &NuProjectDockWidget::addCollectionOrContext);
    connect(m_statusButtons.at(1), &QPushButton::clicked, m_projectDock, &NuProjectDockWidget::delSelectedProject);
    connect(m_statusButtons.at(2), &QPushButton::clicked, m_windowCommands.get(), &KyWindowCommands::showWheelMenu);
    connect(m_statusButtons.at(3), &QPushButton::clicked, m_windowCommands.get(),
            &KyWindowCommands::toggleCollectionDetailsEditor);
    connect(m_statusButtons.at(4), &QPushButton::clicked, m_databaseHooks.get(),
            &KyDatabaseHooks::showCloudSyncPreferences);
    // Add and delete act on the current library row; where it takes neither, they are off.
    connect(m_projectDock->projectTreeWidget(), &NuProjectTreeWidget::currentRowChanged, m_menuState.get(),
            &KyMenuState::updateLibraryButtons);
    // No row change has been reported yet, so the state of the two buttons is worked out once
    // here.
    m_menuState->updateLibraryButtons();
}

// Puts back the size, the place and the library's visibility. Saved geometry goes first, then the
// dock state, then the separate visibility flag, which has the last word over what the dock state
// holds.
void MainWindow::readSettings()
{
    QSettings settings;
    if (settings.contains(QStringLiteral("MainWindow/geometry"))) {
        // One saved at another scale, on a screen that is gone, or below the size at
        // which the bars read, gives way to the first start's geometry.
        const QByteArray saved = settings.value(QStringLiteral("MainWindow/geometry")).toByteArray();
        if (!KyWindowPlacement::restore(this, saved, minimumSizeHint()))
            setGeometry(firstStartGeometry());
        // The version 0 has to match the one given to saveState() in writeSettings(); on a
        // mismatch or on empty bytes Qt leaves the layout as it is.
        restoreState(settings.value(QStringLiteral("MainWindow/windowState")).toByteArray(), 0);
    } else {
        setGeometry(firstStartGeometry());
    }
    // Without a saved value the library is shown.
    bool dockVisible = true;
    if (settings.contains(QStringLiteral("MainWindow/projectDock")))
        dockVisible = settings.value(QStringLiteral("MainWindow/projectDock")).toBool();
    m_projectDockWidget->setVisible(dockVisible);
    // The dock was shown or hidden directly and not through the menu, so the entry's check mark
    // has to be set to match.
    action(QStringLiteral("showLibrary"))->setChecked(dockVisible);
}

QRect MainWindow::firstStartGeometry() const
{
    // Stands in when the window has no screen. The available area then stays invalid, and fitting
    // changes only the size, not the place.
    QSize screenSize(1440, 900);
    QRect available;
    if (QScreen* holder = screen()) {
        screenSize = holder->geometry().size();
        available = holder->availableGeometry();
    }
    // Within the desktop's work area (a scaled screen is smaller than its pixels), and
    // no smaller than the bars need.
    return KyWindowPlacement::fitted(defaultGeometry(screenSize), minimumSizeHint(), available);
}

void MainWindow::writeSettings()
{
    // All main windows write the same keys, so the one that is saved last decides how the next
    // start looks.
    QSettings settings;
    settings.setValue(QStringLiteral("MainWindow/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("MainWindow/windowState"), saveState(0));
    // isVisible() is also false when the window around the dock is hidden. This therefore has to
    // run while the window is still on show, as closeEvent() does; later, the library would be
    // stored as hidden.
    settings.setValue(QStringLiteral("MainWindow/projectDock"), m_projectDockWidget->isVisible());
    // Writes to disk at once instead of waiting for the event loop, which may not run again when
    // the program is ending.
    settings.sync();
    qInfo().noquote() << "Settings saved.";
}

void MainWindow::newWindow()
{
    // Offset from this window, not on its saved place, where it would hide behind it.
    auto* window = new MainWindow(nullptr);
    // Nothing else owns it: closed, it goes (start-up deletes only the first window).
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The constructor has already given the window its saved geometry, so this overrides it, and
    // does so before the window is first shown.
    KyFrontWindow::placeBeside(window, this);
    window->show();
    window->raise();
    window->activateWindow();
}

void MainWindow::show()
{
    // QWidget::show() is not virtual: the overlay is laid only when the call is made on a
    // MainWindow, not through a pointer to QWidget or by setVisible().
    QMainWindow::show();
    m_firstRun->layOverWindow();
}

bool MainWindow::close()
{
    return QMainWindow::close();
}

void MainWindow::quit()
{
    m_windowCommands->quit();
}

// Watches the window's own events for two ends: to notice its first paint and to close task
// pickers. It always returns false, so the window still handles the event as usual.
bool MainWindow::eventFilter(QObject* object, QEvent* event)
{
    if (object != this)
        return false;
    // Pickers are windows of their own; they must not stay behind when the window moves.
    // Under X11 presses on the title bar never reach the program, so a move, and the
    // window losing activation to anything but a picker, close them too.
    switch (event->type()) {
    // The first paint starts the delayed part of the start-up through windowPainted(). Later ones
    // matter only when reportFirstPaint() has set the flag while waiting for a long list.
    case QEvent::Paint:
        // Queued: it runs once this paint of the whole window has reached the screen.
        if (!m_painted) {
            m_painted = true;
            QMetaObject::invokeMethod(this, &MainWindow::windowPainted, Qt::QueuedConnection);
        } else if (m_reportAtNextPaint) {
            m_reportAtNextPaint = false;
            QMetaObject::invokeMethod(this, &MainWindow::reportFirstPaint, Qt::QueuedConnection);
        }
        break;
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::Move:
        closeTaskPickers();
        break;
    case QEvent::WindowDeactivate:
        // While the deactivation is being delivered, the window that takes over may not be active
        // yet. The zero timer asks once the event loop is reached again, and is dropped if this
        // window is deleted first.
        QTimer::singleShot(0, this, [this] {
            QWidget* active = QApplication::activeWindow();
            // Opening a picker also deactivates this window, and closing it then would make it
            // vanish as it appears. No active window at all means the user went to another
            // program, so the pickers close. The class is matched by name, so renaming it needs a
            // change here.
            if (isActiveWindow() || (active && active->inherits("NuPickerPopOver")))
                return;
            closeTaskPickers();
        });
        break;
    default:
        break;
    }
    return false;
}

void MainWindow::windowPainted()
{
    // The paint is reported before the deferred panels are loaded, so their cost is not counted in
    // it.
    reportFirstPaint();
    NuPanelHost::loadDeferredPanels([] {
        // Whoever waits for the whole start (the tests that start the program) reads this line.
        if (qEnvironmentVariableIsSet("MERIVON_REPORT_FIRST_PAINT")) {
            std::fputs("panels made\n", stdout);
            std::fflush(stdout);
        }
    });
    // Runs after the call that loads the deferred panels, whose views are passed on here.
    if (KyInstallCheck::requested())
        KyInstallCheck::start(this, m_inspector->view(), m_attachmentsPreview->view(), m_helpViewer);
}

// Prints the line once per process, and only when the environment variable is set. If the list is
// still loading it prints nothing, and waits for a later paint to call it again.
void MainWindow::reportFirstPaint()
{
    // The start-up benchmark times the program up to this line.
    static bool reported = false;
    // Without the variable the matter is marked as settled, so later windows return at once too.
    if (reported || !qEnvironmentVariableIsSet("MERIVON_REPORT_FIRST_PAINT")) {
        reported = true;
        return;
    }
    // A long list's rows are still coming: the user waits for them too.
    ActionModel* model = m_actionDock->actionModel();
    if (model && model->isLoading()) {
        // When loading ends, the flag is set and update() asks for a paint; eventFilter() sees
        // that paint and queues this method again. Without update() there might be no further
        // paint, and the line would never come. The connection serves once, so a later reload does
        // not set the flag again.
        connect(
            model, &ActionModel::loaded, this,
            [this] {
                m_reportAtNextPaint = true;
                update();
            },
            Qt::SingleShotConnection);
        return;
    }
    reported = true;
    std::fputs("first paint\n", stdout);
    // Output to a pipe is buffered, so without the flush a waiting program would get the line
    // late.
    std::fflush(stdout);
}

void MainWindow::closeTaskPickers()
{
    // The delegate is reached by method name, so this code needs no knowledge of its class. One
    // that lacks the method is left alone; the check also avoids the warning Qt prints for a call
    // to an unknown method. The name must stay callable through the meta-object system.
    QAbstractItemDelegate* delegate = taskTree()->itemDelegate();
    if (delegate && delegate->metaObject()->indexOfMethod("closeAllPickers()") >= 0)
        QMetaObject::invokeMethod(delegate, "closeAllPickers");
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Gets here only if the focused widget did not take the key. Escape is used up whether or not
    // the window was in full screen.
    if (event->key() == Qt::Key_Escape) {
        m_osxSupport->escapeFullScreenMode();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    // The first run controller is made partway through the constructor and reset in the
    // destructor, so it can be null here, and the overlay can be missing as well.
    if (KyClickHereOverlay* overlay = m_firstRun ? m_firstRun->overlay() : nullptr)
        overlay->resize(size());
    event->accept();
}

// Saves what is being typed in the task list, the library and the inspector. It is called on
// closing, on logout and on quitting, possibly more than once in a row, and needs the panes to
// exist.
void MainWindow::commitOpenEditors()
{
    taskTree()->prepareModelChange();
    libraryTree()->commitOpenEditor();
    m_inspector->commitEditing();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Before anything closes: the editors' windows go with this one.
    commitOpenEditors();
    // Saved before the close has hidden the window, since the library's visibility could not be
    // read correctly afterwards.
    writeSettings();
    // Preview and inspector are windows of their own beside this one and would otherwise stay on
    // screen.
    m_attachmentsPreview->close();
    m_inspector->close();
    // There may be no preferences window, in which case the pointer is null.
    if (PreferencesDialog* preferences = m_databaseHooks->preferencesDialog())
        preferences->close();
    // A file the user or another program has already deleted is passed over. The list is emptied
    // afterwards, so a second close event finds nothing to do.
    for (const QString& path : std::as_const(m_temporaryFiles)) {
        if (QFile::exists(path))
            QFile::remove(path);
    }
    m_temporaryFiles.clear();
    // Asks the application's other windows to close too, further main windows included; those go
    // through their own closeEvent() and save their editors there.
    QApplication::closeAllWindows();
    event->accept();
}

// Asked of the dock on each call instead of being kept in the window, so there is no second
// pointer to go stale. Like the two methods after it, this works only once createPanes() has made
// the docks.
ProjectModel* MainWindow::libraryModel() const
{
    return m_projectDock->projectModel();
}

NuProjectTreeWidget* MainWindow::libraryTree() const
{
    return m_projectDock->projectTreeWidget();
}

NuActionTreeWidget* MainWindow::taskTree() const
{
    return m_actionDock->actionTreeWidget();
}

bool MainWindow::hasFullScreenSupport() const
{
    return KyOSXSupport::hasFullScreenSupport();
}

// ---------------------------------------------------------------------------
// Menus and actions
// ---------------------------------------------------------------------------

// Every action and menu entry comes from the one table of commands.

void MainWindow::createMenuActions()
{
    // Each controller owns the actions of its commands; the window, those of its panes.
    const QList<KyMainWindowActions::Actions> made = {
        KyMainWindowActions::create(m_actionDock, this),
        KyMainWindowActions::create(m_projectDock, this),
        KyMainWindowActions::create(libraryTree(), this),
        KyMainWindowActions::create(m_editCommands.get(), m_editCommands.get()),
        KyMainWindowActions::create(m_listNavigator.get(), m_listNavigator.get()),
        KyMainWindowActions::create(m_menuState.get(), m_menuState.get()),
        KyMainWindowActions::create(m_dashboardMenu.get(), m_dashboardMenu.get()),
        KyMainWindowActions::create(m_windowCommands.get(), m_windowCommands.get()),
        KyMainWindowActions::create(m_databaseHooks.get(), m_databaseHooks.get()),
        KyMainWindowActions::create(m_firstRun.get(), m_firstRun.get()),
    };
    // Gathers the actions of all owners in one set, so they can be looked up by name whoever owns
    // them. This has to be done before createMenus() and before the constructor asks for the quit
    // action.
    for (const KyMainWindowActions::Actions& actions : made)
        m_commands.addActions(actions);
}

// Walks the table from top to bottom, so its order is the order of the menus. A submenu's row must
// come before the rows that name it as their menu, because the menu is looked up as each row is
// read.
void MainWindow::createMenus()
{
    using Kind = KyMainWindowActions::Kind;
    const bool fullScreen = hasFullScreenSupport();
    for (const KyMainWindowActions::Row& row : KyMainWindowActions::rows()) {
        // Where full screen is not supported, its entries are left out altogether and not shown
        // disabled.
        if (row.fullScreenOnly && !fullScreen)
            continue;
        // A row without a menu belongs to the menu bar itself; the separator and submenu cases
        // below treat a null holder that way.
        QMenu* holder = row.menu ? menu(QLatin1String(row.menu)) : nullptr;
        const QString name = QLatin1String(row.name);
        switch (row.kind) {
        case Kind::Action:
            // Unlike the other two kinds, an action row must name a menu that already exists:
            // there is no branch for the menu bar.
            holder->addAction(action(name));
            break;
        case Kind::Separator:
            if (holder)
                holder->addSeparator();
            else
                m_menuBar->addSeparator();
            break;
        case Kind::Submenu:
            if (!holder) {
                // Registered under its name so that later rows, and createMenuConnections(), can
                // find it.
                m_commands.addMenu(name, m_menuBar->addMenu(tr(row.text)));
            } else if (row.made == KyMainWindowActions::Made::Separately) {
                // This submenu is a child of the window; the one made in the other branch is a
                // child of the menu that holds it.
                auto* submenu = new QMenu(tr(row.text), this);
                holder->addMenu(submenu);
                m_commands.addMenu(name, submenu);
            } else {
                m_commands.addMenu(name, holder->addMenu(tr(row.text)));
            }
            break;
        }
    }
}

void MainWindow::createMenuConnections()
{
    // The window context limits the key to the active window, so with several main windows only
    // that one is minimised.
    m_minimizeShortcut = new QShortcut(QKeySequence(tr("Ctrl+M")), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(m_minimizeShortcut, &QShortcut::activated, this, &QWidget::showMinimized);

    // The entries are brought up to date just before a menu opens, so what they show is right even
    // if no signal told of a change.
    connect(menu(QStringLiteral("edit")), &QMenu::aboutToShow, m_menuState.get(), &KyMenuState::updateMenuEdit);
    connect(menu(QStringLiteral("view")), &QMenu::aboutToShow, m_menuState.get(), &KyMenuState::updateMenuView);
    connect(menu(QStringLiteral("project")), &QMenu::aboutToShow, m_menuState.get(), &KyMenuState::updateMenuProject);
}

void MainWindow::createToolBars()
{
    // The main window has no tool bar.
}

// ---------------------------------------------------------------------------
// Wiring between the main window and its panes
// ---------------------------------------------------------------------------

void MainWindow::createUIConnections()
{
    // Connects the panes to the controllers, so it runs after both exist. The constructor calls it
    // before the first list is shown, so that nothing the panes report about that list is lost.
    NuProjectTreeWidget* library = libraryTree();
    NuActionTreeWidget* tasks = taskTree();
    KyListNavigator* navigator = m_listNavigator.get();
    KyLibraryCounts* counts = m_libraryCounts.get();
    KyMenuState* menus = m_menuState.get();
    KyEditCommands* edit = m_editCommands.get();
    KyWindowCommands* commands = m_windowCommands.get();

    // The Edit entries act on the focus widget, and their keys fire only while enabled:
    // their state follows the focus (back from a question, by Tab or a click).
    connect(qApp, &QApplication::focusChanged, menus, &KyMenuState::updateMenuEdit);

    connect(m_attachmentsPreview, &NuAttachmentsPreview::openViewerForAttachment, m_databaseHooks.get(),
            &KyDatabaseHooks::openViewerForAttachment);
    connect(m_attachmentsPreview, &NuAttachmentsPreview::attachmentsChangedForUID, commands,
            &KyWindowCommands::attachmentsChangedForUID);
    // Undo steps from the library, the task tree, the dashboard and the task pane all go to this
    // one slot, which puts them in the order in which they were made. A new source of changes
    // needs the same connection.
    connect(m_projectDock, &NuProjectDockWidget::undoableActionTriggered, edit, &KyEditCommands::gotNewUndoObject);
    // Both signals are needed: clicked covers the mouse, activated covers opening a row with the
    // Enter key. A single action may send both, so showing the same row twice must do no harm.
    connect(library, &NuProjectTreeWidget::clicked, navigator, &KyListNavigator::showRow);
    connect(library, &NuProjectTreeWidget::activated, navigator, &KyListNavigator::showRow);
    connect(m_projectDock, &NuProjectDockWidget::selectionNeedsRefresh, navigator, &KyListNavigator::showRow);
    connect(library, &NuProjectTreeWidget::toggleQuicklook, commands, &KyWindowCommands::togglePropsWindow);
    connect(library, &NuProjectTreeWidget::emptyTrash, m_projectDock, &NuProjectDockWidget::emptyTrash);
    connect(library, &NuProjectTreeWidget::moveAllCompletedToTrash, m_projectDock,
            &NuProjectDockWidget::moveAllCompletedToTrash);
    connect(library, &NuProjectTreeWidget::delSelectedItem, m_projectDock, &NuProjectDockWidget::delSelectedProject);
    // The shown list paints project and context names it read when it loaded.
    connect(m_projectDock->renameWatcher(), &NuLibraryRenameWatcher::libraryItemRenamed, m_actionDock,
            &NuActionDockWidget::libraryItemRenamed);

    connect(m_actionDock, &NuActionDockWidget::itemSelectionChanged, navigator, &KyListNavigator::showTask);
    // Bound to the model the tree has at this moment, if it has one; a model set later would need
    // a connection of its own.
    if (QAbstractItemModel* shown = tasks->model())
        connect(shown, &QAbstractItemModel::layoutChanged, tasks, &NuActionTreeWidget::forceRefreshOfCurrentIndex);
    connect(tasks, &NuActionTreeWidget::undoableActionTriggered, edit, &KyEditCommands::gotNewUndoObject);
    connect(tasks, &NuActionTreeWidget::clicked, navigator, &KyListNavigator::showTask);
    connect(tasks, &NuActionTreeWidget::activated, navigator, &KyListNavigator::showTask);
    connect(tasks, &NuActionTreeWidget::toggleQuicklook, commands, &KyWindowCommands::togglePropsWindow);
    connect(tasks, &NuActionTreeWidget::contextModelInvalidated, counts, &KyLibraryCounts::reloadContexts);
    connect(tasks, &NuActionTreeWidget::newItemAsAction, m_actionDock, &NuActionDockWidget::addNewItemAsAction);
    connect(tasks, &NuActionTreeWidget::newItemAsInformation, m_actionDock, &NuActionDockWidget::addNewItemAsInformation);
    connect(tasks, &NuActionTreeWidget::newItemAsDecision, m_actionDock, &NuActionDockWidget::addNewItemAsDecision);
    connect(tasks, &NuActionTreeWidget::itemEditorClosed, menus, &KyMenuState::updateMenuEdit);
    connect(tasks, &NuActionTreeWidget::goToProjectRequested, navigator, &KyListNavigator::goToProject);
    NuProjectDashboardWidget* dashboard = m_actionDock->projectDashboard();
    connect(dashboard, &NuProjectDashboardWidget::selectionChanged, navigator, &KyListNavigator::showTaskUID);
    connect(dashboard, &NuProjectDashboardWidget::toggleQuickLookRequested, commands, &KyWindowCommands::togglePropsWindow);
    connect(dashboard, &NuProjectDashboardWidget::undoableActionTriggered, edit, &KyEditCommands::gotNewUndoObject);

    connect(m_actionDock, &NuActionDockWidget::filterCompletedMenuStatusChanged, menus, &KyMenuState::filterCompletedRefresh);
    connect(m_actionDock, &NuActionDockWidget::filterTaskStructureMenuStatusChanged, menus,
            &KyMenuState::filterTaskStructureRefresh);
    connect(m_actionDock, &NuActionDockWidget::filterShareMenuStatusChanged, menus, &KyMenuState::filterShareRefresh);
    connect(m_actionDock, &NuActionDockWidget::addMenuStatusChanged, menus, &KyMenuState::addMenuRefresh);
    // The library's counts, the badge and the date bar follow every committed
    // change through the change feed.
    connect(m_actionDock, &NuActionDockWidget::undoableActionTriggered, edit, &KyEditCommands::gotNewUndoObject);
    // The task pane and the library tree can both ask for this, and the library's dock does the
    // work for either.
    connect(m_actionDock, &NuActionDockWidget::emptyTrash, m_projectDock, &NuProjectDockWidget::emptyTrash);
    connect(m_actionDock, &NuActionDockWidget::moveAllCompletedToTrash, m_projectDock,
            &NuProjectDockWidget::moveAllCompletedToTrash);
    connect(m_actionDock, &NuActionDockWidget::shareTriggered, m_actionDock, &NuActionDockWidget::sendCurrentListByEmail);
    connect(m_actionDock, &NuActionDockWidget::previewTriggered, commands, &KyWindowCommands::togglePropsWindow);
    // Several events can end the first run: this one, a list with tasks in it, or a link dropped
    // on the frame. The slot can therefore be called when the hint is already gone.
    connect(m_actionDock, &NuActionDockWidget::deactivateFirstRun, m_firstRun.get(), &KyFirstRun::disableFirstRun);
    // A user who already has tasks on show (tutorial entries, a full database) needs no hint to add one.
    connect(tasks, &NuActionTreeWidget::shownListHasTasks, m_firstRun.get(), &KyFirstRun::disableFirstRun);
    connect(m_actionDock, &NuActionDockWidget::rescheduleDisplayBarTypeChanged, menus, &KyMenuState::updateMenuView);
    // The signal above tells only of later changes, so the menu takes the bar's present type once
    // by hand.
    menus->rescheduleBarRefresh();
    connect(m_actionDock, &NuActionDockWidget::itemListNeedsReload, navigator,
            &KyListNavigator::reloadCurrentProjectSelection);
    // The pane's own buttons go through the menu state and not straight to the list, so the
    // matching menu entries can follow them.
    connect(m_actionDock, &NuActionDockWidget::toggleCompletedTriggered, menus,
            &KyMenuState::viewToggleCompletedButtonTriggered);
    connect(m_actionDock, &NuActionDockWidget::toggleTaskStructureTriggered, menus,
            &KyMenuState::viewToggleTaskStructureButtonTriggered);
    connect(m_actionDock, &NuActionDockWidget::requestAuthenticationTriggered, m_databaseHooks.get(),
            &KyDatabaseHooks::viewAuthenticateTriggered);
}
