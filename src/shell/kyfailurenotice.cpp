#include "shell/kyfailurenotice.h"

#include "widgets/kymessagebox.h"

#include <QWidget>

KyFailureNotice::KyFailureNotice(QWidget* window, const QString& title)
    : QObject(window),
      m_window(window),
      m_title(title)
{
}

KyMessageBox* KyFailureNotice::messageBox() const
{
    return m_box;
}

void KyFailureNotice::showSheet(const QString& text)
{
    if (!m_box) {
        m_box = new KyMessageBox(m_window);
        m_box->setAttribute(Qt::WA_DeleteOnClose);
        m_box->setText(m_title);
        m_box->setConfirmButton(tr("OK"));
    }
    m_box->setInformativeText(text);
    // open(), not exec(): whatever reported the failure (a statement, the sync
    // server) must go on while the sheet is shown.
    m_box->open();
}
