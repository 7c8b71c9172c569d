/*
 * Holds the one database handler of the process and builds the box that tells why a database did
 * not open. The handler is made on first use, lives in s_dbHandler and goes with closeDatabase;
 * reopenDatabase opens the connection through it. Both error functions fill the same box and
 * differ in when it opens.
 */
#include "shell/kydatabaseopener.h"

#include "storage/dbhandler.h"
#include "storage/kydebug.h"
#include "widgets/kymessagebox.h"

#include <QCoreApplication>

namespace {
DBHandler* s_dbHandler = nullptr;
}

DBHandler* KyDatabaseOpener::dbHandler()
{
    // Made without a parent, so closeDatabase has to delete it.
    if (!s_dbHandler)
        s_dbHandler = new DBHandler(nullptr);
    return s_dbHandler;
}

void KyDatabaseOpener::closeDatabase()
{
    // Tests the pointer rather than calling dbHandler(), which would make a handler just to close
    // it.
    if (!s_dbHandler)
        return;
    s_dbHandler->closeMasterAtEnd();
    delete s_dbHandler;
    // Reset so that a later dbHandler() makes a new handler instead of returning the deleted one.
    s_dbHandler = nullptr;
}

namespace {
KyMessageBox* databaseErrorBox(QWidget* parent, const QString& errorText, const QString& location);
}

void KyDatabaseOpener::showDatabaseError(QWidget* parent, const QString& errorText, const QString& location)
{
    databaseErrorBox(parent, errorText, location)->open();
}

void KyDatabaseOpener::showDatabaseErrorAtStart(QWidget* parent, const QString& errorText, const QString& location)
{
    databaseErrorBox(parent, errorText, location)->openOnceWindowsShown();
}

namespace {
KyMessageBox* databaseErrorBox(QWidget* parent, const QString& errorText, const QString& location)
{
    auto* box = new KyMessageBox(parent);
    // The callers keep no pointer to the box and do not wait for it, so it deletes itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(QCoreApplication::translate("MerivonStartup", "The database could not be opened"));
    QString details = errorText;
    // The "Database:" paragraph is left out when no location is known; the error text and the
    // advice stay.
    if (!location.isEmpty())
        details += QLatin1String("\n\n")
            + QCoreApplication::translate("MerivonStartup", "Database: %1").arg(location);
    details += QLatin1String("\n\n")
        + QCoreApplication::translate("MerivonStartup",
                                      "Choose another database in Preferences > Storage.");
    box->setInformativeText(details);
    box->setConfirmButton(QCoreApplication::translate("MerivonStartup", "Close"));
    return box;
}
} // namespace

bool KyDatabaseOpener::reopenDatabase(QWidget* parent)
{
    DBHandler* handler = dbHandler();
    if (handler->createAndOpenMasterDBConnection())
        return true;
    kyDebug() << "DB connection failed.";
    // Without a parent no box is made here, and the caller learns of the failure from the false
    // answer.
    if (parent)
        showDatabaseError(parent, handler->lastErrorText(), handler->masterLocationText());
    return false;
}
