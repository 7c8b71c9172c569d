#ifndef NUBONJOURRECORD_H
#define NUBONJOURRECORD_H

#include <QList>
#include <QMetaType>
#include <QString>

// One service found by the service browser.
class NuBonjourRecord
{
public:
    NuBonjourRecord() = default;
    NuBonjourRecord(const QString& name, const QString& regType, const QString& domain)
        : serviceName(name), registeredType(regType), replyDomain(domain)
    {
    }

    bool operator==(const NuBonjourRecord& other) const
    {
        return serviceName == other.serviceName && registeredType == other.registeredType
            && replyDomain == other.replyDomain;
    }

    QString serviceName;
    QString registeredType;
    QString replyDomain;
};

Q_DECLARE_METATYPE(NuBonjourRecord)

#endif // NUBONJOURRECORD_H
