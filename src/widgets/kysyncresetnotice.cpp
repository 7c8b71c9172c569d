/*
 * Builds one box on the stack for either outcome of a sync reset: both share the button, while
 * success warns that the next sync transfers everything again and failure points to the
 * credentials; show() returns once exec() does.
 */
#include "widgets/kysyncresetnotice.h"

#include "widgets/kymessagebox.h"

void KySyncResetNotice::show(QWidget* parent, bool succeeded)
{
    KyMessageBox box(parent);
    box.setConfirmButton(QStringLiteral("Close"));
    if (succeeded) {
        box.setText(QStringLiteral("Application Sync Reset Completed"));
        box.setInformativeText(QStringLiteral(
            "Your Application's sync status has been successfully reset. Please keep in mind that the "
            "next sync with this Application will re-transfer all data to the Cloud."));
    } else {
        box.setText(QStringLiteral("Application Sync Reset Failed"));
        box.setInformativeText(QStringLiteral(
            "There has been an error resetting your Application's Cloud sync data. "
            "Please check your provided credentials."));
    }
    box.exec();
}
