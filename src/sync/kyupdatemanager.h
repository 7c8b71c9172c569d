#ifndef KYUPDATEMANAGER_H
#define KYUPDATEMANAGER_H

#include <QObject>

// The release check. Not built yet: it never checks.
class KyUpdateManager : public QObject
{
    Q_OBJECT
public:
    explicit KyUpdateManager(QObject* parent = nullptr);

public slots:
    void autocheckForUpdates();
};

#endif // KYUPDATEMANAGER_H
