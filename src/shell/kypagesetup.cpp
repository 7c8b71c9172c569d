#include "shell/kypagesetup.h"

#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>

QWidget* KyPageSetup::show(QWidget* parent)
{
    // A new printer takes the default or first installed one; without any it
    // falls back to PDF, which the page-setup dialog does not serve.
    auto* printer = new QPrinter;
    if (printer->outputFormat() != QPrinter::NativeFormat) {
        delete printer;
        auto* box = new QMessageBox(QMessageBox::Information, tr("Page Setup"),
                                    tr("No printer is installed."), QMessageBox::Ok, parent);
        box->setInformativeText(tr("Add a printer in the system settings to choose its paper and margins."));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
        return box;
    }
    auto* dialog = new QPageSetupDialog(printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QObject::destroyed, dialog, [printer]() { delete printer; });
    dialog->setModal(false);
    dialog->show();
    return dialog;
}
