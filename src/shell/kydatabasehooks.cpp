/*
 * Rebuilds the views when the data under them changes as a whole, and carries out what the
 * preferences window and the attachments preview ask for. The hooks of all windows share
 * s_everyWindow, so a change of database or a full reset made in one window reaches the others
 * through rebuildEveryWindow. The replacing hooks first ask KyLockWait whether they must be put
 * off, then renew the library, hand its model on, and go to the Inbox last. Attachments take a
 * separate path, from the stored link or content to the browser or a temporary copy.
 */
#include "shell/kydatabasehooks.h"

#include "library/nuprojectdockwidget.h"
#include "models/actionmodel.h"
#include "models/kyundohistory.h"
#include "models/projectmodel.h"
#include "panels/kywindowowner.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucollectiondetailsinspector.h"
#include "preferences/cloudpage.h"
#include "preferences/kyauthenticatedialog.h"
#include "preferences/preferencesdialog.h"
#include "shell/kyattachmentopener.h"
#include "shell/kydatabaseopener.h"
#include "shell/kyfrontwindow.h"
#include "shell/kylistnavigator.h"
#include "shell/kywifisyncservice.h"
#include "storage/dbhandler.h"
#include "storage/kyfilelink.h"
#include "storage/kylockwait.h"
#include "widgets/kyalert.h"
#include "sync/kycloudsynccontroller.h"
#include "sync/syncserver.h"
#include "tasklist/nuactiondockwidget.h"
#include "widgets/kysyncresetnotice.h"

#include <QDesktopServices>
#include <QDir>
#include <QSqlDatabase>
#include <QUrl>
#include <QWindow>

namespace {
// The hooks of every main window: each window shows the one database.
QList<KyDatabaseHooks*> s_everyWindow;
}

KyDatabaseHooks::KyDatabaseHooks(const Parts& parts)
    : m_parts(parts)
{
    // The reporter is static to DBHandler; each window sets the same function, so a second window
    // changes nothing.
    DBHandler::setSyncResetReporter(&KySyncResetNotice::show);
    s_everyWindow.append(this);
}

KyDatabaseHooks::~KyDatabaseHooks()
{
    // Taken out first, so rebuildEveryWindow no longer reaches this object.
    s_everyWindow.removeOne(this);
    // The dialog was made without a parent, so nothing else deletes it; it is null when the
    // preferences were never opened.
    delete m_preferences;
}

void KyDatabaseHooks::preferences(int preselect)
{
    // Made and wired once; later calls reuse the dialog, so the connections below are not doubled
    // and one request does not run twice.
    if (!m_preferences) {
        m_preferences = new PreferencesDialog(nullptr, Qt::WindowFlags());
        KyCloudSyncController* cloud = m_parts.cloud;
        connect(m_preferences, &PreferencesDialog::databasePreferencesChanged, this,
                &KyDatabaseHooks::databasePreferencesChanged);
        connect(m_preferences, &PreferencesDialog::reviewSettingsChanged, this,
                &KyDatabaseHooks::reviewSettingsChanged);
        connect(m_preferences, &PreferencesDialog::iconSettingsChanged, this, &KyDatabaseHooks::iconSettingsChanged);
        connect(m_preferences, &PreferencesDialog::dropFrameSettingsChanged, this,
                &KyDatabaseHooks::dropFrameSettingsChanged);
        connect(m_preferences, &PreferencesDialog::resetAllTablesRequested, this,
                &KyDatabaseHooks::resetAllTablesRequested);
        connect(m_preferences, &PreferencesDialog::resetSyncWithPartnerRequested, this,
                &KyDatabaseHooks::resetSyncWithPartnerRequested);
        connect(m_preferences, &PreferencesDialog::fullPushSyncWithCloudRequested, cloud,
                &KyCloudSyncController::requestFullPushSyncWithCloud);
        connect(m_preferences, &PreferencesDialog::syncNowWithCloudRequested, cloud,
                &KyCloudSyncController::requestSyncWithCloud);
        m_preferences->setMasterWidget(m_parts.window);
        m_preferences->cloudPage()->setCloudSyncController(cloud);
    }
    m_preferences->selectPage(preselect);
    // Kept above this window, so it stays the front window while the menu is used.
    KyFrontWindow::belongTo(m_preferences, m_parts.window);
    // The dialog may be open already behind another window, where show alone changes nothing;
    // raising and activating bring it forward.
    m_preferences->show();
    m_preferences->raise();
    m_preferences->setFocus(Qt::OtherFocusReason);
    m_preferences->activateWindow();
}

void KyDatabaseHooks::libraryModelReplaced()
{
    // Must run after dbConnectionDidChange on the library, so that the inspector gets the model
    // the dock holds from then on.
    m_parts.inspector->setModel(m_parts.library->projectModel());
}

// Each hook below replaces the library, the list and the panels' models as a whole, and
// does it once a change that waits for the lock is made: never under it.
void KyDatabaseHooks::reloadAfterSync()
{
    // True means the call was put off: the lambda enters this method again from the top later, and
    // nothing may be touched now.
    if (KyLockWait::putOff(this, "sync", [this] { reloadAfterSync(); }))
        return;
    m_parts.library->dbConnectionDidChange();
    libraryModelReplaced();
    // A sync puts the list back to level 0, so a level unlocked earlier has to be unlocked again.
    m_parts.pane->setAuthenticationLevel(0, false);
    m_parts.navigator->goToInbox();
}

void KyDatabaseHooks::databasePreferencesChanged()
{
    if (KyLockWait::putOff(this, "database", [this] { databasePreferencesChanged(); }))
        return;
    // The connection is opened anew before the server and the views take it up; in the other order
    // they would be set up on the old one.
    KyDatabaseOpener::reopenDatabase(m_parts.window);
    // The sync server keeps a handle of its own; it must not stay on the closed connection.
    if (SyncServer* server = KyWifiSyncService::processServer())
        server->setDatabase(QSqlDatabase::database(DBHandler::masterConnectionName(), true));
    // Every window shows the one database; the others would write to the closed one.
    rebuildEveryWindow();
}

void KyDatabaseHooks::rebuildEveryWindow()
{
    // The loop runs over a copy, so a window added to or taken from s_everyWindow meanwhile does
    // not disturb the iteration.
    for (KyDatabaseHooks* other : QList<KyDatabaseHooks*>(s_everyWindow)) {
        if (other != this)
            other->rebuildViewsOnDatabase();
    }
    rebuildViewsOnDatabase();
}

void KyDatabaseHooks::rebuildViewsOnDatabase()
{
    // Asked again here for each window, since this method is also called from outside the hooks
    // that have already asked.
    if (KyLockWait::putOff(this, "rebuild", [this] { rebuildViewsOnDatabase(); }))
        return;
    // The records name rows of the database that is closed now.
    m_parts.undoHistory->clear();
    // The order matters: the library renews itself, its model is handed to the inspector, the
    // preview follows, and the navigator goes to the Inbox when the rest stands on the new
    // database.
    m_parts.library->dbConnectionDidChange();
    libraryModelReplaced();
    m_parts.preview->dbConnectionDidChange();
    m_parts.navigator->goToInbox();
}

void KyDatabaseHooks::resetAllTablesRequested()
{
    if (KyLockWait::putOff(this, "reset", [this] { resetAllTablesRequested(); }))
        return;
    DBHandler handler;
    if (!handler.resetAllTables(QSqlDatabase::database(DBHandler::masterConnectionName()))) {
        // Nothing was deleted; the user must not believe the data is gone.
        KyAlert::show(m_parts.window, tr("The local data could not be deleted"),
                      handler.lastErrorText(), tr("Close"));
        // The views are left as they are, since their rows still exist.
        return;
    }
    // No window may go on showing the rows that are gone.
    rebuildEveryWindow();
}

void KyDatabaseHooks::resetSyncWithPartnerRequested(const QString& syncPartnerUID, QWidget* confirmDialogAttachedTo)
{
    DBHandler handler;
    // Unlike a reset of all tables, this rebuilds no view.
    handler.resetSyncWithPartner(QSqlDatabase::database(DBHandler::masterConnectionName()), syncPartnerUID, confirmDialogAttachedTo);
}

void KyDatabaseHooks::viewAuthenticateTriggered()
{
    KyAuthenticateDialog dialog(m_parts.window->window());
    KyWindowOwner::keepAboveOurWindows(&dialog);
    // A cancelled dialog leaves the level as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int level = dialog.authenticationLevel();
    m_parts.pane->setAuthenticationLevel(level, true);
    // The list and the library each keep a level, so both are told; the library may have no model
    // yet.
    if (ProjectModel* library = m_parts.library->projectModel())
        library->setAuthenticationLevel(level, true);
    // Repaints the library, so its rows are drawn with the new level.
    m_parts.library->update();
}

void KyDatabaseHooks::openViewerForAttachment(const QString& uid)
{
    ActionModel* model = m_parts.pane->actionModel();
    if (!model)
        return;
    const QString link = model->getAttachmentLinkForUID(uid);
    if (link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
        return;
    }
    // Named as the user knows it, not as its temporary copy.
    const QString name = KyFileLink::nameOf(link);
    const QVariant content = model->getAttachmentForUID(uid);
    if (!content.isValid())
        return; // gone meanwhile: the preview shows the list without it
    // Content is stored as base64, so the decoded bytes are tested: a value that decodes to
    // nothing counts as empty too. An attachment that no longer exists has already left above,
    // without a message.
    if (QByteArray::fromBase64(content.toByteArray()).isEmpty()) {
        KyAlert::show(m_parts.window, tr("The attachment has no content"),
                      tr("No content is stored with \"%1\", so there is nothing to open. It may not "
                                     "have reached this computer from the device it was added on: sync again, or "
                                     "add the file to the task again.")
                          .arg(name),
                      tr("OK"));
        return;
    }
    const QString path = model->saveAttachmentToTempForUID(uid);
    if (path.isEmpty()) {
        KyAlert::show(m_parts.window, tr("The attachment could not be opened"),
                      tr("A copy of \"%1\" could not be written to the folder for temporary files "
                                     "(%2). Please check that it has free space and that you may write to it.")
                          .arg(name, QDir::toNativeSeparators(QDir::tempPath())),
                      tr("OK"));
        return;
    }
    // Announced before the opening, so the copy is known for removal even if the user declines the
    // question or the desktop fails to open it.
    emit temporaryFileWritten(path);
    KyAttachmentOpener::open(m_parts.window, path, name);
}
