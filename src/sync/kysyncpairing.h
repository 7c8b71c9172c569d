#ifndef KYSYNCPAIRING_H
#define KYSYNCPAIRING_H

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

class QMessageBox;
class NuAlertViewer;

// Pairing of a new WiFi sync partner. The code comes from the system's secure
// random source and is shown in the alert window; the user then allows or
// refuses the device. An Allow answers the one request it was shown for: the
// first sync request of that connection uses it up, whatever name it brings,
// or else the first new name from the same address within a few minutes (a
// device that came back on a new connection), once. It is never handed on, and
// a question whose connection has ended is withdrawn unanswered.
class KySyncPairing : public QObject
{
    Q_OBJECT
public:
    enum State { NotRequested, AwaitingDecision, Allowed, Refused };

    KySyncPairing(NuAlertViewer* alert, QObject* parent = nullptr);
    ~KySyncPairing() override;

    // A new pairing for the connection: returns the code, 0 to 9998.
    int requestPairing(QObject* connection, const QHostAddress& peer);
    State stateFor(QObject* connection, const QHostAddress& peer) const;
    // A sync request goes on: the request of its own connection is used up,
    // whatever the name (a question still open for it is withdrawn); a new name
    // also uses up an Allow given to its address.
    void useUp(QObject* connection, const QHostAddress& peer, bool newName);
    // The connection has ended: a question still open for it is withdrawn, so
    // that no answer given later pairs anyone. An Allow already given stays for
    // its device's return.
    void withdraw(QObject* connection);
    // A pairing is complete: the code is no longer shown.
    void hideAlert();

    // How long an allowed pairing waits for the device to come back.
    static int allowanceSeconds() { return 300; }

signals:
    void decided(QObject* connection, bool allowed);

private:
    struct Request
    {
        QPointer<QObject> connection;
        QHostAddress peer;
        int code = 0;
        QPointer<QMessageBox> box;
        State state = AwaitingDecision;
        QElapsedTimer since;
    };
    void decide(QMessageBox* box, bool allowed);
    int findFor(QObject* connection, const QHostAddress& peer) const;
    void dropExpired();

    QPointer<NuAlertViewer> m_alert;
    QList<Request> m_requests;
};

#endif // KYSYNCPAIRING_H
