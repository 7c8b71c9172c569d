#ifndef KYSYNCCONNECTION_H
#define KYSYNCCONNECTION_H

#include "sync/kysynclinereader.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QTimer>

class KySyncPairing;
class KySyncPartners;
class QTcpSocket;

// One WiFi sync exchange on one connection: reads the peer's lines as they
// arrive, answers them, and keeps the exchange's own state (partner name,
// attachments still to send, the pushed document). Never waits for the peer:
// a peer that stays silent longer than the idle time is cut off.
class KySyncConnection : public QObject
{
    Q_OBJECT
public:
    // What became of an exchange that failed.
    enum FailureKind {
        BrokeOff,          // nothing of the document that broke it was stored
        EndNotRecorded,    // all the device sent was stored; only the exchange's end was not recorded
        DatabaseRefused,   // nothing was exchanged: the database must be changed by its owner first
        ReceivedRefused    // the database did not take what the device sent: sent again, it meets the same
    };
    Q_ENUM(FailureKind)

    KySyncConnection(QTcpSocket* socket, const QSqlDatabase& db, KySyncPairing* pairing, int idleMs,
                     QObject* parent = nullptr);
    ~KySyncConnection() override;

    QString syncPartnerName() const { return m_partner; }

    // Longest command line, and longest pushed document (also any one line of it).
    static constexpr qsizetype maxCommandLine = 4 * 1024;
    static constexpr qsizetype maxDocumentSize = 96 * 1024 * 1024;

signals:
    // The peer ended its exchange with "-PUSH ATTACHMENTS".
    void exchangeCompleted();
    // The exchange broke off, or its end could not be recorded, or the database
    // refused it; why, in words fit for the user.
    void failed(const QString& why, KySyncConnection::FailureKind kind);
    void finished();

public slots:
    void readFortune();
    void displayError(QAbstractSocket::SocketError socketError);

private:
    void processLines();
    void handleLine(const QByteArray& line);
    void pairingDecided(QObject* connection, bool allowed);
    bool handleGetSync(const QByteArray& line);
    bool requirePaired(const char* command);
    bool applyReceived();
    bool recordSyncTime();
    bool storePairing(KySyncPartners& partners, const QString& name, QString* errorText);
    void send(const QByteArray& data);
    void refuse(const QString& why);
    void fail(const QString& why, FailureKind kind = BrokeOff);
    void close();
    void end();

    QTcpSocket* m_socket;
    QSqlDatabase m_db;
    KySyncPairing* m_pairing;
    QHostAddress m_peer;
    QTimer m_idle;
    KySyncLineReader m_reader;
    QList<QByteArray> m_held;       // lines waiting for the user's pairing decision
    bool m_waitingForDecision = false;
    bool m_receiving = false;
    bool m_closing = false;
    QByteArray m_receiveBuffer;
    QString m_partner;
    bool m_paired = false;
    QStringList m_attachments;
    QDateTime m_selectedAt;
    // Why the end of the exchange could not be recorded.
    QString m_recordFailure;
    bool m_exchangeOpen = false;   // changes selected, the partner's sync not yet recorded
};

#endif // KYSYNCCONNECTION_H
