/*
 * Collects the parts of one mail, turns them into a percent-encoded mailto: link and passes that
 * to the desktop. The setters only store values; mailLink builds the link afresh from them on each
 * call, and sendMessage checks its length before opening it. Both ways of failing end in
 * reportFailure.
 */
#include "output/kysendmessage.h"

#include "panels/kywindowowner.h"
#include "storage/kydebug.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace {

// UTF-8, every byte but the unreserved ones as %XX.
QByteArray encoded(const QString& text, const QByteArray& keep = QByteArray())
{
    return QUrl::toPercentEncoding(text, keep);
}

} // namespace

KySendMessage::KySendMessage(QObject* parent)
    : QObject(parent)
{
}

void KySendMessage::addRecipient(const QString& address)
{
    // The first spelling of an address stays; a later one that differs only in case is dropped.
    for (const QString& present : std::as_const(m_recipients)) {
        if (present.compare(address, Qt::CaseInsensitive) == 0)
            return;
    }
    m_recipients.append(address);
}

void KySendMessage::setRecipients(const QStringList& addresses)
{
    // Recipients added earlier stay in the list.
    for (const QString& address : addresses)
        addRecipient(address);
}

void KySendMessage::addAttachment(const QString& path)
{
    if (!m_attachments.contains(path))
        m_attachments.append(path);
}

void KySendMessage::addAttachments(const QStringList& paths)
{
    for (const QString& path : paths)
        addAttachment(path);
}

QByteArray KySendMessage::mailLink() const
{
    QByteArray link("mailto:");
    QByteArrayList to;
    // A comma inside a recipient becomes %2C, so the commas from join() are the only separators.
    for (const QString& recipient : m_recipients)
        to.append(encoded(recipient, "@"));
    link += to.join(',');
    // The subject parameter is written even when empty, so the later ones can start with "&".
    link += "?subject=" + encoded(m_subject);
    if (!m_textBody.isEmpty())
        link += "&body=" + encoded(m_textBody);
    for (const QString& path : m_attachments)
        link += "&attachment=\"\"" + encoded(path) + "\"\"";
    return link;
}

bool KySendMessage::sendMessage()
{
    const QByteArray link = mailLink();
    kyDebug() << "KySendMessage::sendMessage" << link.size() << "bytes";
    // Counts encoded bytes, not typed characters: "ä" becomes %C3%A4, so 6000 of them take 36000
    // bytes and are refused.
    if (link.size() > maximumLinkLength) {
        reportFailure(tr("This mail is too long to hand to your mail program (%1 characters, at most %2). "
                         "Please send a shorter text.")
                          .arg(link.size())
                          .arg(maximumLinkLength));
        return false;
    }
    // Success means the desktop took the link, not that the mail was sent.
    if (!QDesktopServices::openUrl(QUrl::fromEncoded(link, QUrl::TolerantMode))) {
        reportFailure(tr("No mail program could be opened for this mail. "
                         "Please check which program your desktop uses for e-mail."));
        return false;
    }
    return true;
}

void KySendMessage::reportFailure(const QString& text) const
{
    kyDebug() << "KySendMessage: not handed over:" << text;
    // Without a QApplication no widget may be created, so the log line is the only report.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Not modal: the command that composed the mail has already returned.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Mail"), text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("mailNotSentNotice"));
    // The box outlives this method and deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    KyWindowOwner::adopt(box, nullptr);
    box->show();
}
