#include "cloudsyncrun.h"

#include "storage/kycredentialstore.h"
#include "sync/kycloudservice.h"
#include "sync/kycloudsynccontroller.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTimer>

CloudSyncRun CloudSyncRun::of(KyCloudSyncController& controller, bool fullPush, int waitMs)
{
    CloudSyncRun run;
    QSignalSpy done(&controller, &KyCloudSyncController::cloudSyncCompleted);
    QSignalSpy failed(&controller, &KyCloudSyncController::cloudSyncFailed);
    QSignalSpy started(&controller, &KyCloudSyncController::cloudSyncStarted);
    QSignalSpy progress(&controller, &KyCloudSyncController::cloudSyncStatusUpdate);
    if (fullPush)
        controller.requestFullPushSyncWithCloud();
    else
        controller.requestSyncWithCloud();
    // How the run ended, or that it did not, is read from the signals below. The wait is an
    // event loop, not a poll: the fake service and the upload's data are served on this
    // thread, and a poll's pauses held a large upload back for tens of seconds.
    if (done.count() + failed.count() == 0) {
        QEventLoop loop;
        QObject::connect(&controller, &KyCloudSyncController::cloudSyncCompleted, &loop, &QEventLoop::quit);
        QObject::connect(&controller, &KyCloudSyncController::cloudSyncFailed, &loop, &QEventLoop::quit);
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    for (const auto& args : progress)
        run.progress << args.at(0).toInt();
    run.completed = done.count() == 1;
    run.failure = failed.isEmpty() ? 0 : failed.first().at(0).toInt();
    run.started = started.count() == 1;
    run.finished = done.count() + failed.count() == 1;
    return run;
}

bool CloudSyncRun::logIn(const QString& email, const QString& password)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = KyCloudService::get(&manager, QStringLiteral("/cloud/loginuser.php"),
                                               { { QStringLiteral("EMAIL"), email },
                                                 { QStringLiteral("PASSWORD"), password } },
                                               nullptr);
    if (!reply)
        return false;
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(5000))
        return false;
    const KyCloudService::Reply read = KyCloudService::read(reply);
    delete reply;
    if (!KyCloudService::hasTag(read.text, QStringLiteral("<token=")))
        return false;
    return KyCredentialStore::writeSecret(KyCloudService::tokenKey(), KyCloudService::tagValue(read.text));
}
