// Web pages, mails and files handed to the desktop: when the desktop has no program
// for one (xdg-open finds none, or there is no xdg-open), the user is told what
// could not be opened; when it has one, it gets the link and nothing is said.
// xdg-open is a script of the test's own, first on the PATH.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "panels/nuattachmentspreview.h"
#include "shell/kydesktopopener.h"
#include "shell/kyfirstrunwelcomewindow.h"
#include "shell/mainwindow.h"
#include "widgets/kymessagebox.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>

namespace {

const char* const kFixture = R"(
project Garden  uid=pG
  task Dig the beds  uid=T1
)";

// The text a message box shows, as its label renders it (rich text or plain).
QString shownText(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The failure sheets open now, with their title and shown text.
QList<QPair<QString, QString>> openFailureSheets()
{
    QList<QPair<QString, QString>> sheets;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<KyMessageBox*>(widget);
        if (box && box->isVisible() && box->objectName() == QLatin1String("desktopOpenFailure"))
            sheets.append({ box->text(), shownText(box->informativeText()) });
    }
    return sheets;
}

void closeFailureSheets()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<KyMessageBox*>(widget))
            box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestDesktopOpener : public QObject
{
    Q_OBJECT

private:
    QString m_bin;
    QString m_empty;
    QString m_log;
    QByteArray m_path;

    // xdg-open as the desktop has it: it writes its argument to the log and ends with status.
    void desktopAnswers(int status)
    {
        qputenv("PATH", m_bin.toLocal8Bit() + ':' + m_path);
        qputenv("FAKE_XDG_OPEN_STATUS", QByteArray::number(status));
        QFile::remove(m_log);
    }
    QString handedOver() const
    {
        QFile log(m_log);
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).trimmed() : QString();
    }

private slots:
    void initTestCase()
    {
        m_bin = TestEnvironment::instance()->makeFolder(QStringLiteral("bin"));
        m_empty = TestEnvironment::instance()->makeFolder(QStringLiteral("nothing"));
        m_log = TestEnvironment::instance()->homePath() + QStringLiteral("/xdg-open.log");
        m_path = qgetenv("PATH");
        QFile script(m_bin + QStringLiteral("/xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "printf '%s\\n' \"$1\" > \"" + m_log.toLocal8Bit() + "\"\n"
                     "[ \"$FAKE_XDG_OPEN_STATUS\" = 0 ] || echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                     "exit \"$FAKE_XDG_OPEN_STATUS\"\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        KyDesktopOpener::install();
    }
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }
    void cleanup()
    {
        closeFailureSheets();
        qputenv("PATH", m_path);
    }

    void whatTheDesktopCouldNotOpenIsNamed_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString page = QStringLiteral("https://calverin.example/merivon/manual");
        QTest::newRow("web page, no browser") << QUrl(page) << 3 << QStringLiteral("The web page could not be opened")
                                              << QStringLiteral("No web browser could be opened for %1. Please check which "
                                                                "web browser your desktop uses.").arg(page);
        // An account's address in the query stays out of the message.
        QTest::newRow("web page with a query") << QUrl(page + QStringLiteral("?EMAIL=anna@example.org")) << 4
                                               << QStringLiteral("The web page could not be opened")
                                               << QStringLiteral("No web browser could be opened for %1. Please check "
                                                                 "which web browser your desktop uses.").arg(page);
        QTest::newRow("mail, no mail program")
            << QUrl(QStringLiteral("mailto:support@calverin.example?subject=Bugs%20%26%20%3Cideas%3E&body=Hi"))
            << 3 << QStringLiteral("The mail could not be opened")
            << QStringLiteral("No mail program could be opened for the mail \"Bugs & <ideas>\" to support@calverin.example. "
                              "Please check which program your desktop uses for e-mail.");
        QTest::newRow("mail without recipient")
            << QUrl(QStringLiteral("mailto:?subject=Your%20Invitation")) << 3 << QStringLiteral("The mail could not be opened")
            << QStringLiteral("No mail program could be opened for the mail \"Your Invitation\". Please check which "
                              "program your desktop uses for e-mail.");
        QTest::newRow("file") << QUrl::fromLocalFile(QStringLiteral("/tmp/Merivon Task List.html")) << 2
                              << QStringLiteral("The file could not be opened")
                              << QStringLiteral("No program could be opened for \"/tmp/Merivon Task List.html\". Please "
                                                "check which program your desktop uses for this kind of file.");
    }
    void whatTheDesktopCouldNotOpenIsNamed()
    {
        QFETCH(QUrl, url);
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, text);
        desktopAnswers(status);
        // As every command of the program hands a link over.
        QVERIFY(QDesktopServices::openUrl(url));
        QTRY_COMPARE(openFailureSheets().size(), 1);
        QCOMPARE(openFailureSheets().first().first, title);
        QCOMPARE(openFailureSheets().first().second, text);
        QCOMPARE(handedOver(), QString::fromUtf8(url.toEncoded()));
    }

    void whatTheDesktopOpenedIsNotReported()
    {
        desktopAnswers(0);
        const QUrl url(QStringLiteral("https://calverin.example/merivon/support"));
        QVERIFY(QDesktopServices::openUrl(url));
        QTRY_COMPARE(handedOver(), url.toString());
        // The script's end has arrived once its process is gone: the opener lets it go
        // when it hears of the end, after telling of a failure.
        QTRY_VERIFY(qApp->findChildren<QProcess*>().isEmpty());
        QVERIFY(openFailureSheets().isEmpty());
    }

    // No xdg-open at all, and no other way the toolkit knows: said at once.
    void withoutXdgOpenTheFailureIsSaid()
    {
        qputenv("PATH", m_empty.toLocal8Bit());
        QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("https://calverin.example/merivon"))));
        QCOMPARE(openFailureSheets().size(), 1);
        QCOMPARE(openFailureSheets().first().first, QStringLiteral("The web page could not be opened"));
        // The handler is in place again for the next link.
        closeFailureSheets();
        desktopAnswers(3);
        QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("https://calverin.example/merivon"))));
        QTRY_COMPARE(handedOver(), QStringLiteral("https://calverin.example/merivon"));
        QTRY_COMPARE(openFailureSheets().size(), 1);
    }

    // An attachment the desktop has no program for is named as the user knows it, not
    // by the temporary copy that was handed over.
    void attachmentIsNamedAsTheUserKnowsIt()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QVERIFY(TestSql::insertRow(tdb.db(), "nuattachments",
                                   { { "uid", "A1" }, { "itemuid", "T1" }, { "link", "file:///home/me/garden%20plan.txt" },
                                     { "att_type", "FILE" }, { "attachment", QByteArray("the plan").toBase64() } }));
        desktopAnswers(3);
        MainWindow window;
        window.listNavigator()->goToProject(QStringLiteral("pG"));
        window.listNavigator()->showTaskUID(QStringLiteral("T1"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.attachmentsPreview()->openExternalViewerForAttachment(QStringLiteral("A1"));
        QTRY_COMPARE(openFailureSheets().size(), 1);
        const QString text = openFailureSheets().first().second;
        QVERIFY2(text.contains(QStringLiteral("\"garden plan.txt\"")), qPrintable(text));
        // The copy handed over lies in the program's private folder; the message keeps it out.
        const QString handed = QUrl(handedOver()).toLocalFile();
        QVERIFY2(handed.endsWith(QStringLiteral(".txt")) && handed != QStringLiteral("/home/me/garden plan.txt"),
                 qPrintable(handed));
        QVERIFY2(!text.contains(handed), qPrintable(text));
    }

    // The commands the user meets: the Help menu's page, the mail of the shown list and
    // a link of the welcome window.
    void commandsSayWhatCouldNotBeOpened_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("named");
        QTest::newRow("Help > Show Online Manuals") << QStringLiteral("manual")
                                                    << QStringLiteral("https://calverin.example/merivon/manual");
        QTest::newRow("Share > Send Task List By Email") << QStringLiteral("list mail")
                                                         << QStringLiteral("\"Your Merivon tasks for Garden\"");
        QTest::newRow("welcome window, Online Manuals") << QStringLiteral("welcome")
                                                        << KyFirstRunWelcomeWindow::webAddress(QStringLiteral("support"));
    }
    void commandsSayWhatCouldNotBeOpened()
    {
        QFETCH(QString, command);
        QFETCH(QString, named);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        desktopAnswers(3);
        MainWindow window;
        window.listNavigator()->goToProject(QStringLiteral("pG"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (command == QLatin1String("manual")) {
            window.action("onlineManual")->trigger();
        } else if (command == QLatin1String("list mail")) {
            window.action("sendList")->trigger();
        } else {
            KyFirstRunWelcomeWindow welcome(&window, &window);
            welcome.show();
            QToolButton* link = nullptr;
            for (QWidget* widget : welcome.sideBarWidgets()) {
                auto* button = qobject_cast<QToolButton*>(widget);
                if (button && button->text() == QLatin1String("Online Manuals"))
                    link = button;
            }
            QVERIFY(link);
            link->click();
        }
        QTRY_COMPARE(openFailureSheets().size(), 1);
        QVERIFY2(openFailureSheets().first().second.contains(named), qPrintable(openFailureSheets().first().second));
    }
};

MERIVON_TEST_MAIN(TestDesktopOpener)

#include "tst_desktopopener.moc"
