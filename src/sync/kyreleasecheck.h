#ifndef KYRELEASECHECK_H
#define KYRELEASECHECK_H

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// The release query and the reading of its reply, shared by the automatic
// check and the Update page. Release numbers are compared as versions.
class KyReleaseCheck
{
public:
    struct Outcome
    {
        bool valid = false;        // the reply carried version information
        QString errorText;         // why not, fit for the user
        QString release;
        QString beta;
        bool newer = false;
    };

    static QNetworkReply* send(QNetworkAccessManager* manager);
    static Outcome read(QNetworkReply* reply);
    // The release and beta numbers of a reply text ("<release=1.0.2><beta=1.1.0>").
    static void parse(const QString& text, QString* release, QString* beta);
    static bool isNewer(const QString& release, const QString& own);
    // Stores the time of a successful check.
    static QString storeCheckTime();
    static QString downloadPage() { return QStringLiteral("https://www.merivon.app/download"); }
    // What the user is told of a valid check: a headline and the sentences below it.
    static QString outcomeHeadline(const Outcome& outcome);
    static QString outcomeExplanation(const Outcome& outcome);
    // Opens the download page in the web browser, or with info the page of what the release changes.
    static void openDownloadPage(bool info);
};

#endif // KYRELEASECHECK_H
