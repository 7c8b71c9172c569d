#include "shell/mainwindow.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "output/kyimportmanager.h"
#include "output/kyprintmanager.h"
#include "output/kysendmessage.h"
#include "panels/kyhelpviewer.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucollectiondetailsinspector.h"
#include "shell/kyattachmentopener.h"
#include "output/kytutorialmanager.h"
#include "platform/kyappbadge.h"
#include "platform/kyosxsupport.h"
#include "preferences/cloudpage.h"
#include "preferences/kyauthenticatedialog.h"
#include "preferences/preferencesdialog.h"
#include "shell/kyaboutdialog.h"
#include "shell/kyclickhereoverlay.h"
#include "shell/kydaybreak.h"
#include "shell/kydroptargetwindow.h"
#include "shell/nudesktopinfoviewer.h"
#include "shell/kywindowcloser.h"
#include "shell/kywritefailurenotice.h"
#include "shell/merivonstartup.h"
#include "storage/dbhandler.h"
#include "storage/kyclock.h"
#include "storage/kydebug.h"
#include "storage/undoredoobject.h"
#include "sync/kycloudsynccontroller.h"
#include "sync/kyupdatemanager.h"
#include "sync/nubonjourbrowser.h"
#include "sync/nubonjourregistrar.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nuprojectdashboardwidget.h"
#include "widgets/kysearchfield.h"
#include "widgets/kydragpayload.h"
#include "storage/kylistids.h"

#include <QHostInfo>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QWindow>
#include <QDockWidget>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QNetworkProxyFactory>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

namespace {
const QString kMaster = QStringLiteral("MASTER");
const QString kDashboardUID = QString(KyListIds::ProjectDashboard);

// Services that exist once per process, whatever the number of main windows.
QPointer<MainWindow> s_serviceWindow;
QPointer<KyCloudSyncController> s_cloudSyncController;
QPointer<KyUpdateManager> s_updateManager;

QSqlDatabase masterConnection()
{
    QSqlDatabase db = QSqlDatabase::database(kMaster, true);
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

    m_preferences = nullptr;
    {
        QSettings settings;
        m_showFirstRunOverlay = !settings.contains(QStringLiteral("firstRunDialogDisabled"));
    }

    KyWindowCloser::instance();
    m_appBadge = new KyAppBadge(nullptr);
    m_osxSupport = new KyOSXSupport(nullptr);
    m_osxSupport->enableFullScreenSupport(this);

    setUnifiedTitleAndToolBarOnMac(true);
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, true);

    // Parentless as on the Mac, but made the window's own bar so that it shows on Linux.
    m_menuBar = new QMenuBar(nullptr);
    m_menuBar->setNativeMenuBar(false);
    setMenuBar(m_menuBar);

    m_attachmentsPreview = new NuAttachmentsPreview(this);
    m_attachmentsPreview->setMasterWidget(this);
    m_inspector = new NuCollectionDetailsInspector(this);
    m_inspector->setMasterWidget(this);

    m_projectDock = new NuProjectDockWidget(masterConnection(), nullptr);
    m_actionDock = new NuActionDockWidget(masterConnection(), nullptr);
    m_projectDock->setActionTreeWidget(m_actionDock->actionTreeWidget());
    m_inspector->setModel(libraryModel());

    libraryTree()->setAttribute(Qt::WA_MacShowFocusRect, false);
    taskTree()->setAttribute(Qt::WA_MacShowFocusRect, false);

    connect(taskTree(), &NuActionTreeWidget::escapePressed, m_osxSupport, &KyOSXSupport::escapeFullScreenMode);
    connect(libraryTree(), &NuProjectTreeWidget::escapePressed, m_osxSupport, &KyOSXSupport::escapeFullScreenMode);

    createDockWindows();
    m_projectDock->setMinimumSize(160, 100);
    setCentralWidget(m_actionDock);

    m_firstRunOverlay = new KyClickHereOverlay(centralWidget());
    m_firstRunOverlay->setVisible(m_showFirstRunOverlay);

    createMenuActions();
    createMenus();
    createMenuConnections();
    createToolBars();
    createStatusBar();
    createUIConnections();
    readSettings();

    // Writes the database refused are shown, not only logged.
    m_writeFailureNotice = new KyWriteFailureNotice(this);

    {
        QSettings settings;
        if (settings.value(QStringLiteral("networkUseSystemProxy"), 0).toInt() > 0)
            QNetworkProxyFactory::setUseSystemConfiguration(true);
    }

    registerBonjourService();
    setNextDaybreakTimer();

    m_dropFrame = new KyDropTargetWindow(nullptr);
    m_dropFrame->setMainWidget(this);
    connect(m_dropFrame, &KyDropTargetWindow::newItemDropped, this, &MainWindow::addNewDropItem);

    setItemSorting(-1);
    loadProjectDashboardMenuFromSettings();
    connect(m_actionDock->projectDashboard(), &NuProjectDashboardWidget::projectDashboardSettingsChanged, this,
            &MainWindow::loadProjectDashboardMenuFromSettings);
    connect(m_actionDock->projectDashboard(), &NuProjectDashboardWidget::goToProjectRequested, this,
            &MainWindow::goToProject);

    goToInbox();
    updateAppBadge();

    // The release check and cloud sync serve the whole process: the first window
    // makes them, further windows share them.
    if (!s_updateManager) {
        s_updateManager = new KyUpdateManager(nullptr);
        s_updateManager->autocheckForUpdates();
    }
    m_updateManager = s_updateManager;

    m_printManager = new KyPrintManager(nullptr);
    m_helpViewer = new KyHelpViewer(nullptr);

    m_importManager = new KyImportManager(nullptr);
    connect(m_importManager, &KyImportManager::importCompleted, this, &MainWindow::reloadAfterSync);
    m_tutorialManager = new KyTutorialManager(nullptr);
    connect(m_tutorialManager, &KyTutorialManager::tutorialEntriesCreated, this, &MainWindow::reloadAfterSync);
    bool newCloudController = false;
    if (!s_cloudSyncController) {
        s_cloudSyncController = new KyCloudSyncController(nullptr);
        newCloudController = true;
    }
    m_cloudSyncController = s_cloudSyncController;
    connect(m_cloudSyncController, &KyCloudSyncController::cloudSyncCompleted, this, &MainWindow::reloadAfterSync);

    installEventFilter(this);

    {
        QSettings settings;
        if (newCloudController && settings.value(QStringLiteral("cloudAutoSyncType"), 0).toInt() == 1)
            m_cloudSyncController->requestSyncWithCloud();
    }

    if (m_showFirstRunOverlay) {
        if (QScreen* holder = screen())
            setGeometry(holder->geometry().adjusted(120, 100, -120, -100));
    }
}

MainWindow::~MainWindow()
{
    removeEventFilter(this);
    delete m_preferences;
    delete m_dropFrame;
    delete m_printManager;
    delete m_helpViewer;
    delete m_importManager;
    delete m_tutorialManager;
    delete m_appBadge;
    delete m_osxSupport;
    // The process-wide cloud sync controller and release checker stay until the end.
}

QRect MainWindow::defaultGeometry(const QSize& screen)
{
    const float W = float(screen.width());
    const float H = float(screen.height());
    const int w = (W / 2.0f >= 1100.0f) ? int(W / 2.0f) : 1100;
    const int h = (H / 2.0f >= 650.0f) ? int(H / 2.0f) : 650;
    const int x = int(W / 2.0f - float(w) / 2.0f);
    int y = int(H / 2.0f - float(h) / 2.0f - 60.0f);
    if (y < 30)
        y = 30;
    return QRect(x, y, w, h);
}

void MainWindow::createDockWindows()
{
    m_projectDockWidget = new QDockWidget(tr("Projects"), this);
    m_projectDockWidget->setObjectName(QStringLiteral("ProjectsDock"));
    m_projectDockWidget->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_projectDockWidget->setWidget(m_projectDock);
    addDockWidget(Qt::LeftDockWidgetArea, m_projectDockWidget);
    QWidget* previousTitle = m_projectDockWidget->titleBarWidget();
    m_projectDockWidget->setTitleBarWidget(new QWidget(m_projectDockWidget));
    delete previousTitle;
    m_projectDockWidget->setStyleSheet(QStringLiteral("QTreeView { border-style: none; }"));
}

void MainWindow::createStatusBar()
{
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    spacer->setGeometry(0, 0, 8, 19);
    spacer->setMinimumWidth(8);
    spacer->setMinimumHeight(19);
    statusBar()->addWidget(spacer, 0);

    const QString padded = QStringLiteral("border: 1px transparent; padding-top: 2px; padding-bottom: 2px; "
                                          "padding-right: 6px; padding-left: 6px;");
    struct ButtonSpec { const char* icon; QString style; };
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
    for (const ButtonSpec& spec : specs) {
        auto* button = new QPushButton(QIcon(QString::fromUtf8(spec.icon)), QString());
        button->setFlat(true);
        button->setStyleSheet(spec.style);
        statusBar()->addWidget(button, 0);
        m_statusButtons.append(button);
    }
    m_statusButtons.at(2)->setIconSize(QSize(26, 16));
    connect(m_statusButtons.at(0), &QPushButton::clicked, m_projectDock, &NuProjectDockWidget::addCollectionOrContext);
    connect(m_statusButtons.at(1), &QPushButton::clicked, m_projectDock, &NuProjectDockWidget::delSelectedProject);
    connect(m_statusButtons.at(2), &QPushButton::clicked, this, &MainWindow::showWheelMenu);
    connect(m_statusButtons.at(3), &QPushButton::clicked, this, &MainWindow::toggleCollectionDetailsEditor);
    connect(m_statusButtons.at(4), &QPushButton::clicked, this, &MainWindow::showCloudSyncPreferences);
}

void MainWindow::readSettings()
{
    QSettings settings;
    if (settings.contains(QStringLiteral("MainWindow/geometry"))) {
        restoreGeometry(settings.value(QStringLiteral("MainWindow/geometry")).toByteArray());
        restoreState(settings.value(QStringLiteral("MainWindow/windowState")).toByteArray(), 0);
    } else {
        QSize screenSize(1440, 900);
        if (QScreen* holder = screen())
            screenSize = holder->geometry().size();
        setGeometry(defaultGeometry(screenSize));
    }
    bool dockVisible = true;
    if (settings.contains(QStringLiteral("MainWindow/projectDock")))
        dockVisible = settings.value(QStringLiteral("MainWindow/projectDock")).toBool();
    m_projectDockWidget->setVisible(dockVisible);
    showLibraryAct->setChecked(dockVisible);
}

void MainWindow::writeSettings()
{
    QSettings settings;
    settings.setValue(QStringLiteral("MainWindow/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("MainWindow/windowState"), saveState(0));
    settings.setValue(QStringLiteral("MainWindow/projectDock"), m_projectDockWidget->isVisible());
    settings.sync();
    qInfo().noquote() << "Settings saved.";
}

void MainWindow::newWindow()
{
    auto* window = new MainWindow(nullptr);
    window->show();
}

void MainWindow::show()
{
    QMainWindow::show();
    m_firstRunOverlay->setVisible(m_showFirstRunOverlay);
    m_firstRunOverlay->setGeometry(0, 0, width(), height());
    m_firstRunOverlay->repaint();
}

bool MainWindow::close()
{
    return QMainWindow::close();
}

void MainWindow::quit()
{
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

bool MainWindow::eventFilter(QObject* object, QEvent* event)
{
    if (object != this)
        return false;
    // Pickers are windows of their own; they must not stay behind when the window moves.
    // Under X11 presses on the title bar never reach the program, so a move, and the
    // window losing activation to anything but a picker, close them too.
    switch (event->type()) {
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::Move:
        closeTaskPickers();
        break;
    case QEvent::WindowDeactivate:
        QTimer::singleShot(0, this, [this] {
            QWidget* active = QApplication::activeWindow();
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

void MainWindow::closeTaskPickers()
{
    QAbstractItemDelegate* delegate = taskTree()->itemDelegate();
    if (delegate && delegate->metaObject()->indexOfMethod("closeAllPickers()") >= 0)
        QMetaObject::invokeMethod(delegate, "closeAllPickers");
}

void MainWindow::libraryModelReplaced()
{
    m_inspector->setModel(libraryModel());
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_osxSupport->escapeFullScreenMode();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    if (m_firstRunOverlay)
        m_firstRunOverlay->resize(size());
    event->accept();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    writeSettings();
    m_attachmentsPreview->close();
    m_inspector->close();
    if (m_preferences)
        m_preferences->close();
    for (const QString& path : std::as_const(m_temporaryFiles)) {
        if (QFile::exists(path))
            QFile::remove(path);
    }
    m_temporaryFiles.clear();
    QApplication::closeAllWindows();
    event->accept();
}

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

namespace {
QAction* makeAction(QObject* parent, const QString& text, const QKeySequence& shortcut, const QString& icon,
                    const QString& iconText, const QString& statusTip)
{
    auto* action = new QAction(text, parent);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    if (!icon.isEmpty())
        action->setIcon(QIcon(icon));
    if (!iconText.isEmpty())
        action->setIconText(iconText);
    action->setStatusTip(statusTip);
    return action;
}

QAction* makeCheckable(QAction* action, bool checked)
{
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}
}

void MainWindow::createMenuActions()
{
    const QKeySequence none;
    // File
    addTaskAct = makeAction(this, tr("&Add Task"), QKeySequence(tr("Ctrl++")),
                            QStringLiteral(":/Pictomill Desktop/build/RibbonButtonAddAction32px.png"), tr("Task"),
                            tr("Adds a new Task to the currently selected Collection. Task type is derived from the Project Defaults"));
    addActionAct = makeAction(this, tr("&Add Action"), none,
                              QStringLiteral(":/Pictomill Desktop/build/RibbonButtonAddAction32px.png"), tr("Action"),
                              tr("Adds a new Action Item to the currently selected Collection"));
    addInformationAct = makeAction(this, tr("&Add Information"), none,
                                   QStringLiteral(":/Pictomill Desktop/build/RibbonButtonAddInformation16px.png"),
                                   tr("Information"), tr("Adds a new Information Item to the currently selected Collection"));
    addDecisionAct = makeAction(this, tr("&Add Decision"), none,
                                QStringLiteral(":/Pictomill Desktop/build/RibbonButtonAddDecision16px.png"),
                                tr("Decision"), tr("Adds a new Decision Item to the currently selected Collection"));
    addProjectAct = makeAction(this, tr("Add &Project"), QKeySequence(tr("Ctrl+Shift+N")),
                               QStringLiteral(":icons2/FolderIconMonoProject22.png"), QString(), tr("Create a new Project"));
    addContextAct = makeAction(this, tr("Add &Context"), QKeySequence(tr("Alt+Ctrl+Shift+N")),
                               QStringLiteral(":icons2/ContextProjectBarIcon22px.png"), QString(), tr("Create a new Context"));
    importAct = makeAction(this, tr("Import..."), QKeySequence(tr("Ctrl+Alt+I")),
                           QStringLiteral(":icons2/crystal/png/32x32/actions/db_comit.png"), QString(),
                           tr("Import Tasks and Projects from other Applications"));
    newWindowAct = makeAction(this, tr("&New Window"), QKeySequence(QKeySequence::New), QString(), tr("New Window"),
                              tr("Create a new Taskling Window"));
    closeWindowAct = makeAction(this, tr("Close Window"), QKeySequence(tr("Ctrl+W")), QString(), QString(), tr("Close"));
    pageSetupAct = makeAction(this, tr("&Page Setup..."), QKeySequence(tr("Ctrl+Shift+P")),
                              QStringLiteral(":/Pictomill Desktop/DocumentPrintPageSetup32px.png"), tr("Page Setup"),
                              tr("Show Page Setup dialog to configure Print output"));
    printAct = makeAction(this, tr("&Print..."), QKeySequence(QKeySequence::Print),
                          QStringLiteral(":/icons2/crystal/png/32x32/actions/document-print.png"), tr("Print"),
                          tr("Print current List"));
    quitAct = makeAction(this, tr("&Quit"), QKeySequence(tr("Ctrl+Q")), QString(), QString(), tr("Quit the Application"));

    // Edit
    undoAct = makeAction(this, tr("&Undo"), QKeySequence(QKeySequence::Undo), QStringLiteral(":/res/smallUndo.png"),
                         QString(), tr("Undo last action"));
    redoAct = makeAction(this, tr("&Redo"), QKeySequence(QKeySequence::Redo), QStringLiteral(":/res/smallRedo.png"),
                         QString(), tr("Redo last undone action"));
    cutAct = makeAction(this, tr("&Cut"), QKeySequence(QKeySequence::Cut),
                        QStringLiteral(":/icons2/crystal_clear/png/16x16/actions/edit-cut.png"), QString(),
                        tr("Cut current selection to Pasteboard"));
    copyAct = makeAction(this, tr("&Copy"), QKeySequence(QKeySequence::Copy),
                         QStringLiteral(":/icons2/crystal_clear/png/16x16/actions/edit-copy.png"), QString(),
                         tr("Copy current selection to Pasteboard"));
    pasteAct = makeAction(this, tr("&Paste"), QKeySequence(QKeySequence::Paste),
                          QStringLiteral(":/icons2/crystal_clear/png/32x32/actions/edit-paste.png"), QString(),
                          tr("Paste content of Pasteboard"));
    duplicateAct = makeAction(this, tr("&Duplicate"), QKeySequence(tr("Ctrl+Shift++")),
                              QStringLiteral(":/icons2/crystal_clear/png/16x16/actions/document-new.png"), QString(),
                              tr("Duplicate selected item"));
    // On layouts where "+" needs Shift (US), Ctrl+Shift++ arrives as Ctrl++ and adds
    // a task instead, so Duplicate gets a second keystroke that every layout delivers.
    duplicateAct->setShortcuts({ duplicateAct->shortcut(), QKeySequence(tr("Ctrl+Alt+D")) });
    deselectAct = makeAction(this, tr("&Deselect"), QKeySequence(tr("Ctrl+D")),
                             QStringLiteral(":/icons2/crystal/png/16x16/actions/edit-clear.png"), QString(),
                             tr("Deselect the current selection"));
    deleteAct = makeAction(this, tr("&Delete"), QKeySequence(QKeySequence::Delete),
                           QStringLiteral(":/icons2/crystal_clear/png/16x16/actions/edit-delete.png"), QString(),
                           tr("Delete the current selection"));
    findAct = makeAction(this, tr("&Find"), QKeySequence(QKeySequence::Find),
                         QStringLiteral(":icons/06-magnifying-glass.png"), QString(),
                         tr("Activate the Search Field to find entries"));

    // View
    showLibraryAct = makeCheckable(makeAction(this, tr("Show Library"), QKeySequence(tr("Ctrl+0")),
                                              QStringLiteral(":icons2/ProjectDockToggle32px.png"), QString(),
                                              tr("Show/Hide the Library Dock with Focus views, Projects and Contexts")),
                                   true);
    goInboxAct = makeAction(this, tr("&Inbox"), QKeySequence(tr("Ctrl+1")),
                            QStringLiteral(":icons/QuickEntryInboxIconGray22.png"), QString(),
                            tr("Show Inbox in Merivon window"));
    goProjectDashboardAct = makeAction(this, tr("&Project Dashboard"), QKeySequence(tr("Ctrl+2")),
                                       QStringLiteral(":icons2/ListProjectDashboardMono22px.png"), QString(),
                                       tr("Show Project Dashboard in Merivon window"));
    goReviewNextStepsAct = makeAction(this, tr("&Review Next Steps"), QKeySequence(tr("Ctrl+3")),
                                      QStringLiteral(":icons2/ListReviewByDateMono22px.png"), QString(),
                                      tr("Show Review Next Steps in Merivon window"));
    goReviewNextStepsTodayAct = makeAction(this, tr("&Review Next Steps for Today"), QKeySequence(tr("Ctrl+T")),
                                           QStringLiteral(":icons2/ListReviewByDateMono22px.png"), QString(),
                                           tr("Show Today in Review Next Steps view in Merivon window"));
    goReviewFlaggedAct = makeAction(this, tr("&Review Flagged"), QKeySequence(tr("Ctrl+4")),
                                    QStringLiteral(":icons2/ListReviewByFlaggedMono22px.png"), QString(),
                                    tr("Show Review Flagged in Merivon window"));
    goReviewEverythingAct = makeAction(this, tr("&Review Everything"), none,
                                       QStringLiteral(":icons2/ListReviewEverythingMono22px.png"), QString(),
                                       tr("Show Review Everything in Merivon window"));
    goCompletedAct = makeAction(this, tr("&Completed"), QKeySequence(tr("Ctrl+5")),
                                QStringLiteral(":icons/CompletedBoxIcon22.png"), QString(),
                                tr("Show Completed in Merivon window"));
    goTrashAct = makeAction(this, tr("&Trash"), QKeySequence(tr("Ctrl+6")), QStringLiteral(":icons/TrashIcon22.png"),
                            QString(), tr("Show Trash in Merivon window"));
    showRescheduleBarAct = makeCheckable(makeAction(this, tr("&Show Schedule Next Review Bar"),
                                                    QKeySequence(tr("Ctrl+Shift+R")), QString(), QString(),
                                                    tr("Shows the quick reschedule bar below the item list")),
                                         false);
    authorizeAct = makeAction(this, tr("&Authorize..."), QKeySequence(tr("Ctrl+Shift+S")), QString(), QString(),
                              tr("Change Authorization Level"));
    showCompletedAct = makeCheckable(makeAction(this, tr("&Show Completed"), QKeySequence(tr("Ctrl+Shift+C")),
                                                QStringLiteral(":icons2/ActionCheckboxOn32px.png"), QString(),
                                                tr("Shows completed items in current list")),
                                     false);
    showStructureAct = makeCheckable(makeAction(this, tr("&Show Structure"), QKeySequence(tr("Ctrl+Shift+T")),
                                                QStringLiteral(":icons2/ActionStructureOn32px.png"), QString(),
                                                tr("Shows subtasks as structure (indented)")),
                                     true);
    fullScreenAct = makeAction(this, tr("&Enter Full Screen..."), QKeySequence(tr("Ctrl+Shift+F")), QString(),
                               QString(), tr("Show Merivon in Full Screen Mode"));

    // View > Project Dashboard Defaults
    dashboardInboxAct = makeCheckable(makeAction(this, tr("&Inbox"), none, QString(), QString(),
                                                 tr("Toggle Inbox Display in Project Dashboard")), false);
    dashboardOverdueAct = makeCheckable(makeAction(this, tr("&Overdue"), none, QString(), QString(),
                                                   tr("Toggle Display of Overdue List in Project Dashboard")), false);
    dashboardTodayAct = makeCheckable(makeAction(this, tr("&Today"), none, QString(), QString(),
                                                 tr("Toggle Display of Today List in Project Dashboard")), false);
    dashboardThisWeekAct = makeCheckable(makeAction(this, tr("&This Week"), none, QString(), QString(),
                                                    tr("Toggle Display of This Week List in Project Dashboard")), false);
    dashboardFlaggedAct = makeCheckable(makeAction(this, tr("&Flagged"), none, QString(), QString(),
                                                   tr("Toggle Display of Flagged List in Project Dashboard")), false);
    dashboardSomedayAct = makeCheckable(makeAction(this, tr("&Someday"), none, QString(), QString(),
                                                   tr("Toggle Display of Someday List in Project Dashboard")), false);
    dashboardEverythingAct = makeCheckable(makeAction(this, tr("&Everything"), none, QString(), QString(),
                                                      tr("Toggle Display of Everything List in Project Dashboard")), false);

    // View > AID Filter
    filterActionsAct = makeCheckable(makeAction(this, tr("&Filter Actions"), QKeySequence(tr("Ctrl+Shift+A")),
                                                QStringLiteral(":icons2/aid-box-action.png"), QString(),
                                                tr("Hide tasks marked as Actions in current list")), false);
    filterInformationAct = makeCheckable(makeAction(this, tr("&Filter Information"), QKeySequence(tr("Ctrl+Shift+I")),
                                                    QStringLiteral(":icons2/aid-box-information.png"), QString(),
                                                    tr("Hide tasks marked as Information in current list")), false);
    filterDecisionsAct = makeCheckable(makeAction(this, tr("&Filter Decisions"), QKeySequence(tr("Ctrl+Shift+D")),
                                                  QStringLiteral(":icons2/aid-box-decision.png"), QString(),
                                                  tr("Hide tasks marked as Decision in current list")), false);

    // View > Sort Order
    sortFlaggedAct = makeCheckable(makeAction(this, tr("&Flagged"), none, QString(), QString(),
                                              tr("Order item list by Flagged, Priority, Date")), false);
    sortPrioritizedAct = makeCheckable(makeAction(this, tr("&Prioritized"), none, QString(), QString(),
                                                  tr("Order item list by Priority, Date")), false);
    sortMostRecentAct = makeCheckable(makeAction(this, tr("&Most Recent Entries"), none, QString(), QString(),
                                                 tr("Newest entries first")), false);
    sortDueNextAct = makeCheckable(makeAction(this, tr("&Due Next"), none, QString(), QString(),
                                              tr("Order by Due Date descending")), false);
    sortAlphabeticallyAct = makeCheckable(makeAction(this, tr("&Alphabetically"), none, QString(), QString(),
                                                     tr("Order by Alphabet ascending (A-Z)")), false);

    // Project
    flagFolderAct = makeCheckable(makeAction(this, tr("&Flag Folder"), none, QStringLiteral(":icons2/ActionFlagOnSmall32px.png"),
                                             QString(), tr("Flag/Unflag the currently selected Project")), false);
    typeProjectAct = makeCheckable(makeAction(this, tr("&Project"), none, QStringLiteral(":icons2/FolderIconMonoProject22.png"),
                                              QString(), tr("Set the Project Type to Generic Project")), false);
    typeFolderAct = makeCheckable(makeAction(this, tr("&Folder"), none, QStringLiteral(":icons2/FolderIconMonoFolder22.png"),
                                             QString(), tr("Set the Project Type to Generic Folder")), false);
    typeMeetingAct = makeCheckable(makeAction(this, tr("&Meeting"), none, QStringLiteral(":icons2/FolderIconMonoMeeting22.png"),
                                              QString(), tr("Set the Project Type to Meeting")), false);
    statusGreenAct = makeCheckable(makeAction(this, tr("&Green"), none, QString(), QString(),
                                              tr("Set the Project status to Green")), false);
    statusYellowAct = makeCheckable(makeAction(this, tr("&Yellow"), none, QString(), QString(),
                                               tr("Set the Project status to Yellow")), false);
    statusRedAct = makeCheckable(makeAction(this, tr("&Red"), none, QString(), QString(),
                                            tr("Set the Project status to Red")), false);
    statusActiveAct = makeCheckable(makeAction(this, tr("&Active"), none, QStringLiteral(":icons2/FolderIconMonoFolder32px.png"),
                                               QString(), tr("Set the Project run status to Active")), false);
    statusOnHoldAct = makeCheckable(makeAction(this, tr("&On Hold"), none, QStringLiteral(":icons2/RunStatusPause10px.png"),
                                               QString(), tr("Set the Project run status to On Hold")), false);
    statusCancelledAct = makeCheckable(makeAction(this, tr("&Canceled"), none, QStringLiteral(":icons2/RunStatusStop10px.png"),
                                                  QString(), tr("Set the Project run status to Canceled")), false);
    statusCompletedAct = makeCheckable(makeAction(this, tr("&Completed"), none,
                                                  QStringLiteral(":icons2/RunStatusCompleted10px.png"), QString(),
                                                  tr("Set the Project run status to Completed")), false);

    // Item
    moveCompletedToTrashAct = makeAction(this, tr("&Move all Completed to Trash"), none, QString(), QString(),
                                         tr("Moves all completed Items to the trash"));
    emptyTrashAct = makeAction(this, tr("&Empty Trash"), none, QString(), QString(),
                               tr("Removes all entry from the trash permanently"));

    // Share
    sendItemAct = makeAction(this, tr("Send Item By Email..."), none,
                             QStringLiteral(":/icons2/crystal/png/32x32/actions/mail-send.png"), tr("Send Email (Item)"),
                             tr("Sends currently selected Item by Email"));
    sendItemAct->setEnabled(false);
    sendListAct = makeAction(this, tr("Send Task List By Email..."), none,
                             QStringLiteral(":/icons2/crystal/png/32x32/actions/mail-post_to.png"), tr("Send by Email"),
                             tr("Sends currently selected List by Email"));
    exportListAct = makeAction(this, tr("Export Task List..."), none,
                               QStringLiteral(":/icons2/crystal/png/32x32/actions/db_update.png"), tr("Export List"),
                               tr("Exports the currently diplayed Task List to a file"));

    // Window
    previewAct = makeAction(this, tr("&Preview"), none,
                            QStringLiteral(":/Pictomill Desktop/build/RibbonButtonPreview32px.png"), tr("Preview"),
                            tr("Display/Hide Preview for attachments"));

    // Help
    aboutAct = makeAction(this, tr("&About Taskling..."), none, QString(), QString(),
                          tr("Show details about this application"));
    showWelcomeAct = makeAction(this, tr("&Show Welcome Dialog..."), none, QString(), QString(),
                                tr("Shows the Welcome Dialog again"));
    onlineManualAct = makeAction(this, tr("&Show Online Manuals..."), none, QString(), QString(),
                                 tr("Opens the Merivon Online Manual in your default Web Browser"));
    keyboardShortcutsAct = makeAction(this, tr("&Keyboard Shortcuts..."), none, QString(), QString(),
                                      tr("Show Merivon Keyboard Shortcuts"));
    onlineSupportAct = makeAction(this, tr("&Online Support..."), none, QString(), QString(),
                                  tr("Open a support ticket to request free assistance"));
    contactUsAct = makeAction(this, tr("&Contact Us (Email)..."), none, QString(), QString(),
                              tr("Send us an email to report problems or tell us about your ideas and feature requests for Merivon"));
    recommendAct = makeAction(this, tr("&Recommend to Friends (Email)..."), none, QString(), QString(),
                              tr("Send your friends and colleagues an email and tell them about Merivon"));
    preferencesAct = makeAction(this, tr("&Preferences..."), QKeySequence(tr("Ctrl+,")), QString(), QString(),
                                tr("Set Preferences for this application"));
    createTutorialAct = makeAction(this, tr("&Create Tutorial Entries"), none, QString(), QString(),
                                   tr("Creates Projects, Contexts and Tasks for the Tutorial"));
    showTutorialAct = makeAction(this, tr("&Show Intro Tutorial..."), none, QString(), QString(),
                                 tr("Short tutorials to show you the basic features of Merivon (Web)"));
}

void MainWindow::createMenus()
{
    fileMenu = m_menuBar->addMenu(tr("&File"));
    editMenu = m_menuBar->addMenu(tr("&Edit"));
    viewMenu = m_menuBar->addMenu(tr("&View"));
    projectMenu = m_menuBar->addMenu(tr("&Project"));
    itemMenu = m_menuBar->addMenu(tr("&Item"));
    shareMenu = m_menuBar->addMenu(tr("&Share"));
    windowMenu = m_menuBar->addMenu(tr("&Window"));
    m_menuBar->addSeparator();
    helpMenu = m_menuBar->addMenu(tr("&Help"));

    fileMenu->addAction(addTaskAct);
    fileMenu->addAction(addActionAct);
    fileMenu->addAction(addInformationAct);
    fileMenu->addAction(addDecisionAct);
    fileMenu->addSeparator();
    fileMenu->addAction(addProjectAct);
    fileMenu->addAction(addContextAct);
    fileMenu->addSeparator();
    fileMenu->addAction(importAct);
    fileMenu->addSeparator();
    fileMenu->addAction(newWindowAct);
    fileMenu->addAction(closeWindowAct);
    fileMenu->addSeparator();
    fileMenu->addAction(pageSetupAct);
    fileMenu->addAction(printAct);
    fileMenu->addSeparator();
    fileMenu->addAction(quitAct);

    editMenu->addAction(undoAct);
    editMenu->addAction(redoAct);
    editMenu->addSeparator();
    editMenu->addAction(cutAct);
    editMenu->addAction(copyAct);
    editMenu->addAction(pasteAct);
    editMenu->addAction(duplicateAct);
    editMenu->addAction(deselectAct);
    editMenu->addSeparator();
    editMenu->addAction(deleteAct);
    editMenu->addSeparator();
    editMenu->addAction(findAct);

    projectDashboardMenu = new QMenu(tr("&Project Dashboard Defaults"), this);
    projectDashboardMenu->addAction(dashboardInboxAct);
    projectDashboardMenu->addAction(dashboardOverdueAct);
    projectDashboardMenu->addAction(dashboardTodayAct);
    projectDashboardMenu->addAction(dashboardThisWeekAct);
    projectDashboardMenu->addAction(dashboardFlaggedAct);
    projectDashboardMenu->addAction(dashboardSomedayAct);
    projectDashboardMenu->addAction(dashboardEverythingAct);

    aidFilterMenu = new QMenu(tr("&AID Filter"), this);
    aidFilterMenu->addAction(filterActionsAct);
    aidFilterMenu->addAction(filterInformationAct);
    aidFilterMenu->addAction(filterDecisionsAct);

    sortOrderMenu = new QMenu(tr("&Sort Order"), this);
    sortOrderMenu->addAction(sortFlaggedAct);
    sortOrderMenu->addAction(sortPrioritizedAct);
    sortOrderMenu->addAction(sortMostRecentAct);
    sortOrderMenu->addAction(sortDueNextAct);
    sortOrderMenu->addAction(sortAlphabeticallyAct);

    viewMenu->addAction(showLibraryAct);
    viewMenu->addSeparator();
    viewMenu->addAction(goInboxAct);
    viewMenu->addAction(goProjectDashboardAct);
    viewMenu->addAction(goReviewNextStepsAct);
    viewMenu->addAction(goReviewNextStepsTodayAct);
    viewMenu->addAction(goReviewFlaggedAct);
    viewMenu->addAction(goReviewEverythingAct);
    viewMenu->addAction(goCompletedAct);
    viewMenu->addAction(goTrashAct);
    viewMenu->addSeparator();
    viewMenu->addMenu(projectDashboardMenu);
    viewMenu->addSeparator();
    viewMenu->addMenu(aidFilterMenu);
    viewMenu->addMenu(sortOrderMenu);
    viewMenu->addSeparator();
    viewMenu->addAction(showRescheduleBarAct);
    viewMenu->addAction(authorizeAct);
    viewMenu->addSeparator();
    viewMenu->addAction(showCompletedAct);
    viewMenu->addAction(showStructureAct);

    projectMenu->addAction(flagFolderAct);
    projectMenu->addSeparator();
    projectMenu->addAction(typeProjectAct);
    projectMenu->addAction(typeFolderAct);
    projectMenu->addAction(typeMeetingAct);
    projectMenu->addSeparator();
    statusMenu = projectMenu->addMenu(tr("Status"));
    statusMenu->addAction(statusGreenAct);
    statusMenu->addAction(statusYellowAct);
    statusMenu->addAction(statusRedAct);
    statusMenu->addSeparator();
    statusMenu->addAction(statusActiveAct);
    statusMenu->addAction(statusOnHoldAct);
    statusMenu->addAction(statusCancelledAct);
    statusMenu->addAction(statusCompletedAct);

    itemMenu->addSeparator();
    itemMenu->addAction(moveCompletedToTrashAct);
    itemMenu->addSeparator();
    itemMenu->addAction(emptyTrashAct);

    shareMenu->addAction(sendItemAct);
    shareMenu->addAction(sendListAct);
    shareMenu->addSeparator();
    shareMenu->addAction(exportListAct);

    windowMenu->addAction(previewAct);

    helpMenu->addAction(aboutAct);
    helpMenu->addAction(showWelcomeAct);
    helpMenu->addSeparator();
    helpMenu->addAction(onlineManualAct);
    tutorialMenu = helpMenu->addMenu(tr("&Tutorial"));
    tutorialMenu->addAction(createTutorialAct);
    tutorialMenu->addAction(showTutorialAct);
    helpMenu->addAction(keyboardShortcutsAct);
    helpMenu->addAction(onlineSupportAct);
    helpMenu->addSeparator();
    helpMenu->addAction(contactUsAct);
    helpMenu->addAction(recommendAct);
    helpMenu->addSeparator();
    helpMenu->addAction(preferencesAct);

    if (hasFullScreenSupport()) {
        viewMenu->addSeparator();
        viewMenu->addAction(fullScreenAct);
    }
}

void MainWindow::createMenuConnections()
{
    minimizeShortcut = new QShortcut(QKeySequence(tr("Ctrl+M")), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(minimizeShortcut, &QShortcut::activated, this, &QWidget::showMinimized);

    connect(addTaskAct, &QAction::triggered, m_actionDock, &NuActionDockWidget::addNewItemAsDefault);
    connect(addActionAct, &QAction::triggered, m_actionDock, &NuActionDockWidget::addNewItemAsAction);
    connect(addInformationAct, &QAction::triggered, m_actionDock, &NuActionDockWidget::addNewItemAsInformation);
    connect(addDecisionAct, &QAction::triggered, m_actionDock, &NuActionDockWidget::addNewItemAsDecision);
    connect(addProjectAct, &QAction::triggered, m_projectDock, &NuProjectDockWidget::addCollection);
    connect(addContextAct, &QAction::triggered, m_projectDock, &NuProjectDockWidget::addContext);
    connect(importAct, &QAction::triggered, this, &MainWindow::import);
    connect(newWindowAct, &QAction::triggered, this, &MainWindow::newWindow);
    connect(closeWindowAct, &QAction::triggered, this, &MainWindow::closeActiveWindow);
    connect(pageSetupAct, &QAction::triggered, this, &MainWindow::printPageSetup);
    connect(printAct, &QAction::triggered, this, &MainWindow::print);
    connect(quitAct, &QAction::triggered, this, &MainWindow::quit);

    connect(undoAct, &QAction::triggered, this, &MainWindow::undo);
    connect(redoAct, &QAction::triggered, this, &MainWindow::redo);
    connect(cutAct, &QAction::triggered, this, &MainWindow::cut);
    connect(copyAct, &QAction::triggered, this, &MainWindow::copy);
    connect(pasteAct, &QAction::triggered, this, &MainWindow::paste);
    connect(duplicateAct, &QAction::triggered, this, &MainWindow::duplicate);
    connect(deselectAct, &QAction::triggered, this, &MainWindow::deselectItem);
    connect(deleteAct, &QAction::triggered, this, &MainWindow::deleteItem);
    connect(findAct, &QAction::triggered, this, &MainWindow::findItem);

    connect(showLibraryAct, &QAction::triggered, this, &MainWindow::toggleProjectDock);
    connect(goInboxAct, &QAction::triggered, this, &MainWindow::goToInbox);
    connect(goProjectDashboardAct, &QAction::triggered, this, &MainWindow::goToProjectDashboard);
    connect(goReviewNextStepsAct, &QAction::triggered, this, &MainWindow::goToReviewNextSteps);
    connect(goReviewNextStepsTodayAct, &QAction::triggered, this, &MainWindow::goToReviewNextStepsToday);
    connect(goReviewFlaggedAct, &QAction::triggered, this, &MainWindow::goToReviewFlagged);
    connect(goReviewEverythingAct, &QAction::triggered, this, &MainWindow::goToReviewEverything);
    connect(goCompletedAct, &QAction::triggered, this, &MainWindow::goToCompleted);
    connect(goTrashAct, &QAction::triggered, this, &MainWindow::goToTrash);
    connect(showRescheduleBarAct, &QAction::triggered, this, &MainWindow::viewToggleRescheduleBarTriggered);
    connect(authorizeAct, &QAction::triggered, this, &MainWindow::viewAuthenticateTriggered);
    connect(showCompletedAct, &QAction::triggered, this, &MainWindow::viewToggleCompletedTriggered);
    connect(showStructureAct, &QAction::triggered, this, &MainWindow::viewToggleTaskStructureTriggered);
    connect(fullScreenAct, &QAction::triggered, this, &MainWindow::viewShowFullScreenTriggered);

    connect(dashboardInboxAct, &QAction::triggered, this, &MainWindow::viewChangeProjectDashboardInbox);
    connect(dashboardOverdueAct, &QAction::triggered, this, &MainWindow::viewChangeProjectDashboardOverdue);
    connect(dashboardTodayAct, &QAction::triggered, this, &MainWindow::viewChangeProjectDashboardToday);
    connect(dashboardThisWeekAct, &QAction::triggered, this, &MainWindow::viewChangeProjectDashboardThisWeek);
    connect(dashboardFlaggedAct, &QAction::triggered, this, &MainWindow::viewChangeProjectDashboardFlagged);
    connect(dashboardSomedayAct, &QAction::triggered, this, &MainWindow::viewChangeProjectDashboardSomeday);
    connect(dashboardEverythingAct, &QAction::triggered, this, &MainWindow::viewChangeProjectDashboardEverything);

    connect(filterActionsAct, &QAction::triggered, this, &MainWindow::viewToggleAIDFilter);
    connect(filterInformationAct, &QAction::triggered, this, &MainWindow::viewToggleAIDFilter);
    connect(filterDecisionsAct, &QAction::triggered, this, &MainWindow::viewToggleAIDFilter);

    connect(sortFlaggedAct, &QAction::triggered, this, &MainWindow::viewChangeSortToFlagged);
    connect(sortPrioritizedAct, &QAction::triggered, this, &MainWindow::viewChangeSortToPrioritized);
    connect(sortMostRecentAct, &QAction::triggered, this, &MainWindow::viewChangeSortToMostRecent);
    connect(sortDueNextAct, &QAction::triggered, this, &MainWindow::viewChangeSortToDueNext);
    connect(sortAlphabeticallyAct, &QAction::triggered, this, &MainWindow::viewChangeSortToAlphabetically);

    NuProjectTreeWidget* library = libraryTree();
    connect(flagFolderAct, &QAction::triggered, library, &NuProjectTreeWidget::setSelectedFolderTypeToggleFlagging);
    connect(typeProjectAct, &QAction::triggered, library, &NuProjectTreeWidget::setSelectedFolderTypeProject);
    connect(typeFolderAct, &QAction::triggered, library, &NuProjectTreeWidget::setSelectedFolderTypeFolder);
    connect(typeMeetingAct, &QAction::triggered, library, &NuProjectTreeWidget::setSelectedFolderTypeMeeting);
    connect(statusGreenAct, &QAction::triggered, library, &NuProjectTreeWidget::setSelectedFolderStatusGreen);
    connect(statusYellowAct, &QAction::triggered, library, &NuProjectTreeWidget::setSelectedFolderStatusYellow);
    connect(statusRedAct, &QAction::triggered, library, &NuProjectTreeWidget::setSelectedFolderStatusRed);
    connect(statusActiveAct, &QAction::triggered, library, &NuProjectTreeWidget::setSelectedFolderStatusActive);
    connect(statusOnHoldAct, &QAction::triggered, library, &NuProjectTreeWidget::setSelectedFolderStatusOnHold);
    connect(statusCancelledAct, &QAction::triggered, library, &NuProjectTreeWidget::setSelectedFolderStatusCancelled);
    connect(statusCompletedAct, &QAction::triggered, library, &NuProjectTreeWidget::setSelectedFolderStatusCompleted);

    connect(moveCompletedToTrashAct, &QAction::triggered, m_projectDock, &NuProjectDockWidget::moveAllCompletedToTrash);
    connect(emptyTrashAct, &QAction::triggered, m_projectDock, &NuProjectDockWidget::emptyTrash);

    connect(sendItemAct, &QAction::triggered, m_actionDock, &NuActionDockWidget::sendCurrentItemByEmail);
    connect(sendListAct, &QAction::triggered, m_actionDock, &NuActionDockWidget::sendCurrentListByEmail);
    connect(exportListAct, &QAction::triggered, m_actionDock, &NuActionDockWidget::exportCurrentList);

    connect(previewAct, &QAction::triggered, this, &MainWindow::togglePropsWindow);

    connect(aboutAct, &QAction::triggered, this, &MainWindow::about);
    connect(showWelcomeAct, &QAction::triggered, this, &MainWindow::showWelcomeDialog);
    connect(onlineManualAct, &QAction::triggered, this, &MainWindow::showOnlineManual);
    connect(keyboardShortcutsAct, &QAction::triggered, this, &MainWindow::showKeyboardShortcuts);
    connect(onlineSupportAct, &QAction::triggered, this, &MainWindow::showOnlineSupportSystem);
    connect(contactUsAct, &QAction::triggered, this, &MainWindow::openEmailToContactUs);
    connect(recommendAct, &QAction::triggered, this, &MainWindow::openEmailToRecommendUs);
    connect(preferencesAct, &QAction::triggered, this, [this]() { preferences(0); });
    connect(createTutorialAct, &QAction::triggered, this, [this]() { createTutorial(nullptr); });
    connect(showTutorialAct, &QAction::triggered, this, &MainWindow::showTutorial);

    connect(editMenu, &QMenu::aboutToShow, this, &MainWindow::updateMenuEdit);
    connect(viewMenu, &QMenu::aboutToShow, this, &MainWindow::updateMenuView);
    connect(projectMenu, &QMenu::aboutToShow, this, &MainWindow::updateMenuProject);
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
    NuProjectTreeWidget* library = libraryTree();
    NuActionTreeWidget* tasks = taskTree();

    connect(m_attachmentsPreview, &NuAttachmentsPreview::openViewerForAttachment, this,
            &MainWindow::openViewerForAttachment);
    connect(m_attachmentsPreview, &NuAttachmentsPreview::attachmentsChangedForUID, this,
            &MainWindow::attachmentsChangedForUID);
    connect(m_inspector, &NuCollectionDetailsInspector::projectStatusChanged, this, &MainWindow::projectDataChanged);
    connect(m_projectDock, &NuProjectDockWidget::undoableActionTriggered, this, &MainWindow::gotNewUndoObject);
    connect(library, &NuProjectTreeWidget::clicked, this, qOverload<QModelIndex>(&MainWindow::projectSelectionChanged));
    connect(library, &NuProjectTreeWidget::activated, this, qOverload<QModelIndex>(&MainWindow::projectSelectionChanged));
    connect(m_projectDock, &NuProjectDockWidget::selectionNeedsRefresh, this,
            qOverload<QModelIndex>(&MainWindow::projectSelectionChanged));
    connect(library, &NuProjectTreeWidget::toggleQuicklook, this, &MainWindow::togglePropsWindow);
    connect(library, &NuProjectTreeWidget::emptyTrash, m_projectDock, &NuProjectDockWidget::emptyTrash);
    connect(library, &NuProjectTreeWidget::moveAllCompletedToTrash, m_projectDock,
            &NuProjectDockWidget::moveAllCompletedToTrash);
    connect(library, &NuProjectTreeWidget::delSelectedItem, m_projectDock, &NuProjectDockWidget::delSelectedProject);
    connect(library, &NuProjectTreeWidget::projectStatusChanged, this, &MainWindow::projectDataChanged);

    connect(m_actionDock, &NuActionDockWidget::itemSelectionChanged, this,
            qOverload<QModelIndex>(&MainWindow::itemSelectionChanged));
    if (QAbstractItemModel* shown = tasks->model())
        connect(shown, &QAbstractItemModel::layoutChanged, tasks, &NuActionTreeWidget::forceRefreshOfCurrentIndex);
    connect(tasks, &NuActionTreeWidget::undoableActionTriggered, this, &MainWindow::gotNewUndoObject);
    connect(tasks, &NuActionTreeWidget::clicked, this, qOverload<QModelIndex>(&MainWindow::itemSelectionChanged));
    connect(tasks, &NuActionTreeWidget::activated, this, qOverload<QModelIndex>(&MainWindow::itemSelectionChanged));
    connect(tasks, &NuActionTreeWidget::toggleQuicklook, this, &MainWindow::togglePropsWindow);
    connect(tasks, &NuActionTreeWidget::itemCountInListChanged, this, &MainWindow::itemCountInCurrentListChanged);
    connect(tasks, &NuActionTreeWidget::itemCountForContextUIDChanged, this, &MainWindow::itemCountForContextUIDChanged);
    connect(tasks, &NuActionTreeWidget::contextModelInvalidated, this, &MainWindow::reloadContexts);
    connect(tasks, &NuActionTreeWidget::newItemAsAction, m_actionDock, &NuActionDockWidget::addNewItemAsAction);
    connect(tasks, &NuActionTreeWidget::newItemAsInformation, m_actionDock, &NuActionDockWidget::addNewItemAsInformation);
    connect(tasks, &NuActionTreeWidget::newItemAsDecision, m_actionDock, &NuActionDockWidget::addNewItemAsDecision);
    connect(tasks, &NuActionTreeWidget::itemEditorClosed, this, &MainWindow::updateMenuEdit);
    connect(tasks, &NuActionTreeWidget::goToProjectRequested, this, &MainWindow::goToProject);
    NuProjectDashboardWidget* dashboard = m_actionDock->projectDashboard();
    connect(dashboard, &NuProjectDashboardWidget::selectionChanged, this,
            qOverload<QString>(&MainWindow::itemSelectionChanged));
    connect(dashboard, &NuProjectDashboardWidget::toggleQuickLookRequested, this, &MainWindow::togglePropsWindow);
    connect(dashboard, &NuProjectDashboardWidget::undoableActionTriggered, this, &MainWindow::gotNewUndoObject);

    connect(m_actionDock, &NuActionDockWidget::filterCompletedMenuStatusChanged, this, &MainWindow::filterCompletedRefresh);
    connect(m_actionDock, &NuActionDockWidget::filterTaskStructureMenuStatusChanged, this,
            &MainWindow::filterTaskStructureRefresh);
    connect(m_actionDock, &NuActionDockWidget::filterShareMenuStatusChanged, this, &MainWindow::filterShareRefresh);
    connect(m_actionDock, &NuActionDockWidget::itemCountInListChanged, this, &MainWindow::itemCountInCurrentListChanged);
    connect(m_actionDock, &NuActionDockWidget::itemCountForContextUIDChanged, this,
            &MainWindow::itemCountForContextUIDChanged);
    connect(m_actionDock, &NuActionDockWidget::itemDateChanged, this, &MainWindow::updateAppBadge);
    connect(m_actionDock, &NuActionDockWidget::emptyTrash, m_projectDock, &NuProjectDockWidget::emptyTrash);
    connect(m_actionDock, &NuActionDockWidget::moveAllCompletedToTrash, m_projectDock,
            &NuProjectDockWidget::moveAllCompletedToTrash);
    connect(m_actionDock, &NuActionDockWidget::shareTriggered, m_actionDock, &NuActionDockWidget::sendCurrentListByEmail);
    connect(m_actionDock, &NuActionDockWidget::previewTriggered, this, &MainWindow::togglePropsWindow);
    connect(m_actionDock, &NuActionDockWidget::deactivateFirstRun, this, &MainWindow::disableFirstRun);
    connect(m_actionDock, &NuActionDockWidget::rescheduleDisplayBarTypeChanged, this, &MainWindow::updateMenuView);
    connect(m_actionDock, &NuActionDockWidget::itemListNeedsReload, this, &MainWindow::reloadCurrentProjectSelection);
    connect(m_actionDock, &NuActionDockWidget::toggleCompletedTriggered, this,
            &MainWindow::viewToggleCompletedButtonTriggered);
    connect(m_actionDock, &NuActionDockWidget::toggleTaskStructureTriggered, this,
            &MainWindow::viewToggleTaskStructureButtonTriggered);
    connect(m_actionDock, &NuActionDockWidget::requestAuthenticationTriggered, this,
            &MainWindow::viewAuthenticateTriggered);
}

// ---------------------------------------------------------------------------
// Menu state and view commands
// ---------------------------------------------------------------------------

void MainWindow::setItemSorting(int order)
{
    if (order == -1) {
        QSettings settings;
        order = settings.value(QStringLiteral("itemSortOrder"), 0).toInt();
    }
    sortFlaggedAct->setChecked(order == 0);
    sortPrioritizedAct->setChecked(order == 1);
    sortMostRecentAct->setChecked(order == 2);
    sortDueNextAct->setChecked(order == 3);
    sortAlphabeticallyAct->setChecked(order == 4);
    m_actionDock->setItemSorting(order);
}

void MainWindow::viewChangeSortToFlagged() { setItemSorting(0); }
void MainWindow::viewChangeSortToPrioritized() { setItemSorting(1); }
void MainWindow::viewChangeSortToMostRecent() { setItemSorting(2); }
void MainWindow::viewChangeSortToDueNext() { setItemSorting(3); }
void MainWindow::viewChangeSortToAlphabetically() { setItemSorting(4); }

void MainWindow::reviewSettingsChanged()
{
    QSettings settings;
    m_actionDock->setRescheduleDisplayBarType(settings.value(QStringLiteral("rescheduleReview"), 2).toInt());
    m_actionDock->dayBreakUpdate(true);
    setItemSorting(-1);
}

void MainWindow::viewToggleRescheduleBarTriggered()
{
    int type = 0;
    if (showRescheduleBarAct->isChecked()) {
        QSettings settings;
        type = settings.value(QStringLiteral("rescheduleReview"), 2).toInt();
        if (type == 0)
            type = 2;
    }
    m_actionDock->setRescheduleDisplayBarType(type);
    m_actionDock->dayBreakUpdate(true);
}

void MainWindow::viewToggleCompletedTriggered()
{
    m_actionDock->updateCompletedByMenuSelection(showCompletedAct->isChecked());
}

void MainWindow::viewToggleCompletedButtonTriggered()
{
    showCompletedAct->setChecked(!showCompletedAct->isChecked());
    viewToggleCompletedTriggered();
}

void MainWindow::viewToggleTaskStructureTriggered()
{
    m_actionDock->updateTaskStructureByMenuSelection(showStructureAct->isChecked());
}

void MainWindow::viewToggleTaskStructureButtonTriggered()
{
    showStructureAct->setChecked(!showStructureAct->isChecked());
    viewToggleTaskStructureTriggered();
}

void MainWindow::viewToggleAIDFilter()
{
    m_actionDock->updateAIDByMenuSelection(!filterActionsAct->isChecked(), !filterInformationAct->isChecked(),
                                           !filterDecisionsAct->isChecked());
}

void MainWindow::filterCompletedRefresh()
{
    showCompletedAct->setEnabled(m_actionDock->showCompletedMenuEnabled());
}

void MainWindow::filterTaskStructureRefresh()
{
    showStructureAct->setEnabled(m_actionDock->showTaskStructureMenuEnabled());
}

void MainWindow::filterShareRefresh()
{
    const bool enabled = m_actionDock->shareMenuEnabled();
    sendListAct->setEnabled(enabled);
    exportListAct->setEnabled(enabled);
}

void MainWindow::updateMenuView()
{
    showRescheduleBarAct->setChecked(m_actionDock->rescheduleDisplayBarType() > 0);
    if (hasFullScreenSupport())
        fullScreenAct->setText(m_osxSupport->appInFullScreenMode() ? tr("Exit Full Screen") : tr("Enter Full Screen"));
}

void MainWindow::updateMenuEdit()
{
    bool undo = false, redo = false, cutCopy = false, paste = false, duplicate = false, selection = false;
    QWidget* focus = QApplication::focusWidget();
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    if (focus) {
        if (auto* line = qobject_cast<QLineEdit*>(focus)) {
            undo = line->isUndoAvailable();
            redo = line->isRedoAvailable();
            selection = line->hasSelectedText();
            cutCopy = selection;
            paste = clipboard && (clipboard->hasText() || clipboard->hasUrls() || clipboard->hasHtml());
        } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
            undo = text->document()->isUndoAvailable();
            redo = text->document()->isRedoAvailable();
            selection = text->textCursor().hasSelection();
            cutCopy = selection;
            paste = text->canPaste();
        } else if (qobject_cast<NuActionTreeWidget*>(focus) || qobject_cast<NuProjectTreeWidget*>(focus)) {
            NuActionTreeWidget* view = qobject_cast<NuActionTreeWidget*>(focus);
            if (!view)
                view = taskTree();
            if (clipboard && clipboard->hasUrls())
                paste = true;
            const QModelIndex current = view->currentIndex();
            if (current.isValid()) {
                duplicate = true;
                selection = true;
            } else {
                duplicate = false;
            }
            if (!m_undoStack.isEmpty())
                undo = true;
            if (!m_redoStack.isEmpty())
                redo = true;
            if (m_projectDock->currentIndexUID() == kDashboardUID) {
                duplicate = false;
                paste = false;
            }
        }
    }
    undoAct->setEnabled(undo);
    redoAct->setEnabled(redo);
    cutAct->setEnabled(cutCopy);
    copyAct->setEnabled(cutCopy);
    pasteAct->setEnabled(paste);
    duplicateAct->setEnabled(duplicate);
    deleteAct->setEnabled(selection);
    if (m_projectDock->currentIndexUID() == kDashboardUID)
        return;
    const bool taskCurrent = taskTree()->currentIndex().isValid();
    deselectAct->setEnabled(taskCurrent);
    sendItemAct->setEnabled(taskCurrent);
}

void MainWindow::updateMenuProject()
{
    const QModelIndex current = m_projectDock->currentIndex();
    QString flagged, category, status, runStatus;
    bool isProject = false;
    if (current.isValid() && current.siblingAtColumn(ProjectItem::TypeColumn).data().toString() == QLatin1String("P")) {
        isProject = true;
        flagged = current.siblingAtColumn(ProjectItem::FlaggedColumn).data().toString();
        category = current.siblingAtColumn(ProjectItem::CategoryColumn).data().toString();
        status = current.siblingAtColumn(ProjectItem::StatusColumn).data().toString();
        runStatus = current.siblingAtColumn(ProjectItem::RunstatusColumn).data().toString();
    }
    const QList<QAction*> entries = { flagFolderAct, typeProjectAct, typeFolderAct, typeMeetingAct,
                                      statusGreenAct, statusYellowAct, statusRedAct, statusActiveAct,
                                      statusOnHoldAct, statusCancelledAct, statusCompletedAct };
    for (QAction* action : entries)
        action->setEnabled(isProject);
    statusMenu->setEnabled(isProject);
    flagFolderAct->setChecked(flagged == QLatin1String("1"));
    typeFolderAct->setChecked(category == QLatin1String("1"));
    typeMeetingAct->setChecked(category == QLatin1String("2"));
    typeProjectAct->setChecked(category != QLatin1String("1") && category != QLatin1String("2"));
    statusYellowAct->setChecked(status == QLatin1String("1"));
    statusRedAct->setChecked(status == QLatin1String("2"));
    statusGreenAct->setChecked(status != QLatin1String("1") && status != QLatin1String("2"));
    statusOnHoldAct->setChecked(runStatus == QLatin1String("1"));
    statusCancelledAct->setChecked(runStatus == QLatin1String("2"));
    statusCompletedAct->setChecked(runStatus == QLatin1String("3"));
    statusActiveAct->setChecked(runStatus != QLatin1String("1") && runStatus != QLatin1String("2")
                                && runStatus != QLatin1String("3"));
}

// ---------------------------------------------------------------------------
// Undo, redo and edit commands
// ---------------------------------------------------------------------------

void MainWindow::gotNewUndoObject(UndoRedoObject* undoObject)
{
    if (undoObject)
        m_undoStack.append(undoObject);
    updateMenuEdit();
}

void MainWindow::undoOrRedo(bool redo)
{
    QList<QPointer<UndoRedoObject>>& from = redo ? m_redoStack : m_undoStack;
    QList<QPointer<UndoRedoObject>>& to = redo ? m_undoStack : m_redoStack;
    // Records of widgets that no longer exist cannot be replayed.
    from.removeAll(QPointer<UndoRedoObject>());
    QWidget* focus = QApplication::focusWidget();
    if (focus) {
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            redo ? line->redo() : line->undo();
        if (auto* text = qobject_cast<QTextEdit*>(focus))
            redo ? text->redo() : text->undo();
        if ((qobject_cast<NuActionTreeWidget*>(focus) || qobject_cast<NuProjectTreeWidget*>(focus)) && !from.isEmpty()) {
            UndoRedoObject* record = from.last();
            const QString uid = record->itemUID();
            switch (record->actionType()) {
            case UndoRedoObject::TaskDeleted:
                if (redo)
                    m_actionDock->deleteItemWithUID(uid);
                else
                    m_actionDock->undoDeleteItemWithUID(uid);
                m_actionDock->reloadWithFilterApplied(true);
                break;
            case UndoRedoObject::CompletionChanged: {
                const QString value = (redo ? record->newValue() : record->oldValue()).toString();
                if (ActionModel* model = m_actionDock->actionModel()) {
                    if (!value.isEmpty())
                        model->checkAndMarkAsCompleted(uid);
                    else
                        model->uncompleteItem(uid);
                }
                m_actionDock->reloadWithFilterApplied(true);
                break;
            }
            case UndoRedoObject::TaskMoved: {
                const QString a = record->oldValue().toString();
                const QString b = record->newValue().toString();
                if (ProjectModel* library = libraryModel()) {
                    library->moveNuItemToNuProject(uid, redo ? b : a, true, false);
                    for (const QString& project : { a, b }) {
                        const QModelIndex row = library->indexForUID(project);
                        if (row.isValid())
                            library->updateCountForIndex(row);
                    }
                }
                const QString shown = taskTree()->currentProjectUID();
                if (shown == a || shown == b)
                    m_actionDock->reloadWithFilterApplied(true);
                if (m_projectDock->currentIndexUID() == KyListIds::ReviewNextSteps)
                    m_actionDock->reloadWithFilterApplied(true);
                break;
            }
            default:
                break;
            }
            to.append(record);
            from.removeLast();
            if (m_projectDock->currentIndexUID() == kDashboardUID)
                reloadCurrentProjectSelection();
        }
    }
    updateMenuEdit();
}

void MainWindow::undo() { undoOrRedo(false); }
void MainWindow::redo() { undoOrRedo(true); }

void MainWindow::cut()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        line->cut();
    else if (auto* text = qobject_cast<QTextEdit*>(focus))
        text->cut();
}

void MainWindow::copy()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        line->copy();
    else if (auto* text = qobject_cast<QTextEdit*>(focus))
        text->copy();
}

void MainWindow::paste()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        line->paste();
    else if (auto* text = qobject_cast<QTextEdit*>(focus))
        text->paste();
}

void MainWindow::deleteItem()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->del();
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        QTextCursor cursor = text->textCursor();
        if (cursor.hasSelection())
            cursor.removeSelectedText();
        else
            cursor.deleteChar();
        text->setTextCursor(cursor);
    } else if (auto* tree = qobject_cast<NuActionTreeWidget*>(focus)) {
        if (tree->currentIndex().isValid())
            tree->delSelectedItem();
    }
    updateMenuEdit();
}

void MainWindow::deselectItem()
{
    taskTree()->deselectCurrentIndex();
}

void MainWindow::findItem()
{
    if (QWidget* search = m_actionDock->searchField())
        search->setFocus(Qt::OtherFocusReason);
}

void MainWindow::duplicate()
{
    const QModelIndex current = taskTree()->currentIndex();
    if (!current.isValid())
        return;
    const QString uid = current.siblingAtColumn(ActionModel::ColUid).data(Qt::DisplayRole).toString();
    if (ActionModel* model = m_actionDock->actionModel())
        model->appendRowAsSiblingUsingTemplate(1, QModelIndex(), uid);
    itemCountInCurrentListChanged(uid);
}

// ---------------------------------------------------------------------------
// List navigation and library counts
// ---------------------------------------------------------------------------

void MainWindow::selectLibraryRow(int header, int child, const QString& uid)
{
    ProjectModel* model = libraryModel();
    if (!model)
        return;
    const QModelIndex headerIndex = model->index(header, 0, QModelIndex());
    const QModelIndex row = model->index(child, 0, headerIndex);
    libraryTree()->setCurrentIndex(row);
    projectSelectionChanged(row, uid);
}

void MainWindow::goToInbox() { selectLibraryRow(0, 0); }
void MainWindow::goToProjectDashboard() { selectLibraryRow(0, 1); }
void MainWindow::goToReviewNextSteps() { selectLibraryRow(0, 2); }
void MainWindow::goToReviewNextStepsToday() { selectLibraryRow(0, 2, QString(KyListIds::ReviewToday)); }
void MainWindow::goToReviewFlagged() { selectLibraryRow(0, 3); }
void MainWindow::goToReviewEverything() { selectLibraryRow(0, 4); }
void MainWindow::goToCompleted() { selectLibraryRow(3, 0); }
void MainWindow::goToTrash() { selectLibraryRow(3, 1); }

void MainWindow::goToProject(QString uid)
{
    if (uid == KyListIds::Inbox) {
        goToInbox();
    } else if (uid == KyListIds::ReviewEverything) {
        goToReviewEverything();
    } else if (uid == KyListIds::ReviewFlagged) {
        goToReviewFlagged();
    } else if (uid.left(15) == KyListIds::ReviewPrefix) {
        selectLibraryRow(0, 2, uid);
    } else if (ProjectModel* model = libraryModel()) {
        const QModelIndex index = model->indexForUID(uid);
        if (index.isValid()) {
            libraryTree()->setCurrentIndex(index);
            projectSelectionChanged(index);
        }
    }
}

void MainWindow::reloadCurrentProjectSelection()
{
    projectSelectionChanged(libraryTree()->currentIndex());
}

void MainWindow::projectSelectionChanged(QModelIndex qmi)
{
    projectSelectionChanged(qmi, QString());
}

void MainWindow::projectSelectionChanged(const QModelIndex& current, const QModelIndex& previous)
{
    Q_UNUSED(previous);
    projectSelectionChanged(current, QString());
}

void MainWindow::projectSelectionChanged(QModelIndex qmi, QString uid)
{
    if (!qmi.isValid() || !qmi.model())
        return;
    const QString type = qmi.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
    const QString rowUID = qmi.siblingAtColumn(ProjectItem::UidColumn).data().toString();
    taskTree()->prepareModelChange();
    m_actionDock->resetSearch(false);
    const bool context = type == QLatin1String("C");
    filterActionsAct->setChecked(false);
    filterInformationAct->setChecked(false);
    filterDecisionsAct->setChecked(false);
    const QString identifier = uid.isEmpty() ? rowUID : uid;
    m_actionDock->reloadItemsBySelection(identifier, true, context ? 1 : 0, 0, 0);
    setItemSorting(-1);
    m_inspector->loadItemFromIndex(qmi);
    itemSelectionChanged(QModelIndex());
    const bool dashboard = identifier == kDashboardUID;
    for (QAction* action : { dashboardInboxAct, dashboardOverdueAct, dashboardTodayAct, dashboardThisWeekAct,
                             dashboardFlaggedAct, dashboardSomedayAct, dashboardEverythingAct })
        action->setEnabled(dashboard);
}

void MainWindow::projectDataChanged(QModelIndex qmi, QModelIndex old)
{
    Q_UNUSED(qmi);
    Q_UNUSED(old);
}

void MainWindow::itemSelectionChanged(QModelIndex qmi)
{
    m_attachmentsPreview->loadItemFromIndex(qmi);
    updateMenuEdit();
}

void MainWindow::itemSelectionChanged(QString itemuid)
{
    m_attachmentsPreview->loadItemFromUID(itemuid);
    updateMenuEdit();
}

void MainWindow::itemCountInCurrentListChanged(QString updatedTasklingUID)
{
    ProjectModel* library = libraryModel();
    const QModelIndex current = m_projectDock->currentIndex();
    QString currentUID;
    if (library && current.isValid() && current.row() >= 0 && current.column() >= 0) {
        currentUID = current.siblingAtColumn(ProjectItem::UidColumn).data().toString();
        const QString type = current.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
        if (type == QLatin1String("P"))
            library->updateCountForIndex(current);
        else if (type == QLatin1String("F") && currentUID == KyListIds::Inbox)
            library->updateCountForIndex(current);
        else if (type == QLatin1String("R"))
            m_actionDock->dayBreakUpdate(false);
    }
    if (!updatedTasklingUID.isEmpty() && library) {
        if (ActionModel* model = m_actionDock->actionModel()) {
            const QString project = model->getProjectUIDForActionUID(updatedTasklingUID);
            if (!project.isEmpty() && project != currentUID) {
                const QModelIndex row = library->indexForUID(project);
                if (row.isValid())
                    library->updateCountForIndex(row);
            }
            const QStringList contexts = model->getContextUIDListForActionUID(updatedTasklingUID, QString());
            for (const QString& context : contexts) {
                const QModelIndex row = library->indexForUID(context);
                if (row.isValid())
                    library->updateCountForIndex(row);
            }
        }
    }
    updateAppBadge();
}

void MainWindow::itemCountForContextUIDChanged(QString contextUID)
{
    if (ProjectModel* library = libraryModel()) {
        const QModelIndex row = library->indexForUID(contextUID);
        if (row.isValid())
            library->updateCountForIndex(row);
    }
}

void MainWindow::itemDateChanged()
{
    updateAppBadge();
}

void MainWindow::recountItemsForAllContexts()
{
    if (ProjectModel* library = libraryModel())
        library->recountItemsForAllContexts();
}

void MainWindow::reloadContexts()
{
    if (ProjectModel* library = libraryModel())
        library->reloadContexts();
}

// ---------------------------------------------------------------------------
// Dock badge and day break
// ---------------------------------------------------------------------------

void MainWindow::updateAppBadge()
{
    QSettings settings;
    const int kind = settings.value(QStringLiteral("appIconBadge"), 1).toInt();
    if (kind == 0) {
        m_appBadge->hideBadge();
        return;
    }
    if (kind == 1 || kind == 2) {
        ActionModel* model = m_actionDock->actionModel();
        if (!model)
            return;
        const QDate today = KyClock::currentDate();
        QDateTime from;
        QDateTime to;
        if (kind == 1) {
            from = QDateTime(today, QTime(0, 0, 0, 0));
            to = QDateTime(today, QTime(23, 59, 0));
        } else {
            to = QDateTime(today, QTime(0, 0, 0, 0));
        }
        const int count = model->getCountForModel(QString(), QString(KyListIds::ReviewNextSteps), 0, 0,
                                                  QString(), from, to, 7, 1, QString(), QString());
        m_appBadge->setBadgeNumber(count);
        return;
    }
    if (kind == 3) {
        if (ProjectModel* library = libraryModel()) {
            const QModelIndex focus = library->index(0, 0, QModelIndex());
            const QModelIndex inboxCount = library->index(0, ProjectItem::CountColumn, focus);
            m_appBadge->setBadgeNumber(inboxCount.data().toInt());
        }
    }
}

void MainWindow::setNextDaybreakTimer()
{
    // Midnight may not exist on the day the clocks go forward; the day then
    // begins at the first local time that does.
    const qint64 interval = KyDayBreak::msecsToNextMidnight(KyClock::currentDateTime());
    m_dayBreakTimer = new QTimer(this);
    connect(m_dayBreakTimer, &QTimer::timeout, this, &MainWindow::dayBreakUpdate);
    m_dayBreakTimer->start(int(qMin<qint64>(interval, std::numeric_limits<int>::max())));
}

void MainWindow::dayBreakUpdate()
{
    if (m_dayBreakTimer) {
        m_dayBreakTimer->stop();
        m_dayBreakTimer->deleteLater();
        m_dayBreakTimer = nullptr;
    }
    m_actionDock->dayBreakUpdate(true);
    setNextDaybreakTimer();
    updateAppBadge();
}

// ---------------------------------------------------------------------------
// Dashboard tile menu (the dashboard itself is not built yet)
// ---------------------------------------------------------------------------

void MainWindow::viewChangeProjectDashboardInbox() {}
void MainWindow::viewChangeProjectDashboardOverdue() {}
void MainWindow::viewChangeProjectDashboardToday() {}
void MainWindow::viewChangeProjectDashboardThisWeek() {}
void MainWindow::viewChangeProjectDashboardFlagged() {}
void MainWindow::viewChangeProjectDashboardSomeday() {}
void MainWindow::viewChangeProjectDashboardEverything() {}
void MainWindow::toggleProjectDashboard() {}
void MainWindow::loadProjectDashboardMenuFromSettings()
{
    const QList<QPair<QAction*, QLatin1String>> tiles = {
        { dashboardInboxAct, KyListIds::Inbox },           { dashboardOverdueAct, KyListIds::ReviewOverdue },
        { dashboardTodayAct, KyListIds::ReviewToday },     { dashboardThisWeekAct, KyListIds::ReviewThisWeek },
        { dashboardFlaggedAct, KyListIds::ReviewFlagged }, { dashboardSomedayAct, KyListIds::ReviewSomeday },
        { dashboardEverythingAct, KyListIds::ReviewEverything },
    };
    for (const auto& tile : tiles)
        tile.first->setChecked(false);
    QSettings settings;
    QStringList stored;
    if (settings.contains(QStringLiteral("projectDashboardTileCount"))) {
        const int count = settings.beginReadArray(QStringLiteral("projectDashboardTiles"));
        for (int i = 0; i < count; ++i) {
            settings.setArrayIndex(i);
            stored << settings.value(QStringLiteral("dashboardTile")).toString();
        }
        settings.endArray();
    } else {
        stored = QStringList{ KyListIds::Inbox, KyListIds::ReviewOverdue, KyListIds::ReviewToday,
                              KyListIds::ReviewThisWeek };
    }
    for (const auto& tile : tiles)
        if (stored.contains(tile.second, Qt::CaseSensitive))
            tile.first->setChecked(true);
}

// ---------------------------------------------------------------------------
// Database, reset, sync and protection hooks
// ---------------------------------------------------------------------------

void MainWindow::preferences(int preselect)
{
    if (!m_preferences) {
        m_preferences = new PreferencesDialog(nullptr, Qt::WindowFlags());
        connect(m_preferences, &PreferencesDialog::databasePreferencesChanged, this,
                &MainWindow::databasePreferencesChanged);
        connect(m_preferences, &PreferencesDialog::reviewSettingsChanged, this, &MainWindow::reviewSettingsChanged);
        connect(m_preferences, &PreferencesDialog::iconSettingsChanged, this, &MainWindow::updateAppBadge);
        connect(m_preferences, &PreferencesDialog::dropFrameSettingsChanged, m_dropFrame,
                &KyDropTargetWindow::reloadSettings);
        connect(m_preferences, &PreferencesDialog::resetAllTablesRequested, this, &MainWindow::resetAllTablesRequested);
        connect(m_preferences, &PreferencesDialog::resetSyncWithPartnerRequested, this,
                &MainWindow::resetSyncWithPartnerRequested);
        connect(m_preferences, &PreferencesDialog::fullPushSyncWithCloudRequested, m_cloudSyncController,
                &KyCloudSyncController::requestFullPushSyncWithCloud);
        connect(m_preferences, &PreferencesDialog::syncNowWithCloudRequested, m_cloudSyncController,
                &KyCloudSyncController::requestSyncWithCloud);
        m_preferences->setMasterWidget(this);
        // Kept above this window, so it stays the front window while the menu is used.
        m_preferences->winId();
        if (QWindow* handle = m_preferences->windowHandle())
            handle->setTransientParent(windowHandle());
        m_preferences->cloudPage()->setCloudSyncController(m_cloudSyncController);
    }
    m_preferences->selectPage(preselect);
    m_preferences->show();
    m_preferences->raise();
    m_preferences->setFocus(Qt::OtherFocusReason);
    m_preferences->activateWindow();
}

void MainWindow::showCloudSyncPreferences()
{
    preferences(2);
}

void MainWindow::showInbox()
{
    selectLibraryRow(0, 0);
}

void MainWindow::reloadAfterSync()
{
    m_projectDock->dbConnectionDidChange();
    libraryModelReplaced();
    m_actionDock->setAuthenticationLevel(0, false);
    showInbox();
}

void MainWindow::databasePreferencesChanged()
{
    MerivonStartup::reopenDatabase(this);
    m_projectDock->dbConnectionDidChange();
    libraryModelReplaced();
    m_attachmentsPreview->dbConnectionDidChange();
    showInbox();
}

void MainWindow::resetAllTablesRequested()
{
    DBHandler handler;
    handler.resetAllTables(QSqlDatabase::database(kMaster));
    m_projectDock->dbConnectionDidChange();
    libraryModelReplaced();
    showInbox();
}

void MainWindow::resetSyncWithPartnerRequested(QString syncPartnerUID, QWidget* confirmDialogAttachedTo)
{
    DBHandler handler;
    handler.resetSyncWithPartner(QSqlDatabase::database(kMaster), syncPartnerUID, confirmDialogAttachedTo);
}

void MainWindow::viewAuthenticateTriggered()
{
    KyAuthenticateDialog dialog(window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int level = dialog.authenticationLevel();
    m_actionDock->setAuthenticationLevel(level, true);
    if (ProjectModel* library = libraryModel())
        library->setAuthenticationLevel(level, true);
    m_projectDock->update();
}

void MainWindow::openViewerForAttachment(QString uid)
{
    ActionModel* model = m_actionDock->actionModel();
    if (!model)
        return;
    const QString link = model->getAttachmentLinkForUID(uid);
    if (link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
        return;
    }
    const QString path = model->saveAttachmentToTempForUID(uid);
    if (path.isEmpty())
        return;
    m_temporaryFiles.append(path);
    KyAttachmentOpener::open(this, path);
}

// ---------------------------------------------------------------------------
// Help, mail, print and window commands
// ---------------------------------------------------------------------------

void MainWindow::about()
{
    auto* box = new KyAboutDialog(nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void MainWindow::closeActiveWindow()
{
    // A menu click makes the main window active, but a window kept above it
    // (the preferences) is still the one in front.
    if (QWidget* active = QApplication::activeWindow())
        if (QWidget* front = KyWindowCloser::instance()->frontWindow(active))
            front->close();
}

void MainWindow::togglePropsWindow()
{
    if (m_attachmentsPreview->isVisible())
        m_attachmentsPreview->hide();
    else
        m_attachmentsPreview->show();
}

void MainWindow::toggleCollectionDetailsEditor()
{
    if (m_inspector->isVisible())
        m_inspector->hide();
    else
        m_inspector->show();
}

void MainWindow::import()
{
    if (m_importManager)
        m_importManager->startImport();
}

void MainWindow::printPageSetup()
{
    auto* printer = new QPrinter;
    auto* dialog = new QPageSetupDialog(printer, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QObject::destroyed, dialog, [printer]() { delete printer; });
    dialog->setModal(false);
    dialog->show();
}

void MainWindow::print()
{
    m_printManager->setActionModel(m_actionDock->actionModel());
    m_printManager->showPrintPreview();
}

void MainWindow::toggleProjectDock()
{
    m_projectDockWidget->setVisible(!m_projectDockWidget->isVisible());
    showLibraryAct->setChecked(m_projectDockWidget->isVisible());
}

void MainWindow::viewShowFullScreenTriggered()
{
    if (hasFullScreenSupport())
        m_osxSupport->toggleFullScreenMode();
}

void MainWindow::showOnlineManual()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://calverin.example/merivon/manual")));
}

void MainWindow::showKeyboardShortcuts()
{
    m_helpViewer->openViewerWithFile(QStringLiteral("shortcutsmac.html"));
}

void MainWindow::openEmailToContactUs()
{
    KySendMessage message;
    message.addRecipient(QStringLiteral("support@calverin.example"));
    message.addSubject(tr("Merivon for Windows Support Request"));
    message.addTextBody(tr("Hi Merivon Support Team,\n\nI have some questions/comments about Merivon:\n\n"));
    message.sendMessage();
}

void MainWindow::openEmailToRecommendUs()
{
    KySendMessage message;
    message.addSubject(tr("Your Invitation to Merivon!"));
    message.addTextBody(tr("\nCheck out this new tool I found - it is easy to use and really helps you Merivon "
                           "your stuff! \nAnd it's available for iPhone, iPad, Windows and Mac!\n\n\nGet it from ")
                        + QStringLiteral("https://calverin.example/merivon"));
    message.sendMessage();
}

void MainWindow::showOnlineSupportSystem()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://calverin.example/merivon/support")));
}

void MainWindow::minimizationChanged()
{
}

void MainWindow::attachmentsChangedForUID(QString uid)
{
    Q_UNUSED(uid);
    taskTree()->viewport()->update();
}

void MainWindow::showWheelMenu()
{
    auto* button = qobject_cast<QWidget*>(sender());
    if (!button)
        return;
    const QPoint point = button->mapToGlobal(QPoint(0, button->height() - 1));
    libraryTree()->showContextMenu(point, true);
}

// ---------------------------------------------------------------------------
// Drops on the window and on the drop frame
// ---------------------------------------------------------------------------

void MainWindow::addNewDropItem(QDropEvent* event, QString uid)
{
    if (!event)
        return;
    const QString target = uid.isEmpty() ? QString(KyListIds::Inbox) : uid;
    const bool today = target == KyListIds::ReviewToday;
    const bool tomorrow = target == KyListIds::ReviewTomorrow;
    QSettings settings;
    // The review time the two review areas give: now plus the chosen hours, a day later for tomorrow.
    const auto reviewTime = [&]() {
        QDateTime when = KyClock::currentDateTime();
        if (today)
            when = when.addSecs(3600LL * settings.value(QStringLiteral("dropFrameTimeOffsetToday"), 0).toInt());
        else if (tomorrow)
            when = when.addSecs(3600LL * settings.value(QStringLiteral("dropFrameTimeOffsetTomorrow"), 0).toInt())
                       .addDays(1);
        return when;
    };
    const QMimeData* mime = event->mimeData();
    if (KyDragPayload::hasTask(mime)) {
        const QString taskUID = KyDragPayload::taskUID(mime);
        bool moved = false;
        // The review areas name lists, not projects: the task keeps its project and
        // gets the area's review time. A uid that names no task changes nothing.
        if (today || tomorrow) {
            ActionModel* model = m_actionDock->actionModel();
            moved = model && !taskUID.isEmpty() && model->setReviewDateForUID(reviewTime(), taskUID);
            if (moved) {
                m_actionDock->dayBreakUpdate(true);
                updateAppBadge();
            }
        } else if (ProjectModel* library = libraryModel()) {
            moved = library->moveNuItemToNuProject(taskUID, target, true, false);
        }
        if (moved) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    if (!mime || !mime->hasUrls()) {
        event->ignore();
        return;
    }
    QString reviewDate;
    QString place = tr("Inbox");
    if (today || tomorrow) {
        reviewDate = reviewTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
        place = today ? tr("Inbox for review today") : tr("Inbox for review tomorrow");
    }
    m_actionDock->addURLsDroppedOnProject(event, QString(KyListIds::Inbox), reviewDate, QString());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    auto* notice = new NuDesktopInfoViewer(nullptr, tr("Info Panel"));
    notice->showToFade(tr("URL added to ") + place);
    if (today || tomorrow)
        m_actionDock->dayBreakUpdate(true);
    disableFirstRun();
}

// ---------------------------------------------------------------------------
// First run
// ---------------------------------------------------------------------------

void MainWindow::disableFirstRun()
{
    m_showFirstRunOverlay = false;
    QSettings settings;
    settings.setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
    settings.sync();
    m_firstRunOverlay->hide();
    m_firstRunOverlay->repaint();
}

void MainWindow::reenableFirstRun()
{
    QSettings settings;
    if (!settings.contains(QStringLiteral("firstRunDialogDisabled")))
        return;
    m_showFirstRunOverlay = true;
    settings.remove(QStringLiteral("firstRunDialogDisabled"));
    settings.sync();
    m_firstRunOverlay->show();
    m_firstRunOverlay->repaint();
}

void MainWindow::showWelcomeDialog()
{
    showFirstRunWelcomeDialog();
}

void MainWindow::createTutorial(QWidget* parent)
{
    if (m_tutorialManager)
        m_tutorialManager->createDatabaseEntries(parent ? parent : this, 0);
}

void MainWindow::showTutorial()
{
    if (m_tutorialManager)
        m_tutorialManager->openTutorial(0);
}

// ---------------------------------------------------------------------------
// WiFi sync
// ---------------------------------------------------------------------------

void MainWindow::registerBonjourService()
{
    kyDebug() << "MainWindow::registerBonjourService()";
    // One sync server and one announcement serve the whole process.
    if (s_serviceWindow)
        return;
    s_serviceWindow = this;
    m_ownsProcessServices = true;
    if (!m_syncServer.startServer(QSqlDatabase::database(kMaster))) {
        kyDebug() << "Bonjour Server startup failed. Bailing out.";
        return;
    }
    kyDebug() << "Bonjour Server started on Port" << m_syncServer.serverPort();
    connect(&m_syncServer, &SyncServer::newConnection, this, &MainWindow::newSyncConnection);
    connect(&m_syncServer, &SyncServer::closeConnection, this, &MainWindow::closeSyncConnection);

    auto* registrar = new NuBonjourRegistrar(this);
    registrar->registerService(NuBonjourRecord(tr("Merivon:Mac %1").arg(QHostInfo::localHostName()),
                                               SyncServer::serviceType(), QString()),
                               m_syncServer.serverPort());
    kyDebug() << "Bonjour service announced.";

    m_bonjourBrowser = new NuBonjourBrowser(this);
    connect(m_bonjourBrowser, &NuBonjourBrowser::currentBonjourRecordsChanged, this,
            &MainWindow::updateBonjourBrowserRecords);
    m_bonjourBrowser->browseForServiceType(SyncServer::serviceType());
    kyDebug() << "Bonjour browser created.";
}

void MainWindow::newSyncConnection()
{
    kyDebug() << "Network Connection to SyncServer opened.";
}

void MainWindow::closeSyncConnection()
{
    kyDebug() << "Network Connection to SyncServer closing.";
    reloadAfterSync();
}

void MainWindow::updateBonjourBrowserRecords(const QList<NuBonjourRecord>& list)
{
    kyDebug() << "Bonjour records changed.";
    for (const NuBonjourRecord& record : list) {
        kyDebug() << "Found Service Announcement:";
        kyDebug() << QStringLiteral("\"%1\"/\"%2\"/\"%3\"").arg(record.serviceName, record.serviceType, record.replyDomain);
    }
}
