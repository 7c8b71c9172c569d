#ifndef UPDATEPAGE_H
#define UPDATEPAGE_H

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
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
    // Offers the check only while a cloud service is set up.
    void verifyService();

public slots:
    void changeAutoupdateCheckFrequencySelection(int index);
    void checkForUpdatePressed();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void replyCheckForUpdateRequestFinished(QNetworkReply* pReply);

private:
    QLabel* m_lastCheck;
    QLabel* m_noService;
    QPushButton* m_checkNow;
    QPointer<QNetworkAccessManager> m_manager;
};

#endif // UPDATEPAGE_H
