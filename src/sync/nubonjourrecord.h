#ifndef NUBONJOURRECORD_H
#define NUBONJOURRECORD_H

#include <QList>
#include <QMetaType>
#include <QString>

// One announced service: instance name, service type and domain (empty for
// the default domain). Equal when all three texts are equal.
class NuBonjourRecord
{
public:
    NuBonjourRecord() = default;
    NuBonjourRecord(const QString& name, const QString& regType, const QString& domain)
        : serviceName(name), serviceType(regType), replyDomain(domain)
    {
    }

    bool operator==(const NuBonjourRecord& other) const
    {
        return serviceName == other.serviceName && serviceType == other.serviceType
            && replyDomain == other.replyDomain;
    }
    bool operator!=(const NuBonjourRecord& other) const { return !(*this == other); }

    QString serviceName;
    QString serviceType;
    QString replyDomain;
};

Q_DECLARE_METATYPE(NuBonjourRecord)

#endif // NUBONJOURRECORD_H
