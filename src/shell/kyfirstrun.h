#ifndef KYFIRSTRUN_H
#define KYFIRSTRUN_H

#include <QObject>

class KyClickHereOverlay;
class KyTutorialManager;
class QWidget;

// The first run: the hint overlay over the task list, shown until the user adds a
// task or drops a link, the welcome window and the two tutorial commands.
class KyFirstRun : public QObject
{
    Q_OBJECT
public:
    // Reads whether the first run is still on ("firstRunDialogDisabled" absent).
    // The overlay lies over window; the tutorial commands go to tutorial.
    KyFirstRun(QWidget* window, KyTutorialManager* tutorial);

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
    QWidget* m_window;
    KyTutorialManager* m_tutorial;
    KyClickHereOverlay* m_overlay = nullptr;
    bool m_active = true;
};

#endif // KYFIRSTRUN_H
