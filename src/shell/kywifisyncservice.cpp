/*
 * Starts the sync server on the master database connection, announces its port over Bonjour and
 * browses for the same service type. The first service to register claims the process through
 * s_processService; while it lives, others return without starting their own server. The end of a
 * connection is passed on as syncConnectionClosed, while the records found are only logged.
 */
#include "shell/kywifisyncservice.h"

#include "shell/kysyncfailurenotice.h"
#include "storage/dbhandler.h"
#include "storage/kydebug.h"
#include "sync/nubonjourbrowser.h"
#include "sync/nubonjourregistrar.h"
#include "sync/syncserver.h"

#include <QHostInfo>
#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

namespace {
// The service whose server serves the process, whatever the number of main windows.
QPointer<KyWifiSyncService> s_processService;
}

KyWifiSyncService::KyWifiSyncService(QWidget* window, SyncServer* server)
    : m_window(window)
    , m_server(server)
{
}

SyncServer* KyWifiSyncService::processServer()
{
    // The QPointer clears itself when the claiming service is deleted, so the result is null again
    // from then on.
    return s_processService ? s_processService->m_server : nullptr;
}

void KyWifiSyncService::registerBonjourService()
{
    kyDebug() << "MainWindow::registerBonjourService()";
    if (s_processService)
        return;
    // Claimed before the server starts and kept if the start fails, so other windows do not try
    // again while this service lives.
    s_processService = this;
    if (!m_server->startServer(QSqlDatabase::database(DBHandler::masterConnectionName()))) {
        kyDebug() << "Bonjour Server startup failed. Bailing out.";
        return;
    }
    kyDebug() << "Bonjour Server started on Port" << m_server->serverPort();
    connect(m_server, &SyncServer::newConnection, this, &KyWifiSyncService::newSyncConnection);
    connect(m_server, &SyncServer::closeConnection, this, &KyWifiSyncService::closeSyncConnection);
    // Reached only by the claiming service, so one failed exchange opens one sheet, over that
    // service's window.
    connect(m_server, &SyncServer::exchangeFailed, new KySyncFailureNotice(m_window), &KySyncFailureNotice::showFailure);

    auto* registrar = new NuBonjourRegistrar(m_window);
    // The port is read after startServer() has succeeded, since the announcement must carry the
    // one the server listens on.
    registrar->registerService(NuBonjourRecord(tr("Merivon:Mac %1").arg(QHostInfo::localHostName()),
                                               SyncServer::serviceType(), QString()),
                               m_server->serverPort());
    kyDebug() << "Bonjour service announced.";

    m_bonjourBrowser = new NuBonjourBrowser(m_window);
    // Connected before browsing begins, so that the first records found are not missed.
    connect(m_bonjourBrowser, &NuBonjourBrowser::currentBonjourRecordsChanged, this,
            &KyWifiSyncService::updateBonjourBrowserRecords);
    m_bonjourBrowser->browseForServiceType(SyncServer::serviceType());
    kyDebug() << "Bonjour browser created.";
}

void KyWifiSyncService::newSyncConnection()
{
    kyDebug() << "Network Connection to SyncServer opened.";
}

void KyWifiSyncService::closeSyncConnection()
{
    kyDebug() << "Network Connection to SyncServer closing.";
    emit syncConnectionClosed();
}

void KyWifiSyncService::updateBonjourBrowserRecords(const QList<NuBonjourRecord>& list)
{
    kyDebug() << "Bonjour records changed.";
    for (const NuBonjourRecord& record : list) {
        kyDebug() << "Found Service Announcement:";
        kyDebug() << QStringLiteral("\"%1\"/\"%2\"/\"%3\"").arg(record.serviceName, record.serviceType, record.replyDomain);
    }
}
