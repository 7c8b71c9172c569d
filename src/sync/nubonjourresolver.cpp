/*
 * Turns an announced service into host addresses and a port in two asynchronous steps.
 * DNSServiceResolve first yields a host name and port through the static callback, then QHostInfo
 * looks the name up, and finishConnect emits both together. The port waits in m_port between the
 * steps, because the lookup's result does not carry it.
 */
#include "sync/nubonjourresolver.h"

#include <QtEndian>

NuBonjourResolver::NuBonjourResolver(QObject* parent)
    : QObject(parent)
{
    connect(&m_service, &KyDnsServiceConnection::readyRead, this, &NuBonjourResolver::bonjourSocketReadyRead);
    connect(&m_service, &KyDnsServiceConnection::error, this, [this](DNSServiceErrorType err) { emit error(err); });
}

NuBonjourResolver::~NuBonjourResolver() = default;

void NuBonjourResolver::resolveBonjourRecord(const NuBonjourRecord& record)
{
    // The reference is not released after an answer, so this also refuses a second resolve once
    // the first is done; another record needs another object.
    if (m_service.isOpen()) {
        qWarning("Resolve already in process");
        return;
    }
    const QByteArray name = record.serviceName.toUtf8();
    const QByteArray type = record.serviceType.toUtf8();
    const QByteArray domain = record.replyDomain.toUtf8();
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType err = DNSServiceResolve(&ref, 0, 0, name.constData(), type.constData(),
                                                      domain.constData(), bonjourResolveReply, this);
    if (err != kDNSServiceErr_NoError) {
        emit error(err);
        return;
    }
    m_service.watch(ref);
}

void NuBonjourResolver::bonjourSocketReadyRead()
{
    m_service.processResult();
}

void NuBonjourResolver::bonjourResolveReply(DNSServiceRef, DNSServiceFlags, quint32, DNSServiceErrorType errorCode,
                                            const char*, const char* hostTarget, quint16 port, quint16,
                                            const unsigned char*, void* context)
{
    auto* self = static_cast<NuBonjourResolver*>(context);
    if (errorCode != kDNSServiceErr_NoError) {
        emit self->error(errorCode);
        return;
    }
    // The port arrives in network byte order and must be stored before the lookup starts, since
    // finishConnect reads it from the member.
    self->m_port = qFromBigEndian(port);
    // With self as the receiver, Qt drops the result if the resolver is destroyed before the
    // lookup ends.
    QHostInfo::lookupHost(QString::fromUtf8(hostTarget), self, &NuBonjourResolver::finishConnect);
}

void NuBonjourResolver::finishConnect(const QHostInfo& hostInfo)
{
    // A failed lookup comes this way too: it is emitted as a result, not through the error signal,
    // so the receiver has to look at hostInfo.error().
    emit recordResolved(hostInfo, m_port);
    QMetaObject::invokeMethod(this, "cleanupResolve", Qt::QueuedConnection);
}

void NuBonjourResolver::cleanupResolve()
{
    // The reference stays until the object goes: one resolver, one resolve.
}
