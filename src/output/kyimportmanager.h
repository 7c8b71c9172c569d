#ifndef KYIMPORTMANAGER_H
#define KYIMPORTMANAGER_H

#include <QObject>

// Import of another task manager's export. Not built yet: it imports nothing.
class KyImportManager : public QObject
{
    Q_OBJECT
public:
    explicit KyImportManager(QObject* parent = nullptr);

public slots:
    void startImport();

signals:
    void importCompleted();
};

#endif // KYIMPORTMANAGER_H
