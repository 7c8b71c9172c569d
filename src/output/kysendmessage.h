#ifndef KYSENDMESSAGE_H
#define KYSENDMESSAGE_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

// One mail for the desktop's mail program: recipients, subject, plain-text body
// and file attachments, handed over as a mailto: link.
class KySendMessage : public QObject
{
    Q_OBJECT
public:
    explicit KySendMessage(QObject* parent = nullptr);

    void addRecipient(const QString& address);
    void setRecipients(const QStringList& addresses);
    QStringList recipients() const { return m_recipients; }

    void addSubject(const QString& subject) { m_subject = subject; }
    QString subject() const { return m_subject; }

    void addTextBody(const QString& body) { m_textBody = body; }
    QString textBody() const { return m_textBody; }

    void addHTMLBody(const QString& body) { m_htmlBody = body; }
    QString hTMLBody() const { return m_htmlBody; }

    void addAttachment(const QString& path);
    void addAttachments(const QStringList& paths);
    QStringList attachments() const { return m_attachments; }

    // The link sendMessage() hands over. Every part is percent-encoded, so no
    // address, subject, body or path can add parameters of its own.
    QByteArray mailLink() const;

    // Hands the link to the desktop. A link longer than mail handlers take, or
    // one no handler accepts, is reported to the user; answers whether it went.
    bool sendMessage();

    // Longest link handed over; longer ones are cut by handlers or the system.
    static constexpr int maximumLinkLength = 32000;

private:
    void reportFailure(const QString& text) const;

    QStringList m_recipients;
    QString m_subject;
    QString m_textBody;
    QString m_htmlBody;
    QStringList m_attachments;
};

#endif // KYSENDMESSAGE_H
