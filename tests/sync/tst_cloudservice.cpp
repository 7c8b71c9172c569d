#include "fakecloudservice.h"
#include "testenvironment.h"
#include "urlcatcher.h"

#include "storage/kyclock.h"
#include "sync/kycloudservice.h"
#include "sync/kyreleasecheck.h"
#include "sync/kyupdatemanager.h"

#include <QApplication>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

class TestCloudService : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        m_service = std::make_unique<FakeCloudService>();
        QVERIFY(m_service->start());
        m_service->useInSettings();
    }
    void cleanup()
    {
        m_service.reset();
        KyClock::setFixedDateTime(QDateTime());
    }

    void theDefaultAddressIsHttps()
    {
        QSettings().remove(KyCloudService::addressKey());
        QCOMPARE(KyCloudService::serviceAddress().scheme(), QStringLiteral("https"));
        QCOMPARE(KyCloudService::url(QStringLiteral("/cloud/loginuser.php")).toString(),
                 QStringLiteral("https://cloud.merivon.app/cloud/loginuser.php"));
    }

    void replyTextEndsAtTheFirstZeroByte()
    {
        QCOMPARE(KyCloudService::replyText(QByteArray("<success>\0tail", 14)), QStringLiteral("<success>"));
        QCOMPARE(KyCloudService::replyText(QByteArray("caf\xe9")), QString::fromUtf8("café"));
    }

    void tags_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<QString>("value");
        QTest::newRow("token of 11") << "<token=abcdefghijk>" << "<token=" << true << "abcdefghijk";
        QTest::newRow("token tag alone") << "<token=>" << "<token=" << false << "";
        QTest::newRow("error code") << "<error=401>" << "<error=" << true << "401";
        QTest::newRow("success") << "<success>" << "<success>" << true << "";
        QTest::newRow("success cut") << "<success" << "<success>" << false << "";
        QTest::newRow("status alone") << "<status=" << "<status=" << false << "";
        QTest::newRow("status with value") << "<status=x>" << "<status=" << true << "";
        QTest::newRow("other case") << "<SUCCESS>" << "<success>" << false << "";
    }
    void tags()
    {
        QFETCH(QString, reply);
        QFETCH(QString, tag);
        QFETCH(bool, matches);
        QFETCH(QString, value);
        QCOMPARE(KyCloudService::hasTag(reply, tag), matches);
        if (matches && !value.isEmpty())
            QCOMPARE(KyCloudService::tagValue(reply), value);
    }

    // Passwords with the characters of a query or form reach the service intact,
    // in the body and never in the address.
    void secretsTravelEncodedInTheBody()
    {
        const QString password = QString::fromUtf8("a&b=c+d/e f#ü%");
        m_service->addAccount(QStringLiteral("anna@example.org"), password);
        QNetworkAccessManager manager;
        QNetworkReply* reply = KyCloudService::post(&manager, QStringLiteral("/cloud/loginuser.php"),
                                                    { { QStringLiteral("EMAIL"), QStringLiteral("anna@example.org") },
                                                      { QStringLiteral("PASSWORD"), password } });
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        const KyCloudService::Reply read = KyCloudService::read(reply);
        delete reply;
        QVERIFY(read.ok());
        QVERIFY2(KyCloudService::hasTag(read.text, QStringLiteral("<token=")), qPrintable(read.text));
        const FakeCloudService::Request request = m_service->requestsTo(QStringLiteral("/cloud/loginuser.php")).last();
        QCOMPARE(request.method, QStringLiteral("POST"));
        QVERIFY(!request.target.contains('?'));
        QVERIFY(!request.body.contains('+'));
        QVERIFY(!request.body.contains(' '));
        QCOMPARE(request.fields.value(QStringLiteral("PASSWORD")), password);
        QCOMPARE(KyCloudService::formBody({ { QStringLiteral("xml"), QStringLiteral("<a b=\"+/=\">") } }),
                 QByteArray("xml=%3Ca%20b%3D%22%2B%2F%3D%22%3E"));
    }

    void failuresAreTold_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("words");
        QTest::newRow("stopped") << -1 << int(KyCloudService::Unreachable) << "cannot be reached";
        QTest::newRow("silent") << int(FakeCloudService::Silent) << int(KyCloudService::Unreachable) << "in time";
        QTest::newRow("http error") << int(FakeCloudService::HttpError) << int(KyCloudService::ServiceError) << "HTTP 500";
    }
    void failuresAreTold()
    {
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(QString, words);
        if (mode < 0)
            m_service->stop();
        else
            m_service->setMode(FakeCloudService::Mode(mode));
        KyCloudService::setTransferTimeoutMs(300);
        QNetworkAccessManager manager;
        QNetworkReply* reply = KyCloudService::post(&manager, QStringLiteral("/cloud/gettokenconfirmation.php"),
                                                    { { QStringLiteral("TOKEN"), QStringLiteral("0123456789abc") } });
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        const KyCloudService::Reply read = KyCloudService::read(reply);
        delete reply;
        KyCloudService::setTransferTimeoutMs(60000);
        QCOMPARE(int(read.status), status);
        QVERIFY2(read.errorText.contains(words), qPrintable(read.errorText));
        QVERIFY(read.text.isEmpty());   // an error body is never read as an answer
    }

    void releaseNumbers_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("beta");
        QTest::addColumn<bool>("newer");
        QTest::newRow("release and beta") << "<release=1.0.2><beta=1.1.0>" << "1.0.2" << "1.1.0" << true;
        QTest::newRow("same") << "<release=1.0.0>" << "1.0.0" << "" << false;
        QTest::newRow("older") << "<release=0.9.9>" << "0.9.9" << "" << false;
        QTest::newRow("two digits") << "<release=1.10.0>" << "1.10.0" << "" << true;
        QTest::newRow("short form") << "<release=2.0>" << "2.0" << "" << true;
        QTest::newRow("later tag wins") << "<release=0.1.0><release=1.0.1>" << "1.0.1" << "" << true;
        QTest::newRow("no release") << "<beta=9.9.9>" << "" << "9.9.9" << false;
        QTest::newRow("not a number") << "<release=1.0.x>" << "1.0.x" << "" << false;
    }
    void releaseNumbers()
    {
        QFETCH(QString, reply);
        QFETCH(QString, release);
        QFETCH(QString, beta);
        QFETCH(bool, newer);
        QString r, b;
        KyReleaseCheck::parse(reply, &r, &b);
        QCOMPARE(r, release);
        QCOMPARE(b, beta);
        QCOMPARE(KyReleaseCheck::isNewer(r, QStringLiteral("1.0.0")), newer);
    }

    // What both the automatic check and the Update page tell the user, and where its buttons lead.
    void releaseOutcomeTextsAndPages()
    {
        KyReleaseCheck::Outcome outcome;
        outcome.valid = true;
        outcome.release = QStringLiteral("1.2<b>");
        QCOMPARE(KyReleaseCheck::outcomeHeadline(outcome), QStringLiteral("Latest release installed"));
        QCOMPARE(KyReleaseCheck::outcomeExplanation(outcome),
                 QStringLiteral("You are already using the latest release of Merivon. There is no update available."));
        outcome.newer = true;
        QCOMPARE(KyReleaseCheck::outcomeHeadline(outcome), QStringLiteral("Newer release available"));
        const QString explanation = KyReleaseCheck::outcomeExplanation(outcome);
        QVERIFY2(explanation.startsWith(QStringLiteral("You are using release %1. The current release available is "
                                                       "1.2&lt;b&gt;.<br><br>")
                                            .arg(QCoreApplication::applicationVersion())),
                 qPrintable(explanation));

        UrlCatcher catcher;
        catcher.catchScheme(QStringLiteral("https"));
        KyReleaseCheck::openDownloadPage(false);
        KyReleaseCheck::openDownloadPage(true);
        QCOMPARE(catcher.opened, QList<QUrl>({ QUrl(KyReleaseCheck::downloadPage()),
                                               QUrl(KyReleaseCheck::downloadPage() + QStringLiteral("?INFO")) }));
    }

    void automaticCheckInterval_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("sends");
        QTest::newRow("manually") << 0 << QDate() << QDate(2026, 3, 5) << false;
        QTest::newRow("first start") << 2 << QDate() << QDate(2026, 3, 5) << true;
        QTest::newRow("daily, yesterday") << 1 << QDate(2026, 3, 4) << QDate(2026, 3, 5) << true;
        QTest::newRow("daily, today") << 1 << QDate(2026, 3, 5) << QDate(2026, 3, 5) << false;
        QTest::newRow("weekly, six days") << 2 << QDate(2026, 3, 1) << QDate(2026, 3, 7) << false;
        QTest::newRow("monthly, end of February") << 3 << QDate(2026, 1, 31) << QDate(2026, 2, 28) << true;
        QTest::newRow("monthly, day before") << 3 << QDate(2026, 1, 31) << QDate(2026, 2, 27) << false;
    }
    void automaticCheckInterval()
    {
        QFETCH(int, interval);
        QFETCH(QDate, last);
        QFETCH(QDate, today);
        QFETCH(bool, sends);
        KyClock::setFixedDateTime(QDateTime(today, QTime(9, 0)));
        QSettings settings;
        settings.setValue(QStringLiteral("updateCheckFrequency"), interval);
        if (last.isValid())
            settings.setValue(QStringLiteral("lastUpdateCheckDate"), last);
        settings.sync();
        KyUpdateManager manager;
        QSignalSpy finished(&manager, &KyUpdateManager::checkFinished);
        manager.autocheckForUpdates();
        if (sends) {
            QVERIFY(finished.wait(5000));
            QCOMPARE(QSettings().value(QStringLiteral("lastUpdateCheckDate")).toDate(), today);
        } else {
            QVERIFY(!finished.wait(300));
        }
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/check/latestversion.php")).size(), sends ? 1 : 0);
    }

    // The automatic check speaks only of a newer release, and stores nothing when the reply is unusable.
    void automaticCheckOutcome_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("box");
        QTest::addColumn<bool>("stored");
        QTest::newRow("newer") << "<release=1.0.1>" << true << true;
        QTest::newRow("latest") << "<release=1.0.0>" << false << true;
        QTest::newRow("garbage") << "Service Unavailable, try later" << false << false;
    }
    void automaticCheckOutcome()
    {
        QFETCH(QString, reply);
        QFETCH(bool, box);
        QFETCH(bool, stored);
        m_service->setReleaseReply(reply);
        KyUpdateManager manager;
        QSignalSpy finished(&manager, &KyUpdateManager::checkFinished);
        QString shownText;
        QStringList buttons;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shownText = shown->text();
                for (QAbstractButton* b : shown->buttons())
                    buttons << b->text();
                for (QAbstractButton* b : shown->buttons()) {
                    if (b->text() == QLatin1String("Close"))
                        b->click();
                }
            }
        });
        closer.start(10);
        manager.autocheckForUpdates();
        QVERIFY(finished.wait(5000) || finished.count() == 1);
        QTRY_VERIFY(!box || !shownText.isEmpty());
        QCOMPARE(shownText.isEmpty(), !box);
        if (box) {
            QCOMPARE(shownText, QStringLiteral("Newer release available"));
            QCOMPARE(buttons.size(), 3);
        }
        QCOMPARE(QSettings().contains(QStringLiteral("lastUpdateCheck")), stored);
    }

private:
    std::unique_ptr<FakeCloudService> m_service;
};

MERIVON_TEST_MAIN(TestCloudService)
#include "tst_cloudservice.moc"
