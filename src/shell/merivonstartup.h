#ifndef MERIVONSTARTUP_H
#define MERIVONSTARTUP_H

#include <QString>

class DBHandler;
class KyFirstRunWelcomeWindow;
class MainWindow;
class QSettings;
class QWidget;

// The single welcome window of the process; null until it is first shown.
extern KyFirstRunWelcomeWindow* firstRunWelcomeWindow;
// The welcome window is made, over parent, when first shown.
void setFirstRunWelcomeParent(MainWindow* parent);
// Shows and raises the welcome window; nothing before start-up named its parent.
void showFirstRunWelcomeDialog();

// The program's start-up sequence; main() only calls run().
class MerivonStartup
{
public:
    static int run(int argc, char** argv);

    // Application identity, also naming the settings store.
    static void setApplicationIdentity();
    // Writes UUID once per installation.
    static void storeInstallationId(QSettings& settings);
    // Adds one to merivonOpenCounter and answers the value read before.
    static int incrementOpenCounter(QSettings& settings);
    // Writes "1" when the key is absent; whether the welcome window opens at start.
    static bool welcomeWindowDue(QSettings& settings);

    // The process-wide database handler (made by run(), or on first use).
    static DBHandler* dbHandler();
    // Opens MASTER from the storage settings again; a failure is shown over parent
    // (or, without one, after the main window appears) and answered false.
    static bool reopenDatabase(QWidget* parent);
    // The first open of MASTER at start: while another program holds the file,
    // the events are handled so that the splash stays painted; a refusal is also
    // written as one line to standard error. Answers whether the database opened.
    static bool openDatabaseAtStart();
    // The line standard error gets when the database is refused at start.
    static QString refusalLine(const QString& database, const QString& reason);
    static void printRefusal(const QString& reason);
    // Shows why the database could not be opened, window-modal over parent.
    static void showDatabaseError(QWidget* parent, const QString& errorText, const QString& location);
};

#endif // MERIVONSTARTUP_H
