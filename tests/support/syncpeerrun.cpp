/*
 * Runs the syncpeer program for a test and exchanges JSON files with it in a temporary folder.
 * start() writes the given state to in.json and launches the peer; wait() lets the event loop turn
 * until it ends, then parses out.json into out, from which the header's accessors read. Until
 * wait() returns true, out holds nothing from this run.
 */
#include "syncpeerrun.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>

void SyncPeerRun::start(quint16 port, const QString& name, const QJsonObject& state, const QStringList& extra)
{
    QFile file(dir.filePath(QStringLiteral("in.json")));
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(state).toJson());
    file.close();
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(MERIVON_SYNCPEER),
                  QStringList { QStringLiteral("--port"), QString::number(port), QStringLiteral("--name"), name,
                                QStringLiteral("--state"), dir.filePath(QStringLiteral("in.json")),
                                QStringLiteral("--out"), dir.filePath(QStringLiteral("out.json")) }
                      + extra);
}

bool SyncPeerRun::wait(int msecs)
{
    if (process.state() != QProcess::NotRunning) {
        // The end of the process is reported through the event loop, so it cannot slip by between
        // the state check and this spy.
        QSignalSpy done(&process, &QProcess::finished);
        if (!done.wait(msecs))
            return false;
    }
    QFile file(dir.filePath(QStringLiteral("out.json")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = QJsonDocument::fromJson(file.readAll()).object();
    return true;
}
