/*
 * Declares a one-shot, signal-driven resolver: a caller connects to the signals, starts it with a
 * record, and keeps it alive until an answer comes.
 */
#ifndef NUBONJOURRESOLVER_H
#define NUBONJOURRESOLVER_H

#include "sync/nubonjourrecord.h"

#include <QHostInfo>
#include <QObject>

#include "sync/kydnsserviceconnection.h"

#include <dns_sd.h>

// Resolves one announced service to its host and port; one resolve per object.
class NuBonjourResolver : public QObject
{
    Q_OBJECT
public:
    explicit NuBonjourResolver(QObject* parent = nullptr);
    ~NuBonjourResolver() override;

    void resolveBonjourRecord(const NuBonjourRecord& record);

signals:
    // The port is in host byte order, and hostInfo may hold a lookup error instead of addresses.
    void recordResolved(const QHostInfo& hostInfo, int port);
    void error(DNSServiceErrorType error);

private slots:
    void bonjourSocketReadyRead();
    // Invoked by its name as a string, so it must remain a slot with exactly this spelling.
    void cleanupResolve();
    void finishConnect(const QHostInfo& hostInfo);

private:
    static void DNSSD_API bonjourResolveReply(DNSServiceRef, DNSServiceFlags, quint32, DNSServiceErrorType errorCode,
                                              const char* fullName, const char* hostTarget, quint16 port,
                                              quint16 txtLen, const unsigned char* txtRecord, void* context);

    KyDnsServiceConnection m_service;
    // Stays -1 until a resolve reply has brought a port.
    int m_port = -1;
};

#endif // NUBONJOURRESOLVER_H
