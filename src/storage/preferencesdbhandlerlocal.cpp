/*
 * Opens or creates an SQLite file through DBHandler on the setup connection, keeps the error text
 * for the caller, and takes the connection down again whether or not the opening worked.
 */
#include "preferencesdbhandlerlocal.h"

#include "dbhandler.h"
#include "kydebug.h"

#include <QSqlDatabase>

PreferencesDBHandlerLocal::PreferencesDBHandlerLocal(QObject* parent)
    : QObject(parent)
{
}

bool PreferencesDBHandlerLocal::createDatabaseWithPath(const QString& path)
{
    kyDebug() << "PreferencesDBHandlerLocal::createDatabaseWithPath" << path;
    DBHandler handler;
    const bool ok = handler.openSQLiteDatabase(DBHandler::setupConnectionName(), path);
    m_lastErrorText = handler.lastErrorText();
    if (ok)
        kyDebug() << "DB connection opened.";
    // Nothing uses SETUP afterwards; MASTER switches through the settings.
    if (QSqlDatabase::contains(DBHandler::setupConnectionName())) {
        {
            // The inner block destroys this handle before removeDatabase, which warns of a
            // connection still in use otherwise. The false argument keeps the lookup from opening
            // the database again.
            QSqlDatabase db = QSqlDatabase::database(DBHandler::setupConnectionName(), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(DBHandler::setupConnectionName());
    }
    return ok;
}

QString PreferencesDBHandlerLocal::lastErrorText() const
{
    return m_lastErrorText;
}
