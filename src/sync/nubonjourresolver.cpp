#include "sync/nubonjourresolver.h"

#include <QSocketNotifier>
#include <QtEndian>

NuBonjourResolver::NuBonjourResolver(QObject* parent)
    : QObject(parent)
{
}

NuBonjourResolver::~NuBonjourResolver()
{
    if (m_ref)
        DNSServiceRefDeallocate(m_ref);
}

void NuBonjourResolver::resolveBonjourRecord(const NuBonjourRecord& record)
{
    if (m_ref) {
        qWarning("Resolve already in process");
        return;
    }
    const QByteArray name = record.serviceName.toUtf8();
    const QByteArray type = record.serviceType.toUtf8();
    const QByteArray domain = record.replyDomain.toUtf8();
    const DNSServiceErrorType err = DNSServiceResolve(&m_ref, 0, 0, name.constData(), type.constData(),
                                                      domain.constData(), bonjourResolveReply, this);
    if (err != kDNSServiceErr_NoError) {
        m_ref = nullptr;
        emit error(err);
        return;
    }
    const int socket = DNSServiceRefSockFD(m_ref);
    if (socket == -1) {
        emit error(kDNSServiceErr_Invalid);
        return;
    }
    m_notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &NuBonjourResolver::bonjourSocketReadyRead);
}

void NuBonjourResolver::bonjourSocketReadyRead()
{
    const DNSServiceErrorType err = DNSServiceProcessResult(m_ref);
    if (err != kDNSServiceErr_NoError)
        emit error(err);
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
    self->m_port = qFromBigEndian(port);
    QHostInfo::lookupHost(QString::fromUtf8(hostTarget), self, &NuBonjourResolver::finishConnect);
}

void NuBonjourResolver::finishConnect(const QHostInfo& hostInfo)
{
    emit recordResolved(hostInfo, m_port);
    QMetaObject::invokeMethod(this, "cleanupResolve", Qt::QueuedConnection);
}

void NuBonjourResolver::cleanupResolve()
{
    // The reference stays until the object goes: one resolver, one resolve.
}
