#ifndef SYNCSERVER_H
#define SYNCSERVER_H

#include <QSqlDatabase>
#include <QTcpServer>

// The WiFi sync server. Not built yet: it never listens, so no peer can reach
// the database through it.
class SyncServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit SyncServer(QObject* parent = nullptr);
    ~SyncServer() override;

    // Starts serving the database on a free port; false while sync is not available.
    bool startServer(const QSqlDatabase& db);
    // The service type that peers browse for.
    static QString serviceType();

signals:
    void closeConnection();
};

#endif // SYNCSERVER_H
