#include "shell/kywritefailurenotice.h"

#include "storage/kymessagebox.h"

#include <QWidget>

KyWriteFailureNotice::KyWriteFailureNotice(QWidget* window)
    : QObject(window)
    , m_window(window)
{
}

void KyWriteFailureNotice::writeFailed(const QString& message)
{
    m_latest = message;
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &KyWriteFailureNotice::present, Qt::QueuedConnection);
}

void KyWriteFailureNotice::present()
{
    m_pending = false;
    if (!m_window)
        return;
    if (m_box) {
        m_box->setInformativeText(m_latest);
        return;
    }
    m_box = new KyMessageBox(m_window);
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    m_box->setText(tr("The change could not be saved"));
    m_box->setInformativeText(m_latest);
    m_box->setConfirmButton(tr("OK"));
    // open(), not exec(): the sheet blocks its window without a loop of its own.
    m_box->open();
}

KyMessageBox* KyWriteFailureNotice::box() const
{
    return m_box;
}
