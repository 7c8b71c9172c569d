#ifndef KYWINDOWCOMMANDS_H
#define KYWINDOWCOMMANDS_H

#include <QHash>
#include <QObject>
#include <QString>

class MainWindow;
class QAction;
class QWidget;

// The window's remaining commands, each handed to a companion: help pages and
// mails, printing, import, the library dock and the two floating panels, the
// front window, full screen and the status bar's wheel menu.
class KyWindowCommands : public QObject
{
    Q_OBJECT
public:
    explicit KyWindowCommands(MainWindow* window);

    // The actions of its commands, by name.
    const QHash<QString, QAction*>& actions() const { return m_actions; }

    // The library's context menu under a status bar button.
    void showWheelMenuUnder(QWidget* button);

public slots:
    void about();
    void closeActiveWindow();
    void togglePropsWindow();
    void toggleCollectionDetailsEditor();
    void import();
    void printPageSetup();
    void print();
    void toggleProjectDock();
    void viewShowFullScreenTriggered();
    // The help pages that come with the program, at their contents page: they
    // open without a web browser or a network.
    void showHelpContents();
    void showOnlineManual();
    void showKeyboardShortcuts();
    void openEmailToContactUs();
    void openEmailToRecommendUs();
    void showOnlineSupportSystem();
    void attachmentsChangedForUID(const QString& uid);
    // Reached from a status bar button, which it finds as the signal's sender.
    void showWheelMenu();

private:
    MainWindow* m_window;
    QHash<QString, QAction*> m_actions;
};

#endif // KYWINDOWCOMMANDS_H
