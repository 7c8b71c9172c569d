/*
 * Tests the requests to the cloud service and the release check against a fake service that runs
 * inside the test and records what it receives. A test writes settings or picks how the fake
 * answers, calls the static functions of KyCloudService and KyReleaseCheck or a KyUpdateManager,
 * and then compares the reply, the stored settings and the requests recorded. The fake is started
 * and entered in the settings before a test body runs, so a test about a missing service has to
 * remove the address itself. Requests outside the forms the fake knows are kept as violations,
 * which fail the test as it is torn down.
 */
#include "fakecloudservice.h"
#include "testenvironment.h"
#include "urlcatcher.h"

#include "storage/kyclock.h"
#include "sync/kycloudservice.h"
#include "sync/kyreleasecheck.h"
#include "sync/kyupdatemanager.h"

#include <QApplication>
#include <QMessageBox>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

// Qt Test calls init() and cleanup() around each data row, not just around each function, so no
// row sees the settings, recorded requests or violations of the row before it.
class TestCloudService : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The settings are cleared first: done after useInSettings(), it would take away the
        // address of the fake service again.
        TestEnvironment::clearSettings();
        m_service = std::make_unique<FakeCloudService>();
        QVERIFY(m_service->start());
        m_service->useInSettings();
    }
    void cleanup()
    {
        // Copied out before the reset below, since the list belongs to the service.
        const QStringList violations = m_service->violations();
        // The test that provokes violations is exempt by its name as text. If the function is
        // renamed, this string has to change with it, or its rows fail here.
        const bool meant = qstrcmp(QTest::currentTestFunction(), "theServiceReadsOnlyTheTablesForms") == 0;
        // Service and clock are put back before the check, because a failing QVERIFY2 returns from
        // the function at once and would skip whatever follows it.
        m_service.reset();
        KyClock::setFixedDateTime(QDateTime());
        QVERIFY2(meant || violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // The address comes only from the settings; secrets need https or this computer.
    void serviceAddress_data()
    {
        // The four columns part two questions: whether there is an address at all, and what may be
        // sent to it. Plain http to another computer has an address and lets a request without
        // secrets go, yet refuses one with secrets.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("address");       // empty: none
        QTest::addColumn<QString>("refusal");       // words of the refusal of a request with secrets
        QTest::addColumn<bool>("secretlessGoes");   // whether the release query may go
        QTest::newRow("nothing set") << "" << "" << "No cloud service is set up" << false;
        QTest::newRow("blanks only") << "  " << "" << "No cloud service is set up" << false;
        QTest::newRow("host alone is https") << "sync.example.org" << "https://sync.example.org" << "" << true;
        // Scheme, host and port are kept while path and query are dropped: "/some/path?x=1" is
        // gone from the expected address, and ":8443" stays.
        QTest::newRow("https with port and path")
            << "https://sync.example.org:8443/some/path?x=1" << "https://sync.example.org:8443" << "" << true;
        QTest::newRow("plain http elsewhere") << "http://sync.example.org" << "http://sync.example.org"
                                              << "plain http on another computer" << true;
        QTest::newRow("plain http to loopback") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080" << "" << true;
        // The host comes back in lower case, and the loopback exception has to hold for a name
        // typed in mixed case as well.
        QTest::newRow("plain http to localhost") << "http://LocalHost:8080" << "http://localhost:8080" << "" << true;
        QTest::newRow("plain http to ::1") << "http://[::1]:8080" << "http://[::1]:8080" << "" << true;
        QTest::newRow("another scheme") << "ftp://sync.example.org" << "" << "not an http or https address" << false;
    }
    void serviceAddress()
    {
        QFETCH(QString, stored);
        QFETCH(QString, address);
        QFETCH(QString, refusal);
        QFETCH(bool, secretlessGoes);
        QSettings settings;
        settings.setValue(KyCloudService::addressKey(), stored);
        settings.sync();
        // An address that is refused altogether, such as the ftp one, reads as empty, the same as
        // one that was not set.
        QCOMPARE(KyCloudService::serviceAddress().toString(), address);
        QCOMPARE(KyCloudService::isSetUp(), !address.isEmpty());
        const QString why = KyCloudService::refusal(true);
        // An empty refusal column demands that there is no reason at all; otherwise the column is
        // a part of the sentence, so the rest of the wording may change.
        QVERIFY2(refusal.isEmpty() ? why.isEmpty() : why.contains(refusal), qPrintable(why));
        QCOMPARE(KyCloudService::refusal(false).isEmpty(), secretlessGoes);
        // The site's pages and the cloud's partner name follow the address; without one there are none.
        QCOMPARE(KyCloudService::webPage(QStringLiteral("/support")).toString(),
                 address.isEmpty() ? QString() : address + QStringLiteral("/support"));
        QCOMPARE(KyCloudService::partnerPrefix(), QUrl(address).host().toUpper());

        // A request refused here is never sent: no reply, and the reason.
        QNetworkAccessManager manager;
        QString told;
        // Just whether a reply object exists is tested, so nothing waits for an answer; the hosts
        // in the rows need not exist. The request carries a token, so it must follow
        // refusal(true), and the reason given has to be the same text.
        const QNetworkReply* sent = KyCloudService::get(&manager, QStringLiteral("/cloud/gettokenconfirmation.php"),
                                                        { { QStringLiteral("TOKEN"), QStringLiteral("0123456789abc") } },
                                                        &told);
        QCOMPARE(sent != nullptr, refusal.isEmpty());
        QCOMPARE(told, why);
    }

    void replyTextEndsAtTheFirstZeroByte()
    {
        // The length 14 is given (9 for the tag, 1 for the zero byte, 4 for "tail") because a
        // QByteArray made from the bare literal would end at the zero byte and the test would
        // prove nothing.
        QCOMPARE(KyCloudService::replyText(QByteArray("<success>\0tail", 14)), QStringLiteral("<success>"));
        // The single byte E9 is "é" in Latin-1 but no valid UTF-8, so this fails if replies were
        // decoded as UTF-8.
        QCOMPARE(KyCloudService::replyText(QByteArray("caf\xe9")), QString::fromUtf8("café"));
    }

    void tags_data()
    {
        // A tag that ends in "=" matches only when a value follows, so "<token=>" and a bare
        // "<status=" do not count. A tag without a value, such as "<success>", has to be there
        // whole and in the same case.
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
        // The value column is left empty here although the reply holds "x": the tag matches, and
        // the test skips the value check for an empty column.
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

    // Each request goes as the table says, every value percent-encoded: characters of a
    // query, of a form and outside ASCII arrive intact, and Base64's "+" survives a form reader.
    void requestsInTheTablesForm()
    {
        // Holds the characters that would break a query if sent as they are: "&" and "=" would
        // split it, "#" would end it, "+" may be read as a blank and "%" would begin an escape.
        const QString password = QString::fromUtf8("a&b=c+d/e f#ü%{}");
        m_service->addAccount(QStringLiteral("anna@example.org"), password);
        QNetworkAccessManager manager;
        QString refusal;
        QNetworkReply* reply = KyCloudService::get(&manager, QStringLiteral("/cloud/loginuser.php"),
                                                   { { QStringLiteral("EMAIL"), QStringLiteral("anna@example.org") },
                                                     { QStringLiteral("PASSWORD"), password } },
                                                   &refusal);
        QVERIFY2(reply, qPrintable(refusal));
        // The spy may be attached after the request was made, because the reply finishes in the
        // event loop, which first runs in wait().
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        // The reply is read before it is deleted; read() leaves the object to the caller, and the
        // result stays usable afterwards.
        const KyCloudService::Reply read = KyCloudService::read(reply);
        delete reply;
        QVERIFY(read.ok());
        QVERIFY2(KyCloudService::hasTag(read.text, QStringLiteral("<token=")), qPrintable(read.text));
        const FakeCloudService::Request login = m_service->requestsTo(QStringLiteral("/cloud/loginuser.php")).last();
        QCOMPARE(login.method, QStringLiteral("GET"));
        // The raw query is compared, not just the decoded fields, as it shows the exact form: the
        // blank is "%20" and not "+", "ü" is its two UTF-8 bytes "%C3%BC", and EMAIL comes before
        // PASSWORD.
        QCOMPARE(login.query, QByteArray("EMAIL=anna%40example.org&PASSWORD=a%26b%3Dc%2Bd%2Fe%20f%23%C3%BC%25%7B%7D"));
        QCOMPARE(login.fields.value(QStringLiteral("PASSWORD")), password);

        // The bytes FB FF FE are the six-bit groups 62, 63, 63, 62, so the Base64 text begins with
        // "+//+" and has both characters that need encoding. The length 10 counts these three
        // bytes, the blank and "binary"; the blank also ends the hex escape, which would otherwise
        // take in the "b".
        const QString base64 = QString::fromLatin1(QByteArray("\xfb\xff\xfe binary", 10).toBase64());
        QVERIFY(base64.contains(QLatin1Char('+')) && base64.contains(QLatin1Char('/')));
        // The entity "&amp;", the line break and the "ü" must arrive as written: the encoding of
        // the form may neither resolve the entity nor change the line break.
        const QString xml = QStringLiteral("<SYNC a=\"1&amp;2\">\n ü</SYNC>");
        // The first list is the query and the second the form body. The token belongs in the
        // query; a row of the next test shows an upload with its token in the body being turned
        // down.
        reply = KyCloudService::post(&manager, QStringLiteral("/cloud/postlargeupdatelist.php"),
                                     { { QStringLiteral("TOKEN"), m_service->tokenFor(QStringLiteral("anna@example.org")) } },
                                     { { QStringLiteral("device"), QStringLiteral("{33333333-3333-3333-3333-333333333333}") },
                                       { QStringLiteral("xml"), xml },
                                       { QStringLiteral("attachment"), base64 } },
                                     &refusal);
        QVERIFY2(reply, qPrintable(refusal));
        QSignalSpy posted(reply, &QNetworkReply::finished);
        QVERIFY(posted.wait(5000));
        QVERIFY(KyCloudService::read(reply).ok());
        delete reply;
        const FakeCloudService::Request upload = m_service->requestsTo(QStringLiteral("/cloud/postlargeupdatelist.php")).last();
        QCOMPARE(upload.method, QStringLiteral("POST"));
        QCOMPARE(upload.fields.value(QStringLiteral("attachment")), base64);
        QCOMPARE(upload.fields.value(QStringLiteral("xml")), xml);
        QCOMPARE(upload.fields.value(QStringLiteral("device")), QStringLiteral("{33333333-3333-3333-3333-333333333333}"));
        QVERIFY(m_service->violations().isEmpty());
    }

    // The fake service reads only the table's forms, so a request in another form fails a test.
    void theServiceReadsOnlyTheTablesForms_data()
    {
        // Each row is wrong in one respect, and the fault column tells which of two checks must
        // catch it: the shape of the request (method, keys, their order and place) or the encoding
        // of its values.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("fault");
        QTest::newRow("login as a form post") << "POST" << QByteArray("/cloud/loginuser.php")
                                              << QByteArray("EMAIL=a%40b.org&PASSWORD=secret") << "not in the table";
        // The same two keys as a valid login, just swapped: the service compares their order too.
        QTest::newRow("keys in another order") << "GET" << QByteArray("/cloud/loginuser.php?PASSWORD=secret&EMAIL=a%40b.org")
                                               << QByteArray() << "not in the table";
        QTest::newRow("token of an upload in the body")
            << "POST" << QByteArray("/cloud/postupdatelist.php")
            << QByteArray("TOKEN=0123456789&xml=%3CSYNC%2F%3E&device=x") << "not in the table";
        QTest::newRow("brace not encoded") << "GET" << QByteArray("/cloud/gettokenconfirmation.php?TOKEN={a}")
                                           << QByteArray() << "not percent-encoded";
        QTest::newRow("blank in a form") << "POST" << QByteArray("/cloud/getattachment.php?TOKEN=x")
                                         << QByteArray("uid=a b&device=x") << "not percent-encoded";
        QTest::newRow("umlaut not encoded") << "GET" << QByteArray("/cloud/gettokenconfirmation.php?TOKEN=\xc3\xbc")
                                            << QByteArray() << "not percent-encoded";
        // In "50%&device" the percent sign is followed by "&d", which are not two hex digits, so
        // it is no escape.
        QTest::newRow("lone percent in a form") << "POST" << QByteArray("/cloud/getattachment.php?TOKEN=x")
                                                << QByteArray("uid=50%&device=x") << "not percent-encoded";
    }
    void theServiceReadsOnlyTheTablesForms()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QString, fault);
        // The request is written by hand on a socket because the network classes of Qt would
        // encode or reshape it, and the faulty bytes would not reach the service.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_service->address().port());
        QVERIFY(socket.waitForConnected(5000));
        // Content-Length is reckoned from the body so that the service can tell where the request
        // ends; a GET sends 0. The empty line after it closes the header.
        socket.write(method.toLatin1() + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     + (method == QLatin1String("POST") ? "Content-Type: application/x-www-form-urlencoded\r\n" : "")
                     + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray answer;
        // QTRY_VERIFY evaluates its expression again and again while events are processed, so each
        // round appends what has come in since, and an answer that arrives in pieces is put
        // together.
        QTRY_VERIFY((answer += socket.readAll()).contains("\r\n\r\n"));
        QVERIFY2(answer.startsWith("HTTP/1.1 400"), answer.constData());
        // Exactly one: a fault may not be recorded twice. cleanup() lets the violation pass for
        // this test.
        QCOMPARE(m_service->violations().size(), 1);
        QVERIFY2(m_service->violations().first().contains(fault), qPrintable(m_service->violations().first()));
    }

    // No address with its query reaches a message: the query holds the secrets.
    void messagesLeaveTheQueryOut()
    {
        const QUrl address(QStringLiteral("https://sync.example.org/cloud/loginuser.php?EMAIL=a%40b.org&PASSWORD=p%26w%20x"));
        // The address appears in three spellings, since Qt decodes more or less of it depending on
        // the call: the password is "p%26w%20x" in the address and "p&w x" in the fully decoded
        // query. Cleaning one spelling alone would leave the secret in the others.
        const QString text = QStringLiteral("Error transferring %1 - server replied: Bad Gateway; again %2 and %3")
                                 .arg(address.toString(), address.toDisplayString(), address.query(QUrl::FullyDecoded));
        const QString cleaned = KyCloudService::withoutQuery(text, address);
        QVERIFY2(!cleaned.contains(QStringLiteral("PASSWORD")) && !cleaned.contains(QStringLiteral("p&w")),
                 qPrintable(cleaned));
        // The address without its query and the words around it stay, so the message still tells
        // which request failed.
        QVERIFY(cleaned.startsWith(QStringLiteral("Error transferring https://sync.example.org/cloud/loginuser.php - ")));
        QCOMPARE(KyCloudService::withoutQuery(QStringLiteral("Connection refused"), address),
                 QStringLiteral("Connection refused"));
    }

    void failuresAreTold_data()
    {
        // The mode -1 is no mode of the fake service; it stands for a service that is stopped, so
        // that the connection itself fails.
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
        // Short, so that the silent service runs into the timeout well within the 5000 ms the test
        // waits below.
        KyCloudService::setTransferTimeoutMs(300);
        QNetworkAccessManager manager;
        QNetworkReply* reply = KyCloudService::get(&manager, QStringLiteral("/cloud/gettokenconfirmation.php"),
                                                   { { QStringLiteral("TOKEN"), QStringLiteral("0123456789abc") } },
                                                   nullptr);
        QVERIFY(reply);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        const KyCloudService::Reply read = KyCloudService::read(reply);
        delete reply;
        // The timeout is a static setting that outlives this test; left at 300 ms it would hold
        // for the tests after it too.
        KyCloudService::setTransferTimeoutMs(60000);
        QCOMPARE(int(read.status), status);
        QVERIFY2(read.errorText.contains(words), qPrintable(read.errorText));
        QVERIFY(read.text.isEmpty());   // an error body is never read as an answer
    }

    void releaseNumbers_data()
    {
        // The newer column is the comparison with 1.0.0, the number the test passes in, whatever
        // version the program has.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("beta");
        QTest::addColumn<bool>("newer");
        QTest::newRow("release and beta") << "<release=1.0.2><beta=1.1.0>" << "1.0.2" << "1.1.0" << true;
        QTest::newRow("same") << "<release=1.0.0>" << "1.0.0" << "" << false;
        QTest::newRow("older") << "<release=0.9.9>" << "0.9.9" << "" << false;
        QTest::newRow("two digits") << "<release=1.10.0>" << "1.10.0" << "" << true;
        QTest::newRow("short form") << "<release=2.0>" << "2.0" << "" << true;
        // The first tag, 0.1.0, would not be newer than 1.0.0, so the row fails if the first one
        // were taken.
        QTest::newRow("later tag wins") << "<release=0.1.0><release=1.0.1>" << "1.0.1" << "" << true;
        QTest::newRow("no release") << "<beta=9.9.9>" << "" << "9.9.9" << false;
        // parse() hands the text on as it stands; it is isNewer() that must not take a malformed
        // number for a newer release.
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
        // Markup in the number shows whether it is escaped: the explanation is rich text with
        // "<br>" in it, and the number comes from the service's reply.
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

        // The download page lies on the service's site; without a service there is none to open.
        UrlCatcher catcher;
        // The fake service has an http address, so its download page is caught here instead of
        // being opened in a browser.
        catcher.catchScheme(QStringLiteral("http"));
        KyReleaseCheck::openDownloadPage(false);
        KyReleaseCheck::openDownloadPage(true);
        const QString page = m_service->address().toString() + QStringLiteral("/download");
        // Both calls are compared in order: false opens the plain page, true the same page with
        // "?INFO".
        QCOMPARE(catcher.opened, QList<QUrl>({ QUrl(page), QUrl(page + QStringLiteral("?INFO")) }));
        QSettings().remove(KyCloudService::addressKey());
        QVERIFY(KyReleaseCheck::downloadPage().isEmpty());
        KyReleaseCheck::openDownloadPage(false);
        // Still the two from before: with the address removed the third call opened nothing.
        QCOMPARE(catcher.opened.size(), 2);
    }

    // Without a service the release check asks no one, even when it is due.
    void noReleaseCheckWithoutAService()
    {
        QSettings settings;
        settings.remove(KyCloudService::addressKey());
        // Daily, and with no date of a last check stored, so the check is due and nothing but the
        // missing service can hold it back.
        settings.setValue(QStringLiteral("updateCheckFrequency"), 1);
        settings.sync();
        // Anything sent at all would reach the fake service as the proxy.
        const QNetworkProxy previous = QNetworkProxy::applicationProxy();
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                                         m_service->address().port()));
        KyUpdateManager manager;
        QSignalSpy finished(&manager, &KyUpdateManager::checkFinished);
        manager.autocheckForUpdates();
        manager.checkForUpdate();   // asked directly, it answers at once that it cannot
        // One signal for two calls: the automatic check ends without a word, while the direct one
        // reports false.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toBool(), false);
        QString refusal;
        QNetworkAccessManager network;
        QVERIFY(!KyReleaseCheck::send(&network, &refusal));
        QVERIFY2(refusal.contains(QStringLiteral("No cloud service is set up")), qPrintable(refusal));
        // Gives a request sent by mistake the time to arrive; without the wait the empty list
        // below would prove little.
        QTest::qWait(200);
        // The proxy holds for the whole application, so it goes back before the last two checks,
        // either of which may leave the function.
        QNetworkProxy::setApplicationProxy(previous);
        QVERIFY(m_service->requests().isEmpty());
        QVERIFY(!QSettings().contains(QStringLiteral("lastUpdateCheck")));
    }

    void automaticCheckInterval_data()
    {
        // The interval is the number stored as updateCheckFrequency: 0 is manual, 1 daily, 2
        // weekly and 3 monthly. An invalid last date means no check has been made yet.
        QTest::addColumn<int>("interval");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("sends");
        QTest::newRow("manually") << 0 << QDate() << QDate(2026, 3, 5) << false;
        QTest::newRow("first start") << 2 << QDate() << QDate(2026, 3, 5) << true;
        QTest::newRow("daily, yesterday") << 1 << QDate(2026, 3, 4) << QDate(2026, 3, 5) << true;
        QTest::newRow("daily, today") << 1 << QDate(2026, 3, 5) << QDate(2026, 3, 5) << false;
        // From the 1st to the 7th are six days, one short of the week.
        QTest::newRow("weekly, six days") << 2 << QDate(2026, 3, 1) << QDate(2026, 3, 7) << false;
        // A month after 31 January is taken as 28 February, the last day of the shorter month, so
        // the check is due that day and, as the next row shows, not on the 27th.
        QTest::newRow("monthly, end of February") << 3 << QDate(2026, 1, 31) << QDate(2026, 2, 28) << true;
        QTest::newRow("monthly, day before") << 3 << QDate(2026, 1, 31) << QDate(2026, 2, 27) << false;
    }
    void automaticCheckInterval()
    {
        QFETCH(int, interval);
        QFETCH(QDate, last);
        QFETCH(QDate, today);
        QFETCH(bool, sends);
        // The check reads today's date from KyClock, so it has to be fixed before
        // autocheckForUpdates() runs; cleanup() frees it again.
        KyClock::setFixedDateTime(QDateTime(today, QTime(9, 0)));
        QSettings settings;
        settings.setValue(QStringLiteral("updateCheckFrequency"), interval);
        // For the first start the key stays absent, instead of holding an invalid date.
        if (last.isValid())
            settings.setValue(QStringLiteral("lastUpdateCheckDate"), last);
        settings.sync();
        KyUpdateManager manager;
        QSignalSpy finished(&manager, &KyUpdateManager::checkFinished);
        manager.autocheckForUpdates();
        if (sends) {
            QVERIFY(finished.wait(5000));
            // The date moves on to today once the check has ended, which is what keeps a daily
            // check from going out twice on one day.
            QCOMPARE(QSettings().value(QStringLiteral("lastUpdateCheckDate")).toDate(), today);
        } else {
            QVERIFY(!finished.wait(300));
        }
        QCOMPARE(m_service->requestsTo(QStringLiteral("/cloud/check/latestversion.php")).size(), sends ? 1 : 0);
    }

    // The automatic check speaks only of a newer release, and stores nothing when the reply is unusable.
    void automaticCheckOutcome_data()
    {
        // The rows rest on the program's own version: 1.0.0 has to count as the latest and 1.0.1
        // as newer. When that version is raised, the rows must follow.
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
        // The message box may hold up the code that opened it until it is closed, so a timer,
        // which still fires in the box's own event loop, reads and closes it.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shownText = shown->text();
                // The texts are collected in a loop of their own before anything is clicked. The
                // click closes the box, so a later tick finds none and the list keeps its three
                // entries; without a "Close" button it would grow with each tick.
                for (QAbstractButton* b : shown->buttons())
                    buttons << b->text();
                for (QAbstractButton* b : shown->buttons()) {
                    if (b->text() == QLatin1String("Close"))
                        b->click();
                }
            }
        });
        closer.start(10);
        // No frequency is stored here, and the check is still expected to go out: an absent
        // setting does not mean manual.
        manager.autocheckForUpdates();
        // wait() notices just signals that come after it has begun, so the count covers a check
        // that ended earlier.
        QVERIFY(finished.wait(5000) || finished.count() == 1);
        // The signal may come before the box has been seen by the timer, so its text is waited
        // for, but only where a box is expected.
        QTRY_VERIFY(!box || !shownText.isEmpty());
        QCOMPARE(shownText.isEmpty(), !box);
        if (box) {
            QCOMPARE(shownText, QStringLiteral("Newer release available"));
            QCOMPARE(buttons.size(), 3);
        }
        // This is another key than lastUpdateCheckDate, from which the interval is reckoned. It is
        // stored for a usable reply even when there is nothing newer to tell.
        QCOMPARE(QSettings().contains(QStringLiteral("lastUpdateCheck")), stored);
    }

private:
    std::unique_ptr<FakeCloudService> m_service;
};

MERIVON_TEST_MAIN(TestCloudService)
#include "tst_cloudservice.moc"
