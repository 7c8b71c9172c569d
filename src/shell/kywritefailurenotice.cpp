#include "kywritefailurenotice.h"

#include "storage/kydberrornotifier.h"
#include "widgets/kymessagebox.h"

#include <QWidget>

KyWriteFailureNotice::KyWriteFailureNotice(QWidget* window)
    : QObject(window),
      m_window(window)
{
    connect(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed, this,
            &KyWriteFailureNotice::showFailure);
}

KyMessageBox* KyWriteFailureNotice::messageBox() const
{
    return m_box;
}

void KyWriteFailureNotice::showFailure(const QString& message)
{
    if (!m_box) {
        m_box = new KyMessageBox(m_window);
        m_box->setAttribute(Qt::WA_DeleteOnClose);
        m_box->setText(tr("The change could not be saved."));
        m_box->setConfirmButton(tr("OK"));
    }
    m_box->setInformativeText(message);
    // open(), not exec(): the sheet must not stop the statement that reported the failure.
    m_box->open();
}
