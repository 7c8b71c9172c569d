#ifndef DBHANDLER_H
#define DBHANDLER_H

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class KySqlRunner;
class QWidget;

// Reaches the one database: opens the application-wide connection MASTER from
// the storage settings, gives a new SQLite file its schema and fixed projects,
// and resets stored state.
class DBHandler : public QObject
{
    Q_OBJECT
public:
    explicit DBHandler(QObject* parent = nullptr);

    static QString masterConnectionName();   // "MASTER"
    static QString setupConnectionName();    // "SETUP"

    // Opens (or reopens) MASTER from the storage settings, writing defaults for
    // missing keys. A new SQLite database gets the schema and the fixed rows.
    // False with lastErrorText() when the database cannot be used.
    bool createAndOpenMasterDBConnection();

    // With on, opening an SQLite file as MASTER that needs no write at open
    // checks its pages in another thread while the caller reads from it and
    // shows what it read; masterIntegrityChecked() tells when the caller may take
    // the verdict with confirmMasterIntegrity() without waiting. Writes wait for
    // the verdict meanwhile.
    void setIntegrityCheckInBackground(bool on) { m_checkInBackground = on; }
    // True when MASTER's pages are sound (or were checked at open). On damage:
    // false with lastErrorText(); MASTER takes no write, and the caller closes
    // it with closeMasterDBConnection() once nothing uses it any more.
    bool confirmMasterIntegrity();
    // Closes a refused MASTER, leaving its file and write-ahead log as they are.
    void closeMasterDBConnection();
    // Closes MASTER at the program's end, once nothing uses it any more (no model, no
    // list thread). As the last connection of the process to its SQLite file, it folds
    // the write-ahead log into the file and removes it with the shared memory, unless
    // another program has the file open: the file alone then holds every change. A file
    // held from writes (damaged, cut short) keeps its log as it is; a moved file's log is
    // emptied into it.
    void closeMasterAtEnd();

    // Creates the schema on db (SQLite); false when a statement failed.
    bool createSQLiteTablesOnConnection(QSqlDatabase db);
    // Inserts the fixed projects that db lacks; false when an insert failed.
    bool preloadTablesOnConnection(QSqlDatabase db);

    // Empties every table and puts the fixed projects back (one transaction).
    bool resetAllTables(QSqlDatabase db);
    // Forgets one sync partner; false with lastErrorText() when the delete failed.
    bool resetSyncWithPartner(QSqlDatabase db, const QString& syncPartnerUID);
    // The same; with a window, also reports the outcome there through the reporter
    // that the main window installs (storage shows no window itself).
    bool resetSyncWithPartner(QSqlDatabase db, const QString& syncPartnerUID,
                              QWidget* confirmDialogAttachedTo);
    using SyncResetReporter = void (*)(QWidget* window, bool succeeded);
    static void setSyncResetReporter(SyncResetReporter reporter);

    // The default database file; with createFolder the folder is made when missing.
    static QString defaultPathForDatabaseFile(bool createFolder);
    // Doubles every single quote, for text that must stand inside quotes
    // (never for building SQL from input: values are bound).
    static QString escapeString(const QString& text);

    // Why the last operation failed, fit to show the user; empty after success.
    QString lastErrorText() const;
    // Where MASTER points (file path or PostgreSQL server/database); never a password.
    QString masterLocationText() const;

    // The database password lives in the credential store only.
    static bool storeDatabasePassword(const QString& password, QString* errorText = nullptr);
    // True when the store answered (an empty password when it has none).
    static bool readDatabasePassword(QString* password, QString* errorText = nullptr);
    static bool deleteDatabasePassword(QString* errorText = nullptr);
    // Moves a password left in the settings store into the credential store and
    // removes the key; true when nothing is left to move.
    static bool migrateDatabasePasswordFromSettings(QString* errorText = nullptr);

    // Opens the SQLite file at path on the connection named connectionName and
    // gives it the schema and fixed rows when it has no task table. A file that
    // is not an SQLite database is left untouched; a file created here is removed
    // again when its schema could not be made.
    bool openSQLiteDatabase(const QString& connectionName, const QString& path);

signals:
    // While an SQLite file is held by another program, several times a second
    // until the lock is free or the wait (KySQLiteTuning::BusyTimeoutMs) ends.
    void waitingForLock();
    // The check begun in the background has ended; on the handler's thread.
    void masterIntegrityChecked();

private:
    // Waits for another program's lock on db to go; false (with the database's
    // words) when it is still held at the end of the wait.
    bool waitOutLock(QSqlDatabase db, const QString& where);
    bool openPostgreSQLDatabase(const QString& host, const QString& databaseName,
                                const QString& user);
    // Checks an opened database and readies it for use: the schema for a new
    // one, refusal of a foreign, incomplete or read-only one.
    bool prepareOpenedDatabase(QSqlDatabase db, const QString& where);
    // Whether opening db will write nothing: WAL on, the lookup indexes and the
    // date triggers in place. Reads only.
    static bool opensWithoutWrites(QSqlDatabase db);
    // Makes the lookup indexes db lacks and then drops the ones they replace;
    // on a server, one program at a time.
    void ensureLookupIndexes(QSqlDatabase db);
    // Every lookup index there and no retired one left (server only).
    static bool lookupIndexesInPlace(const KySqlRunner& runner);
    static void createLookupIndexes(const KySqlRunner& runner);
    // An earlier PostgreSQL database's b-tree on the context names becomes the
    // hash index that takes names of any length (KySchema).
    static void ensureLongContextNames(const KySqlRunner& runner);
    bool createSchemaAndFixedRows(QSqlDatabase db);
    void fail(const QString& text);

    QString m_lastErrorText;
    QString m_location;
    bool m_checkInBackground = false;
    // The last open refused the database for what its pages hold (damage, another
    // program's tables), not for a lock or the disk.
    bool m_refusedItsPages = false;
};

#endif // DBHANDLER_H
