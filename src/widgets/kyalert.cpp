#include "widgets/kyalert.h"

#include "widgets/kymessagebox.h"

// Declared in storage, defined here: the layers below the widgets show no window themselves.
int KyAlert::show(QWidget* parent, const QString& title, const QString& text, const QString& confirmCaption,
                  const QString& cancelCaption)
{
    KyMessageBox box(parent);
    box.setText(title);
    box.setInformativeText(text);
    box.setConfirmButton(confirmCaption);
    if (!cancelCaption.isEmpty())
        box.setCancelButton(cancelCaption);
    return box.exec();
}
