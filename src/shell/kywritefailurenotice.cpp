#include "kywritefailurenotice.h"

#include "storage/kydberrornotifier.h"

KyWriteFailureNotice::KyWriteFailureNotice(QWidget* window)
    // Over a failed read on a shared sheet: the change lost is what the user must know.
    : KyFailureNotice(window, tr("The change could not be saved."), 1)
{
    connect(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed, this,
            &KyWriteFailureNotice::showFailure);
}

void KyWriteFailureNotice::showFailure(const QString& message)
{
    showSheet(message);
}
