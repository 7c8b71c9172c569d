#include "shell/kydatabasehooks.h"


#include "library/nuprojectdockwidget.h"
#include "models/actionmodel.h"
#include "models/kyundohistory.h"
#include "models/projectmodel.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucollectiondetailsinspector.h"
#include "preferences/cloudpage.h"
#include "preferences/kyauthenticatedialog.h"
#include "preferences/preferencesdialog.h"
#include "shell/kyattachmentopener.h"
#include "shell/kybadgecounter.h"
#include "shell/kydatabaseopener.h"
#include "shell/kydroptargetwindow.h"
#include "shell/kyeditcommands.h"
#include "shell/kyfrontwindow.h"
#include "shell/kylistnavigator.h"
#include "shell/kymainwindowactions.h"
#include "shell/kymenustate.h"
#include "shell/kywifisyncservice.h"
#include "shell/mainwindow.h"
#include "storage/dbhandler.h"
#include "widgets/kyalert.h"
#include "sync/kycloudsynccontroller.h"
#include "sync/syncserver.h"
#include "tasklist/nuactiondockwidget.h"
#include "widgets/kysyncresetnotice.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QSqlDatabase>
#include <QUrl>
#include <QWindow>

KyDatabaseHooks::KyDatabaseHooks(MainWindow* window)
    : m_window(window)
{
    m_actions = KyMainWindowActions::create(this, this);
    DBHandler::setSyncResetReporter(&KySyncResetNotice::show);
}

KyDatabaseHooks::~KyDatabaseHooks()
{
    delete m_preferences;
}

void KyDatabaseHooks::preferences(int preselect)
{
    if (!m_preferences) {
        m_preferences = new PreferencesDialog(nullptr, Qt::WindowFlags());
        KyCloudSyncController* cloud = m_window->cloudSyncController();
        connect(m_preferences, &PreferencesDialog::databasePreferencesChanged, this,
                &KyDatabaseHooks::databasePreferencesChanged);
        connect(m_preferences, &PreferencesDialog::reviewSettingsChanged, m_window->menuState(),
                &KyMenuState::reviewSettingsChanged);
        connect(m_preferences, &PreferencesDialog::iconSettingsChanged, m_window->badgeCounter(),
                &KyBadgeCounter::updateAppBadge);
        connect(m_preferences, &PreferencesDialog::dropFrameSettingsChanged, m_window->dropFrame(),
                &KyDropTargetWindow::reloadSettings);
        connect(m_preferences, &PreferencesDialog::resetAllTablesRequested, this,
                &KyDatabaseHooks::resetAllTablesRequested);
        connect(m_preferences, &PreferencesDialog::resetSyncWithPartnerRequested, this,
                &KyDatabaseHooks::resetSyncWithPartnerRequested);
        connect(m_preferences, &PreferencesDialog::fullPushSyncWithCloudRequested, cloud,
                &KyCloudSyncController::requestFullPushSyncWithCloud);
        connect(m_preferences, &PreferencesDialog::syncNowWithCloudRequested, cloud,
                &KyCloudSyncController::requestSyncWithCloud);
        m_preferences->setMasterWidget(m_window);
        m_preferences->cloudPage()->setCloudSyncController(cloud);
    }
    m_preferences->selectPage(preselect);
    // Kept above this window, so it stays the front window while the menu is used.
    KyFrontWindow::belongTo(m_preferences, m_window);
    m_preferences->show();
    m_preferences->raise();
    m_preferences->setFocus(Qt::OtherFocusReason);
    m_preferences->activateWindow();
}

void KyDatabaseHooks::libraryModelReplaced()
{
    m_window->inspector()->setModel(m_window->libraryModel());
}

void KyDatabaseHooks::reloadAfterSync()
{
    m_window->projectDock()->dbConnectionDidChange();
    libraryModelReplaced();
    m_window->actionDock()->setAuthenticationLevel(0, false);
    m_window->listNavigator()->goToInbox();
}

void KyDatabaseHooks::databasePreferencesChanged()
{
    KyDatabaseOpener::reopenDatabase(m_window);
    // The sync server keeps a handle of its own; it must not stay on the closed connection.
    if (SyncServer* server = KyWifiSyncService::processServer())
        server->setDatabase(QSqlDatabase::database(DBHandler::masterConnectionName(), true));
    // Every window shows the one database; the others would write to the closed one.
    rebuildEveryWindow();
}

void KyDatabaseHooks::rebuildEveryWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindow*>(widget); window && window != m_window)
            window->databaseHooks()->rebuildViewsOnDatabase();
    }
    rebuildViewsOnDatabase();
}

void KyDatabaseHooks::rebuildViewsOnDatabase()
{
    // The records name rows of the database that is closed now.
    m_window->editCommands()->undoHistory()->clear();
    m_window->projectDock()->dbConnectionDidChange();
    libraryModelReplaced();
    m_window->attachmentsPreview()->dbConnectionDidChange();
    m_window->listNavigator()->goToInbox();
}

void KyDatabaseHooks::resetAllTablesRequested()
{
    DBHandler handler;
    if (!handler.resetAllTables(QSqlDatabase::database(DBHandler::masterConnectionName()))) {
        // Nothing was deleted; the user must not believe the data is gone.
        KyAlert::show(m_window, MainWindow::tr("The local data could not be deleted"),
                      handler.lastErrorText(), MainWindow::tr("Close"));
        return;
    }
    // No window may go on showing the rows that are gone.
    rebuildEveryWindow();
}

void KyDatabaseHooks::resetSyncWithPartnerRequested(const QString& syncPartnerUID, QWidget* confirmDialogAttachedTo)
{
    DBHandler handler;
    handler.resetSyncWithPartner(QSqlDatabase::database(DBHandler::masterConnectionName()), syncPartnerUID, confirmDialogAttachedTo);
}

void KyDatabaseHooks::viewAuthenticateTriggered()
{
    KyAuthenticateDialog dialog(m_window->window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int level = dialog.authenticationLevel();
    m_window->actionDock()->setAuthenticationLevel(level, true);
    if (ProjectModel* library = m_window->libraryModel())
        library->setAuthenticationLevel(level, true);
    m_window->projectDock()->update();
}

void KyDatabaseHooks::openViewerForAttachment(const QString& uid)
{
    ActionModel* model = m_window->actionDock()->actionModel();
    if (!model)
        return;
    const QString link = model->getAttachmentLinkForUID(uid);
    if (link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
        return;
    }
    // Named as the user knows it, not as its temporary copy.
    const QString name = KyAttachmentOpener::nameOf(link);
    const QVariant content = model->getAttachmentForUID(uid);
    if (!content.isValid())
        return; // gone meanwhile: the preview shows the list without it
    if (QByteArray::fromBase64(content.toByteArray()).isEmpty()) {
        KyAlert::show(m_window, MainWindow::tr("The attachment has no content"),
                      MainWindow::tr("No content is stored with \"%1\", so there is nothing to open. It may not "
                                     "have reached this computer from the device it was added on: sync again, or "
                                     "add the file to the task again.")
                          .arg(name),
                      MainWindow::tr("OK"));
        return;
    }
    const QString path = model->saveAttachmentToTempForUID(uid);
    if (path.isEmpty()) {
        KyAlert::show(m_window, MainWindow::tr("The attachment could not be opened"),
                      MainWindow::tr("A copy of \"%1\" could not be written to the folder for temporary files "
                                     "(%2). Please check that it has free space and that you may write to it.")
                          .arg(name, QDir::toNativeSeparators(QDir::tempPath())),
                      MainWindow::tr("OK"));
        return;
    }
    m_window->addTemporaryFile(path);
    KyAttachmentOpener::open(m_window, path, name);
}
