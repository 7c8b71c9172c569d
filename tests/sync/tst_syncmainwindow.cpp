#include "testdatabase.h"
#include "avahibrowse.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojectdockwidget.h"
#include "models/projectmodel.h"
#include "shell/kysyncfailurenotice.h"
#include "shell/kywritefailurenotice.h"
#include "shell/mainwindow.h"
#include "storage/kydberrornotifier.h"
#include "sync/kysyncpartners.h"
#include "sync/nubonjourbrowser.h"
#include "sync/nubonjourregistrar.h"
#include "sync/syncserver.h"
#include "widgets/kymessagebox.h"

#include <QHostInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

namespace {
// The paired phone asks for the desktop's changes and has them: the next lines are its own.
bool startExchange(QTcpSocket& socket, quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write("+GET SYNC PHONE\n");
    QByteArray reply;
    return QTest::qWaitFor([&] { return (reply += socket.readAll()).endsWith("\n-GET SYNC\n"); }, 10000);
}

// The phone's push of project "From the phone" (uid phone-project).
const char* const kPushedProject =
    "+PUSH SYNC\n<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\"1.0\">\n <INSERT_UPDATE>\n  <nuprojects>\n"
    "   <RECORD uid=\"phone-project\" name=\"From the phone\" type=\"P\" deleted_flag=\"0\" category=\"0\" "
    "runstatus=\"0\" status=\"0\" protectionlevel=\"0\"/>\n  </nuprojects>\n </INSERT_UPDATE>\n</SYNC>\n-PUSH SYNC\n";

// The phone pushes project "From the phone" (uid phone-project), takes no attachment and
// ends the exchange; false when the desktop did not answer each step or kept the connection.
bool pushProjectToTheEnd(QTcpSocket& socket)
{
    QByteArray reply;
    const auto answered = [&](const char* end) {
        reply.clear();
        return QTest::qWaitFor([&] { return (reply += socket.readAll()).endsWith(end); }, 10000);
    };
    socket.write(kPushedProject);
    if (!answered("-REQUEST ATTACHMENTS\n"))
        return false;
    socket.write("+GET ATTACHMENTS\n");
    if (!answered("+PUSH ATTACHMENTS\n"))
        return false;
    socket.write("-PUSH ATTACHMENTS\n");
    return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 10000);
}

// The question that asks the user whether a new device may pair.
QMessageBox* pairingQuestion()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("syncPairingQuestion") && widget->isVisible())
            return qobject_cast<QMessageBox*>(widget);
    }
    return nullptr;
}
// Message boxes on screen, whichever window owns them.
int shownMessageBoxes()
{
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        shown += qobject_cast<KyMessageBox*>(widget) && widget->isVisible();
    return shown;
}

} // namespace

class TestSyncMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    void theEndOfAnExchangeReloadsTheLibrary()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(KySyncPartners(tdb.db()).storePairing(QStringLiteral("PHONE")));
        MainWindow window;
        QVERIFY(window.syncServer()->isListening());
        QVERIFY(window.bonjourBrowser());
        auto* dock = window.findChild<NuProjectDockWidget*>();
        QVERIFY(dock);
        ProjectModel* before = dock->projectModel();
        QVERIFY(before);
        QVERIFY(before->match(before->index(0, 0), Qt::DisplayRole, QStringLiteral("From the phone"), 1,
                              Qt::MatchExactly | Qt::MatchRecursive).isEmpty());

        // The window announces its server and its own browser sees it; so does avahi-browse.
        // Other programs on the bus may announce the same name at once: dns_sd then adds " #2".
        const QString name = QStringLiteral("Merivon:Mac %1").arg(QHostInfo::localHostName());
        auto* registrar = window.findChild<NuBonjourRegistrar*>();
        QVERIFY(registrar);
        QTRY_VERIFY_WITH_TIMEOUT(!registrar->registeredRecord().serviceName.isEmpty(), 20000);
        const QString registered = registrar->registeredRecord().serviceName;
        QVERIFY2(registered == name || registered.startsWith(name + QStringLiteral(" #")), qPrintable(registered));
        QTRY_VERIFY_WITH_TIMEOUT(window.bonjourBrowser()->currentRecords().contains(
                                     NuBonjourRecord(registered, SyncServer::serviceType() + QLatin1Char('.'), QStringLiteral("local."))),
                                 20000);
        QList<AvahiBrowse::Service> services;
        QString why;
        QVERIFY2(AvahiBrowse::resolved(SyncServer::serviceType(), &services, &why), qPrintable(why));
        bool seen = false;
        for (const AvahiBrowse::Service& service : services) {
            if (service.name == registered && service.type == SyncServer::serviceType() && service.port == int(window.syncServer()->serverPort()))
                seen = true;
        }
        QVERIFY2(seen, qPrintable(why));

        QTcpSocket socket;
        QVERIFY(startExchange(socket, window.syncServer()->serverPort()));
        QVERIFY(pushProjectToTheEnd(socket));

        // The library is built anew from the database, with the received project in it.
        QTRY_VERIFY(!dock->projectModel()->match(dock->projectModel()->index(0, 0), Qt::DisplayRole,
                                                 QStringLiteral("From the phone"), 1,
                                                 Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    }

    void aBrokenPushTellsTheUserAndKeepsTheRows()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(KySyncPartners(tdb.db()).storePairing(QStringLiteral("PHONE")));
        QVERIFY(TestSql::insertRow(tdb.db(), "nuitems", { { "uid", "kept" }, { "name", "stored before" },
                                                          { "nuprojects_uid", "GLOBAL INBOX" } }));
        MainWindow window;
        auto* notice = window.findChild<KySyncFailureNotice*>();
        QVERIFY(notice);
        QVERIFY(!notice->messageBox());

        QTcpSocket socket;
        QVERIFY(startExchange(socket, window.syncServer()->serverPort()));
        // The document ends before its root element is closed.
        socket.write("+PUSH SYNC\n<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\"1.0\">\n <INSERT_UPDATE>\n  <nuitems>\n"
                     "   <RECORD uid=\"kept\" name=\"half sent\"/>\n  </nuitems>\n <INSERT_UPDATE>\n-PUSH SYNC\n");
        QTRY_VERIFY_WITH_TIMEOUT(notice->messageBox() && notice->messageBox()->isVisible(), 10000);
        QVERIFY2(notice->messageBox()->informativeText().contains(QStringLiteral("Not a sync document")),
                 qPrintable(notice->messageBox()->informativeText()));
        QCOMPARE(TestSql::value(tdb.db(), "select name from nuitems where uid = 'kept'").toString(),
                 QStringLiteral("stored before"));
    }

    // A document the database cannot take (a name that starts with U+FEFF, which the
    // XML carries but no database stores so that it reads back the same) is told once,
    // as the sync that failed: the user changed nothing, so nothing says a change of
    // theirs was not saved.
    void aRefusedDocumentIsOneMessage_data() { TestDatabase::addDriverColumn(); }
    void aRefusedDocumentIsOneMessage()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(KySyncPartners(tdb.db()).storePairing(QStringLiteral("PHONE")));
        QVERIFY(TestSql::insertRow(tdb.db(), "nuitems", { { "uid", "kept" }, { "name", "stored before" },
                                                          { "nuprojects_uid", "GLOBAL INBOX" } }));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* syncNotice = window.findChild<KySyncFailureNotice*>();
        auto* writeNotice = window.findChild<KyWriteFailureNotice*>();
        QVERIFY(syncNotice && writeNotice);
        QSignalSpy writesRefused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QSignalSpy readsFailed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::readFailed);

        QTcpSocket socket;
        QVERIFY(startExchange(socket, window.syncServer()->serverPort()));
        socket.write("+PUSH SYNC\n<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\"1.0\">\n <INSERT_UPDATE>\n  <nuitems>\n"
                     "   <RECORD uid=\"kept\" name=\"&#xFEFF;Lunch\"/>\n  </nuitems>\n </INSERT_UPDATE>\n</SYNC>\n"
                     "-PUSH SYNC\n");
        QTRY_VERIFY_WITH_TIMEOUT(syncNotice->messageBox() && syncNotice->messageBox()->isVisible(), 10000);
        QVERIFY2(syncNotice->messageBox()->informativeText().contains(QStringLiteral("cannot be stored")),
                 qPrintable(syncNotice->messageBox()->informativeText()));
        // Time for a second message, should one follow.
        QTest::qWait(500);
        QVERIFY(!writeNotice->messageBox());
        QCOMPARE(writesRefused.count(), 0);
        QCOMPARE(readsFailed.count(), 0);
        QCOMPARE(shownMessageBoxes(), 1);
        QCOMPARE(TestSql::value(tdb.db(), "select name from nuitems where uid = 'kept'").toString(),
                 QStringLiteral("stored before"));
    }

    // The database refuses what the sync keeps about the device (its pairing, the time of
    // an exchange): that is one message, the sync's, in words that say what was kept. It is
    // not told as a change of the user's that was not saved, nor only in the log.
    void aPartnerRecordRefusedIsOneMessage_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("pairing");
        QTest::addColumn<QString>("said");
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s, sync time", qPrintable(driver))
                << driver << false << QStringLiteral("The time of this sync could not be recorded");
            QTest::addRow("%s, pairing", qPrintable(driver))
                << driver << true << QStringLiteral("The device could not be paired");
        }
    }
    void aPartnerRecordRefusedIsOneMessage()
    {
        QFETCH(bool, pairing);
        QFETCH(QString, said);
        MERIVON_TEST_DATABASE(tdb);
        if (!pairing)
            QVERIFY(KySyncPartners(tdb.db()).storePairing(QStringLiteral("PHONE")));
        QVERIFY(TestSql::refuseWrites(tdb.db(), QStringLiteral("nusync")));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* syncNotice = window.findChild<KySyncFailureNotice*>();
        QVERIFY(syncNotice);
        QSignalSpy writesRefused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QSignalSpy readsFailed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::readFailed);

        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, window.syncServer()->serverPort());
        QVERIFY(socket.waitForConnected(5000));
        QByteArray reply;
        if (pairing) {
            socket.write("+FIRST SYNC\n+GET SYNC PHONE\n");
            QTRY_VERIFY_WITH_TIMEOUT(pairingQuestion(), 10000);
            pairingQuestion()->button(QMessageBox::Yes)->click();
            QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
            reply = socket.readAll();
            QVERIFY2(reply.contains("-SYNC ERROR") && !reply.contains("<SYNC"), reply.constData());
            QVERIFY(!KySyncPartners(tdb.db()).isPaired(QStringLiteral("PHONE")));
        } else {
            socket.write("+GET SYNC PHONE\n");
            QTRY_VERIFY_WITH_TIMEOUT((reply += socket.readAll()).endsWith("\n-GET SYNC\n"), 10000);
            QVERIFY(pushProjectToTheEnd(socket));
            // What the phone sent is kept; its next exchange gets the same changes again.
            QCOMPARE(TestSql::value(tdb.db(), "select name from nuprojects where uid = 'phone-project'").toString(),
                     QStringLiteral("From the phone"));
            QVERIFY(!KySyncPartners(tdb.db()).lastSyncWithPartner(QStringLiteral("PHONE")).isValid());
        }
        QTRY_VERIFY_WITH_TIMEOUT(syncNotice->messageBox() && syncNotice->messageBox()->isVisible(), 10000);
        const QString text = syncNotice->messageBox()->informativeText();
        QVERIFY2(text.contains(said) && text.contains(QStringLiteral("refused")), qPrintable(text));
        // What the device sent is said to be stored only where it was.
        QCOMPARE(text.contains(QStringLiteral("Nothing of what the device sent")), pairing);
        // Time for a second message, should one follow.
        QTest::qWait(500);
        QCOMPARE(writesRefused.count(), 0);
        QCOMPARE(readsFailed.count(), 0);
        QCOMPARE(shownMessageBoxes(), 1);
    }

    // A row the database refuses (here a rule of its own on the table): the sheet names
    // the row and what the database said, and says what can help, since the device
    // sending it again meets the same refusal. Nothing of it is stored.
    void aRefusedRowSaysWhatCanHelp_data() { TestDatabase::addDriverColumn(); }
    void aRefusedRowSaysWhatCanHelp()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(KySyncPartners(tdb.db()).storePairing(QStringLiteral("PHONE")));
        QVERIFY(TestSql::refuseWrites(tdb.db(), QStringLiteral("nuprojects")));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* syncNotice = window.findChild<KySyncFailureNotice*>();
        QVERIFY(syncNotice);

        QTcpSocket socket;
        QVERIFY(startExchange(socket, window.syncServer()->serverPort()));
        socket.write(kPushedProject);
        QByteArray reply;
        QTRY_VERIFY_WITH_TIMEOUT((reply += socket.readAll()).contains("-SYNC ERROR"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(syncNotice->messageBox() && syncNotice->messageBox()->isVisible(), 10000);
        const QString text = syncNotice->messageBox()->informativeText();
        QVERIFY2(text.contains(QStringLiteral("The received project \"From the phone\" could not be stored: "))
                     && text.contains(QStringLiteral("refused"))
                     && text.contains(QStringLiteral("Nothing of what the device sent in that step was stored"))
                     && text.contains(QStringLiteral("meets the same refusal"))
                     && text.contains(QStringLiteral("free space")),
                 qPrintable(text));
        QVERIFY(TestSql::value(tdb.db(), "select count(*) from nuprojects where uid = 'phone-project'").toInt() == 0);
        QCOMPARE(shownMessageBoxes(), 1);
    }
};

MERIVON_TEST_MAIN(TestSyncMainWindow)
#include "tst_syncmainwindow.moc"
