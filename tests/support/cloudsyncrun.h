#ifndef CLOUDSYNCRUN_H
#define CLOUDSYNCRUN_H

#include <QList>
#include <QString>

class KyCloudSyncController;

// One cloud sync run of the program, driven as the Cloud Sync page drives it,
// and what it reported.
struct CloudSyncRun
{
    QList<int> progress;
    int failure = 0;
    bool completed = false;
    bool started = false;
    bool finished = false;   // exactly one outcome signal

    // Asks for a run (or a full push) and waits for its outcome.
    static CloudSyncRun of(KyCloudSyncController& controller, bool fullPush = false, int waitMs = 20000);
    // Logs in at the service the settings name and keeps the token, as the page's login does.
    static bool logIn(const QString& email, const QString& password);
};

#endif // CLOUDSYNCRUN_H
