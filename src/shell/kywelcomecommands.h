#ifndef KYWELCOMECOMMANDS_H
#define KYWELCOMECOMMANDS_H

class QWidget;

// What the welcome window's buttons ask of the main window it opens over.
class KyWelcomeCommands
{
public:
    virtual ~KyWelcomeCommands() = default;

    // Page 0 general, 1 storage, 2 cloud, 3 update, 4 security.
    virtual void preferences(int preselect) = 0;
    virtual void import() = 0;
    // The tutorial's questions open over parent.
    virtual void createTutorial(QWidget* parent) = 0;
    virtual void showTutorial() = 0;
};

#endif // KYWELCOMECOMMANDS_H
