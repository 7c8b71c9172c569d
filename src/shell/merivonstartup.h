#ifndef MERIVONSTARTUP_H
#define MERIVONSTARTUP_H

#include <QString>

class QSettings;
class QWidget;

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

    // The first open of MASTER at start: while another program holds the file,
    // the events are handled so that the splash stays painted; a refusal is also
    // written as one line to standard error. Answers whether the database opened.
    static bool openDatabaseAtStart();
    // The line standard error gets when the database is refused at start.
    static QString refusalLine(const QString& database, const QString& reason);
    static void printRefusal(const QString& reason);
};

#endif // MERIVONSTARTUP_H
