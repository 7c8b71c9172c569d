#ifndef SYNCPEERRUN_H
#define SYNCPEERRUN_H

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One run of the phone stand-in (tests/sync/syncpeer) against a WiFi sync
// server on this machine: its starting rows and later changes in, what it
// received and the rows it ended with out.
class SyncPeerRun
{
public:
    QJsonObject out;
    QProcess process;
    QTemporaryDir dir;

    void start(quint16 port, const QString& name, const QJsonObject& state, const QStringList& extra = {});
    // Runs the event loop (the server lives in it) until the peer has ended.
    bool wait(int msecs = 60000);
    QString result() const { return out.value(QStringLiteral("result")).toString(); }
    // The change document the desktop sent at "+GET SYNC".
    QString received() const { return out.value(QStringLiteral("received")).toString(); }
    QJsonObject rows() const { return out.value(QStringLiteral("rows")).toObject(); }
    QJsonObject row(const QString& table, const QString& uid) const
    {
        return rows().value(table).toObject().value(uid).toObject();
    }
};

#endif // SYNCPEERRUN_H
