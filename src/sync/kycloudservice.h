#ifndef KYCLOUDSERVICE_H
#define KYCLOUDSERVICE_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// How the program talks to the cloud service: its address, the requests and
// the reading of their replies. Secrets (password, token) travel only in
// percent-encoded form bodies, never in an address.
class KyCloudService
{
public:
    using Pairs = QList<QPair<QString, QString>>;

    enum Status { Ok, Unreachable, ServiceError };
    struct Reply
    {
        Status status = Unreachable;
        QString text;        // the body up to its first zero byte, one Latin-1 character per byte
        QString errorText;   // fit for the user when status is not Ok
        bool ok() const { return status == Ok; }
    };

    static QString addressKey() { return QStringLiteral("cloudServiceAddress"); }
    static QUrl defaultAddress();
    static QUrl serviceAddress();
    static QUrl url(const QString& path, const Pairs& query = {});

    static QString tokenKey() { return QStringLiteral("prefCloudToken"); }
    static QString emailKey() { return QStringLiteral("prefCloudEmail"); }
    static QString installationId();
    // The cloud's name in nusync: the service's domain in upper case, ":" and the e-mail in upper case.
    static QString partnerPrefix() { return QStringLiteral("CLOUD.MERIVON.APP"); }
    static QString partnerName();

    static QNetworkReply* get(QNetworkAccessManager* manager, const QString& path, const Pairs& query = {});
    static QNetworkReply* post(QNetworkAccessManager* manager, const QString& path, const Pairs& form);
    static QByteArray formBody(const Pairs& form);

    static QString replyText(const QByteArray& body);
    static Reply read(QNetworkReply* reply);

    // "<tag" replies: more than 8 characters beginning with the tag.
    static bool hasTag(const QString& text, const QString& tag);
    // The value of a "<token=" or "<error=" reply: from the eighth character, less the last one.
    static QString tagValue(const QString& text);

    // Limits; tests shorten them.
    static qint64 maxReplySize();
    static void setMaxReplySize(qint64 bytes);
    static int transferTimeoutMs();
    static void setTransferTimeoutMs(int msecs);
};

#endif // KYCLOUDSERVICE_H
