#ifndef NUBONJOURBROWSER_H
#define NUBONJOURBROWSER_H

#include "sync/nubonjourrecord.h"

#include <QList>
#include <QObject>
#include <QString>

#include "sync/kydnsserviceconnection.h"

#include <dns_sd.h>

// Browses the local network for services of one type and reports the current
// list after each burst of changes.
class NuBonjourBrowser : public QObject
{
    Q_OBJECT
public:
    explicit NuBonjourBrowser(QObject* parent = nullptr);
    ~NuBonjourBrowser() override;

    void browseForServiceType(const QString& serviceType);
    QList<NuBonjourRecord> currentRecords() const { return m_records; }
    QString serviceType() const { return m_serviceType; }

signals:
    void currentBonjourRecordsChanged(const QList<NuBonjourRecord>& list);
    void error(int err);

private slots:
    void bonjourSocketReadyRead();

private:
    static void DNSSD_API bonjourBrowseReply(DNSServiceRef, DNSServiceFlags flags, quint32, DNSServiceErrorType errorCode,
                                             const char* serviceName, const char* regType, const char* replyDomain,
                                             void* context);
    friend class NuBonjourBrowserTestAccess;
    // One browse reply, as dns_sd hands it over.
    void handleReply(DNSServiceFlags flags, DNSServiceErrorType errorCode, const NuBonjourRecord& record);

    QString m_serviceType;
    QList<NuBonjourRecord> m_records;
    KyDnsServiceConnection m_service;
};

#endif // NUBONJOURBROWSER_H
