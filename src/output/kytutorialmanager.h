#ifndef KYTUTORIALMANAGER_H
#define KYTUTORIALMANAGER_H

#include <QObject>

class QWidget;

// The tutorial entries and pages. Not built yet: it creates and opens nothing.
class KyTutorialManager : public QObject
{
    Q_OBJECT
public:
    explicit KyTutorialManager(QObject* parent = nullptr);

public slots:
    void createDatabaseEntries(QWidget* parent, int tutorial);
    void openTutorial(int page);

signals:
    void tutorialEntriesCreated();
};

#endif // KYTUTORIALMANAGER_H
