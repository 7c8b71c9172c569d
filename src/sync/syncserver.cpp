/*
 * Accepts sync connections up to a fixed number and gives each one a KySyncConnection that works
 * on the current database and shares a single pairing object. The server follows its connections
 * through weak pointers, since they delete themselves when finished, and passes their results on
 * as its own signals.
 */
#include "sync/syncserver.h"

#include "panels/nualertviewer.h"
#include "storage/kydebug.h"
#include "sync/kysyncconnection.h"
#include "sync/kysyncpairing.h"

#include <QHostAddress>
#include <QTcpSocket>

SyncServer::SyncServer(QObject* parent)
    : QTcpServer(parent)
    , m_alertViewer(new NuAlertViewer(nullptr))
    , m_pairing(new KySyncPairing(m_alertViewer, this))
{
}

SyncServer::~SyncServer()
{
    // The connections hold the pairing, and the pairing was given the alert window, so they go in
    // that order. Connections already gone are null here, which delete accepts.
    for (const QPointer<KySyncConnection>& connection : m_connections)
        delete connection.data();
    delete m_pairing;
    delete m_alertViewer;
}

void SyncServer::setDatabase(const QSqlDatabase& db)
{
    m_database = db;
}

bool SyncServer::startServer(const QSqlDatabase& db)
{
    // A running server keeps its port and only changes databases; connections already accepted
    // keep the handle they were created with.
    setDatabase(db);
    if (isListening())
        return true;
    return listen(QHostAddress::AnyIPv4, 0);
}

QString SyncServer::serviceType()
{
    // Peers must browse for exactly this text; with another one, devices that look for this type
    // no longer find the server.
    return QStringLiteral("_tessaflume1._tcp");
}

void SyncServer::incomingConnection(qintptr socketDescriptor)
{
    kyDebug() << "incomingConnection accepted";
    auto* socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        kyDebug() << "Connection error: " << socket->errorString();
        delete socket;
        return;
    }
    // Ended connections leave null entries, which must not count against the limit: of eight
    // entries with two ended, six remain and the new one is accepted.
    m_connections.removeAll(nullptr);
    if (m_connections.size() >= maxConnections()) {
        qWarning("WiFi sync: too many connections; the one from %s is closed.",
                 qPrintable(socket->peerAddress().toString()));
        socket->abort();
        delete socket;
        return;
    }
    auto* connection = new KySyncConnection(socket, m_database, m_pairing, m_idleMs, this);
    m_connections.append(connection);
    // This joins signal to signal: closeConnection closes nothing itself but tells listeners that
    // an exchange is complete.
    connect(connection, &KySyncConnection::exchangeCompleted, this, &SyncServer::closeConnection);
    connect(connection, &KySyncConnection::failed, this, &SyncServer::exchangeFailed);
    connect(connection, &KySyncConnection::finished, connection, &QObject::deleteLater);
    // Whatever arrived with the connection is read as soon as the loop runs again.
    QMetaObject::invokeMethod(connection, &KySyncConnection::readFortune, Qt::QueuedConnection);
    // The connection serves itself: nobody takes it from the pending queue.
    emit newConnection();
}
