#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "storage/undoredoobject.h"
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
class KyUndoHistory;
class KyUpdateManager;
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
class QTimer;
class UndoRedoObject;

// The program's main window: library dock, task list pane, menus, status bar and
// the service objects of sync, printing, import and tutorial.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    bool eventFilter(QObject* object, QEvent* event) override;

    bool hasFullScreenSupport() const;

    // Companions, for the welcome window and tests.
    NuProjectDockWidget* projectDock() const { return m_projectDock; }
    QDockWidget* projectDockWidget() const { return m_projectDockWidget; }
    NuActionDockWidget* actionDock() const { return m_actionDock; }
    NuAttachmentsPreview* attachmentsPreview() const { return m_attachmentsPreview; }
    NuCollectionDetailsInspector* inspector() const { return m_inspector; }
    KyClickHereOverlay* firstRunOverlay() const { return m_firstRunOverlay; }
    bool firstRunOverlayActive() const { return m_showFirstRunOverlay; }
    PreferencesDialog* preferencesDialog() const { return m_preferences; }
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
    SyncServer* syncServer() { return &m_syncServer; }
    NuBonjourBrowser* bonjourBrowser() const { return m_bonjourBrowser; }
    QTimer* dayBreakTimer() const { return m_dayBreakTimer; }
    QList<QPushButton*> statusBarButtons() const { return m_statusButtons; }
    // The undo and redo records, oldest first.
    QList<KyUndoRecord> undoStack() const;
    QList<KyUndoRecord> redoStack() const;
    KyUndoHistory* undoHistory() const { return m_undoHistory.get(); }
    void addTemporaryFile(const QString& path) { m_temporaryFiles.append(path); }

    // The window's geometry without saved settings, on a screen of that size.
    static QRect defaultGeometry(const QSize& screen);

public slots:
    // Window.
    void newWindow();
    void show();
    bool close();
    void quit();

    // Menu state and view commands.
    void reviewSettingsChanged();
    void setItemSorting(int order);
    void viewChangeSortToFlagged();
    void viewChangeSortToPrioritized();
    void viewChangeSortToMostRecent();
    void viewChangeSortToDueNext();
    void viewChangeSortToAlphabetically();
    void viewToggleAIDFilter();
    void viewToggleRescheduleBarTriggered();
    void viewToggleCompletedButtonTriggered();
    void viewToggleCompletedTriggered();
    void filterCompletedRefresh();
    void viewToggleTaskStructureButtonTriggered();
    void viewToggleTaskStructureTriggered();
    void filterTaskStructureRefresh();
    void filterShareRefresh();
    void updateMenuProject();
    void updateMenuEdit();
    void updateLibraryButtons();
    void updateMenuView();

    // Undo, redo and edit commands.
    void gotNewUndoObject(UndoRedoObject* undoObject);
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void duplicate();
    void deleteItem();
    void deselectItem();
    void findItem();

    // List navigation and library counts.
    void goToProject(QString uid);
    void goToInbox();
    void goToProjectDashboard();
    void goToReviewNextSteps();
    void goToReviewNextStepsToday();
    void goToReviewFlagged();
    void goToReviewEverything();
    void goToCompleted();
    void goToTrash();
    void reloadCurrentProjectSelection();
    void projectSelectionChanged(QModelIndex qmi);
    void projectSelectionChanged(QModelIndex qmi, QString uid);
    void projectSelectionChanged(const QModelIndex& current, const QModelIndex& previous);
    void projectDataChanged(QModelIndex qmi, QModelIndex old);
    void itemSelectionChanged(QModelIndex qmi);
    void itemSelectionChanged(QString itemuid);
    void itemCountInCurrentListChanged(QString updatedTasklingUID);
    void itemCountForContextUIDChanged(QString contextUID);
    void itemDateChanged();
    void recountItemsForAllContexts();
    void reloadContexts();

    // Dock badge and day break.
    void setNextDaybreakTimer();
    void dayBreakUpdate();
    void updateAppBadge();

    // Dashboard tile menu.
    void viewChangeProjectDashboardInbox();
    void viewChangeProjectDashboardOverdue();
    void viewChangeProjectDashboardToday();
    void viewChangeProjectDashboardThisWeek();
    void viewChangeProjectDashboardFlagged();
    void viewChangeProjectDashboardSomeday();
    void viewChangeProjectDashboardEverything();
    // Adds or removes the fixed list of a tile code (0 Inbox to 6 Everything).
    void toggleProjectDashboard(int order = -1);
    void loadProjectDashboardMenuFromSettings();

    // Database, reset, sync and protection hooks.
    void databasePreferencesChanged();
    void preferences(int preselect = 0);
    void showCloudSyncPreferences();
    void openViewerForAttachment(QString uid);
    void viewAuthenticateTriggered();
    void resetAllTablesRequested();
    void resetSyncWithPartnerRequested(QString syncPartnerUID, QWidget* confirmDialogAttachedTo);
    void reloadAfterSync();

    // Help, mail, print and window commands.
    void about();
    void closeActiveWindow();
    void togglePropsWindow();
    void toggleCollectionDetailsEditor();
    void import();
    void printPageSetup();
    void print();
    void toggleProjectDock();
    void viewShowFullScreenTriggered();
    void showOnlineManual();
    void showKeyboardShortcuts();
    void openEmailToContactUs();
    void openEmailToRecommendUs();
    void showOnlineSupportSystem();
    void minimizationChanged();
    void attachmentsChangedForUID(QString uid);
    void showWheelMenu();

    // Drops.
    void addNewDropItem(QDropEvent* event, QString uid = QString());

    // First run.
    void reenableFirstRun();
    void disableFirstRun();
    void showWelcomeDialog();
    void createTutorial(QWidget* parent = nullptr);
    void showTutorial();

    // WiFi sync.
    void newSyncConnection();
    void closeSyncConnection();
    void updateBonjourBrowserRecords(const QList<NuBonjourRecord>& list);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Every holder of the library model takes the one the library dock holds now.
    void libraryModelReplaced();
    // Hides the task editor's pickers (they are windows of their own).
    void closeTaskPickers();
    void createDockWindows();
    void createStatusBar();
    void readSettings();
    void writeSettings();
    void createMenuActions();
    void createMenus();
    void createMenuConnections();
    void createToolBars();
    void createUIConnections();
    void registerBonjourService();
    void showInbox();
    // The library, the panels and the list built anew on the database as it is now,
    // the undo records forgotten; in this window, or in every main window.
    void rebuildViewsOnDatabase();
    void rebuildEveryWindow();
    void undoOrRedo(bool redo);
    // Brings the list, the library counts and the badge up to a replayed record.
    void showUndoStep(const KyUndoRecord& record, const QStringList& touchedProjects);
    void selectLibraryRow(int header, int child, const QString& uid = QString());
    ProjectModel* libraryModel() const;
    NuProjectTreeWidget* libraryTree() const;
    NuActionTreeWidget* taskTree() const;

    bool m_showFirstRunOverlay = true;
    NuBonjourBrowser* m_bonjourBrowser = nullptr;
    SyncServer m_syncServer;
    KyCloudSyncController* m_cloudSyncController = nullptr;
    KyUpdateManager* m_updateManager = nullptr;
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
    QTimer* m_dayBreakTimer = nullptr;
    // Copies of the records: they outlive the widgets that made them.
    std::unique_ptr<KyUndoHistory> m_undoHistory;
    KyPrintManager* m_printManager = nullptr;
    KyHelpViewer* m_helpViewer = nullptr;
    KyWriteFailureNotice* m_writeFailureNotice = nullptr;
    KyImportManager* m_importManager = nullptr;
    KyTutorialManager* m_tutorialManager = nullptr;
    QStringList m_temporaryFiles;
    NuAttachmentsPreview* m_attachmentsPreview = nullptr;
    NuCollectionDetailsInspector* m_inspector = nullptr;

    PreferencesDialog* m_preferences = nullptr;
    KyDropTargetWindow* m_dropFrame = nullptr;
    KyAppBadge* m_appBadge = nullptr;
    KyOSXSupport* m_osxSupport = nullptr;
    NuProjectDockWidget* m_projectDock = nullptr;
    QDockWidget* m_projectDockWidget = nullptr;
    NuActionDockWidget* m_actionDock = nullptr;
    KyClickHereOverlay* m_firstRunOverlay = nullptr;
    QList<QPushButton*> m_statusButtons;
    bool m_ownsProcessServices = false;
};

#endif // MAINWINDOW_H
