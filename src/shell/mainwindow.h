#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "shell/kybadgecounter.h"
#include "shell/kydashboardmenu.h"
#include "shell/kydatabasehooks.h"
#include "shell/kydaybreaktimer.h"
#include "shell/kyeditcommands.h"
#include "shell/kyfirstrun.h"
#include "shell/kylibrarycounts.h"
#include "shell/kylistnavigator.h"
#include "shell/kymenustate.h"
#include "shell/kywifisyncservice.h"
#include "shell/kywindowcommands.h"
#include "shell/kywindowdrops.h"
#include "sync/nubonjourrecord.h"
#include "sync/syncserver.h"

#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <memory>

class KyAppBadge;
class KyClickHereOverlay;
class KyCloudSyncController;
class KyDropTargetWindow;
class KyHelpViewer;
class KyImportManager;
class KyOSXSupport;
class KyPrintManager;
class KyTutorialManager;
class KyReadFailureNotice;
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
class QDropEvent;
class QMenu;
class QMenuBar;
class QPushButton;
class QShortcut;
class UndoRedoObject;

// The program's main window: library dock, task list pane, menus, status bar and
// the service objects of sync, printing, import and tutorial. It builds and wires
// them; the work of its commands and slots is done by its controllers (list
// navigation, library counts, badge, day break, menu state, dashboard menu, edit
// commands, database hooks, window commands, drops, first run, WiFi sync).
class MainWindow : public QMainWindow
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

    // Companions, for the controllers, the welcome window and tests.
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
    // Shows the reads the database failed.
    KyReadFailureNotice* readFailureNotice() const { return m_readFailureNotice; }
    SyncServer* syncServer() { return &m_syncServer; }
    NuBonjourBrowser* bonjourBrowser() const { return m_wifiSync->bonjourBrowser(); }
    QList<QPushButton*> statusBarButtons() const { return m_statusButtons; }
    // Attachment files written for viewing; removed when the window closes.
    void addTemporaryFile(const QString& path) { m_temporaryFiles.append(path); }

    // The controllers that do the work of the slots below.
    KyListNavigator* listNavigator() const { return m_listNavigator.get(); }
    KyBadgeCounter* badgeCounter() const { return m_badgeCounter.get(); }
    KyDayBreakTimer* dayBreak() const { return m_dayBreak.get(); }
    KyMenuState* menuState() const { return m_menuState.get(); }
    KyDashboardMenu* dashboardMenu() const { return m_dashboardMenu.get(); }
    KyEditCommands* editCommands() const { return m_editCommands.get(); }
    KyDatabaseHooks* databaseHooks() const { return m_databaseHooks.get(); }
    KyFirstRun* firstRun() const { return m_firstRun.get(); }

public slots:
    // Window.
    void newWindow();
    void show();
    bool close();
    void quit();
    // Saves what the task row editor, the library's rename editor and the inspector
    // hold, as closing them does.
    void commitOpenEditors();

    // The operations of the window by their established names, each handed to the
    // controller that does the work.

    // Menu state and view commands.
    void reviewSettingsChanged() { m_menuState->reviewSettingsChanged(); }
    void setItemSorting(int order) { m_menuState->setItemSorting(order); }
    void viewChangeSortToFlagged() { m_menuState->setItemSorting(0); }
    void viewChangeSortToPrioritized() { m_menuState->setItemSorting(1); }
    void viewChangeSortToMostRecent() { m_menuState->setItemSorting(2); }
    void viewChangeSortToDueNext() { m_menuState->setItemSorting(3); }
    void viewChangeSortToAlphabetically() { m_menuState->setItemSorting(4); }
    void viewToggleAIDFilter() { m_menuState->viewToggleAIDFilter(); }
    void viewToggleRescheduleBarTriggered() { m_menuState->viewToggleRescheduleBarTriggered(); }
    void viewToggleCompletedButtonTriggered() { m_menuState->viewToggleCompletedButtonTriggered(); }
    void viewToggleCompletedTriggered() { m_menuState->viewToggleCompletedTriggered(); }
    void filterCompletedRefresh() { m_menuState->filterCompletedRefresh(); }
    void viewToggleTaskStructureButtonTriggered() { m_menuState->viewToggleTaskStructureButtonTriggered(); }
    void viewToggleTaskStructureTriggered() { m_menuState->viewToggleTaskStructureTriggered(); }
    void filterTaskStructureRefresh() { m_menuState->filterTaskStructureRefresh(); }
    void filterShareRefresh() { m_menuState->filterShareRefresh(); }
    void updateMenuProject() { m_menuState->updateMenuProject(); }
    void updateMenuEdit() { m_menuState->updateMenuEdit(); }
    void updateMenuView() { m_menuState->updateMenuView(); }

    // Undo, redo and edit commands.
    void gotNewUndoObject(UndoRedoObject* undoObject) { m_editCommands->gotNewUndoObject(undoObject); }
    void undo() { m_editCommands->undo(); }
    void redo() { m_editCommands->redo(); }
    void cut() { m_editCommands->cut(); }
    void copy() { m_editCommands->copy(); }
    void paste() { m_editCommands->paste(); }
    void duplicate() { m_editCommands->duplicate(); }
    void deleteItem() { m_editCommands->deleteItem(); }
    void deselectItem() { m_editCommands->deselectItem(); }
    void findItem() { m_editCommands->findItem(); }

    // List navigation and library counts.
    void goToProject(QString uid) { m_listNavigator->goToProject(uid); }
    void goToInbox() { m_listNavigator->goToInbox(); }
    void goToProjectDashboard() { m_listNavigator->goToProjectDashboard(); }
    void goToReviewNextSteps() { m_listNavigator->goToReviewNextSteps(); }
    void goToReviewNextStepsToday() { m_listNavigator->goToReviewNextStepsToday(); }
    void goToReviewFlagged() { m_listNavigator->goToReviewFlagged(); }
    void goToReviewEverything() { m_listNavigator->goToReviewEverything(); }
    void goToCompleted() { m_listNavigator->goToCompleted(); }
    void goToTrash() { m_listNavigator->goToTrash(); }
    void reloadCurrentProjectSelection() { m_listNavigator->reloadCurrentProjectSelection(); }
    void projectSelectionChanged(QModelIndex qmi) { m_listNavigator->showRow(qmi); }
    void projectSelectionChanged(QModelIndex qmi, QString uid) { m_listNavigator->showList(qmi, uid); }
    void projectSelectionChanged(const QModelIndex& current, const QModelIndex&) { m_listNavigator->showRow(current); }
    // The inspector's and the library's status changes need nothing here.
    void projectDataChanged(QModelIndex, QModelIndex) {}
    void itemSelectionChanged(QModelIndex qmi) { m_listNavigator->showTask(qmi); }
    void itemSelectionChanged(QString itemuid) { m_listNavigator->showTaskUID(itemuid); }
    void itemDateChanged() { m_badgeCounter->updateAppBadge(); }
    void reloadContexts() { m_libraryCounts->reloadContexts(); }

    // Dock badge and day break.
    void setNextDaybreakTimer() { m_dayBreak->setNextDaybreakTimer(); }
    void dayBreakUpdate() { m_dayBreak->dayBreakUpdate(); }
    void updateAppBadge() { m_badgeCounter->updateAppBadge(); }

    // Dashboard tile menu.
    void viewChangeProjectDashboardInbox() { m_dashboardMenu->toggleProjectDashboard(0); }
    void viewChangeProjectDashboardOverdue() { m_dashboardMenu->toggleProjectDashboard(1); }
    void viewChangeProjectDashboardToday() { m_dashboardMenu->toggleProjectDashboard(2); }
    void viewChangeProjectDashboardThisWeek() { m_dashboardMenu->toggleProjectDashboard(3); }
    void viewChangeProjectDashboardFlagged() { m_dashboardMenu->toggleProjectDashboard(4); }
    void viewChangeProjectDashboardSomeday() { m_dashboardMenu->toggleProjectDashboard(5); }
    void viewChangeProjectDashboardEverything() { m_dashboardMenu->toggleProjectDashboard(6); }
    // Adds or removes the fixed list of a tile code (0 Inbox to 6 Everything).
    void toggleProjectDashboard(int order = -1) { m_dashboardMenu->toggleProjectDashboard(order); }
    void loadProjectDashboardMenuFromSettings() { m_dashboardMenu->loadProjectDashboardMenuFromSettings(); }

    // Database, reset, sync and protection hooks.
    void databasePreferencesChanged() { m_databaseHooks->databasePreferencesChanged(); }
    void preferences(int preselect = 0) { m_databaseHooks->preferences(preselect); }
    void showCloudSyncPreferences() { m_databaseHooks->showCloudSyncPreferences(); }
    void openViewerForAttachment(QString uid) { m_databaseHooks->openViewerForAttachment(uid); }
    void viewAuthenticateTriggered() { m_databaseHooks->viewAuthenticateTriggered(); }
    void resetAllTablesRequested() { m_databaseHooks->resetAllTablesRequested(); }
    void resetSyncWithPartnerRequested(QString syncPartnerUID, QWidget* confirmDialogAttachedTo)
    {
        m_databaseHooks->resetSyncWithPartnerRequested(syncPartnerUID, confirmDialogAttachedTo);
    }
    void reloadAfterSync() { m_databaseHooks->reloadAfterSync(); }

    // Help, mail, print and window commands.
    void about() { m_windowCommands->about(); }
    void closeActiveWindow() { m_windowCommands->closeActiveWindow(); }
    void togglePropsWindow() { m_windowCommands->togglePropsWindow(); }
    void toggleCollectionDetailsEditor() { m_windowCommands->toggleCollectionDetailsEditor(); }
    void import() { m_windowCommands->import(); }
    void printPageSetup() { m_windowCommands->printPageSetup(); }
    void print() { m_windowCommands->print(); }
    void toggleProjectDock() { m_windowCommands->toggleProjectDock(); }
    void viewShowFullScreenTriggered() { m_windowCommands->viewShowFullScreenTriggered(); }
    void showOnlineManual() { m_windowCommands->showOnlineManual(); }
    void showKeyboardShortcuts() { m_windowCommands->showKeyboardShortcuts(); }
    void openEmailToContactUs() { m_windowCommands->openEmailToContactUs(); }
    void openEmailToRecommendUs() { m_windowCommands->openEmailToRecommendUs(); }
    void showOnlineSupportSystem() { m_windowCommands->showOnlineSupportSystem(); }
    // Minimising needs nothing of the window.
    void minimizationChanged() {}
    void attachmentsChangedForUID(QString uid) { m_windowCommands->attachmentsChangedForUID(uid); }
    void showWheelMenu() { m_windowCommands->showWheelMenuUnder(qobject_cast<QWidget*>(sender())); }

    // Drops.
    void addNewDropItem(QDropEvent* event, QString uid = QString()) { m_windowDrops->addNewDropItem(event, uid); }

    // First run.
    void reenableFirstRun() { m_firstRun->reenableFirstRun(); }
    void disableFirstRun() { m_firstRun->disableFirstRun(); }
    void showWelcomeDialog() { m_firstRun->showWelcomeDialog(); }
    void createTutorial(QWidget* parent = nullptr) { m_firstRun->createTutorial(parent); }
    void showTutorial() { m_firstRun->showTutorial(); }

    // WiFi sync.
    void newSyncConnection() { m_wifiSync->newSyncConnection(); }
    void closeSyncConnection() { m_wifiSync->closeSyncConnection(); }
    void updateBonjourBrowserRecords(const QList<NuBonjourRecord>& list) { m_wifiSync->updateBonjourBrowserRecords(list); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Hides the task editor's pickers (they are windows of their own).
    void closeTaskPickers();
    // Runs once the window has been painted for the first time: what start-up put off
    // until then is made now.
    void windowPainted();
    void createControllers();
    void createDockWindows();
    void createStatusBar();
    void readSettings();
    void writeSettings();
    void createMenuActions();
    void createMenus();
    void createMenuConnections();
    void createToolBars();
    void createUIConnections();
    void registerBonjourService() { m_wifiSync->registerBonjourService(); }

    SyncServer m_syncServer;
    KyCloudSyncController* m_cloudSyncController = nullptr;
    QMenuBar* m_menuBar = nullptr;

public:
    // Menus and actions, read by tests and the menu state slots.
    QMenu* fileMenu = nullptr;
    QMenu* editMenu = nullptr;
    QMenu* projectMenu = nullptr;
    QMenu* statusMenu = nullptr;
    QMenu* itemMenu = nullptr;
    QMenu* shareMenu = nullptr;
    QMenu* viewMenu = nullptr;
    QMenu* aidFilterMenu = nullptr;
    QMenu* sortOrderMenu = nullptr;
    QMenu* projectDashboardMenu = nullptr;
    QMenu* windowMenu = nullptr;
    QMenu* helpMenu = nullptr;
    QMenu* tutorialMenu = nullptr;

    QAction* addTaskAct = nullptr;
    QAction* addActionAct = nullptr;
    QAction* addInformationAct = nullptr;
    QAction* addDecisionAct = nullptr;
    QAction* addProjectAct = nullptr;
    QAction* addContextAct = nullptr;
    QAction* importAct = nullptr;
    QAction* newWindowAct = nullptr;
    QAction* closeWindowAct = nullptr;
    QAction* pageSetupAct = nullptr;
    QAction* printAct = nullptr;
    QAction* quitAct = nullptr;

    QAction* undoAct = nullptr;
    QAction* redoAct = nullptr;
    QAction* cutAct = nullptr;
    QAction* copyAct = nullptr;
    QAction* pasteAct = nullptr;
    QAction* duplicateAct = nullptr;
    QAction* deselectAct = nullptr;
    QAction* deleteAct = nullptr;
    QAction* findAct = nullptr;

    QAction* showLibraryAct = nullptr;
    QAction* goInboxAct = nullptr;
    QAction* goProjectDashboardAct = nullptr;
    QAction* goReviewNextStepsAct = nullptr;
    QAction* goReviewNextStepsTodayAct = nullptr;
    QAction* goReviewFlaggedAct = nullptr;
    QAction* goReviewEverythingAct = nullptr;
    QAction* goCompletedAct = nullptr;
    QAction* goTrashAct = nullptr;
    QAction* showRescheduleBarAct = nullptr;
    QAction* authorizeAct = nullptr;
    QAction* showCompletedAct = nullptr;
    QAction* showStructureAct = nullptr;
    QAction* fullScreenAct = nullptr;

    QAction* dashboardInboxAct = nullptr;
    QAction* dashboardOverdueAct = nullptr;
    QAction* dashboardTodayAct = nullptr;
    QAction* dashboardThisWeekAct = nullptr;
    QAction* dashboardFlaggedAct = nullptr;
    QAction* dashboardSomedayAct = nullptr;
    QAction* dashboardEverythingAct = nullptr;

    QAction* filterActionsAct = nullptr;
    QAction* filterInformationAct = nullptr;
    QAction* filterDecisionsAct = nullptr;

    QAction* sortFlaggedAct = nullptr;
    QAction* sortPrioritizedAct = nullptr;
    QAction* sortMostRecentAct = nullptr;
    QAction* sortDueNextAct = nullptr;
    QAction* sortAlphabeticallyAct = nullptr;

    QAction* flagFolderAct = nullptr;
    QAction* typeProjectAct = nullptr;
    QAction* typeFolderAct = nullptr;
    QAction* typeMeetingAct = nullptr;
    QAction* statusGreenAct = nullptr;
    QAction* statusYellowAct = nullptr;
    QAction* statusRedAct = nullptr;
    QAction* statusActiveAct = nullptr;
    QAction* statusOnHoldAct = nullptr;
    QAction* statusCancelledAct = nullptr;
    QAction* statusCompletedAct = nullptr;
    QAction* addNewProjectAct = nullptr;
    QAction* addNewSubprojectAct = nullptr;

    QAction* moveCompletedToTrashAct = nullptr;
    QAction* emptyTrashAct = nullptr;

    QAction* sendItemAct = nullptr;
    QAction* sendListAct = nullptr;
    QAction* exportListAct = nullptr;

    QAction* previewAct = nullptr;

    QAction* aboutAct = nullptr;
    QAction* showWelcomeAct = nullptr;
    QAction* onlineManualAct = nullptr;
    QAction* keyboardShortcutsAct = nullptr;
    QAction* onlineSupportAct = nullptr;
    QAction* contactUsAct = nullptr;
    QAction* recommendAct = nullptr;
    QAction* preferencesAct = nullptr;
    QAction* createTutorialAct = nullptr;
    QAction* showTutorialAct = nullptr;

    QShortcut* minimizeShortcut = nullptr;

private:
    KyPrintManager* m_printManager = nullptr;
    KyHelpViewer* m_helpViewer = nullptr;
    bool m_painted = false;
    KyWriteFailureNotice* m_writeFailureNotice = nullptr;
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
