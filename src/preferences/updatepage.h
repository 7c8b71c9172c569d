#ifndef UPDATEPAGE_H
#define UPDATEPAGE_H

#include <QPointer>
#include <QWidget>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;

// The Update page of the preferences: how often the program looks for a new
// release, when it last did, and a check on demand that always answers.
class UpdatePage : public QWidget
{
    Q_OBJECT
public:
    explicit UpdatePage(QWidget* parent = nullptr);

    void verifyLastCheckLabel();

public slots:
    void changeAutoupdateCheckFrequencySelection(int index);
    void checkForUpdatePressed();

private slots:
    void replyCheckForUpdateRequestFinished(QNetworkReply* pReply);

private:
    QLabel* m_lastCheck;
    QPointer<QNetworkAccessManager> m_manager;
};

#endif // UPDATEPAGE_H
