#ifndef KYDNSSERVICECONNECTION_H
#define KYDNSSERVICECONNECTION_H

#include <QObject>

#include <dns_sd.h>

class QSocketNotifier;

// One open request to the DNS Service Discovery daemon: owns the reference,
// watches its socket and hands each reply to the request's callback.
class KyDnsServiceConnection : public QObject
{
    Q_OBJECT
public:
    explicit KyDnsServiceConnection(QObject* parent = nullptr);
    ~KyDnsServiceConnection() override;

    // Takes over a reference that a DNSService… call has just made. False, with
    // error() emitted, when the reference has no socket to watch.
    bool watch(DNSServiceRef ref);
    bool isOpen() const { return m_ref != nullptr; }
    // Runs the callbacks for what the daemon has sent.
    void processResult();

signals:
    void readyRead();
    void error(DNSServiceErrorType err);

private:
    void close();

    DNSServiceRef m_ref = nullptr;
    QSocketNotifier* m_notifier = nullptr;
};

#endif // KYDNSSERVICECONNECTION_H
