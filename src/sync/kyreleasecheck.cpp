/*
 * Asks the cloud service for the current release numbers, compares them with the running program's
 * version and words the result for the user. A check begins with send, and read turns the reply
 * into an Outcome by way of parse and isNewer; the headline and explanation are then built from
 * that Outcome alone. No state is kept between the calls, and read does not store the time of the
 * check, so that takes a separate call to storeCheckTime.
 */
#include "sync/kyreleasecheck.h"

#include "storage/kyclock.h"
#include "storage/kydebug.h"
#include "sync/kycloudservice.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <QVersionNumber>

QNetworkReply* KyReleaseCheck::send(QNetworkAccessManager* manager, QString* refusal)
{
    return KyCloudService::get(manager, QStringLiteral("/cloud/check/latestversion.php"),
                               { { QStringLiteral("PLATFORM"), QStringLiteral("MAC") } }, refusal);
}

QUrl KyReleaseCheck::downloadPage()
{
    return KyCloudService::webPage(QStringLiteral("/download"));
}

void KyReleaseCheck::parse(const QString& text, QString* release, QString* beta)
{
    // Both results are emptied first, so a tag missing from the text leaves an empty string, which
    // read takes as no release information.
    release->clear();
    beta->clear();
    // Tags may stand anywhere in the text and in either order. When one occurs twice, the later
    // value wins.
    static const QRegularExpression tagPattern(QStringLiteral("<(release|beta)=([^<>]*)>"));
    auto it = tagPattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        (match.captured(1) == QLatin1String("release") ? *release : *beta) = match.captured(2).trimmed();
    }
}

bool KyReleaseCheck::isNewer(const QString& release, const QString& own)
{
    // fromString stops at the first character that is not part of a version and reports its index.
    // "1.2.0b" gives suffix 5 against a size of 6, so it never counts as newer, while "1.10.0"
    // ranks above "1.9.2".
    qsizetype suffix = 0;
    const QVersionNumber theirs = QVersionNumber::fromString(release, &suffix);
    if (theirs.isNull() || suffix != release.size())
        return false;
    return theirs > QVersionNumber::fromString(own);
}

KyReleaseCheck::Outcome KyReleaseCheck::read(QNetworkReply* reply)
{
    Outcome outcome;
    const KyCloudService::Reply answer = KyCloudService::read(reply);
    kyDebug() << "NETWORK CHECK FOR UPDATE REPLY:" << answer.text.left(200);
    if (!answer.ok()) {
        outcome.errorText = answer.errorText;
        return outcome;
    }
    parse(answer.text, &outcome.release, &outcome.beta);
    if (outcome.release.isEmpty())
        return outcome;   // it came, but says nothing of a release
    // A reply without a release number leaves valid false and errorText empty, which tells it
    // apart from a reply that failed.
    outcome.valid = true;
    kyDebug() << "Retrieved Release Version:" << outcome.release << "Retrieved Beta Version:" << outcome.beta;
    outcome.newer = isNewer(outcome.release, QCoreApplication::applicationVersion());
    kyDebug() << "CHECKED FOR NEWER RELEASE: "
              << (outcome.newer ? QStringLiteral("FOUND NEW RELEASE ") + outcome.release
                                : QStringLiteral("LATEST RELEASE INSTALLED."));
    return outcome;
}

QString KyReleaseCheck::outcomeHeadline(const Outcome& outcome)
{
    return outcome.newer ? QStringLiteral("Newer release available") : QStringLiteral("Latest release installed");
}

QString KyReleaseCheck::outcomeExplanation(const Outcome& outcome)
{
    if (!outcome.newer)
        return QStringLiteral("You are already using the latest release of Merivon. There is no update available.");
    // The text is shown as HTML, hence the escaping of the number that came over the network.
    return QStringLiteral("You are using release %1. The current release available is %2.<br><br>"
                          "Click 'Download' to download the current release using your web "
                          "browser. For more information on changes introduced with the new "
                          "release, click 'Info'.")
        .arg(QCoreApplication::applicationVersion(), outcome.release.toHtmlEscaped());
}

void KyReleaseCheck::openDownloadPage(bool info)
{
    QUrl page = downloadPage();
    // Tested before setQuery, because a query would make an empty URL non-empty.
    if (page.isEmpty())
        return;
    if (info) {
        kyDebug() << "SHOW UPGRADE INFO";
        page.setQuery(QStringLiteral("INFO"));
    } else {
        kyDebug() << "DOWNLOAD UPGRADE";
    }
    QDesktopServices::openUrl(page);
}

QString KyReleaseCheck::storeCheckTime()
{
    const QString text = KyClock::currentDateTime().toString(Qt::TextDate);
    QSettings settings;
    settings.setValue(QStringLiteral("lastUpdateCheck"), text);
    settings.setValue(QStringLiteral("lastUpdateCheckDate"), KyClock::currentDate());
    settings.sync();
    kyDebug() << "SETTING LAST UPDATE CHECK TO:" << text;
    return text;
}
