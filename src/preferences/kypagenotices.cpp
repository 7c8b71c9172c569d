/*
 * Queues a page's notices and shows them one after another. A flag raised around each modal run
 * makes calls that arrive meanwhile only add to the queue, which is drained once the box closes.
 */
#include "preferences/kypagenotices.h"

#include "storage/kydebug.h"
#include "widgets/kymessagebox.h"

KyPageNotices::KyPageNotices(QWidget* page)
    : m_page(page)
{
}

int KyPageNotices::ask(const QString& title, const QString& text, const QString& confirm)
{
    KyMessageBox box(m_page);
    box.setText(title);
    box.setInformativeText(text);
    box.setConfirmButton(confirm);
    box.setCancelButton(QStringLiteral("Cancel"));
    m_boxOpen = true;
    const int result = box.exec();
    m_boxOpen = false;
    kyDebug() << "DIALOG RETURN VALUE: " << result;
    showNotices();
    return result;
}

void KyPageNotices::inform(const QString& title, const QString& text)
{
    notify(title, text);
    showNotices();
}

void KyPageNotices::notify(const QString& title, const QString& text)
{
    m_notices.append({ title, text });
}

void KyPageNotices::showNotices()
{
    if (m_boxOpen)
        return;
    // Events still run during exec, so a notice can be added while a box is up: with A shown, B is
    // appended, its showNotices returns early, and this loop finds B next.
    while (!m_notices.isEmpty()) {
        const QPair<QString, QString> notice = m_notices.takeFirst();
        KyMessageBox box(m_page);
        box.setText(notice.first);
        box.setInformativeText(notice.second);
        box.setConfirmButton(QStringLiteral("Close"));
        m_boxOpen = true;
        box.exec();
        m_boxOpen = false;
    }
}
