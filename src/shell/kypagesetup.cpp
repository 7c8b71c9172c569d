#include "shell/kypagesetup.h"

#include "panels/kywindowowner.h"

#include <QPageSetupDialog>
#include <QPrinter>

QWidget* KyPageSetup::show(QWidget* parent)
{
    // Without an installed printer Qt's printer falls back to PDF; the dialog
    // still serves its paper sizes and margins there.
    auto* printer = new QPrinter;
    auto* dialog = new QPageSetupDialog(printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QObject::destroyed, dialog, [printer]() { delete printer; });
    dialog->setModal(false);
    KyWindowOwner::keepAboveOurWindows(dialog);
    dialog->show();
    return dialog;
}
