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
// the reading of their replies. Each request goes with the method and in the
// places that services expect (GET with a query, or a form POST), every value
// percent-encoded. Requests that carry the password or the token go only over
// https or to a service on this computer, and no address with its query is
// ever traced or shown.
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
        // Unreachable and the request never left this computer (the connection
        // was refused, the host or proxy not found, the handshake failed); else
        // the service may have read it and acted on it although no answer came.
        bool neverSent = false;
        bool ok() const { return status == Ok; }
    };

    static QString addressKey() { return QStringLiteral("cloudServiceAddress"); }
    // The address from the settings, empty when none is set; a text without a
    // scheme is taken as https.
    static QUrl serviceAddress();
    static bool isSetUp() { return !serviceAddress().isEmpty(); }
    // A page of the service's web site below its address; empty without one.
    static QUrl webPage(const QString& path);
    // Why a request cannot go now, fit for the user; empty when it may.
    static QString refusal(bool carriesSecret);
    static QUrl url(const QString& path, const Pairs& query = {});

    static QString tokenKey() { return QStringLiteral("prefCloudToken"); }
    static QString emailKey() { return QStringLiteral("prefCloudEmail"); }
    static QString installationId();
    // The cloud's name in nusync: the service's host in upper case, ":" and the e-mail in upper case.
    static QString partnerPrefix();
    static QString partnerName();

    // Sends a request; nullptr, with the reason in *refusal, when it may not go.
    static QNetworkReply* get(QNetworkAccessManager* manager, const QString& path, const Pairs& query,
                              QString* refusal);
    static QNetworkReply* post(QNetworkAccessManager* manager, const QString& path, const Pairs& query,
                               const Pairs& form, QString* refusal);
    // A form POST that asks for something rather than carries it: read() tells its
    // failures as a download's, never as an upload's.
    static QNetworkReply* fetch(QNetworkAccessManager* manager, const QString& path, const Pairs& query,
                                const Pairs& form, QString* refusal);
    static QByteArray formBody(const Pairs& form);

    static QString replyText(const QByteArray& body);
    static Reply read(QNetworkReply* reply);
    // The text with the address, in each of its written forms, replaced by the
    // address without its query.
    static QString withoutQuery(const QString& text, const QUrl& address);

    // "<tag" replies: more than 8 characters beginning with the tag.
    static bool hasTag(const QString& text, const QString& tag);
    // The value of a "<token=" or "<error=" reply: from the eighth character, less the last one.
    static QString tagValue(const QString& text);

    // Limits; tests shorten them.
    static void setMaxReplySize(qint64 bytes);
    static void setTransferTimeoutMs(int msecs);
};

#endif // KYCLOUDSERVICE_H
