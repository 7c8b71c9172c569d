#ifndef KYTUTORIALMANAGER_H
#define KYTUTORIALMANAGER_H

#include <QObject>
#include <QString>

class QWidget;

// The tutorial: a small set of demonstration projects, contexts and tasks
// whose notes teach the program, written once per database, and the tutorial
// and support pages on the web.
class KyTutorialManager : public QObject
{
    Q_OBJECT
public:
    explicit KyTutorialManager(QObject* parent = nullptr);

    // True when the database holds the tutorial (its project identifiers,
    // whatever became of the projects since). The argument is not used.
    bool checkForTutorialEntries(int unused = 0);
    // Writes every tutorial row in one transaction, unless the tutorial is
    // there already; emits tutorialEntriesCreated() after a write. The
    // argument is not used.
    bool createTutorial(int unused = 0);
    // Why the last createTutorial wrote nothing; empty after success.
    QString errorText() const { return m_errorText; }

    static QString tutorialPageAddress();
    static QString supportPageAddress();

public slots:
    // Creates the tutorial once, telling the user in message boxes on parent.
    void createDatabaseEntries(QWidget* parent, int tutorial);
    // 0 opens the tutorial page, any other value the support page.
    void openTutorial(int page);

signals:
    void tutorialEntriesCreated();

private:
    QString m_errorText;
};

#endif // KYTUTORIALMANAGER_H
