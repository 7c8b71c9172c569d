#ifndef SYNCSERVER_H
#define SYNCSERVER_H

#include "sync/kysyncconnection.h"

#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QTcpServer>

class KySyncPairing;
class NuAlertViewer;

// The WiFi sync server: mobile peers connect, pair with a code that the user
// sees and allows, and exchange change documents and attachments line by line.
// Each connection keeps its own exchange; none of them makes the window wait.
class SyncServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit SyncServer(QObject* parent = nullptr);
    ~SyncServer() override;

    void setDatabase(const QSqlDatabase& db);
    QSqlDatabase getDatabase() const { return m_database; }

    // Serves db on every IPv4 address on a port the system picks; false when
    // it cannot listen.
    bool startServer(const QSqlDatabase& db);
    // The service type that peers browse for.
    static QString serviceType();

    // How long a peer may stay silent before its connection is closed.
    void setIdleTimeout(int msecs) { m_idleMs = msecs; }
    static int maxConnections() { return 8; }

    NuAlertViewer* alertViewer() const { return m_alertViewer; }

signals:
    void closeConnection();
    // An exchange failed; kind says what became of what the device sent.
    void exchangeFailed(const QString& why, KySyncConnection::FailureKind kind);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    QSqlDatabase m_database;
    NuAlertViewer* m_alertViewer;
    KySyncPairing* m_pairing;
    QList<QPointer<KySyncConnection>> m_connections;
    int m_idleMs = 200000;
};

#endif // SYNCSERVER_H
