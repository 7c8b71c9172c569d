#ifndef KYRELEASECHECK_H
#define KYRELEASECHECK_H

#include <QObject>
#include <QString>
#include <QUrl>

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
        QString errorText;         // what kept the reply from the program, fit for the user; empty when it came
        QString release;
        QString beta;
        bool newer = false;
    };

    // nullptr, with the reason in *refusal, when no cloud service is set up.
    static QNetworkReply* send(QNetworkAccessManager* manager, QString* refusal = nullptr);
    static Outcome read(QNetworkReply* reply);
    // The release and beta numbers of a reply text ("<release=1.0.2><beta=1.1.0>").
    static void parse(const QString& text, QString* release, QString* beta);
    static bool isNewer(const QString& release, const QString& own);
    // Stores the time of a successful check.
    static QString storeCheckTime();
    // The download page of the cloud service's site; empty while no service is set up.
    static QUrl downloadPage();
    // What the user is told of a valid check: a headline and the sentences below it.
    static QString outcomeHeadline(const Outcome& outcome);
    static QString outcomeExplanation(const Outcome& outcome);
    // Opens the download page in the web browser, or with info the page of what the release changes.
    static void openDownloadPage(bool info);
};

#endif // KYRELEASECHECK_H
