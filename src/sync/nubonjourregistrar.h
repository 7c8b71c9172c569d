#ifndef NUBONJOURREGISTRAR_H
#define NUBONJOURREGISTRAR_H

#include "sync/nubonjourrecord.h"

#include <QObject>

#include "sync/kydnsserviceconnection.h"

#include <dns_sd.h>

// Announces one service by DNS Service Discovery for as long as it lives. A
// name that another service holds is replaced by "name #2", "name #3"...
class NuBonjourRegistrar : public QObject
{
    Q_OBJECT
public:
    explicit NuBonjourRegistrar(QObject* parent = nullptr);
    ~NuBonjourRegistrar() override;

    // port in host byte order.
    void registerService(const NuBonjourRecord& record, quint16 port);
    NuBonjourRecord registeredRecord() const { return m_record; }

signals:
    void error(DNSServiceErrorType err);
    void serviceRegistered(const NuBonjourRecord& record);

private slots:
    void bonjourSocketReadyRead();

private:
    bool sendRegistration();

    static void DNSSD_API bonjourRegisterService(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType,
                                                 const char*, const char*, const char*, void*);

    KyDnsServiceConnection m_service;
    NuBonjourRecord m_record;
    NuBonjourRecord m_requested;
    quint16 m_port = 0;
};

#endif // NUBONJOURREGISTRAR_H
