#ifndef KYDATABASEOPENER_H
#define KYDATABASEOPENER_H

#include <QString>

class DBHandler;
class QWidget;

// The process's handler of MASTER: it opens it at start and again when the storage
// settings change, and says why a database could not be opened.
class KyDatabaseOpener
{
public:
    // The process-wide database handler (made on first use).
    static DBHandler* dbHandler();
    // Opens MASTER from the storage settings again; a failure is shown over parent
    // (or, without one, after the main window appears) and answered false.
    static bool reopenDatabase(QWidget* parent);
    // Shows why the database could not be opened, window-modal over parent.
    static void showDatabaseError(QWidget* parent, const QString& errorText, const QString& location);
    // The same at start, while parent and the windows shown with it (the welcome
    // window) are still coming up: the box opens once they are on screen, so that
    // it is the window that gets the keyboard.
    static void showDatabaseErrorAtStart(QWidget* parent, const QString& errorText, const QString& location);
    // At a clean end, once the window, its models and the list threads are gone: closes
    // MASTER (DBHandler::closeMasterAtEnd) and lets the handler go.
    static void closeDatabase();
};

#endif // KYDATABASEOPENER_H
