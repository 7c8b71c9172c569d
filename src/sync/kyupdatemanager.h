#ifndef KYUPDATEMANAGER_H
#define KYUPDATEMANAGER_H

#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

// The automatic release check: at start-up, once the chosen interval has
// passed, it asks the cloud service for the latest release and speaks up only
// when a newer one exists.
class KyUpdateManager : public QObject
{
    Q_OBJECT
public:
    explicit KyUpdateManager(QObject* parent = nullptr);

    // The date on which the next automatic check is due (null: never).
    static QDate nextCheckDate();

public slots:
    void autocheckForUpdates();
    void checkForUpdate();

signals:
    // After a reply has been handled (tests and the page's label follow it).
    void checkFinished(bool valid, bool newer);

private slots:
    void replyCheckForUpdateRequestFinished(QNetworkReply* pReply);

private:
    QPointer<QNetworkAccessManager> m_manager;
    bool m_userInitiated = true;
};

#endif // KYUPDATEMANAGER_H
