#ifndef NUBONJOURBROWSER_H
#define NUBONJOURBROWSER_H

#include "sync/nubonjourrecord.h"

#include <QList>
#include <QObject>
#include <QString>

// Browses the local network for sync peers. Not built yet: it browses nothing
// and never reports a record.
class NuBonjourBrowser : public QObject
{
    Q_OBJECT
public:
    explicit NuBonjourBrowser(QObject* parent = nullptr);

    void browseForServiceType(const QString& serviceType);
    QList<NuBonjourRecord> currentRecords() const { return m_records; }
    QString serviceType() const { return m_serviceType; }

signals:
    void currentBonjourRecordsChanged(const QList<NuBonjourRecord>& list);
    void error(int err);

private:
    QString m_serviceType;
    QList<NuBonjourRecord> m_records;
};

#endif // NUBONJOURBROWSER_H
