/*
 * Announces a service and reports the name it really got. The request is kept in m_requested and
 * m_port, tried under numbered names until one is accepted, and its reference is then watched by
 * m_service. The daemon's answer arrives later through the static callback, which fills m_record
 * and emits serviceRegistered; until then registeredRecord() is empty.
 */
#include "sync/nubonjourregistrar.h"

#include <QtEndian>

NuBonjourRegistrar::NuBonjourRegistrar(QObject* parent)
    : QObject(parent)
{
    connect(&m_service, &KyDnsServiceConnection::readyRead, this, &NuBonjourRegistrar::bonjourSocketReadyRead);
    connect(&m_service, &KyDnsServiceConnection::error, this, [this](DNSServiceErrorType err) { emit error(err); });
}

NuBonjourRegistrar::~NuBonjourRegistrar() = default;

void NuBonjourRegistrar::registerService(const NuBonjourRecord& record, quint16 port)
{
    // A second call changes nothing, not even the stored request, so the running announcement and
    // m_requested stay in step.
    if (m_service.isOpen()) {
        qWarning("Already registered a service");
        return;
    }
    m_requested = record;
    m_port = port;
    sendRegistration();
}

// Failure reaches listeners through the error signal, which is why registerService can ignore the
// result.
bool NuBonjourRegistrar::sendRegistration()
{
    const QByteArray type = m_requested.serviceType.toUtf8();
    const QByteArray domain = m_requested.replyDomain.toUtf8();
    DNSServiceRef ref = nullptr;
    DNSServiceErrorType err = kDNSServiceErr_NoError;
    // Avahi refuses a name that another program on this machine announces at
    // once, instead of choosing another one; the next name is tried then.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        // "Tablet" is tried as it stands, then as "Tablet #2", "Tablet #3" and so on. Numbers are
        // added to the requested name, not to the last one tried, so they do not pile up.
        const QString serviceName = attempt == 1
            ? m_requested.serviceName
            : QStringLiteral("%1 #%2").arg(m_requested.serviceName).arg(attempt);
        const QByteArray name = serviceName.toUtf8();
        // dns_sd expects the port in network byte order: 8080 (0x1F90) must lie in memory as the
        // bytes 1F 90. An empty domain becomes null, which stands for the default domain.
        err = DNSServiceRegister(&ref, 0, 0, name.constData(), type.constData(),
                                 m_requested.replyDomain.isEmpty() ? nullptr : domain.constData(), nullptr,
                                 qToBigEndian(m_port), 0, nullptr, bonjourRegisterService, this);
        // Only a name conflict is worth another name. Success or another error ends the loop, and
        // after 100 conflicts the last one is reported below.
        if (err != kDNSServiceErr_NameConflict)
            break;
    }
    if (err != kDNSServiceErr_NoError) {
        emit error(err);
        return false;
    }
    return m_service.watch(ref);
}

void NuBonjourRegistrar::bonjourSocketReadyRead()
{
    m_service.processResult();
}

void NuBonjourRegistrar::bonjourRegisterService(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType errorCode,
                                                const char* name, const char* regType, const char* domain,
                                                void* context)
{
    auto* self = static_cast<NuBonjourRegistrar*>(context);
    if (errorCode != kDNSServiceErr_NoError) {
        emit self->error(errorCode);
        return;
    }
    // The daemon may have renamed the service, so the record is built from its answer rather than
    // from m_requested.
    self->m_record = NuBonjourRecord(QString::fromUtf8(name), QString::fromUtf8(regType), QString::fromUtf8(domain));
    emit self->serviceRegistered(self->m_record);
}
