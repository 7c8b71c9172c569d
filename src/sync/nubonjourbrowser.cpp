#include "sync/nubonjourbrowser.h"

#include <QSocketNotifier>

NuBonjourBrowser::NuBonjourBrowser(QObject* parent)
    : QObject(parent)
{
}

NuBonjourBrowser::~NuBonjourBrowser()
{
    if (m_ref)
        DNSServiceRefDeallocate(m_ref);
}

void NuBonjourBrowser::browseForServiceType(const QString& serviceType)
{
    if (m_ref)
        return;
    m_serviceType = serviceType;
    const QByteArray type = serviceType.toUtf8();
    const DNSServiceErrorType err =
        DNSServiceBrowse(&m_ref, 0, 0, type.constData(), nullptr, bonjourBrowseReply, this);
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
    connect(m_notifier, &QSocketNotifier::activated, this, &NuBonjourBrowser::bonjourSocketReadyRead);
}

void NuBonjourBrowser::bonjourSocketReadyRead()
{
    const DNSServiceErrorType err = DNSServiceProcessResult(m_ref);
    if (err != kDNSServiceErr_NoError)
        emit error(err);
}

void NuBonjourBrowser::bonjourBrowseReply(DNSServiceRef, DNSServiceFlags flags, quint32, DNSServiceErrorType errorCode,
                                          const char* serviceName, const char* regType, const char* replyDomain,
                                          void* context)
{
    auto* self = static_cast<NuBonjourBrowser*>(context);
    if (errorCode != kDNSServiceErr_NoError) {
        self->handleReply(flags, errorCode, NuBonjourRecord());
        return;
    }
    self->handleReply(flags, errorCode,
                      NuBonjourRecord(QString::fromUtf8(serviceName), QString::fromUtf8(regType),
                                      QString::fromUtf8(replyDomain)));
}

void NuBonjourBrowser::handleReply(DNSServiceFlags flags, DNSServiceErrorType errorCode, const NuBonjourRecord& record)
{
    if (errorCode != kDNSServiceErr_NoError) {
        emit error(errorCode);
        return;
    }
    if (flags & kDNSServiceFlagsAdd) {
        if (!m_records.contains(record))
            m_records.append(record);
    } else {
        m_records.removeAll(record);
    }
    if (!(flags & kDNSServiceFlagsMoreComing))
        emit currentBonjourRecordsChanged(m_records);
}
