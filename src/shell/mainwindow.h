#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "shell/kybadgecounter.h"
#include "shell/kycommandlookup.h"
#include "shell/kydashboardmenu.h"
#include "shell/kydatabasehooks.h"
#include "shell/kydaybreaktimer.h"
#include "shell/kyeditcommands.h"
#include "shell/kyfirstrun.h"
#include "shell/kylibrarycounts.h"
#include "shell/kylistnavigator.h"
#include "shell/kymenustate.h"
#include "shell/kywelcomecommands.h"
#include "shell/kywifisyncservice.h"
#include "shell/kywindowcommands.h"
#include "shell/kywindowdrops.h"
#include "sync/syncserver.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <memory>

class KyAppBadge;
class KyClickHereOverlay;
class KyCloudSyncController;
class KyDropTargetWindow;
class KyHelpViewer;
class KyLockWaitNotice;
class KyImportManager;
class KyOSXSupport;
class KyPrintManager;
class KyTutorialManager;
class KyReadFailureNotice;
class KyUndoHistory;
class KyWriteFailureNotice;
class NuActionDockWidget;
class NuAttachmentsPreview;
class NuCollectionDetailsInspector;
class NuActionTreeWidget;
class NuBonjourBrowser;
class NuProjectDockWidget;
class NuProjectTreeWidget;
class PreferencesDialog;
class ProjectModel;
class QAction;
class QDockWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QShortcut;

// The program's main window: library dock, task list pane, menus, status bar and
// the service objects of sync, printing, import and tutorial. It builds and wires
// them; the work of its commands and slots is done by its controllers (list
// navigation, library counts, badge, day break, menu state, dashboard menu, edit
// commands, database hooks, window commands, drops, first run, WiFi sync), each
// given the panes, services and controllers it uses; what one controller must tell
// another, the window passes on by signal.
class MainWindow : public QMainWindow, public KyWelcomeCommands
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    bool eventFilter(QObject* object, QEvent* event) override;

    bool hasFullScreenSupport() const;

    // The window's geometry without saved settings, on a screen of that size.
    static QRect defaultGeometry(const QSize& screen);
    // That geometry on the screen that holds the window, fitted into its work area
    // and grown to the window's least size.
    QRect firstStartGeometry() const;

    // Companions, for tests.
    NuProjectDockWidget* projectDock() const { return m_projectDock; }
    QDockWidget* projectDockWidget() const { return m_projectDockWidget; }
    NuActionDockWidget* actionDock() const { return m_actionDock; }
    ProjectModel* libraryModel() const;
    NuProjectTreeWidget* libraryTree() const;
    NuActionTreeWidget* taskTree() const;
    NuAttachmentsPreview* attachmentsPreview() const { return m_attachmentsPreview; }
    NuCollectionDetailsInspector* inspector() const { return m_inspector; }
    KyClickHereOverlay* firstRunOverlay() const { return m_firstRun->overlay(); }
    KyDropTargetWindow* dropFrame() const { return m_dropFrame; }
    KyAppBadge* appBadge() const { return m_appBadge; }
    KyOSXSupport* osxSupport() const { return m_osxSupport; }
    KyCloudSyncController* cloudSyncController() const { return m_cloudSyncController; }
    KyImportManager* importManager() const { return m_importManager; }
    KyTutorialManager* tutorialManager() const { return m_tutorialManager; }
    KyPrintManager* printManager() const { return m_printManager; }
    KyHelpViewer* helpViewer() const { return m_helpViewer; }
    // Shows the writes the database refused.
    KyWriteFailureNotice* writeFailureNotice() const { return m_writeFailureNotice; }
    KyLockWaitNotice* lockWaitNotice() const { return m_lockWaitNotice; }
    // Shows the reads the database failed.
    KyReadFailureNotice* readFailureNotice() const { return m_readFailureNotice; }
    SyncServer* syncServer() { return &m_syncServer; }
    NuBonjourBrowser* bonjourBrowser() const { return m_wifiSync->bonjourBrowser(); }
    QList<QPushButton*> statusBarButtons() const { return m_statusButtons; }
    // Attachment files written for viewing; removed when the window closes.
    void addTemporaryFile(const QString& path) { m_temporaryFiles.append(path); }

    // The controllers that do the window's work.
    KyListNavigator* listNavigator() const { return m_listNavigator.get(); }
    KyLibraryCounts* libraryCounts() const { return m_libraryCounts.get(); }
    KyBadgeCounter* badgeCounter() const { return m_badgeCounter.get(); }
    KyDayBreakTimer* dayBreak() const { return m_dayBreak.get(); }
    KyMenuState* menuState() const { return m_menuState.get(); }
    KyDashboardMenu* dashboardMenu() const { return m_dashboardMenu.get(); }
    KyEditCommands* editCommands() const { return m_editCommands.get(); }
    KyDatabaseHooks* databaseHooks() const { return m_databaseHooks.get(); }
    KyFirstRun* firstRun() const { return m_firstRun.get(); }
    KyWindowCommands* windowCommands() const { return m_windowCommands.get(); }
    KyWindowDrops* windowDrops() const { return m_windowDrops.get(); }

    // The window's actions and menus by name (an action's name is its object name);
    // null for a name it does not have.
    QAction* action(const QString& name) const { return m_commands.action(name); }
    QMenu* menu(const QString& name) const { return m_commands.menu(name); }
    QShortcut* minimizeShortcut() const { return m_minimizeShortcut; }

public slots:
    // Window.
    void newWindow();
    void show();
    bool close();
    void quit();
    // Saves what the task row editor, the library's rename editor and the inspector
    // hold, as closing them does.
    void commitOpenEditors();

    // The operations the welcome window asks for, each handed to the controller
    // that does the work.
    void preferences(int preselect = 0) override { m_databaseHooks->preferences(preselect); }
    void import() override { m_windowCommands->import(); }
    void createTutorial(QWidget* parent = nullptr) override { m_firstRun->createTutorial(parent); }
    void showTutorial() override { m_firstRun->showTutorial(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Hides the task editor's pickers (they are windows of their own).
    void closeTaskPickers();
    // Runs once the window has been painted for the first time: what start-up put off
    // until then is made now; "panels made" is printed beside "first paint" once it is.
    void windowPainted();
    // Prints "first paint" for the start-up benchmark once the window has been
    // painted with the list it opened, all of it when the list comes in stages.
    void reportFirstPaint();
    // Each controller given the panes, services and controllers it uses.
    void createControllers();
    // What one controller tells another.
    void connectControllers();
    // The library, the task pane, the inspector and the preview, laid out.
    void createPanes();
    // The drop frame, the network, the day break and the dashboard menu; then the
    // Inbox is shown with the badge's count.
    void showFirstList();
    // Printing, help, import, the tutorial and cloud sync; answers whether this
    // window made the process's cloud sync.
    bool createServices();
    // The release check; an import, the tutorial entries and a cloud sync read the
    // views again.
    void connectServices();
    void createDockWindows();
    // The status bar's buttons; they are wired once the controllers are there.
    void createStatusBar();
    void connectStatusBar();
    void readSettings();
    void writeSettings();
    void createMenuActions();
    void createMenus();
    void createMenuConnections();
    void createToolBars();
    void createUIConnections();

    SyncServer m_syncServer;
    KyCloudSyncController* m_cloudSyncController = nullptr;
    QMenuBar* m_menuBar = nullptr;

private:
    // The actions of the controllers and panes, and the menus.
    KyCommandLookup m_commands;
    QShortcut* m_minimizeShortcut = nullptr;
    KyPrintManager* m_printManager = nullptr;
    KyHelpViewer* m_helpViewer = nullptr;
    bool m_painted = false;
    bool m_reportAtNextPaint = false;
    KyWriteFailureNotice* m_writeFailureNotice = nullptr;
    KyLockWaitNotice* m_lockWaitNotice = nullptr;
    KyReadFailureNotice* m_readFailureNotice = nullptr;
    KyImportManager* m_importManager = nullptr;
    KyTutorialManager* m_tutorialManager = nullptr;
    QStringList m_temporaryFiles;
    NuAttachmentsPreview* m_attachmentsPreview = nullptr;
    NuCollectionDetailsInspector* m_inspector = nullptr;

    KyDropTargetWindow* m_dropFrame = nullptr;
    KyAppBadge* m_appBadge = nullptr;
    KyOSXSupport* m_osxSupport = nullptr;
    NuProjectDockWidget* m_projectDock = nullptr;
    QDockWidget* m_projectDockWidget = nullptr;
    NuActionDockWidget* m_actionDock = nullptr;
    QList<QPushButton*> m_statusButtons;

    // The window's undo records; they outlive the controllers that fill and read them.
    std::unique_ptr<KyUndoHistory> m_undoHistory;
    // They go before the window's widgets, which no longer reach them then.
    std::unique_ptr<KyFirstRun> m_firstRun;
    std::unique_ptr<KyListNavigator> m_listNavigator;
    std::unique_ptr<KyLibraryCounts> m_libraryCounts;
    std::unique_ptr<KyBadgeCounter> m_badgeCounter;
    std::unique_ptr<KyDayBreakTimer> m_dayBreak;
    std::unique_ptr<KyMenuState> m_menuState;
    std::unique_ptr<KyDashboardMenu> m_dashboardMenu;
    std::unique_ptr<KyEditCommands> m_editCommands;
    std::unique_ptr<KyDatabaseHooks> m_databaseHooks;
    std::unique_ptr<KyWindowCommands> m_windowCommands;
    std::unique_ptr<KyWindowDrops> m_windowDrops;
    std::unique_ptr<KyWifiSyncService> m_wifiSync;
};

#endif // MAINWINDOW_H
