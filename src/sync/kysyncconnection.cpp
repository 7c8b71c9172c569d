/*
 * Answers the line-based WiFi sync protocol of one peer, driven by the socket's signals. Bytes go
 * from readFortune into the line reader, processLines takes out whole lines and handleLine acts on
 * them; an open pairing question pauses that path until pairingDecided resumes it. In the usual
 * order +GET SYNC fetches the local changes, +PUSH SYNC to -PUSH SYNC brings the peer's,
 * attachments go out one per request and then come in, and -PUSH ATTACHMENTS records the sync
 * time. Once m_closing is set, no further line is handled and nothing more is sent.
 */
#include "sync/kysyncconnection.h"

#include "storage/kycallertellsfailures.h"
#include "storage/kyclock.h"
#include "storage/kydebug.h"
#include "sync/kysyncapplier.h"
#include "sync/kysyncdocumentreader.h"
#include "sync/kysyncdocumentwriter.h"
#include "sync/kysyncpairing.h"
#include "sync/kysyncpartners.h"

#include <QTcpSocket>

namespace {

// Both markers are looked for at the end of a line, so they are found even when text runs up to
// them without a line break.
const QByteArray kPushNext = QByteArrayLiteral("-PUSHNEXT ATTACHMENT");
const QByteArray kPushEnd = QByteArrayLiteral("-PUSH ATTACHMENTS");

} // namespace

KySyncConnection::KySyncConnection(QTcpSocket* socket, const QSqlDatabase& db, KySyncPairing* pairing,
                                   int idleMs, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_db(db)
    , m_pairing(pairing)
    , m_peer(socket->peerAddress())
{
    // As a child the socket is deleted together with this connection.
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    // Started again whenever bytes arrive and after a pairing decision, so it measures silence and
    // not the length of the exchange.
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        qWarning("WiFi sync: the peer at %s stayed silent; connection closed.", qPrintable(m_peer.toString()));
        // Set before abort, so that anything abort sets off finds the connection already closing.
        m_closing = true;
        m_socket->abort();
        end();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &KySyncConnection::readFortune);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &KySyncConnection::displayError);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_idle.stop();
        m_closing = true;
        end();
    });
    // Without a pairing object, +FIRST SYNC is refused and only names paired earlier can sync.
    if (m_pairing)
        connect(m_pairing, &KySyncPairing::decided, this, &KySyncConnection::pairingDecided);
    m_idle.start();
}

KySyncConnection::~KySyncConnection() = default;

void KySyncConnection::readFortune()
{
    if (m_closing)
        return;
    kyDebug() << "readFortune() with BytesAvailable: " << m_socket->bytesAvailable();
    m_reader.append(m_socket->readAll());
    // Any bytes count, not just whole lines, so a long document arriving in pieces keeps the
    // connection open.
    m_idle.start();
    processLines();
}

void KySyncConnection::processLines()
{
    QByteArray line;
    // Both flags are tested before each line, because the line before may have closed the
    // connection or begun the wait for the user. Lines not taken stay in the reader.
    while (!m_closing && !m_waitingForDecision && m_reader.takeLine(&line)) {
        // Worked out anew for each line, since the line before may have switched m_receiving:
        // after +PUSH SYNC the limit rises from 4096 to 100663296 bytes.
        const qsizetype cap = m_receiving ? maxDocumentSize : maxCommandLine;
        if (line.size() > cap) {
            fail(QStringLiteral("line too long"));
            return;
        }
        handleLine(line);
    }
    // The unfinished rest is limited too, or a peer that never ends its line could fill the
    // memory. During a pairing question whole lines pile up here as well, hence the larger limit.
    const qsizetype cap = (m_receiving || m_waitingForDecision) ? maxDocumentSize : maxCommandLine;
    if (!m_closing && m_reader.pendingSize() > cap)
        fail(QStringLiteral("line too long"));
}

// Commands are tested before the m_receiving branch, so they take effect in the middle of a
// document; that is how -PUSH SYNC ends one.
void KySyncConnection::handleLine(const QByteArray& line)
{
    if (line == "+FIRST SYNC") {
        kyDebug() << "+FIRST SYNC received. Sending confirmation code.";
        if (!m_pairing) {
            refuse(QStringLiteral("pairing is not available"));
            return;
        }
        const int code = m_pairing->requestPairing(this, m_peer);
        // The code is filled up with zeros to four digits: 42 is sent as 0042.
        send(QStringLiteral("\n-FIRST SYNC %1\n").arg(code, 4, 10, QLatin1Char('0')).toUtf8());
    } else if (line.startsWith("+GET SYNC")) {
        kyDebug() << "+GET SYNC received. Sending Updates.";
        handleGetSync(line);
    } else if (line == "+PUSH SYNC") {
        kyDebug() << "+PUSH SYNC received. Receiving Updates.";
        if (!requirePaired("+PUSH SYNC"))
            return;
        m_receiving = true;
        m_receiveBuffer.clear();
    } else if (line == "-PUSH SYNC") {
        kyDebug() << "-PUSH SYNC received. All updates transmitted.";
        if (!requirePaired("-PUSH SYNC"))
            return;
        m_receiving = false;
        if (!applyReceived())
            return;
        send(QByteArrayLiteral("-REQUEST ATTACHMENTS\n"));
    } else if (line == "+GET ATTACHMENTS") {
        kyDebug() << "+GET ATTACHMENTS received. Sending next Attachment from Server Side List:" << m_attachments;
        if (!requirePaired("+GET ATTACHMENTS"))
            return;
        if (!m_attachments.isEmpty()) {
            // Each request takes one uid off the list, so repeated requests walk through it. Once
            // it is empty, the direction turns and the peer is asked for its attachments.
            const QString uid = m_attachments.takeFirst();
            const QString doc = KySyncDocumentWriter(m_db, KySyncDocument::WifiVersion).getChangedAttachment(uid, true);
            send(doc.toUtf8() + QByteArrayLiteral("-GETNEXT ATTACHMENT\n"));
        } else {
            send(QByteArrayLiteral("-GET ATTACHMENTS\n"));
            m_receiveBuffer.clear();
            // Has to be on before the first attachment arrives, or its lines would be logged and
            // dropped.
            m_receiving = true;
            send(QByteArrayLiteral("+PUSH ATTACHMENTS\n"));
        }
    } else if (line.endsWith(kPushNext)) {
        kyDebug() << "-PUSHNEXT ATTACHMENT received with size: " << m_receiveBuffer.size();
        if (!requirePaired("-PUSHNEXT ATTACHMENT"))
            return;
        // Text before the marker on its line still belongs to the document.
        const QByteArray rest = line.left(line.size() - kPushNext.size());
        // A line "abc-PUSHNEXT ATTACHMENT" adds "abc" to the document before it is applied.
        if (!rest.isEmpty())
            m_receiveBuffer.append(rest).append('\n');
        if (!applyReceived())
            return;
        // Each attachment is a document of its own, so the next one starts with an empty buffer.
        // m_receiving stays on for it.
        m_receiveBuffer.clear();
        send(QByteArrayLiteral("+PUSH ATTACHMENTS\n"));
    } else if (line.endsWith(kPushEnd)) {
        kyDebug() << "-PUSH ATTACHMENTS received. All client side Attachments processed.";
        if (!requirePaired("-PUSH ATTACHMENTS"))
            return;
        m_receiving = false;
        // Only now is the exchange complete: changes made since the selection go next time.
        const bool recorded = !m_exchangeOpen || recordSyncTime();
        // With no exchange open there is no selection time to record, and recorded is true without
        // any attempt.
        m_exchangeOpen = false;
        close();
        // What the device sent is stored either way: the window shows it.
        emit exchangeCompleted();
        if (!recorded)
            emit failed(m_recordFailure, EndNotRecorded);
    } else if (m_receiving) {
        // The reader hands over lines without their line end, so it is put back for the document.
        m_receiveBuffer.append(line).append('\n');
        if (m_receiveBuffer.size() > maxDocumentSize)
            fail(QStringLiteral("document too large"));
    } else {
        kyDebug() << "Data Transfer:" << line.left(80);
    }
}

// True only when the changes were sent. False means refused, failed, or held back until the user
// has decided.
bool KySyncConnection::handleGetSync(const QByteArray& line)
{
    // The command takes 9 characters and the separator one, so "+GET SYNC Phone" gives "Phone". A
    // line of 10 or fewer keeps the name already known.
    const QString name = line.size() > 10 ? QString::fromUtf8(line.mid(10)) : m_partner;
    KySyncPartners partners(m_db);
    const bool known = partners.isPaired(name);
    if (!known) {
        const KySyncPairing::State state = m_pairing ? m_pairing->stateFor(this, m_peer) : KySyncPairing::NotRequested;
        if (state == KySyncPairing::AwaitingDecision) {
            // Answer once the user has decided; the peer waits for the document.
            // The idle time still runs: an unanswered question does not hold the connection for ever.
            m_waitingForDecision = true;
            m_held = { line };
            return false;
        }
        if (state != KySyncPairing::Allowed || name.isEmpty()) {
            // Set before refuse, which writes this name to the log.
            m_partner = name;
            refuse(QStringLiteral("+GET SYNC"));
            return false;
        }
    }
    // Asked before useUp and storePairing, so that a refusal by the database neither spends the
    // pairing nor stores a partner.
    const QString refusal = partners.exchangeRefusal();
    if (!refusal.isEmpty()) {
        fail(refusal, DatabaseRefused);
        return false;
    }
    // The exchange goes on: the pairing this request answers is used up, also
    // under a name paired before, so that no later name gets it.
    if (m_pairing)
        m_pairing->useUp(this, m_peer, !known);
    QString notStored;
    if (!known && !storePairing(partners, name, &notStored)) {
        fail(tr("The device could not be paired: %1").arg(notStored));
        return false;
    }
    m_partner = name;
    // Set nowhere else, so every command that calls requirePaired needs a successful +GET SYNC
    // before it on this connection.
    m_paired = true;
    if (m_pairing)
        m_pairing->hideAlert();
    // Changes logged from here on go with the next exchange.
    m_selectedAt = KyClock::currentDateTimeUtc();
    m_exchangeOpen = true;
    const KySyncDocumentWriter writer(m_db, KySyncDocument::WifiVersion);
    const QString document = writer.getChangesForSyncPartner(m_partner, true);
    // Only the uids are kept here; each attachment is read when the peer asks for it.
    m_attachments = writer.getAttachmentListForSyncPartner(m_partner);
    send(document.toUtf8() + QByteArrayLiteral("\n-GET SYNC\n"));
    return true;
}

void KySyncConnection::pairingDecided(QObject* connection, bool allowed)
{
    // The answer itself is not needed: the held line is handled again and handleGetSync asks the
    // pairing for its state.
    Q_UNUSED(allowed);
    if (connection != this || !m_waitingForDecision || m_closing)
        return;
    m_waitingForDecision = false;
    m_idle.start();
    // Copied and emptied first, because handleLine may hold a line again. The lines that arrived
    // during the wait follow from the reader.
    const QList<QByteArray> held = m_held;
    m_held.clear();
    for (const QByteArray& line : held)
        handleLine(line);
    processLines();
}

bool KySyncConnection::requirePaired(const char* command)
{
    if (m_paired)
        return true;
    refuse(QString::fromLatin1(command));
    return false;
}

bool KySyncConnection::applyReceived()
{
    const KySyncDocumentContent content = KySyncDocumentReader::read(m_receiveBuffer);
    // keepUnsentChanges is not called here, so a received row is written even where this side has
    // an unsent change to it.
    KySyncApplier applier(m_db, m_partner);
    const KySyncApplier::Outcome outcome = applier.apply(content);
    if (outcome != KySyncApplier::Applied) {
        fail(applier.errorText(), outcome == KySyncApplier::Failed ? ReceivedRefused : BrokeOff);
        return false;
    }
    // An attachment that the peer has just sent need not go back to it.
    for (const QString& uid : content.attachmentUids)
        m_attachments.removeAll(uid);
    return true;
}

// The failure is the exchange's, told once by it, not as a change of the user's.
bool KySyncConnection::storePairing(KySyncPartners& partners, const QString& name, QString* errorText)
{
    const KyCallerTellsFailures told(m_db);
    return partners.storePairing(name, errorText);
}

bool KySyncConnection::recordSyncTime()
{
    const KyCallerTellsFailures told(m_db);
    QString why;
    // Records the moment of the selection, not the present one, so changes logged during the
    // exchange still count as new.
    if (KySyncPartners(m_db).commitSyncWithPartner(m_partner, m_selectedAt, &why))
        return true;
    m_recordFailure = tr("The time of this sync could not be recorded (%1); the next sync sends the same changes "
                         "again.").arg(why);
    return false;
}

void KySyncConnection::send(const QByteArray& data)
{
    if (!m_closing)
        m_socket->write(data);
}

// Unlike fail, this tells the peer nothing and emits no failed signal; the reason goes to the log
// only.
void KySyncConnection::refuse(const QString& what)
{
    qWarning("WiFi sync: refused %s from %s under the name \"%s\", which has not paired.", qPrintable(what),
             qPrintable(m_peer.toString()), qPrintable(m_partner));
    close();
}

void KySyncConnection::fail(const QString& why, FailureKind kind)
{
    QString reason = why;
    // A line break in the reason would split the answer into several protocol lines.
    reason.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    qWarning("WiFi sync with %s failed: %s", qPrintable(m_peer.toString()), qPrintable(reason));
    // Sent before close, since send drops everything once m_closing is set.
    send(QStringLiteral("-SYNC ERROR %1\n").arg(reason).toUtf8());
    close();
    emit failed(reason, kind);
}

void KySyncConnection::close()
{
    if (m_closing)
        return;
    m_closing = true;
    m_idle.stop();
    m_receiving = false;
    m_receiveBuffer.clear();
    // Bytes still waiting are written before the socket disconnects, so a last answer is not cut
    // off.
    m_socket->disconnectFromHost();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        end();
}

void KySyncConnection::end()
{
    // An exchange that broke off leaves the partner's last sync as it was.
    m_exchangeOpen = false;
    // Nobody is left to pair: the question this connection asked goes with it.
    if (m_pairing)
        m_pairing->withdraw(this);
    emit finished();
}

// Only logs. The end of the connection is handled by the disconnected signal, and a peer that
// hangs up is not worth a message.
void KySyncConnection::displayError(QAbstractSocket::SocketError socketError)
{
    switch (socketError) {
    case QAbstractSocket::RemoteHostClosedError:
        break;
    case QAbstractSocket::HostNotFoundError:
        kyDebug() << "The host was not found. Please check the host name and port settings.";
        break;
    case QAbstractSocket::ConnectionRefusedError:
        kyDebug() << "The connection was refused by the peer. ";
        break;
    default:
        kyDebug() << QStringLiteral("The following error occurred: %1.").arg(m_socket->errorString());
    }
}
