#include "sync/kycloudservice.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

namespace {

qint64 g_maxReplySize = 256LL * 1024 * 1024;
int g_transferTimeoutMs = 60000;
const char kTooLarge[] = "merivonReplyTooLarge";

QNetworkRequest requestFor(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(g_transferTimeoutMs);
    return request;
}

// A reply larger than the cap is cut off rather than held in memory.
QNetworkReply* capped(QNetworkReply* reply)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > g_maxReplySize || total > g_maxReplySize) {
            reply->setProperty(kTooLarge, true);
            reply->abort();
        }
    });
    return reply;
}

} // namespace

QUrl KyCloudService::defaultAddress()
{
    return QUrl(QStringLiteral("https://cloud.merivon.app"));
}

QUrl KyCloudService::serviceAddress()
{
    const QUrl stored(QSettings().value(addressKey()).toString());
    return stored.isValid() && !stored.host().isEmpty() ? stored : defaultAddress();
}

QUrl KyCloudService::url(const QString& path, const Pairs& query)
{
    QUrl url = serviceAddress();
    url.setPath(path);
    if (!query.isEmpty()) {
        QStringList pairs;
        for (const auto& pair : query)
            pairs << QString::fromLatin1(QUrl::toPercentEncoding(pair.first) + '=' + QUrl::toPercentEncoding(pair.second));
        url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

QString KyCloudService::installationId()
{
    return QSettings().value(QStringLiteral("UUID")).toString();
}

QString KyCloudService::partnerName()
{
    return partnerPrefix() + QLatin1Char(':') + QSettings().value(emailKey()).toString().toUpper();
}

QNetworkReply* KyCloudService::get(QNetworkAccessManager* manager, const QString& path, const Pairs& query)
{
    return capped(manager->get(requestFor(url(path, query))));
}

QNetworkReply* KyCloudService::post(QNetworkAccessManager* manager, const QString& path, const Pairs& form)
{
    QNetworkRequest request = requestFor(url(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return capped(manager->post(request, formBody(form)));
}

QByteArray KyCloudService::formBody(const Pairs& form)
{
    QByteArray body;
    for (const auto& pair : form) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(pair.first) + '=' + QUrl::toPercentEncoding(pair.second);
    }
    return body;
}

QString KyCloudService::replyText(const QByteArray& body)
{
    const int zero = body.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? body : body.left(zero));
}

KyCloudService::Reply KyCloudService::read(QNetworkReply* reply)
{
    Reply result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->property(kTooLarge).toBool()) {
        result.status = ServiceError;
        result.errorText = QStringLiteral("The cloud service sent a reply larger than %1 MB.")
                               .arg(g_maxReplySize / (1024 * 1024.0), 0, 'g', 3);
        return result;
    }
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        result.status = ServiceError;
        result.errorText = QStringLiteral("The cloud service answered with an error (HTTP %1 %2).")
                               .arg(status.toInt())
                               .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return result;
    }
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        result.errorText = QStringLiteral("The cloud service did not answer in time.");
        return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // Our addresses carry no secrets, so the toolkit's text may be shown.
        result.errorText = QStringLiteral("The cloud service cannot be reached: %1").arg(reply->errorString());
        return result;
    }
    result.status = Ok;
    result.text = replyText(reply->readAll());
    return result;
}

bool KyCloudService::hasTag(const QString& text, const QString& tag)
{
    return text.size() > 8 && text.startsWith(tag);
}

QString KyCloudService::tagValue(const QString& text)
{
    return text.size() > 8 ? text.mid(7, text.size() - 8) : QString();
}

qint64 KyCloudService::maxReplySize()
{
    return g_maxReplySize;
}

void KyCloudService::setMaxReplySize(qint64 bytes)
{
    g_maxReplySize = bytes;
}

int KyCloudService::transferTimeoutMs()
{
    return g_transferTimeoutMs;
}

void KyCloudService::setTransferTimeoutMs(int msecs)
{
    g_transferTimeoutMs = msecs;
}
