#include "shell/mainwindow.h"

#include "library/nulibraryrenamewatcher.h"
#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/kyundohistory.h"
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
#include "shell/kymainwindowactions.h"
#include "shell/nudesktopinfoviewer.h"
#include "shell/kypagesetup.h"
#include "shell/kywindowcloser.h"
#include "shell/kywritefailurenotice.h"
#include "shell/merivonstartup.h"
#include "storage/dbhandler.h"
#include "storage/kyalert.h"
#include "storage/kyclock.h"
#include "storage/kydebug.h"
#include "storage/undoredoobject.h"
#include "shell/kysyncfailurenotice.h"
#include "sync/kycloudsynccontroller.h"
#include "sync/kyupdatemanager.h"
#include "sync/nubonjourbrowser.h"
#include "sync/nubonjourregistrar.h"
#include "tasklist/kydashboardtilesettings.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nuprojectdashboardwidget.h"
#include "tasklist/reviewsegmentwindows.h"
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

#include <iterator>
#include <type_traits>
#include <variant>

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
    m_undoHistory = std::make_unique<KyUndoHistory>(kMaster);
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
    m_helpViewer->setMainWidget(this);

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
    // The children about to go take the focus with them; this window no longer answers.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The library's tree loses its model as it goes, after the status bar's buttons.
    disconnect(m_projectDock->projectTreeWidget(), &NuProjectTreeWidget::currentRowChanged, this, nullptr);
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
    // Add and delete act on the current library row; where it takes neither, they are off.
    connect(m_projectDock->projectTreeWidget(), &NuProjectTreeWidget::currentRowChanged, this,
            &MainWindow::updateLibraryButtons);
    updateLibraryButtons();
}

void MainWindow::updateLibraryButtons()
{
    m_statusButtons.at(0)->setEnabled(m_projectDock->canAddAtCurrent());
    m_statusButtons.at(1)->setEnabled(m_projectDock->canDeleteCurrent());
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

// Every action, menu entry and connection comes from the one table of commands.

void MainWindow::createMenuActions()
{
    using Check = KyMainWindowActions::Check;
    for (const KyMainWindowActions::Row& row : KyMainWindowActions::rows()) {
        if (row.kind != KyMainWindowActions::Kind::Action)
            continue;
        auto* action = new QAction(tr(row.text), this);
        if (row.shortcut)
            action->setShortcut(QKeySequence(tr(row.shortcut)));
        else if (row.standardKey != QKeySequence::UnknownKey)
            action->setShortcut(QKeySequence(row.standardKey));
        if (row.extraShortcut)
            action->setShortcuts({ action->shortcut(), QKeySequence(tr(row.extraShortcut)) });
        if (row.icon)
            action->setIcon(QIcon(QString::fromUtf8(row.icon)));
        if (row.iconText)
            action->setIconText(tr(row.iconText));
        action->setStatusTip(row.statusTip ? tr(row.statusTip) : QString());
        if (row.check != Check::None) {
            action->setCheckable(true);
            action->setChecked(row.check == Check::On);
        }
        action->setEnabled(row.enabled);
        this->*row.action = action;
    }
}

void MainWindow::createMenus()
{
    using Kind = KyMainWindowActions::Kind;
    const bool fullScreen = hasFullScreenSupport();
    for (const KyMainWindowActions::Row& row : KyMainWindowActions::rows()) {
        if (row.fullScreenOnly && !fullScreen)
            continue;
        QMenu* holder = row.menu ? this->*row.menu : nullptr;
        switch (row.kind) {
        case Kind::Action:
            holder->addAction(this->*row.action);
            break;
        case Kind::Separator:
            if (holder)
                holder->addSeparator();
            else
                m_menuBar->addSeparator();
            break;
        case Kind::Submenu:
            if (!holder) {
                this->*row.submenu = m_menuBar->addMenu(tr(row.text));
            } else if (row.made == KyMainWindowActions::Made::Separately) {
                this->*row.submenu = new QMenu(tr(row.text), this);
                holder->addMenu(this->*row.submenu);
            } else {
                this->*row.submenu = holder->addMenu(tr(row.text));
            }
            break;
        }
    }
}

void MainWindow::createMenuConnections()
{
    minimizeShortcut = new QShortcut(QKeySequence(tr("Ctrl+M")), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(minimizeShortcut, &QShortcut::activated, this, &QWidget::showMinimized);

    for (const KyMainWindowActions::Row& row : KyMainWindowActions::rows()) {
        if (row.kind != KyMainWindowActions::Kind::Action)
            continue;
        QAction* action = this->*row.action;
        std::visit(
            [this, action](auto slot) {
                using Slot = decltype(slot);
                if constexpr (std::is_same_v<Slot, KyMainWindowActions::WindowSlot>)
                    connect(action, &QAction::triggered, this, slot);
                else if constexpr (std::is_same_v<Slot, KyMainWindowActions::PaneSlot>)
                    connect(action, &QAction::triggered, m_actionDock, slot);
                else if constexpr (std::is_same_v<Slot, KyMainWindowActions::LibrarySlot>)
                    connect(action, &QAction::triggered, m_projectDock, slot);
                else if constexpr (std::is_same_v<Slot, KyMainWindowActions::LibraryTreeSlot>)
                    connect(action, &QAction::triggered, libraryTree(), slot);
                else if constexpr (std::is_same_v<Slot, KyMainWindowActions::Call>)
                    connect(action, &QAction::triggered, this, [this, slot] { slot(this); });
            },
            row.slot);
    }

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

    // The Edit entries act on the focus widget, and their keys fire only while enabled:
    // their state follows the focus (back from a question, by Tab or a click).
    connect(qApp, &QApplication::focusChanged, this, &MainWindow::updateMenuEdit);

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
    // The shown list paints project and context names it read when it loaded.
    connect(m_projectDock->renameWatcher(), &NuLibraryRenameWatcher::libraryItemRenamed, m_actionDock,
            &NuActionDockWidget::libraryItemRenamed);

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
    connect(m_actionDock, &NuActionDockWidget::undoableActionTriggered, this, &MainWindow::gotNewUndoObject);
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
            if (m_undoHistory->canUndo())
                undo = true;
            if (m_undoHistory->canRedo())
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
    // A copy of the record: the object goes with the widget that made it.
    if (undoObject)
        m_undoHistory->push(undoObject->record());
    updateMenuEdit();
}

QList<KyUndoRecord> MainWindow::undoStack() const
{
    return m_undoHistory->undoStack();
}

QList<KyUndoRecord> MainWindow::redoStack() const
{
    return m_undoHistory->redoStack();
}

void MainWindow::undoOrRedo(bool redo)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus) {
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            redo ? line->redo() : line->undo();
        if (auto* text = qobject_cast<QTextEdit*>(focus))
            redo ? text->redo() : text->undo();
        const bool tree = qobject_cast<NuActionTreeWidget*>(focus) || qobject_cast<NuProjectTreeWidget*>(focus);
        if (tree && (redo ? m_undoHistory->canRedo() : m_undoHistory->canUndo())) {
            const KyUndoHistory::Step step = redo ? m_undoHistory->redo() : m_undoHistory->undo();
            if (step.outcome == KyUndoHistory::Outcome::Replayed)
                showUndoStep(step.record, step.touchedProjects);
            if (m_projectDock->currentIndexUID() == kDashboardUID)
                reloadCurrentProjectSelection();
        }
    }
    updateMenuEdit();
}

void MainWindow::showUndoStep(const KyUndoRecord& record, const QStringList& touchedProjects)
{
    switch (record.type()) {
    case KyUndoRecord::Type::TaskDeleted:
    case KyUndoRecord::Type::CompletionChanged:
        m_actionDock->reloadWithFilterApplied(true);
        // The task's project, its contexts and the badge count it again.
        itemCountInCurrentListChanged(record.itemUID());
        break;
    case KyUndoRecord::Type::TaskMoved: {
        if (ProjectModel* library = libraryModel()) {
            for (const QString& project : touchedProjects) {
                const QModelIndex row = library->indexForUID(project);
                if (row.isValid())
                    library->updateCountForIndex(row);
            }
        }
        if (touchedProjects.contains(taskTree()->currentProjectUID())
            || m_projectDock->currentIndexUID() == KyListIds::ReviewNextSteps)
            m_actionDock->reloadWithFilterApplied(true);
        else if (ActionModel* shown = m_actionDock->actionModel()) {
            // Other lists keep the moved rows: they show the task's new project.
            for (const KyUndoRecord::MovedTask& moved : record.movedTasks())
                shown->refreshTask(moved.taskUid);
        }
        updateAppBadge();
        break;
    }
    case KyUndoRecord::Type::ReviewDateChanged:
        m_actionDock->reloadWithFilterApplied(true);
        m_actionDock->refreshDateSegmentBadges();
        updateAppBadge();
        break;
    case KyUndoRecord::Type::Other:
        break;
    }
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
        TaskListParams review;
        review.listUID = QString(KyListIds::ReviewNextSteps);
        // Today runs up to tomorrow's 00:00, so its last minute counts; overdue is up to today's 00:00.
        if (kind == 1)
            ReviewSegmentWindows::applyDayWindow(&review, today);
        else
            review.windowEnd = QDateTime(today, QTime(0, 0, 0, 0));
        m_appBadge->setBadgeNumber(model->getCountForModel(review));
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
// Dashboard tile menu
// ---------------------------------------------------------------------------

namespace {
// The fixed lists of the menu, by tile code.
const QLatin1String kDashboardTileLists[] = { KyListIds::Inbox,         KyListIds::ReviewOverdue,
                                              KyListIds::ReviewToday,   KyListIds::ReviewThisWeek,
                                              KyListIds::ReviewFlagged, KyListIds::ReviewSomeday,
                                              KyListIds::ReviewEverything };
} // namespace

void MainWindow::viewChangeProjectDashboardInbox() { toggleProjectDashboard(0); }
void MainWindow::viewChangeProjectDashboardOverdue() { toggleProjectDashboard(1); }
void MainWindow::viewChangeProjectDashboardToday() { toggleProjectDashboard(2); }
void MainWindow::viewChangeProjectDashboardThisWeek() { toggleProjectDashboard(3); }
void MainWindow::viewChangeProjectDashboardFlagged() { toggleProjectDashboard(4); }
void MainWindow::viewChangeProjectDashboardSomeday() { toggleProjectDashboard(5); }
void MainWindow::viewChangeProjectDashboardEverything() { toggleProjectDashboard(6); }

void MainWindow::toggleProjectDashboard(int order)
{
    if (order < 0 || order >= int(std::size(kDashboardTileLists)))
        return;
    KyDashboardTileSettings::toggle(QString(kDashboardTileLists[order]));
    // A project dragged from the library onto the dashboard becomes the
    // library's current row while the dashboard stays on screen.
    if (m_projectDock->currentIndexUID() == kDashboardUID || m_actionDock->currentListUID() == kDashboardUID)
        m_actionDock->reloadItemsBySelection(kDashboardUID, false, 0, 0, 0);
}

void MainWindow::loadProjectDashboardMenuFromSettings()
{
    const QList<QAction*> actions = { dashboardInboxAct,   dashboardOverdueAct, dashboardTodayAct,
                                      dashboardThisWeekAct, dashboardFlaggedAct, dashboardSomedayAct,
                                      dashboardEverythingAct };
    const QStringList stored = KyDashboardTileSettings::read();
    for (int i = 0; i < actions.size(); ++i)
        actions.at(i)->setChecked(stored.contains(kDashboardTileLists[i], Qt::CaseSensitive));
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
    // The sync server keeps a handle of its own; it must not stay on the closed connection.
    if (s_serviceWindow)
        s_serviceWindow->syncServer()->setDatabase(masterConnection());
    // Every window shows the one database; the others would write to the closed one.
    rebuildEveryWindow();
}

void MainWindow::rebuildEveryWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindow*>(widget); window && window != this)
            window->rebuildViewsOnDatabase();
    }
    rebuildViewsOnDatabase();
}

void MainWindow::rebuildViewsOnDatabase()
{
    // The records name rows of the database that is closed now.
    m_undoHistory->clear();
    m_projectDock->dbConnectionDidChange();
    libraryModelReplaced();
    m_attachmentsPreview->dbConnectionDidChange();
    showInbox();
}

void MainWindow::resetAllTablesRequested()
{
    DBHandler handler;
    if (!handler.resetAllTables(QSqlDatabase::database(kMaster))) {
        // Nothing was deleted; the user must not believe the data is gone.
        KyAlert::show(QApplication::activeWindow() ? QApplication::activeWindow() : this,
                      tr("The local data could not be deleted"), handler.lastErrorText(), tr("Close"));
        return;
    }
    // No window may go on showing the rows that are gone.
    rebuildEveryWindow();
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
    KyPageSetup::show(this);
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
    // The rows' attachment marks come from the list's decorations, which are read again first.
    if (ActionModel* tasks = m_actionDock->actionModel())
        tasks->reloadRowDecorations();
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
    QSettings settings;
    // Every new task asks for this: once done, there is nothing to write.
    if (!m_showFirstRunOverlay && m_firstRunOverlay->isHidden()
        && settings.value(QStringLiteral("firstRunDialogDisabled")).toString() == QLatin1String("1"))
        return;
    m_showFirstRunOverlay = false;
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
    connect(&m_syncServer, &SyncServer::exchangeFailed, new KySyncFailureNotice(this), &KySyncFailureNotice::showFailure);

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
