#ifndef KYFIRSTRUN_H
#define KYFIRSTRUN_H

#include <QHash>
#include <QObject>

class KyClickHereOverlay;
class MainWindow;
class QAction;
class QWidget;

// The first run: the hint overlay over the task list, shown until the user adds a
// task or drops a link, the welcome window and the two tutorial commands.
class KyFirstRun : public QObject
{
    Q_OBJECT
public:
    // Reads whether the first run is still on ("firstRunDialogDisabled" absent).
    explicit KyFirstRun(MainWindow* window);

    // The actions of its commands, by name.
    const QHash<QString, QAction*>& actions() const { return m_actions; }

    // The overlay, shown while the first run is on.
    void setOverlay(KyClickHereOverlay* overlay);
    KyClickHereOverlay* overlay() const { return m_overlay; }
    bool overlayActive() const { return m_active; }
    // Shows or hides the overlay as the first run says, laid over the whole window.
    void layOverWindow();

public slots:
    void disableFirstRun();
    void reenableFirstRun();
    void showWelcomeDialog();
    // Without a parent, the tutorial's questions open over the main window.
    void createTutorial(QWidget* parent);
    void showTutorial();

private:
    MainWindow* m_window;
    QHash<QString, QAction*> m_actions;
    KyClickHereOverlay* m_overlay = nullptr;
    bool m_active = true;
};

#endif // KYFIRSTRUN_H
