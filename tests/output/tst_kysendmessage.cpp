/*
 * Tests how a message becomes a mailto link and what happens when that link goes to the desktop.
 * The link is first compared byte by byte, without opening anything. Later tests call
 * sendMessage() or trigger Help menu entries, while a URL handler for the mailto scheme records
 * what would have been opened. Failures are observed from outside, by searching the application's
 * windows for the notice box. The handler and the notices are global to the process, so both are
 * reset around each test.
 */
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

#include "output/kysendmessage.h"
#include "shell/mainwindow.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "urlcatcher.h"

namespace {

// Full decoding turns "Q%26A" back into "Q&A", so tests can compare with the text originally given
// to the message.
QString queryValue(const QUrl& url, const QString& key)
{
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

// Matches the exact text, mnemonic ampersand and trailing dots included, so a reworded entry gives
// nullptr. Callers must check for that before triggering.
QAction* helpEntry(MainWindow& window, const QString& text)
{
    for (QAction* menu : window.menuBar()->actions()) {
        if (menu->text() != QLatin1String("&Help") || !menu->menu())
            continue;
        for (QAction* action : menu->menu()->actions())
            if (action->text() == text)
                return action;
    }
    return nullptr;
}

// A closed box can still exist as a hidden top-level widget, so visibility is tested as well as
// the object name. Other message boxes are ignored.
QList<QMessageBox*> mailNotices()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget))
            if (box->objectName() == QLatin1String("mailNotSentNotice") && box->isVisible())
                boxes << box;
    return boxes;
}

void closeNotices()
{
    for (QMessageBox* box : mailNotices())
        box->close();
    QApplication::processEvents();
}

} // namespace

class TestKySendMessage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
        m_mail.catchScheme(QStringLiteral("mailto"));
        closeNotices();
    }
    // Runs after a failed test too, where QCOMPARE or QVERIFY has returned early, so neither the
    // handler nor an open notice carries over to the next test.
    void cleanup()
    {
        m_mail.release();
        closeNotices();
    }

    void partsAreKeptWithoutDuplicates()
    {
        KySendMessage message;
        message.addRecipient(QStringLiteral("Ann@Example.org"));
        message.addRecipient(QStringLiteral("ann@example.org"));
        // Setting adds to the list rather than replacing it: Ann stays in her first spelling, the
        // upper-case duplicate is dropped and only bob is new. Addresses are compared without
        // regard to case.
        message.setRecipients({ QStringLiteral("ANN@EXAMPLE.ORG"), QStringLiteral("bob@example.org") });
        QCOMPARE(message.recipients(), QStringList({ "Ann@Example.org", "bob@example.org" }));
        // Paths are compared case-sensitively, unlike addresses: a.txt and A.txt both stay, and
        // only the exact repeat goes.
        message.addAttachments({ QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/A.txt"), QStringLiteral("/tmp/a.txt") });
        QCOMPARE(message.attachments(), QStringList({ "/tmp/a.txt", "/tmp/A.txt" }));
        message.addSubject(QStringLiteral("one"));
        message.addSubject(QStringLiteral("two"));
        QCOMPARE(message.subject(), QStringLiteral("two"));
        message.addHTMLBody(QStringLiteral("<b>x</b>"));
        QCOMPARE(message.hTMLBody(), QStringLiteral("<b>x</b>"));
        // "x%3C" and "%3Cb%3E" are how pieces of the encoded HTML would look. The HTML body is
        // stored but must not reach the link.
        QVERIFY(!message.mailLink().contains("x%3C"));
        QVERIFY(!message.mailLink().contains("%3Cb%3E"));
    }

    void linkEncodesEveryPart_data()
    {
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("attachments");
        QTest::addColumn<QByteArray>("link");
        // The subject parameter is written even when empty, while an empty body or attachment list
        // leaves no parameter at all.
        QTest::newRow("no recipient, empty subject")
            << QStringList() << QString() << QString() << QStringList() << QByteArray("mailto:?subject=");
        QTest::newRow("lines and reserved characters")
            << QStringList{ "a@example.org", "b@example.org" } << QStringLiteral("Hi & bye=1 / ?")
            << QStringLiteral("line 1\nline 2") << QStringList()
            << QByteArray("mailto:a@example.org,b@example.org?subject=Hi%20%26%20bye%3D1%20%2F%20%3F"
                          "&body=line%201%0Aline%202");
        // The ?, = and & inside the address become %3F, %3D and %26, so the whole string stays in
        // the path and the only literal ? starts the real query.
        QTest::newRow("address cannot add parameters")
            << QStringList{ "x@example.org?bcc=spy@example.org&body=evil" } << QStringLiteral("s") << QString()
            << QStringList()
            << QByteArray("mailto:x@example.org%3Fbcc%3Dspy@example.org%26body%3Devil?subject=s");
        // Characters are percent-encoded as UTF-8 bytes, so € becomes %E2%82%AC. Each attachment
        // gets its own parameter, in list order, with two unencoded double quotes on both sides of
        // the encoded path.
        QTest::newRow("non-Latin text and attachments in order")
            << QStringList{ "zoë@example.org" } << QStringLiteral("Grüße €") << QString()
            << QStringList{ "/home/u/my file.pdf", "/tmp/b&c.txt" }
            << QByteArray("mailto:zo%C3%AB@example.org?subject=Gr%C3%BC%C3%9Fe%20%E2%82%AC"
                          "&attachment=\"\"%2Fhome%2Fu%2Fmy%20file.pdf\"\""
                          "&attachment=\"\"%2Ftmp%2Fb%26c.txt\"\"");
    }

    void linkEncodesEveryPart()
    {
        QFETCH(QStringList, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QStringList, attachments);
        QFETCH(QByteArray, link);
        KySendMessage message;
        message.setRecipients(recipients);
        message.addSubject(subject);
        message.addTextBody(body);
        message.addHTMLBody(QStringLiteral("<p>never in the link</p>"));
        message.addAttachments(attachments);
        // Comparing raw bytes keeps QUrl out of the check, since parsing could normalise the
        // encoding and hide a difference.
        QCOMPARE(message.mailLink(), link);
    }

    void sendHandsAWellFormedLinkToTheDesktop()
    {
        KySendMessage message;
        message.addRecipient(QStringLiteral("help@example.org"));
        message.addSubject(QStringLiteral("Q&A = fun?"));
        message.addTextBody(QStringLiteral("Hello,\n\n100% sure & done"));
        QVERIFY(message.sendMessage());
        QCOMPARE(m_mail.opened.size(), 1);
        const QUrl url = m_mail.opened.first();
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("help@example.org"));
        QCOMPARE(queryValue(url, "subject"), QStringLiteral("Q&A = fun?"));
        QCOMPARE(queryValue(url, "body"), QStringLiteral("Hello,\n\n100% sure & done"));
        // Exactly two items shows that the & characters in the subject and body did not split into
        // extra parameters.
        QCOMPARE(QUrlQuery(url).queryItems().size(), 2);
        QVERIFY(mailNotices().isEmpty());
    }

    void tooLongLinkIsReportedNotHandedOver()
    {
        KySendMessage message;
        message.addSubject(QStringLiteral("long"));
        // The body alone uses up the limit, and "mailto:?subject=long&body=" adds 26 more
        // characters, so the link is too long whatever the limit's value.
        message.addTextBody(QString(KySendMessage::maximumLinkLength, QLatin1Char('x')));
        QVERIFY(!message.sendMessage());
        QVERIFY(m_mail.opened.isEmpty());
        const QList<QMessageBox*> notices = mailNotices();
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first()->text().contains(QStringLiteral("too long")));
        QVERIFY(!notices.first()->isModal());
    }

    // Here the link itself is fine and the failure comes from opening it, yet the user must still
    // get one notice. QDesktopServices keeps one handler per scheme, so the catcher gives way to
    // the refusing object.
    void refusedLinkIsReported()
    {
        // A handler object without the named slot: the desktop refuses the link.
        m_mail.release();
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_refuser, "noSuchSlot");
        KySendMessage message;
        message.addSubject(QStringLiteral("x"));
        QVERIFY(!message.sendMessage());
        QCOMPARE(mailNotices().size(), 1);
        QVERIFY(m_mail.opened.isEmpty());
    }

    // Only the start of each body is listed, because the test checks a prefix. The recommend row
    // has no recipient, which means an empty path in the link.
    void mailCommandsOfTheHelpMenu_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("bodyStart");
        QTest::newRow("support") << QStringLiteral("&Contact Us (Email)...")
                                 << QStringLiteral("support@calverin.example")
                                 << QStringLiteral("Merivon for Windows Support Request")
                                 << QStringLiteral("Hi Merivon Support Team,\n\nI have some questions/comments "
                                                   "about Merivon:\n\n");
        QTest::newRow("recommend") << QStringLiteral("&Recommend to Friends (Email)...") << QString()
                                   << QStringLiteral("Your Invitation to Merivon!")
                                   << QStringLiteral("\nCheck out this new tool I found - it is easy to use and "
                                                     "really helps you Merivon your stuff! \nAnd it's available "
                                                     "for iPhone, iPad, Windows and Mac!\n\n\nGet it from https://");
    }

    void mailCommandsOfTheHelpMenu()
    {
        QFETCH(QString, entry);
        QFETCH(QString, recipient);
        QFETCH(QString, subject);
        QFETCH(QString, bodyStart);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        QAction* action = helpEntry(window, entry);
        QVERIFY2(action, qPrintable(entry));
        // trigger() runs directly connected slots before returning, so the caught link can be
        // checked at once. A disabled action would do nothing and leave the list empty.
        action->trigger();
        QCOMPARE(m_mail.opened.size(), 1);
        const QUrl url = m_mail.opened.first();
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), recipient);
        QCOMPARE(queryValue(url, "subject"), subject);
        QVERIFY2(queryValue(url, "body").startsWith(bodyStart), qPrintable(queryValue(url, "body")));
        QVERIFY(!QUrlQuery(url).hasQueryItem(QStringLiteral("attachment")));
        QVERIFY(mailNotices().isEmpty());
    }

private:
    UrlCatcher m_mail;
    // As a member it outlives the test function that registers it as a handler.
    QObject m_refuser;
};

MERIVON_TEST_MAIN(TestKySendMessage)
#include "tst_kysendmessage.moc"
