/*
 * Opens a sheet over the window with the notifier's message when a database write may or may not
 * have gone through.
 */
#include "kyuncertainwritenotice.h"

#include "storage/kydberrornotifier.h"

KyUncertainWriteNotice::KyUncertainWriteNotice(QWidget* window)
    : KyFailureNotice(window, tr("The change may have been saved."))
{
    connect(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeMayHaveSucceeded, this,
            &KyUncertainWriteNotice::showNotice);
}

void KyUncertainWriteNotice::showNotice(const QString& message)
{
    showSheet(message);
}
