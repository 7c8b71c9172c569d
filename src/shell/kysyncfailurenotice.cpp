/*
 * Turns the kind of a failed sync into the sheet's text: the reason alone, or the reason followed
 * by what was not stored and what to do before syncing again.
 */
#include "kysyncfailurenotice.h"

KySyncFailureNotice::KySyncFailureNotice(QWidget* window)
    : KyFailureNotice(window, tr("The WiFi sync with the device failed."))
{
}

void KySyncFailureNotice::showFailure(const QString& why, KySyncConnection::FailureKind kind)
{
    switch (kind) {
    // Shown as it came: the other texts say that nothing was stored, which is not claimed for this
    // kind.
    case KySyncConnection::EndNotRecorded:
        showSheet(why);
        return;
    case KySyncConnection::DatabaseRefused:
        // Syncing again cannot help until the database is changed.
        showSheet(tr("%1\nNothing was received from the device or sent to it. Ask the owner of the database to run "
                     "that statement; once it has run, sync again from the device.").arg(why));
        return;
    case KySyncConnection::ReceivedRefused:
        showSheet(tr("%1\nNothing of what the device sent in that step was stored. Syncing again meets the same "
                     "refusal until the database takes it: check that the disk has free space and that the "
                     "database file (or the database server) may be written to, or change that row on the "
                     "device; then sync again from the device.").arg(why));
        return;
    case KySyncConnection::BrokeOff:
        // Goes on to the general text after the switch, which also serves a value that has no case
        // here.
        break;
    }
    showSheet(tr("%1\nNothing of what the device sent in that step was stored; "
                 "sync again from the device.").arg(why));
}
