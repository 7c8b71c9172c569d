#include "kysyncfailurenotice.h"

KySyncFailureNotice::KySyncFailureNotice(QWidget* window)
    : KyFailureNotice(window, tr("The WiFi sync with the device failed."))
{
}

void KySyncFailureNotice::showFailure(const QString& why, bool sentStored)
{
    if (sentStored) {
        showSheet(why);
        return;
    }
    showSheet(tr("%1\nNothing of what the device sent in that step was stored; "
                 "sync again from the device.").arg(why));
}
