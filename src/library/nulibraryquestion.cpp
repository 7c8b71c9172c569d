/*
 * Runs a message box until it is answered; any result other than Confirmed, such as Cancel, counts
 * as a no.
 */
#include "library/nulibraryquestion.h"

#include "widgets/kymessagebox.h"

bool NuLibraryQuestion::ask(QWidget* parent, const QString& title, const QString& body, const QString& confirm)
{
    KyMessageBox box(parent);
    box.setText(title);
    box.setInformativeText(body);
    box.setConfirmButton(confirm);
    box.setCancelButton(QObject::tr("Cancel"));
    return box.exec() == KyMessageBox::Confirmed;
}
