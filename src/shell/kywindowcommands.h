#ifndef KYWINDOWCOMMANDS_H
#define KYWINDOWCOMMANDS_H

#include <QObject>
#include <QString>

class KyCommandLookup;
class KyHelpViewer;
class KyImportManager;
class KyOSXSupport;
class KyPrintManager;
class NuActionDockWidget;
class NuAttachmentsPreview;
class NuCollectionDetailsInspector;
class NuProjectDockWidget;
class QDockWidget;
class QWidget;

// The window's remaining commands, each handed to a companion: help pages and
// mails, printing, import, the library dock and the two floating panels, the
// front window, a new window, quitting, full screen and the status bar's wheel menu.
class KyWindowCommands : public QObject
{
    Q_OBJECT
public:
    // The companions the commands are handed to.
    struct Parts
    {
        // The window the commands' dialogs open over.
        QWidget* window = nullptr;
        const KyCommandLookup* commands = nullptr;
        NuActionDockWidget* pane = nullptr;
        NuProjectDockWidget* library = nullptr;
        QDockWidget* libraryDock = nullptr;
        NuAttachmentsPreview* preview = nullptr;
        NuCollectionDetailsInspector* inspector = nullptr;
        KyOSXSupport* fullScreen = nullptr;
        KyImportManager* importManager = nullptr;
        KyPrintManager* printManager = nullptr;
        KyHelpViewer* helpViewer = nullptr;
    };

    explicit KyWindowCommands(const Parts& parts);

    // The library's context menu under a status bar button.
    void showWheelMenuUnder(QWidget* button);

public slots:
    void about();
    void closeActiveWindow();
    // A new window is the main window's to make: it asks for one.
    void newWindow() { emit newWindowRequested(); }
    // Every window closes, then the program ends.
    void quit();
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

signals:
    void newWindowRequested();

private:
    Parts m_parts;
};

#endif // KYWINDOWCOMMANDS_H
