#include "kywritefailurenotice.h"

#include "storage/kydberrornotifier.h"

KyWriteFailureNotice::KyWriteFailureNotice(QWidget* window)
    : KyFailureNotice(window, tr("The change could not be saved."))
{
    connect(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed, this,
            &KyWriteFailureNotice::showFailure);
}

void KyWriteFailureNotice::showFailure(const QString& message)
{
    showSheet(message);
}
