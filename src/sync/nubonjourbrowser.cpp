/*
 * Keeps a list of the services announced for one type by applying the add and remove replies of
 * DNS Service Discovery. Starting a browse hands the reference to m_service, whose readyRead
 * signal leads to processResult, and replies come back through a static callback that finds its
 * object in the context pointer. Listeners get the whole list, not the single change.
 */
#include "sync/nubonjourbrowser.h"

NuBonjourBrowser::NuBonjourBrowser(QObject* parent)
    : QObject(parent)
{
    connect(&m_service, &KyDnsServiceConnection::readyRead, this, &NuBonjourBrowser::bonjourSocketReadyRead);
    connect(&m_service, &KyDnsServiceConnection::error, this, [this](DNSServiceErrorType err) { emit error(err); });
}

NuBonjourBrowser::~NuBonjourBrowser() = default;

void NuBonjourBrowser::browseForServiceType(const QString& serviceType)
{
    // One object browses for one type: a second call is ignored, even with another type, and
    // serviceType() keeps the first.
    if (m_service.isOpen())
        return;
    m_serviceType = serviceType;
    const QByteArray type = serviceType.toUtf8();
    DNSServiceRef ref = nullptr;
    const DNSServiceErrorType err =
        DNSServiceBrowse(&ref, 0, 0, type.constData(), nullptr, bonjourBrowseReply, this);
    if (err != kDNSServiceErr_NoError) {
        emit error(err);
        return;
    }
    m_service.watch(ref);
}

void NuBonjourBrowser::bonjourSocketReadyRead()
{
    m_service.processResult();
}

void NuBonjourBrowser::bonjourBrowseReply(DNSServiceRef, DNSServiceFlags flags, quint32, DNSServiceErrorType errorCode,
                                          const char* serviceName, const char* regType, const char* replyDomain,
                                          void* context)
{
    // dns_sd is a C interface and cannot call a member function, so the object travels as the
    // context given to DNSServiceBrowse. With an error the texts carry no meaning, hence the empty
    // record.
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
        // The interface is not part of a record, so a service announced on two interfaces arrives
        // twice but is listed once.
        if (!m_records.contains(record))
            m_records.append(record);
    } else {
        m_records.removeAll(record);
    }
    // Of three replies that come together, the first two carry MoreComing and the signal goes out
    // once, after the third. An error reply returns earlier and leaves the list as it is.
    if (!(flags & kDNSServiceFlagsMoreComing))
        emit currentBonjourRecordsChanged(m_records);
}
