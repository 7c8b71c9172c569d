#include "sync/nubonjourregistrar.h"

#include <QSocketNotifier>
#include <QtEndian>

NuBonjourRegistrar::NuBonjourRegistrar(QObject* parent)
    : QObject(parent)
{
}

NuBonjourRegistrar::~NuBonjourRegistrar()
{
    if (m_ref)
        DNSServiceRefDeallocate(m_ref);
}

void NuBonjourRegistrar::registerService(const NuBonjourRecord& record, quint16 port)
{
    if (m_ref) {
        qWarning("Already registered a service");
        return;
    }
    const QByteArray name = record.serviceName.toUtf8();
    const QByteArray type = record.serviceType.toUtf8();
    const QByteArray domain = record.replyDomain.toUtf8();
    const DNSServiceErrorType err = DNSServiceRegister(
        &m_ref, 0, 0, name.constData(), type.constData(), record.replyDomain.isEmpty() ? nullptr : domain.constData(),
        nullptr, qToBigEndian(port), 0, nullptr, bonjourRegisterService, this);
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
    connect(m_notifier, &QSocketNotifier::activated, this, &NuBonjourRegistrar::bonjourSocketReadyRead);
}

void NuBonjourRegistrar::bonjourSocketReadyRead()
{
    const DNSServiceErrorType err = DNSServiceProcessResult(m_ref);
    if (err != kDNSServiceErr_NoError)
        emit error(err);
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
    self->m_record = NuBonjourRecord(QString::fromUtf8(name), QString::fromUtf8(regType), QString::fromUtf8(domain));
    emit self->serviceRegistered(self->m_record);
}
