#include "sync/syncserver.h"

#include "storage/kydebug.h"

SyncServer::SyncServer(QObject* parent)
    : QTcpServer(parent)
{
}

SyncServer::~SyncServer() = default;

bool SyncServer::startServer(const QSqlDatabase& db)
{
    Q_UNUSED(db);
    kyDebug() << "SyncServer::startServer: WiFi sync is not available in this build.";
    return false;
}

QString SyncServer::serviceType()
{
    return QStringLiteral("_merivonsync._tcp");
}
