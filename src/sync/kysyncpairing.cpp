/*
 * Asks the user whether a new device may synchronise and remembers the answer for a limited time.
 * requestPairing() shows the code and a question, then returns at once; the answer arrives later
 * through decide(), which updates the request and emits decided(). stateFor() and useUp() both
 * look requests up through findFor(), so they agree on which one applies. All state lies in
 * m_requests, where a request has a box only while it awaits its decision.
 */
#include "sync/kysyncpairing.h"

#include "panels/kywindowowner.h"
#include "panels/nualertviewer.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>

KySyncPairing::KySyncPairing(NuAlertViewer* alert, QObject* parent)
    : QObject(parent)
    , m_alert(alert)
{
}

KySyncPairing::~KySyncPairing()
{
    // Requests already decided hold a null box, for which delete does nothing.
    for (const Request& request : m_requests)
        delete request.box.data();
}

int KySyncPairing::requestPairing(QObject* connection, const QHostAddress& peer)
{
    dropExpired();
    // A new request replaces the earlier one of the same connection, and an
    // unanswered one of the same address: one question per device at a time.
    for (int i = m_requests.size() - 1; i >= 0; --i) {
        // Going backwards keeps the indices still to be visited valid after a removal. The
        // connection's own request goes whatever its state, but another connection's goes only
        // while unanswered, so an allowance already given to the address survives.
        const Request& earlier = m_requests.at(i);
        if (earlier.connection == connection
            || (earlier.state == AwaitingDecision && earlier.peer == peer)) {
            delete m_requests.at(i).box.data();
            m_requests.removeAt(i);
        }
    }
    Request request;
    request.connection = connection;
    request.peer = peer;
    request.code = int(QRandomGenerator::system()->bounded(9999));
    request.since.start();

    // Padded to four digits, so 42 is shown as 0042, while the caller receives the plain number.
    const QString code = QStringLiteral("%1").arg(request.code, 4, 10, QLatin1Char('0'));
    if (m_alert) {
        m_alert->showAlertWithMessage(
            QCoreApplication::translate("SyncServer", "New Sync Partner"),
            QCoreApplication::translate("SyncServer", "To authorize the new sync partner enter the confirmation code: %1")
                .arg(code));
    }

    auto* box = new QMessageBox(nullptr);
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QCoreApplication::translate("SyncServer", "New Sync Partner"));
    box->setText(QCoreApplication::translate("SyncServer", "New Sync Partner"));
    box->setInformativeText(
        QCoreApplication::translate("SyncServer", "A device at %1 asks to synchronise with this computer using the "
                                                  "code %2. Allow it to read and change your tasks?")
            .arg(peer.toString(), code));
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->button(QMessageBox::Yes)->setText(QCoreApplication::translate("SyncServer", "Allow"));
    box->button(QMessageBox::No)->setText(QCoreApplication::translate("SyncServer", "Refuse"));
    box->setDefaultButton(QMessageBox::No);
    // The question must not hold up the rest of the program.
    box->setWindowModality(Qt::NonModal);
    box->setObjectName(QStringLiteral("syncPairingQuestion"));
    // Any result other than Yes counts as a refusal, including closing the box without choosing.
    connect(box, &QMessageBox::finished, this, [this, box](int result) { decide(box, result == QMessageBox::Yes); });
    request.box = box;
    m_requests.append(request);
    KyWindowOwner::adopt(box, nullptr);
    box->show();
    return request.code;
}

void KySyncPairing::decide(QMessageBox* box, bool allowed)
{
    for (Request& request : m_requests) {
        if (request.box == box) {
            request.state = allowed ? Allowed : Refused;
            // The clock starts again at the answer, so time the user spent deciding does not
            // shorten the allowance.
            request.since.restart();
            request.box = nullptr;
            // This runs inside the box's own finished signal, so the box may only be destroyed
            // once control is back in the event loop.
            box->deleteLater();
            if (m_alert)
                m_alert->setVisible(false);
            emit decided(request.connection, allowed);
            return;
        }
    }
}

int KySyncPairing::findFor(QObject* connection, const QHostAddress& peer) const
{
    // The connection's own request first, then one allowed for its address.
    for (int i = m_requests.size() - 1; i >= 0; --i) {
        // A null connection matches nothing here and can only be served through the address. The
        // connection's own request is found in any state, without regard to its age.
        if (m_requests.at(i).connection == connection && connection)
            return i;
    }
    for (int i = m_requests.size() - 1; i >= 0; --i) {
        const Request& request = m_requests.at(i);
        // This lets a device that was allowed and then reconnects from the same address go on
        // without a second question. Pending and refused requests do not carry over.
        if (request.state == Allowed && request.peer == peer
            && request.since.elapsed() < qint64(allowanceSeconds()) * 1000)
            return i;
    }
    return -1;
}

KySyncPairing::State KySyncPairing::stateFor(QObject* connection, const QHostAddress& peer) const
{
    const int i = findFor(connection, peer);
    return i < 0 ? NotRequested : m_requests.at(i).state;
}

void KySyncPairing::useUp(QObject* connection, const QHostAddress& peer, bool newName)
{
    const int i = findFor(connection, peer);
    // An allowance found through the address, but made by another connection, is consumed only
    // when newName is true; otherwise it stays for later.
    if (i < 0 || (!newName && m_requests.at(i).connection != connection))
        return;
    // Out of the list first: the box going answers nothing.
    QMessageBox* box = m_requests.takeAt(i).box.data();
    delete box;
}

void KySyncPairing::withdraw(QObject* connection)
{
    bool stillAsking = false;
    for (int i = m_requests.size() - 1; i >= 0; --i) {
        const Request& request = m_requests.at(i);
        // Decided requests stay in the list when their connection goes, because findFor() may
        // still need the allowance for the address.
        if (request.state != AwaitingDecision)
            continue;
        if (request.connection != connection) {
            // Another device's question is still open, so the alert must stay visible.
            stillAsking = true;
            continue;
        }
        // Out of the list first: the box going answers nothing.
        QMessageBox* box = m_requests.takeAt(i).box.data();
        delete box;
    }
    // The code shown was for a device that is gone.
    if (!stillAsking)
        hideAlert();
}

void KySyncPairing::dropExpired()
{
    for (int i = m_requests.size() - 1; i >= 0; --i) {
        const Request& request = m_requests.at(i);
        // Unanswered questions do not expire here, however old they are. The limit is the one
        // findFor() uses, so a request dropped here could no longer be matched by address.
        if (request.state != AwaitingDecision && request.since.elapsed() >= qint64(allowanceSeconds()) * 1000)
            m_requests.removeAt(i);
    }
}

void KySyncPairing::hideAlert()
{
    if (m_alert)
        m_alert->setVisible(false);
}
