#include "shell/kyfailurenotice.h"

#include "widgets/kymessagebox.h"

#include <QWidget>

KyFailureNotice::KyFailureNotice(QWidget* window, const QString& title, int rank)
    : QObject(window),
      m_window(window),
      m_title(title),
      m_rank(rank),
      m_sheet(std::make_shared<Sheet>())
{
}

KyMessageBox* KyFailureNotice::messageBox() const
{
    return m_sheet->box;
}

void KyFailureNotice::shareSheetWith(KyFailureNotice* other)
{
    // The sheet open now, if any, stays the shared one.
    if (!m_sheet->box)
        m_sheet = other->m_sheet;
    else
        other->m_sheet = m_sheet;
}

void KyFailureNotice::showSheet(const QString& text)
{
    Sheet& sheet = *m_sheet;
    if (sheet.box && sheet.rank > m_rank)
        return;
    if (!sheet.box) {
        sheet.box = new KyMessageBox(m_window);
        sheet.box->setAttribute(Qt::WA_DeleteOnClose);
        sheet.box->setConfirmButton(tr("OK"));
    }
    sheet.rank = m_rank;
    sheet.box->setText(m_title);
    sheet.box->setInformativeText(text);
    // open(), not exec(): whatever reported the failure (a statement, the sync
    // server) must go on while the sheet is shown.
    sheet.box->open();
}
