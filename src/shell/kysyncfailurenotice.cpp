#include "kysyncfailurenotice.h"

#include "widgets/kymessagebox.h"

#include <QWidget>

KySyncFailureNotice::KySyncFailureNotice(QWidget* window)
    : QObject(window),
      m_window(window)
{
}

KyMessageBox* KySyncFailureNotice::messageBox() const
{
    return m_box;
}

void KySyncFailureNotice::showFailure(const QString& why)
{
    if (!m_box) {
        m_box = new KyMessageBox(m_window);
        m_box->setAttribute(Qt::WA_DeleteOnClose);
        m_box->setText(tr("The WiFi sync with the device failed."));
        m_box->setConfirmButton(tr("OK"));
    }
    m_box->setInformativeText(tr("%1\nNothing of what the device sent in that step was stored; "
                                 "sync again from the device.").arg(why));
    // open(), not exec(): the server must go on serving while the sheet is shown.
    m_box->open();
}
