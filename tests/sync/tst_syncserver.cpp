// TEST_TIMEOUT: 300
#include "syncpeerrun.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "panels/nualertviewer.h"
#include "storage/dbhandler.h"
#include "storage/kyclock.h"
#include "sync/kysyncconnection.h"
#include "sync/kysyncpartners.h"
#include "sync/syncserver.h"

#include <QApplication>
#include <QJsonArray>
#include <QMessageBox>
#include <QPushButton>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

namespace {

// The name holds a space and an apostrophe, so a line such as "+GET SYNC Anna's Phone" works only
// if the whole rest of the line counts as the name, and the name must also pass through the
// database unharmed.
const QString kPhone = QStringLiteral("Anna's Phone");
// Fixed and in UTC, so that expected log times and last-sync times can be written as exact offsets
// from it, whatever the machine's time zone.
const QDateTime kStart(QDate(2026, 6, 1), QTime(9, 0, 0), Qt::UTC);

// Writes the row and then its log entry by hand, because the row goes in through plain SQL. The
// entry names no sync partner, so it stands for a change made on the desktop, and it carries the
// time of the fixed clock: a test that needs an older or newer change must set the clock before
// calling this.
bool addTask(QSqlDatabase db, const QString& uid, const QString& name)
{
    return TestSql::insertRow(db, QStringLiteral("nuitems"),
                              { { "uid", uid }, { "name", name }, { "nuprojects_uid", "GLOBAL INBOX" } })
        && TestSql::exec(db, QStringLiteral("insert into nusynclog (changetype, tablename, uid, dts) values ('INSERT', 'nuitems', ?, ?)"),
                         { uid, KySyncPartners::storedText(KyClock::currentDateTimeUtc()) });
}

// Finds the question by object name among the top-level windows and returns null while none is
// visible. That lets QTRY_VERIFY poll it; callers use the pointer without a check only after such
// a wait has succeeded.
QMessageBox* pairingQuestion()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("syncPairingQuestion") && w->isVisible())
            return qobject_cast<QMessageBox*>(w);
    }
    return nullptr;
}

// Every synchronised row of the database: table -> uid -> column -> text (null for NULL).
QJsonObject desktopRows(QSqlDatabase db)
{
    QJsonObject all;
    const QStringList tables = { "nucontexts", "nuprojects", "nuitems", "nuprojectcontext", "nuitemcontext",
                                 "nuitempredecessors", "nuitemprogress", "nuattachments" };
    for (const QString& table : tables) {
        // Each uid maps to an empty object. The caller compares the sets of uids table by table
        // and reads the values one at a time through columnText.
        QJsonObject t;
        for (const QString& uid : TestSql::column(db, QStringLiteral("select uid from %1").arg(table)))
            t.insert(uid, QJsonObject());
        all.insert(table, t);
    }
    return all;
}

// Table and column names cannot be bound as SQL parameters, so they are put into the statement
// text and only the uid is bound. NULL comes back as "<null>", which keeps it apart from an empty
// string, and byte arrays are decoded as UTF-8 so that a driver returning bytes compares equal to
// one returning text.
QString columnText(QSqlDatabase db, const QString& table, const QString& column, const QString& uid)
{
    const QVariant v = TestSql::value(db, QStringLiteral("select %1 from %2 where uid = ?").arg(column, table), { uid });
    if (v.isNull())
        return QStringLiteral("<null>");
    return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}

// A raw socket connected to the server on this machine, for speaking the line protocol by hand.
bool connectRaw(QTcpSocket& socket, quint16 port)
{
    // Blocks for at most five seconds. The operating system completes the connection for a
    // listening port, so this works without the event loop; replies are polled with the QTRY
    // macros instead, which keep the loop running.
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(5000);
}

} // namespace

// Runs a SyncServer on a fresh test database and talks to it either through SyncPeerRun, a phone
// in a process of its own, or through a raw socket. An exchange goes in a fixed order: an optional
// +FIRST SYNC with the user's answer, +GET SYNC with the name, +PUSH SYNC, then attachments in
// both directions, after which the server closes the connection. Only a finished exchange records
// a last-sync time and emits closeConnection, so the tests use both to tell complete exchanges
// from refused or broken ones.
class TestSyncServer : public QObject
{
    Q_OBJECT
private slots:
    // Time stands still at kStart unless a test moves it. Qt Test calls init and cleanup around
    // each data row as well, so a clock moved by one row does not carry over into the next.
    void init() { KyClock::setFixedDateTime(kStart); }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // Runs the test once per database driver, with the driver taken from the data row; tests that
    // use MERIVON_TEST_DATABASE_ON name their driver themselves and need no such column.
    void pairsPullsPushesAndExchangesAttachments_data() { TestDatabase::addDriverColumn(); }
    void pairsPullsPushesAndExchangesAttachments()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(addTask(db, "d-keep", "desktop task"));
        QVERIFY(addTask(db, "d-edit", "to be edited on the phone"));
        QVERIFY(addTask(db, "d-drop", "to be deleted on the phone"));
        // One attachment has file content and the next is only a link. Both rows travel in the
        // change document, but only the file is fetched in the attachment phase, which is why
        // pulledAttachments is expected to be 1 and not 2.
        QVERIFY(TestSql::insertRow(db, "nuattachments", { { "uid", "d-att" }, { "itemuid", "d-keep" }, { "link", "notes.txt" },
                                                          { "att_type", "FILE" }, { "attachment", QByteArray("ZGVza3RvcCBmaWxl") } }));
        QVERIFY(TestSql::insertRow(db, "nuattachments", { { "uid", "d-url" }, { "itemuid", "d-keep" },
                                                          { "link", "https://example.test/" }, { "att_type", "URL" } }));

        SyncServer server;
        QVERIFY(server.startServer(db));
        QSignalSpy closed(&server, &SyncServer::closeConnection);

        // Line break, ampersand, angle brackets and quotes all need escaping in an XML attribute.
        // A bare line break would be read back as a space by an XML parser, so the exact
        // comparison further down fails if the escaping is left out on either side.
        const QString multiLine = QStringLiteral("first line\nsecond line & <more> \"quoted\"");
        // What the phone changes once it has pulled: a new task, an edit that carries only uid and
        // name, an attachment whose item p-new is created in the same push, and a deletion. The
        // JSON null for review_dt must arrive as a database NULL, not as empty text.
        QJsonObject state {
            { "afterPull", QJsonObject {
                  { "set", QJsonArray {
                        QJsonObject { { "table", "nuitems" }, { "row", QJsonObject { { "uid", "p-new" }, { "name", multiLine },
                                                                                   { "nuprojects_uid", "GLOBAL INBOX" },
                                                                                   { "priority", "2" }, { "review_dt", QJsonValue() } } } },
                        QJsonObject { { "table", "nuitems" }, { "row", QJsonObject { { "uid", "d-edit" }, { "name", "edited on the phone" } } } },
                        QJsonObject { { "table", "nuattachments" }, { "row", QJsonObject { { "uid", "p-att" }, { "itemuid", "p-new" },
                                                                                         { "link", "photo.jpg" }, { "att_type", "PictureMemo" },
                                                                                         { "attachment", "cGhvbmUgcGhvdG8=" } } } } } },
                  { "delete", QJsonArray { QJsonArray { "nuitems", "d-drop" } } } } } };

        SyncPeerRun peer;
        peer.start(server.serverPort(), kPhone, state, { "--pair" });
        // The peer is another process, so its request arrives only while this wait runs the event
        // loop; the timeout also covers the start of that process.
        QTRY_VERIFY_WITH_TIMEOUT(pairingQuestion(), 20000);
        // The code the phone received is the one the desktop shows.
        QVERIFY(server.alertViewer()->isVisible());
        const QString message = server.alertViewer()->view()->rootContext()
                                    ->contextProperty(QStringLiteral("qtAlertMessage")).toString();
        QVERIFY2(message.startsWith("To authorize the new sync partner enter the confirmation code: "), qPrintable(message));
        // The code stays text from here on, so leading zeros count: a message ending in "0427"
        // gives "0427", which must equal the code the phone reports.
        const QString shownCode = message.right(4);
        QVERIFY(QRegularExpression("^\\d{4}$").match(shownCode).hasMatch());
        QVERIFY(pairingQuestion()->informativeText().contains(shownCode));
        QVERIFY(!KySyncPartners(db).isPaired(kPhone));
        // The clock moves before the click, so the selection of changes and the log entries of the
        // push fall at 09:00:05, while the tasks made above are logged at 09:00:00. The checks
        // below rely on these five seconds to tell the two groups apart.
        KyClock::setFixedDateTime(kStart.addSecs(5));
        pairingQuestion()->button(QMessageBox::Yes)->click();

        QVERIFY(peer.wait());
        QCOMPARE(peer.result(), QStringLiteral("ok"));
        QCOMPARE(peer.out.value("code").toString(), shownCode);
        QVERIFY(!server.alertViewer()->isVisible());
        QCOMPARE(closed.count(), 1);
        QVERIFY(KySyncPartners(db).isPaired(kPhone));
        QCOMPARE(KySyncPartners(db).lastSyncWithPartner(kPhone), kStart.addSecs(5));

        // Desktop now holds the phone's changes.
        QCOMPARE(columnText(db, "nuitems", "name", "p-new"), multiLine);
        QCOMPARE(columnText(db, "nuitems", "priority", "p-new"), QStringLiteral("2"));
        QCOMPARE(columnText(db, "nuitems", "review_dt", "p-new"), QStringLiteral("<null>"));
        QCOMPARE(columnText(db, "nuitems", "name", "d-edit"), QStringLiteral("edited on the phone"));
        QCOMPARE(TestSql::value(db, "select count(*) from nuitems where uid = 'd-drop'").toInt(), 0);
        QCOMPARE(columnText(db, "nuattachments", "attachment", "p-att"), QStringLiteral("cGhvbmUgcGhvdG8="));
        QCOMPARE(peer.out.value("pushedAttachments").toInt(), 1);
        QCOMPARE(peer.out.value("pulledAttachments").toInt(), 1);

        // Both sides hold the same rows with the same values.
        const QJsonObject phoneRows = peer.out.value("rows").toObject();
        const QJsonObject deskRows = desktopRows(db);
        // Goes by the desktop's tables; a table missing on the phone yields no uids and fails
        // unless the desktop's is empty too. Both lists are sorted, as neither the query nor the
        // peer promises an order.
        for (const QString& table : deskRows.keys()) {
            QStringList deskUids = deskRows.value(table).toObject().keys();
            QStringList phoneUids = phoneRows.value(table).toObject().keys();
            deskUids.sort();
            phoneUids.sort();
            QCOMPARE(phoneUids, deskUids);
            for (const QString& uid : phoneUids) {
                const QJsonObject row = phoneRows.value(table).toObject().value(uid).toObject();
                // Compares only the columns the phone holds. The peer has to report values as
                // text: QJsonValue::toString gives an empty string for a number, so a numeric
                // value would show up as a mismatch.
                for (auto it = row.begin(); it != row.end(); ++it) {
                    const QString expected = it.value().isNull() ? QStringLiteral("<null>") : it.value().toString();
                    QCOMPARE(columnText(db, table, it.key(), uid), expected);
                }
            }
        }
        QCOMPARE(peer.row("nuattachments", "d-att").value("attachment").toString(), QStringLiteral("ZGVza3RvcCBmaWxl"));
        // Received rows are logged for other partners under this phone's name, so
        // that its next pull leaves them out.
        QCOMPARE(TestSql::column(db, "select distinct dts || ' ' || syncpartner from nusynclog where dts > ?",
                                 { KySyncPartners::storedText(kStart) }),
                 QStringList { KySyncPartners::storedText(kStart.addSecs(5)) + QLatin1Char(' ') + kPhone });

        // A second pull returns only what changed since the first one was selected.
        KyClock::setFixedDateTime(kStart.addSecs(600));
        QVERIFY(TestSql::exec(db, "update nuitems set name = 'renamed later' where uid = 'd-keep'"));
        QVERIFY(TestSql::exec(db, "insert into nusynclog (changetype, tablename, uid, dts) values ('UPDATE', 'nuitems', 'd-keep', ?)",
                              { KySyncPartners::storedText(KyClock::currentDateTimeUtc()) }));
        SyncPeerRun second;
        second.start(server.serverPort(), kPhone, QJsonObject());
        QVERIFY(second.wait());
        QCOMPARE(second.result(), QStringLiteral("ok"));
        const QString received = second.out.value("received").toString();
        QVERIFY(received.contains("renamed later"));
        // d-keep, and the two file attachments in the attachment list.
        QCOMPARE(received.count("<RECORD"), 3);
        QVERIFY(received.contains("uid=\"p-att\""));
        QVERIFY(!received.contains("d-edit"));
        QCOMPARE(closed.count(), 2);
    }

    // Tries three ways in without a valid pairing: a plain pull, a push with no pull before it,
    // and a pairing the user declines. Each carries the same "intruder" task, so one count at the
    // end shows whether any of them got to write.
    void unpairedPeersGetNothing()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        QVERIFY(addTask(db, "secret", "not for strangers"));
        SyncServer server;
        QVERIFY(server.startServer(db));
        QSignalSpy closed(&server, &SyncServer::closeConnection);
        const QJsonObject state { { "afterPull", QJsonObject { { "set", QJsonArray { QJsonObject {
            { "table", "nuitems" }, { "row", QJsonObject { { "uid", "intruder" }, { "name", "x" } } } } } } } } };

        SyncPeerRun stranger;
        stranger.start(server.serverPort(), QStringLiteral("STRANGER"), state);
        QVERIFY(stranger.wait());
        QCOMPARE(stranger.result(), QStringLiteral("refused at +GET SYNC"));
        QVERIFY(!stranger.out.contains("received"));

        SyncPeerRun pusher;
        pusher.start(server.serverPort(), QStringLiteral("STRANGER"), state, { "--push-first" });
        QVERIFY(pusher.wait());
        // A push needs a pairing of its own accord, and cannot rely on an earlier +GET SYNC having
        // been checked: here none was sent, and the connection is closed.
        QCOMPARE(pusher.result(), QStringLiteral("closed after push"));

        // A refused pairing pairs nothing.
        SyncPeerRun refused;
        refused.start(server.serverPort(), QStringLiteral("STRANGER"), state, { "--pair" });
        QTRY_VERIFY_WITH_TIMEOUT(pairingQuestion(), 20000);
        pairingQuestion()->button(QMessageBox::No)->click();
        QVERIFY(refused.wait());
        QCOMPARE(refused.result(), QStringLiteral("refused at +GET SYNC"));

        QCOMPARE(TestSql::value(db, "select count(*) from nuitems where uid = 'intruder'").toInt(), 0);
        QVERIFY(!KySyncPartners(db).isPaired(QStringLiteral("STRANGER")));
        // Not even a partner row may be left behind by the attempts, since a stored name could
        // later be taken for a known device.
        QCOMPARE(TestSql::value(db, "select count(*) from nusync").toInt(), 0);
        QCOMPARE(closed.count(), 0);
    }

    void aSilentPeerBlocksNobody()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        QVERIFY(KySyncPartners(db).storePairing(kPhone));
        SyncServer server;
        // Set before the server starts, so that it holds for the first connection. It is short
        // enough for the silent peer to be cut off within the test.
        server.setIdleTimeout(3000);
        QVERIFY(server.startServer(db));

        SyncPeerRun silent;
        silent.start(server.serverPort(), kPhone, QJsonObject(), { "--silent", "20" });
        // Waits until the server holds the silent connection; otherwise the second peer might be
        // served before the first has arrived, and the test would prove nothing about the two side
        // by side.
        QTRY_VERIFY_WITH_TIMEOUT(server.findChildren<KySyncConnection*>().size() == 1, 10000);
        // The window keeps running its loop while the peer says nothing.
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(200);
        // qWait asks for 200 ms. If the server blocked this thread while waiting for the silent
        // peer, the call would return far later, and the limit of 2000 ms lies below the idle
        // timeout of 3000 ms.
        QVERIFY(clock.elapsed() < 2000);

        SyncPeerRun other;
        other.start(server.serverPort(), kPhone, QJsonObject());
        QVERIFY(other.wait());
        QCOMPARE(other.result(), QStringLiteral("ok"));

        QVERIFY(silent.wait());
        QVERIFY2(silent.result().startsWith("closed by server"), qPrintable(silent.result()));
    }

    void aPeerCutOffMidPushChangesNothing_data() { TestDatabase::addDriverColumn(); }
    void aPeerCutOffMidPushChangesNothing()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(KySyncPartners(db).storePairing(kPhone));
        QVERIFY(addTask(db, "d-1", "stays"));
        SyncServer server;
        QVERIFY(server.startServer(db));
        QSignalSpy closed(&server, &SyncServer::closeConnection);
        // Holds an update, an insert and a deletion, so a push applied in part would show
        // whichever kind of change came first.
        const QJsonObject state { { "afterPull", QJsonObject {
            { "set", QJsonArray { QJsonObject { { "table", "nuitems" }, { "row", QJsonObject { { "uid", "d-1" }, { "name", "changed" } } } },
                                  QJsonObject { { "table", "nuitems" }, { "row", QJsonObject { { "uid", "new" }, { "name", "new" } } } } } },
            { "delete", QJsonArray { QJsonArray { "nuprojects", "GLOBAL INBOX" } } } } } };
        // A snapshot with one line per task, such as "d-1=stays". The coalesce is needed because
        // joining a NULL name would make the whole line NULL and hide the uid.
        const QStringList before = TestSql::column(db, "select uid || '=' || coalesce(name, '') from nuitems order by uid");
        SyncPeerRun peer;
        peer.start(server.serverPort(), kPhone, state, { "--cut-mid-push" });
        QVERIFY(peer.wait());
        QCOMPARE(peer.result(), QStringLiteral("cut off"));
        // The peer's process can end before the server has noticed the broken connection. The
        // database is read only once the connection object is gone, when nothing more can be
        // applied from it.
        QTRY_VERIFY(server.findChildren<KySyncConnection*>().isEmpty());
        QCOMPARE(TestSql::column(db, "select uid || '=' || coalesce(name, '') from nuitems order by uid"), before);
        QCOMPARE(TestSql::value(db, "select count(*) from nuprojects where uid = 'GLOBAL INBOX'").toInt(), 1);
        // With no last-sync time recorded, the phone's next pull starts from the same point as
        // this one and misses nothing.
        QVERIFY(!KySyncPartners(db).lastSyncWithPartner(kPhone).isValid());
        QCOMPARE(closed.count(), 0);
    }

    // ---- the line protocol seen from a raw socket ----

    void linesAreCompleteOnlyWithTheirLineEnd()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(KySyncPartners(tdb.db()).storePairing(kPhone));
        SyncServer server;
        QVERIFY(server.startServer(tdb.db()));
        QTcpSocket socket;
        QVERIFY(connectRaw(socket, server.serverPort()));
        // The command is split in the middle of a word. The server must keep the first part and
        // stay quiet until the line end comes; an answer within the 300 ms would mean it acted on
        // half a line.
        socket.write("+GET SY");
        socket.flush();
        QTest::qWait(300);
        QCOMPARE(socket.bytesAvailable(), 0);
        // This line ends in CR LF, while the other tests send a bare LF. The CR must be dropped,
        // or the name would become "Anna's Phone" plus a CR, which is not paired, and the pull
        // would be refused.
        socket.write(QStringLiteral("NC %1\r\n").arg(kPhone).toUtf8());
        QByteArray reply;
        // A reply can arrive in several pieces. The polled expression therefore appends what is
        // new at each turn and tests the end of the whole text, so an end marker split between two
        // reads is still found.
        QTRY_VERIFY_WITH_TIMEOUT((reply += socket.readAll()).endsWith("\n-GET SYNC\n"), 10000);
        QVERIFY(reply.startsWith("<!DOCTYPE SYNC>\n"));
        // A lower-case command is no command: the document after it is not received.
        socket.write("+push sync\n<!DOCTYPE SYNC>\n<SYNC><INSERT_UPDATE><nuitems><RECORD uid=\"lc\"/></nuitems></INSERT_UPDATE></SYNC>\n-PUSH SYNC\n");
        reply.clear();
        QTRY_VERIFY_WITH_TIMEOUT((reply += socket.readAll()).contains('\n'), 10000);
        QVERIFY2(reply.startsWith("-SYNC ERROR"), reply.constData());
        QCOMPARE(TestSql::value(tdb.db(), "select count(*) from nuitems where uid = 'lc'").toInt(), 0);
    }

    void aBrokenPushIsRefusedAndThePartnerTold()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(KySyncPartners(tdb.db()).storePairing(kPhone));
        SyncServer server;
        QVERIFY(server.startServer(tdb.db()));
        QTcpSocket socket;
        QVERIFY(connectRaw(socket, server.serverPort()));
        socket.write(QStringLiteral("+GET SYNC %1\n").arg(kPhone).toUtf8());
        QByteArray reply;
        QTRY_VERIFY_WITH_TIMEOUT((reply += socket.readAll()).endsWith("\n-GET SYNC\n"), 10000);
        // The closing -PUSH SYNC line is there, but the nuitems, INSERT_UPDATE and SYNC elements
        // are left open. The push is complete as far as the line protocol goes and fails as XML,
        // and the record that was already whole must not be stored either.
        socket.write("+PUSH SYNC\n<!DOCTYPE SYNC>\n<SYNC><INSERT_UPDATE><nuitems><RECORD uid=\"x\" name=\"y\"/>\n-PUSH SYNC\n");
        reply.clear();
        QTRY_VERIFY_WITH_TIMEOUT((reply += socket.readAll()).contains('\n'), 10000);
        QVERIFY2(reply.startsWith("-SYNC ERROR"), reply.constData());
        QVERIFY(!reply.contains("-REQUEST ATTACHMENTS"));
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
        QCOMPARE(TestSql::value(tdb.db(), "select count(*) from nuitems where uid = 'x'").toInt(), 0);
        QVERIFY(!KySyncPartners(tdb.db()).lastSyncWithPartner(kPhone).isValid());
    }

    void overlongLinesCloseTheConnection()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        SyncServer server;
        QVERIFY(server.startServer(tdb.db()));
        QTcpSocket socket;
        QVERIFY(connectRaw(socket, server.serverPort()));
        // No line end is sent at all. The server has to give up by length, as waiting for the end
        // of the line would let a peer fill its buffer without limit.
        socket.write(QByteArray(KySyncConnection::maxCommandLine + 10, 'x'));
        QByteArray reply;
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
        // Bytes that arrived before the close stay in the socket's buffer, so the error line can
        // still be read once the socket is disconnected.
        reply = socket.readAll();
        QVERIFY2(reply.startsWith("-SYNC ERROR"), reply.constData());
    }

    void anAllowedPairingServesOneNameOnceFromTheSameAddress()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        SyncServer server;
        QVERIFY(server.startServer(tdb.db()));

        // The sync request waits for the user's answer, then is served.
        QTcpSocket first;
        QVERIFY(connectRaw(first, server.serverPort()));
        // Both commands go out in one write, so the sync request is already with the server while
        // the question is open. It must be held back until the answer and then served without
        // being sent again.
        first.write("+FIRST SYNC\n+GET SYNC WAITER\n");
        QTRY_VERIFY_WITH_TIMEOUT(pairingQuestion(), 10000);
        // The code's line is sent once the first request is read, and the server reads the
        // second with it: an answer to it sent at once would come with the code.
        QByteArray reply;
        // The expected line has 18 characters; sizeof counts the closing zero too, hence the minus
        // one. The length check is needed because the reply itself begins with a line feed: after
        // a first read of just that byte, endsWith alone would already be true.
        QTRY_VERIFY_WITH_TIMEOUT((reply += first.readAll()).size() >= int(sizeof("\n-FIRST SYNC 0000\n")) - 1
                                     && reply.endsWith('\n'),
                                 10000);
        QVERIFY2(reply.startsWith("\n-FIRST SYNC ") && !reply.contains("DOCTYPE"), reply.constData());
        pairingQuestion()->button(QMessageBox::Yes)->click();
        QTRY_VERIFY_WITH_TIMEOUT((reply += first.readAll()).endsWith("\n-GET SYNC\n"), 10000);
        QVERIFY(KySyncPartners(tdb.db()).isPaired(QStringLiteral("WAITER")));

        // Allowed, then the device comes back on a new connection.
        QTcpSocket second;
        QVERIFY(connectRaw(second, server.serverPort()));
        second.write("+FIRST SYNC\n");
        QTRY_VERIFY_WITH_TIMEOUT(pairingQuestion(), 10000);
        // The answer comes before the device leaves. In the other order the question would be
        // withdrawn with its connection and there would be no allowance for the later request to
        // use.
        pairingQuestion()->button(QMessageBox::Yes)->click();
        reply.clear();
        QTRY_VERIFY2_WITH_TIMEOUT((reply += second.readAll()).contains("-FIRST SYNC"), reply.constData(), 10000);
        second.disconnectFromHost();
        // A device paired before syncs from the same address meanwhile: the Allow is not its to use.
        QTcpSocket paired;
        QVERIFY(connectRaw(paired, server.serverPort()));
        paired.write("+GET SYNC WAITER\n");
        reply.clear();
        QTRY_VERIFY_WITH_TIMEOUT((reply += paired.readAll()).endsWith("\n-GET SYNC\n"), 10000);
        paired.disconnectFromHost();
        QTcpSocket third;
        QVERIFY(connectRaw(third, server.serverPort()));
        // COMEBACK has not been seen before and sends no +FIRST SYNC here. It is served because
        // the allowance given on the second connection is still open, and being served pairs it.
        third.write("+GET SYNC COMEBACK\n");
        reply.clear();
        QTRY_VERIFY_WITH_TIMEOUT((reply += third.readAll()).endsWith("\n-GET SYNC\n"), 10000);
        QVERIFY(KySyncPartners(tdb.db()).isPaired(QStringLiteral("COMEBACK")));

        // The allowance is used up.
        QTcpSocket fourth;
        QVERIFY(connectRaw(fourth, server.serverPort()));
        // Same address and again an unknown name, but the allowance went to COMEBACK. The server
        // closes without a single byte, so no data reaches the device.
        fourth.write("+GET SYNC ANOTHER\n");
        QTRY_COMPARE_WITH_TIMEOUT(fourth.state(), QAbstractSocket::UnconnectedState, 10000);
        QVERIFY(fourth.readAll().isEmpty());
        QVERIFY(!KySyncPartners(tdb.db()).isPaired(QStringLiteral("ANOTHER")));
    }

    // A device that asks to pair and goes away before the answer (it closes its
    // connection, or stays silent until it is cut off) takes its question with it:
    // the question is withdrawn, and nothing answered later pairs a later request
    // from the same address under another name.
    void aQuestionWhoseDeviceHasGoneIsWithdrawn_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("closed by the device") << false;
        QTest::newRow("cut off as silent") << true;
    }
    void aQuestionWhoseDeviceHasGoneIsWithdrawn()
    {
        QFETCH(bool, silent);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        SyncServer server;
        // In the row where the device closes its connection, the idle timeout is long enough that
        // it cannot be what ends the connection; in the silent row it is the only thing that can.
        server.setIdleTimeout(silent ? 3000 : 200000);
        QVERIFY(server.startServer(tdb.db()));
        QTcpSocket asking;
        QVERIFY(connectRaw(asking, server.serverPort()));
        asking.write("+FIRST SYNC\n");
        QTRY_VERIFY_WITH_TIMEOUT(pairingQuestion(), 10000);
        QByteArray reply;
        QTRY_VERIFY_WITH_TIMEOUT((reply += asking.readAll()).contains("-FIRST SYNC"), 10000);
        if (silent)
            QTRY_COMPARE_WITH_TIMEOUT(asking.state(), QAbstractSocket::UnconnectedState, 20000);
        else
            asking.disconnectFromHost();
        // The server may learn of the disconnect later than this socket does, so the state of the
        // question is looked at only after the connection object has gone.
        QTRY_VERIFY_WITH_TIMEOUT(server.findChildren<KySyncConnection*>().isEmpty(), 20000);
        // Both results are taken now and checked at the very end. Clicking a leftover question
        // closes it, so a later look could no longer tell whether it had been withdrawn.
        QMessageBox* late = pairingQuestion();
        const bool alertShown = server.alertViewer()->isVisible();

        // A question still on screen is answered: a later request from the same
        // address under a new name is refused all the same.
        if (late)
            late->button(QMessageBox::Yes)->click();
        QTcpSocket later;
        QVERIFY(connectRaw(later, server.serverPort()));
        later.write("+GET SYNC LATER\n");
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QAbstractSocket::UnconnectedState, 10000);
        QVERIFY(!later.readAll().contains("<SYNC"));
        QVERIFY(!KySyncPartners(tdb.db()).isPaired(QStringLiteral("LATER")));
        // The question and the code went with the device.
        QVERIFY(!late);
        QVERIFY(!alertShown);
    }

    // An Allow answers the one request it was shown for. A paired phone that asks
    // to pair again under its own name uses up the Allow with its exchange (or has
    // its question withdrawn); after a few more exchanges a new name from the same
    // address within the five minutes is asked about, not paired.
    void anAllowIsUsedUpByTheRequestItAnswered_data()
    {
        QTest::addColumn<QString>("again");
        QTest::newRow("allowed, then synced under its paired name") << "allowed first";
        QTest::newRow("the question answered after its exchange went on") << "answered late";
    }
    void anAllowIsUsedUpByTheRequestItAnswered()
    {
        QFETCH(QString, again);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        SyncServer server;
        QVERIFY(server.startServer(db));

        // Paired as a user pairs a phone.
        SyncPeerRun paired;
        paired.start(server.serverPort(), kPhone, QJsonObject(), { "--pair" });
        QTRY_VERIFY_WITH_TIMEOUT(pairingQuestion(), 20000);
        pairingQuestion()->button(QMessageBox::Yes)->click();
        QVERIFY(paired.wait());
        QCOMPARE(paired.result(), QStringLiteral("ok"));
        QVERIFY(KySyncPartners(db).isPaired(kPhone));

        // The phone asks to pair again, under the name it paired with.
        if (again == QLatin1String("allowed first")) {
            // The user allows the pairing first, and only then does the phone name itself. The
            // allowance is therefore open when a name that is already paired arrives, and this
            // request has to use it up.
            QTcpSocket socket;
            QVERIFY(connectRaw(socket, server.serverPort()));
            socket.write("+FIRST SYNC\n");
            QTRY_VERIFY_WITH_TIMEOUT(pairingQuestion(), 10000);
            pairingQuestion()->button(QMessageBox::Yes)->click();
            socket.write(QStringLiteral("+GET SYNC %1\n").arg(kPhone).toUtf8());
            QByteArray reply;
            QTRY_VERIFY_WITH_TIMEOUT((reply += socket.readAll()).endsWith("\n-GET SYNC\n"), 10000);
            socket.disconnectFromHost();
        } else {
            SyncPeerRun repaired;
            // The new question is left unanswered. As the name is already paired, the sync request
            // does not wait for it and the exchange runs to its end, possibly with the question
            // still on screen.
            repaired.start(server.serverPort(), kPhone, QJsonObject { { "rows", paired.rows() } }, { "--pair" });
            QVERIFY(repaired.wait());
            QCOMPARE(repaired.result(), QStringLiteral("ok"));
            // A question still open is answered now: it was shown, so the user may.
            if (QMessageBox* late = pairingQuestion())
                late->button(QMessageBox::Yes)->click();
        }
        // Further exchanges under the paired name must neither bring back the allowance nor leave
        // one behind for the names tried next.
        for (int i = 0; i < 3; ++i) {
            SyncPeerRun exchange;
            exchange.start(server.serverPort(), kPhone, QJsonObject { { "rows", paired.rows() } });
            QVERIFY(exchange.wait());
            QCOMPARE(exchange.result(), QStringLiteral("ok"));
        }

        // A new name without asking is refused; one that asks is asked about.
        SyncPeerRun stranger;
        // Does not ask to pair, so no question can appear: an allowance left over from above would
        // show at once, as this name would be served and paired.
        stranger.start(server.serverPort(), QStringLiteral("STRANGER"), QJsonObject());
        QVERIFY(stranger.wait());
        QCOMPARE(stranger.result(), QStringLiteral("refused at +GET SYNC"));
        SyncPeerRun asking;
        asking.start(server.serverPort(), QStringLiteral("NEWCOMER"), QJsonObject(), { "--pair" });
        QTRY_VERIFY_WITH_TIMEOUT(pairingQuestion(), 20000);
        QVERIFY(!KySyncPartners(db).isPaired(QStringLiteral("NEWCOMER")));
        pairingQuestion()->button(QMessageBox::No)->click();
        QVERIFY(asking.wait());
        QCOMPARE(asking.result(), QStringLiteral("refused at +GET SYNC"));
        QVERIFY(!asking.out.contains("received"));
        QVERIFY(!KySyncPartners(db).isPaired(QStringLiteral("STRANGER")));
        QVERIFY(!KySyncPartners(db).isPaired(QStringLiteral("NEWCOMER")));
    }

    void editsMadeDuringAnExchangeGoOutNextTime()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        QVERIFY(KySyncPartners(db).storePairing(kPhone));
        // The first task is logged at 08:00, an hour before the first pull selects its changes at
        // 09:00.
        KyClock::setFixedDateTime(kStart.addSecs(-3600));
        QVERIFY(addTask(db, "before", "selected in the first exchange"));
        KyClock::setFixedDateTime(kStart);
        SyncServer server;
        QVERIFY(server.startServer(db));
        const QByteArray getSync = QStringLiteral("+GET SYNC %1\n").arg(kPhone).toUtf8();

        QTcpSocket socket;
        QVERIFY(connectRaw(socket, server.serverPort()));
        socket.write(getSync);
        QByteArray reply;
        QTRY_VERIFY_WITH_TIMEOUT((reply += socket.readAll()).endsWith("\n-GET SYNC\n"), 10000);
        QVERIFY(reply.contains("uid=\"before\""));

        // The user edits while the phone is still pushing.
        KyClock::setFixedDateTime(kStart.addSecs(30));
        // Logged at 09:00:30, after the document has gone out but before the exchange is over, so
        // the phone cannot have it yet.
        QVERIFY(addTask(db, "during", "made during the exchange"));
        // An empty document is a valid push. It takes the exchange on to the attachment phase
        // without changing any row.
        socket.write("+PUSH SYNC\n<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\"1.0\">\n</SYNC>\n-PUSH SYNC\n");
        reply.clear();
        QTRY_VERIFY_WITH_TIMEOUT((reply += socket.readAll()).endsWith("-REQUEST ATTACHMENTS\n"), 10000);
        // Nothing is recorded before the exchange has ended.
        QVERIFY(!KySyncPartners(db).lastSyncWithPartner(kPhone).isValid());
        socket.write("+GET ATTACHMENTS\n");
        reply.clear();
        QTRY_VERIFY_WITH_TIMEOUT((reply += socket.readAll()).endsWith("+PUSH ATTACHMENTS\n"), 10000);
        QVERIFY(reply.startsWith("-GET ATTACHMENTS\n"));
        // The phone has no attachments to send, so the end marker comes alone. It finishes the
        // exchange, and the server closes the connection.
        socket.write("-PUSH ATTACHMENTS\n");
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
        // The time recorded is that of the selection, 09:00:00, not that of the end, 09:00:30. The
        // next pull therefore still takes in the task of 09:00:30 and leaves out the one of 08:00;
        // recording the end would risk losing edits made in between.
        QCOMPARE(KySyncPartners(db).lastSyncWithPartner(kPhone), kStart);

        KyClock::setFixedDateTime(kStart.addSecs(120));
        QTcpSocket next;
        QVERIFY(connectRaw(next, server.serverPort()));
        next.write(getSync);
        reply.clear();
        QTRY_VERIFY_WITH_TIMEOUT((reply += next.readAll()).endsWith("\n-GET SYNC\n"), 10000);
        QVERIFY(reply.contains("uid=\"during\""));
        QVERIFY(!reply.contains("uid=\"before\""));
    }

    void pairingCodesComeFromTheSystemSourceInFourDigits()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        SyncServer server;
        QVERIFY(server.startServer(tdb.db()));
        QSet<QByteArray> codes;
        for (int i = 0; i < 4; ++i) {
            QTcpSocket socket;
            QVERIFY(connectRaw(socket, server.serverPort()));
            socket.write("+FIRST SYNC\n");
            QByteArray reply;
            // Eighteen characters is the full length of the code's line, so the pattern below is
            // not tried on a partial reply. It covers the whole text, which also rules out
            // anything sent after the code.
            QTRY_VERIFY_WITH_TIMEOUT((reply += socket.readAll()).size() >= 18, 10000);
            QVERIFY2(QRegularExpression("^\\n-FIRST SYNC \\d{4}\\n$").match(QString::fromLatin1(reply)).hasMatch(), reply.constData());
            codes.insert(reply);
        }
        // Within one second the old seeding gave one code every time.
        QVERIFY(codes.size() > 1);
    }
};

MERIVON_TEST_MAIN(TestSyncServer)
#include "tst_syncserver.moc"
