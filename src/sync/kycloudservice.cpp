/*
 * Builds the requests to the cloud service and sorts their finished replies into success, service
 * error or unreachable. The address is read from the settings at each use, so a change takes
 * effect with the next request. get() and post() first ask refusal() whether the request may go,
 * then build it and put a size cap on its reply; fetch() is a post() whose failures read as a
 * download's. Facts that read() needs later travel with the reply as dynamic properties. Replies
 * come back unfinished, and read() is meant for them once they have finished.
 */
#include "sync/kycloudservice.h"

#include <QHostAddress>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStringList>

namespace {

// The cap is looked up at each progress report and so also binds replies under way; the timeout is
// copied into a request when it is built.
qint64 g_maxReplySize = 256LL * 1024 * 1024;
int g_transferTimeoutMs = 60000;
const char kTooLarge[] = "merivonReplyTooLarge";
const char kUploadSize[] = "merivonUploadSize";
const char kUploadSent[] = "merivonUploadSent";

QString storedAddressText()
{
    return QSettings().value(KyCloudService::addressKey()).toString().trimmed();
}

// Decides whether plain http to another computer is refused. The names are compared exactly, so a
// secret sent under a new name has to be added here.
bool carriesSecret(const KyCloudService::Pairs& pairs)
{
    for (const auto& pair : pairs) {
        if (pair.first == QLatin1String("TOKEN") || pair.first == QLatin1String("PASSWORD"))
            return true;
    }
    return false;
}

bool isThisComputer(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QByteArray encodedPairs(const KyCloudService::Pairs& pairs)
{
    QByteArray text;
    for (const auto& pair : pairs) {
        if (!text.isEmpty())
            text += '&';
        // Encoding both halves keeps a "&", "=" or "+" inside a value from being read as a
        // separator or a space: TOKEN with a+b becomes TOKEN=a%2Bb. The result is plain ASCII.
        text += QUrl::toPercentEncoding(pair.first) + '=' + QUrl::toPercentEncoding(pair.second);
    }
    return text;
}

QNetworkRequest requestFor(const QUrl& url)
{
    QNetworkRequest request(url);
    // A followed redirect could carry the token to an address that refusal() has not checked. A
    // redirect answer therefore reaches read() as it is, and counts as an error there.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(g_transferTimeoutMs);
    return request;
}

// A reply larger than the cap is cut off rather than held in memory.
QNetworkReply* capped(QNetworkReply* reply)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is the announced length, or -1 when unknown. Checking it stops an announced
        // oversize early; checking the received bytes catches the rest.
        if (received > g_maxReplySize || total > g_maxReplySize) {
            // Set before abort(), which finishes the reply at once: read() would otherwise take
            // the cancellation for a timeout.
            reply->setProperty(kTooLarge, true);
            reply->abort();
        }
    });
    return reply;
}

QString refusedUploadText(qint64 size, const QString& how)
{
    return QStringLiteral("The cloud service refused the upload of %1 (%2). Nothing of it was counted as sent; "
                          "it goes again with the next sync.")
        .arg(QLocale().formattedDataSize(size), how);
}

} // namespace

// Returns an empty address both when none is set and when the setting is unusable; refusal() tells
// the two apart.
QUrl KyCloudService::serviceAddress()
{
    QString text = storedAddressText();
    if (text.isEmpty())
        return QUrl();
    // Looks for "://" because a host with a port, such as name:8080, would otherwise parse with
    // the host as its scheme.
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    const QUrl stored(text, QUrl::StrictMode);
    const QString scheme = stored.scheme().toLower();
    if (!stored.isValid() || stored.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return QUrl();
    // The requests' paths are fixed; only where the service is counts.
    QUrl address;
    address.setScheme(scheme);
    address.setHost(stored.host());
    // Without a port in the setting this passes on -1, which leaves the scheme's default in force.
    address.setPort(stored.port());
    return address;
}

QUrl KyCloudService::webPage(const QString& path)
{
    QUrl page = serviceAddress();
    // Setting a path on an empty address would make it non-empty, and callers could no longer see
    // that no service is set up.
    if (!page.isEmpty())
        page.setPath(path);
    return page;
}

QString KyCloudService::refusal(bool carriesSecret)
{
    if (storedAddressText().isEmpty())
        return QStringLiteral("No cloud service is set up: the setting %1 is empty.").arg(addressKey());
    const QUrl address = serviceAddress();
    if (address.isEmpty())
        return QStringLiteral("The cloud service address (the setting %1) is not an http or https address.")
            .arg(addressKey());
    if (carriesSecret && address.scheme() == QLatin1String("http") && !isThisComputer(address.host()))
        return QStringLiteral("The cloud service address %1 is plain http on another computer. The password and "
                              "the token go only over https or to a service on this computer, so nothing was sent.")
            .arg(address.toString());
    return QString();
}

// Expects a usable service address, which get() and post() make sure of through refusal() before
// they call this.
QUrl KyCloudService::url(const QString& path, const Pairs& query)
{
    QUrl url = serviceAddress();
    url.setPath(path);
    // The pairs are percent-encoded already, so strict parsing takes them as they stand instead of
    // repairing them.
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(encodedPairs(query)), QUrl::StrictMode);
    return url;
}

QString KyCloudService::installationId()
{
    return QSettings().value(QStringLiteral("UUID")).toString();
}

QString KyCloudService::partnerPrefix()
{
    return serviceAddress().host().toUpper();
}

// Upper case makes the name independent of how the e-mail was typed. Another host or e-mail gives
// another partner, with its own last sync and debts; another scheme or port does not.
QString KyCloudService::partnerName()
{
    return partnerPrefix() + QLatin1Char(':') + QSettings().value(emailKey()).toString().toUpper();
}

QNetworkReply* KyCloudService::get(QNetworkAccessManager* manager, const QString& path, const Pairs& query,
                                   QString* refusal)
{
    const QString why = KyCloudService::refusal(carriesSecret(query));
    // Written on success too, so that a reason left from an earlier request is cleared.
    if (refusal)
        *refusal = why;
    if (!why.isEmpty())
        return nullptr;
    return capped(manager->get(requestFor(url(path, query))));
}

QNetworkReply* KyCloudService::post(QNetworkAccessManager* manager, const QString& path, const Pairs& query,
                                    const Pairs& form, QString* refusal)
{
    // Either part may hold the secret: the sync sends its token in the query of a form POST.
    const QString why = KyCloudService::refusal(carriesSecret(query) || carriesSecret(form));
    if (refusal)
        *refusal = why;
    if (!why.isEmpty())
        return nullptr;
    QNetworkRequest request = requestFor(url(path, query));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    const QByteArray body = formBody(form);
    QNetworkReply* reply = capped(manager->post(request, body));
    // A size above zero marks the reply as an upload for read(), which then words a 413 or a cut
    // connection as a refused upload.
    reply->setProperty(kUploadSize, qint64(body.size()));
    reply->setProperty(kUploadSent, qint64(0));
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [reply](qint64 sent, qint64 total) {
        // The reply reports (0, 0) as it finishes, whatever was sent.
        if (total > 0)
            reply->setProperty(kUploadSent, sent);
    });
    return reply;
}

QNetworkReply* KyCloudService::fetch(QNetworkAccessManager* manager, const QString& path, const Pairs& query,
                                     const Pairs& form, QString* refusal)
{
    QNetworkReply* reply = post(manager, path, query, form, refusal);
    if (reply)
        reply->setProperty(kUploadSize, QVariant());
    return reply;
}

QByteArray KyCloudService::formBody(const Pairs& form)
{
    return encodedPairs(form);
}

QString KyCloudService::replyText(const QByteArray& body)
{
    const int zero = body.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? body : body.left(zero));
}

// Takes the query, and with it any token, out of a message. Whole addresses are replaced before
// the query alone; the other way round they would no longer match and would keep a stray "?...".
QString KyCloudService::withoutQuery(const QString& text, const QUrl& address)
{
    if (!address.hasQuery())
        return text;
    const QString bare = address.adjusted(QUrl::RemoveQuery).toString();
    QString result = text;
    const QStringList forms { address.toString(), address.toString(QUrl::FullyEncoded), address.toDisplayString(),
                              QString::fromLatin1(address.toEncoded()) };
    for (const QString& form : forms)
        result.replace(form, bare);
    // The query on its own, in whatever form a message may have quoted it.
    for (const QString& query : { address.query(QUrl::FullyEncoded), address.query(QUrl::PrettyDecoded),
                                  address.query(QUrl::FullyDecoded) }) {
        // An address ending in a bare "?" has an empty query, and replacing an empty string would
        // put dots between all characters.
        if (!query.isEmpty())
            result.replace(query, QStringLiteral("..."));
    }
    return result;
}

// The order of the checks matters, since one failure can show several signs: a reply cut off at
// the cap may carry status 200 and a cancellation error as well. The body is consumed, so a second
// call would find no text.
KyCloudService::Reply KyCloudService::read(QNetworkReply* reply)
{
    Reply result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const qint64 uploadSize = reply->property(kUploadSize).toLongLong();
    const qint64 uploadSent = reply->property(kUploadSent).toLongLong();
    if (reply->property(kTooLarge).toBool()) {
        result.status = ServiceError;
        result.errorText = QStringLiteral("The cloud service sent a reply larger than %1 MB.")
                               .arg(g_maxReplySize / (1024 * 1024.0), 0, 'g', 3);
        return result;
    }
    if (uploadSize > 0 && status.toInt() == 413) {
        result.status = ServiceError;
        result.errorText = refusedUploadText(uploadSize, QStringLiteral("HTTP 413, too large"));
        return result;
    }
    // Without a valid status no answer arrived, and the checks below tell why. Redirects end here
    // too.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        result.status = ServiceError;
        result.errorText = QStringLiteral("The cloud service answered with an error (HTTP %1 %2).")
                               .arg(status.toInt())
                               .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return result;
    }
    // The status stays Unreachable and neverSent stays false, since the service may have acted on
    // the request before it fell silent.
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        result.errorText = QStringLiteral("The cloud service did not answer in time.");
        return result;
    }
    const bool cutOff = reply->error() == QNetworkReply::RemoteHostClosedError
        || reply->error() == QNetworkReply::UnknownNetworkError || reply->error() == QNetworkReply::ProtocolFailure;
    if (uploadSize > 0 && cutOff && !status.isValid()) {
        result.status = ServiceError;
        // Only an upload not all sent was cut short; one sent whole was read and left unanswered.
        result.errorText = uploadSent < uploadSize
            ? refusedUploadText(uploadSize, QStringLiteral("it closed the connection before reading all of it"))
            : QStringLiteral("The cloud service closed the connection without answering the upload of %1. Nothing "
                             "of it was counted as sent; it goes again with the next sync.")
                  .arg(QLocale().formattedDataSize(uploadSize));
        return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // These errors come before the request itself is written. The controller takes back a
        // recorded wipe when neverSent is set, so an error that can also occur later must not join
        // the list, or a wipe that was carried out would be forgotten.
        switch (reply->error()) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::SslHandshakeFailedError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyAuthenticationRequiredError:
            result.neverSent = true;
            break;
        default:
            break;
        }
        result.errorText = QStringLiteral("The cloud service cannot be reached: %1")
                               .arg(withoutQuery(reply->errorString(), reply->url()));
        return result;
    }
    result.status = Ok;
    result.text = replyText(reply->readAll());
    return result;
}

bool KyCloudService::hasTag(const QString& text, const QString& tag)
{
    // The bare "<success>" has nine characters and passes; a "<status=" with nothing after it has
    // eight and does not.
    return text.size() > 8 && text.startsWith(tag);
}

QString KyCloudService::tagValue(const QString& text)
{
    // For "<token=abc>", 11 characters long, this takes 3 from position 7: abc. It fits tags of
    // seven characters and does not check which one is there, so hasTag() comes first.
    return text.size() > 8 ? text.mid(7, text.size() - 8) : QString();
}

void KyCloudService::setMaxReplySize(qint64 bytes)
{
    g_maxReplySize = bytes;
}

// Applies to requests built from now on; those already sent keep their timeout.
void KyCloudService::setTransferTimeoutMs(int msecs)
{
    g_transferTimeoutMs = msecs;
}
