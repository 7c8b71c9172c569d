/*
 * Reads, writes and deletes secrets by starting one QtKeychain job per call and waiting for it in
 * a local event loop, so that asynchronous jobs look like blocking calls. Each operation builds
 * its job and hands it to runJob(), which copies the result into a JobOutcome. The operation then
 * maps the error to its own result, and storeError() words the failures. Timers and other events
 * except user input still run during the wait, so a caller must expect its own objects to be
 * called meanwhile.
 */
#include "kycredentialstore.h"

#include "kydebug.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// A store that never answers must not freeze the program for good.
const int kJobTimeoutMs = 20000;

struct JobOutcome
{
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString secret;
};

// Runs the job in a local event loop. The job deletes itself when it ends,
// even if we stopped waiting for it.
JobOutcome runJob(QKeychain::Job* job, bool readsSecret)
{
    JobOutcome outcome;
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QEventLoop loop;
    QPointer<QEventLoop> loopGuard(&loop);
    auto* state = &outcome;
    bool waiting = true;
    bool* waitingFlag = &waiting;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [=](QKeychain::Job* j) {
        // The flag and the outcome live on runJob()'s stack, so neither may be touched once the
        // wait is over.
        if (!*waitingFlag)
            return;
        state->finished = true;
        // Copied now because the job deletes itself afterwards; nothing may use the job pointer
        // once runJob() has returned.
        state->error = j->error();
        state->errorString = j->errorString();
        // The cast holds only because readSecret(), which passes a ReadPasswordJob, is the one
        // caller that sets readsSecret.
        if (readsSecret && j->error() == QKeychain::NoError)
            state->secret = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
        if (loopGuard)
            loopGuard->quit();
    });
    QTimer::singleShot(kJobTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that ends inside start() has called quit() on a loop not yet running, which has no
    // effect; exec() would then sit out the whole 20 seconds.
    if (!outcome.finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    waiting = false;
    if (!outcome.finished) {
        // The connection dies with the loop; the late job only deletes itself.
        outcome.error = QKeychain::OtherError;
        // The job is not cancelled, so a write or delete reported as failed here may still take
        // effect later.
        outcome.errorString = QStringLiteral("no answer within %1 seconds").arg(kJobTimeoutMs / 1000);
    }
    return outcome;
}

QString storeError(const JobOutcome& outcome)
{
    const QString detail = outcome.errorString.isEmpty()
        ? QStringLiteral("error %1").arg(int(outcome.error))
        : outcome.errorString;
    return QStringLiteral("The credential store (Secret Service) could not be used: %1").arg(detail);
}

} // namespace

QString KyCredentialStore::serviceName()
{
    return QStringLiteral("Merivon");
}

// The secret is cleared first and filled only for Found; errorText is written only for Failed, so
// NotFound leaves the caller's text as it was.
KyCredentialStore::ReadResult KyCredentialStore::readSecret(const QString& key, QString* secret,
                                                            QString* errorText)
{
    kyDebug() << "KyCredentialStore::readSecret" << key;
    if (secret)
        secret->clear();
    auto* job = new QKeychain::ReadPasswordJob(serviceName());
    job->setKey(key);
    const JobOutcome outcome = runJob(job, true);
    if (outcome.error == QKeychain::NoError) {
        if (secret)
            *secret = outcome.secret;
        return Found;
    }
    if (outcome.error == QKeychain::EntryNotFound)
        return NotFound;
    if (errorText)
        *errorText = storeError(outcome);
    return Failed;
}

bool KyCredentialStore::writeSecret(const QString& key, const QString& secret, QString* errorText)
{
    kyDebug() << "KyCredentialStore::writeSecret" << key;
    auto* job = new QKeychain::WritePasswordJob(serviceName());
    job->setKey(key);
    job->setTextData(secret);
    const JobOutcome outcome = runJob(job, false);
    if (outcome.error == QKeychain::NoError)
        return true;
    if (errorText)
        *errorText = storeError(outcome);
    return false;
}

bool KyCredentialStore::deleteSecret(const QString& key, QString* errorText)
{
    kyDebug() << "KyCredentialStore::deleteSecret" << key;
    auto* job = new QKeychain::DeletePasswordJob(serviceName());
    job->setKey(key);
    const JobOutcome outcome = runJob(job, false);
    if (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound)
        return true;
    if (errorText)
        *errorText = storeError(outcome);
    return false;
}
