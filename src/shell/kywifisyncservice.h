#ifndef KYWIFISYNCSERVICE_H
#define KYWIFISYNCSERVICE_H

#include "sync/nubonjourrecord.h"

#include <QList>
#include <QObject>

class NuBonjourBrowser;
class QWidget;
class SyncServer;

// Starts the WiFi sync server of the window, announces it on the local network and
// browses for the same service; it tells when a sync connection ends, so the views
// can be read again.
// One server and one announcement serve the whole process: only the first window
// that registers runs them.
class KyWifiSyncService : public QObject
{
    Q_OBJECT
public:
    // The notices of failed exchanges open over window.
    KyWifiSyncService(QWidget* window, SyncServer* server);

    // The server that serves the process; null before a window registered one.
    static SyncServer* processServer();
    // Null until the service is registered, and for good when the server cannot listen.
    NuBonjourBrowser* bonjourBrowser() const { return m_bonjourBrowser; }

    void registerBonjourService();

public slots:
    void newSyncConnection();
    void closeSyncConnection();
    void updateBonjourBrowserRecords(const QList<NuBonjourRecord>& list);

signals:
    void syncConnectionClosed();

private:
    QWidget* m_window;
    SyncServer* m_server;
    NuBonjourBrowser* m_bonjourBrowser = nullptr;
};

#endif // KYWIFISYNCSERVICE_H
