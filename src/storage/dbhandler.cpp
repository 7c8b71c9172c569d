#include "dbhandler.h"
#include "kyquoting.h"

#include "kyaddedcolumns.h"
#include "kychangefeed.h"
#include "kyconnectionnames.h"
#include "kycredentialstore.h"
#include "kydatabasefile.h"
#include "kydberrornotifier.h"
#include "kydebug.h"
#include "kydriverhandle.h"
#include "kyintegritycheck.h"
#include "kylistids.h"
#include "kylookupconnection.h"
#include "kyschema.h"
#include "kyschemacheck.h"
#include "kysideconnection.h"
#include "kysqlerrors.h"
#include "kysqlinlist.h"
#include "kysqlitelibrary.h"
#include "kysqlitetuning.h"
#include "kysqlrunner.h"
#include "kystraylog.h"
#include "kyutcdates.h"
#include "kywritecheck.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <sqlite3.h>

namespace {

const char* const kSelectionKey = "prefDBDatabaseSelection";
const char* const kServerKey = "prefDBServerAddress";
const char* const kNameKey = "prefDBDatabaseName";
const char* const kUserKey = "prefDBLoginUser";
const char* const kPasswordKey = "prefDBLoginPassword";
// One step of the wait for another program's lock on the database file.
const int kLockStepMs = 100;
// Held on a server database by the program making its lookup indexes; not the
// key of the stored dates' conversion, which runs after it at open.
const char* const kLookupIndexLock = "merivon lookup indexes";

struct FixedProject
{
    int id;
    QLatin1String uid;
    const char* name;
};

const FixedProject kFixedProjects[] = {
    { -1, KyListIds::Inbox, "Inbox" },
    { 65535, KyListIds::Deleted, "Trash" },
    { 65534, KyListIds::Completed, "Completed" },
};

enum class Closing { AsUsual, Refused };

// Closes and forgets a named connection. No handle to it may be alive in the caller.
// A refused file is left byte for byte as it was: the last connection to an SQLite
// file to close folds the write-ahead log into it, and the log beside a refused file
// may not even be its own (the connections beside this one only read, and fold nothing:
// the look-ups' one is closed first, so that this one's close is the last).
// A log left empty goes as usual. SQLite folds nothing into a file that has moved: the
// log is emptied into it first.
void removeConnection(const QString& name, Closing closing = Closing::AsUsual)
{
    KySqlRunner::forgetConnection(name);
    KyDBErrorNotifier::instance()->setReportsReadsOn(name, false);
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        KyLookupConnection::closeBeside(db);
        sqlite3* handle = db.isOpen() ? KyDriverHandle::sqlite(db) : nullptr;
        if (closing == Closing::AsUsual)
            KySideConnection::emptyLogOfMovedFile(db);
        else if (handle && QFileInfo(db.databaseName() + QStringLiteral("-wal")).size() > 0)
            sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString sqlErrorText(const QSqlError& error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

} // namespace

DBHandler::DBHandler(QObject* parent)
    : QObject(parent)
{
}

QString DBHandler::masterConnectionName()
{
    return KyConnectionNames::master();
}

QString DBHandler::setupConnectionName()
{
    return QStringLiteral("SETUP");
}

QString DBHandler::lastErrorText() const
{
    return m_lastErrorText;
}

QString DBHandler::masterLocationText() const
{
    return m_location;
}

void DBHandler::fail(const QString& text)
{
    m_lastErrorText = text;
    kyDebug() << "DBHandler:" << text;
}

QString DBHandler::defaultPathForDatabaseFile(bool createFolder)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (createFolder && !QFileInfo::exists(folder))
        QDir().mkpath(folder);
    return folder + QStringLiteral("/merivon.mvl");
}

QString DBHandler::escapeString(const QString& text)
{
    return KyQuoting::doubleSingleQuotes(text);
}

bool DBHandler::createAndOpenMasterDBConnection()
{
    kyDebug() << "DBHandler::createAndOpenMasterDBConnection()";
    m_lastErrorText.clear();
    m_location.clear();

    const QString defaultPath = defaultPathForDatabaseFile(true);
    QSettings settings;
    const QList<QPair<QString, QVariant>> defaults = {
        { QLatin1String(kSelectionKey), 0 },
        { QLatin1String(kServerKey), defaultPath },
        { QLatin1String(kNameKey), defaultPath },
        { QLatin1String(kUserKey), QStringLiteral("nu1") },
    };
    for (const auto& entry : defaults) {
        if (!settings.contains(entry.first))
            settings.setValue(entry.first, entry.second);
    }
    settings.sync();

    bool selectionIsNumber = false;
    const int selection = settings.value(QLatin1String(kSelectionKey), 0).toInt(&selectionIsNumber);
    const QString server = settings.value(QLatin1String(kServerKey), defaultPath).toString();
    const QString name = settings.value(QLatin1String(kNameKey), defaultPath).toString();
    const QString user = settings.value(QLatin1String(kUserKey), QStringLiteral("nu1")).toString();

    QString migrationError;
    if (!migrateDatabasePasswordFromSettings(&migrationError))
        kyDebug() << "DBHandler: password left in the settings store:" << migrationError;

    bool opened = false;
    if (selectionIsNumber && selection == 0) {
        opened = openSQLiteDatabase(masterConnectionName(), name);
    } else if (selectionIsNumber && selection == 1) {
        opened = openPostgreSQLDatabase(server, name, user);
    } else {
        removeConnection(masterConnectionName());
        fail(tr("The storage setting selects no known database kind (%1).")
                 .arg(settings.value(QLatin1String(kSelectionKey)).toString()));
    }
    if (!opened)
        kyDebug() << "DB open error:" << m_lastErrorText;
    KyDBErrorNotifier::instance()->setReportsReadsOn(masterConnectionName(), opened);
    return opened;
}

bool DBHandler::openSQLiteDatabase(const QString& connectionName, const QString& path)
{
    kyDebug() << "DBHandler::openSQLiteDatabase" << connectionName << path;
    m_lastErrorText.clear();
    m_location.clear();
    removeConnection(connectionName);

    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        fail(tr("The SQLite driver (QSQLITE) is not installed."));
        return false;
    }
    if (path.trimmed().isEmpty()) {
        fail(tr("No database file is set."));
        return false;
    }

    bool createdHere = false;
    QString reason;
    switch (KyDatabaseFile::inspect(path, &reason)) {
    case KyDatabaseFile::Missing:
        if (!QFileInfo(path).absoluteDir().exists()) {
            fail(tr("The folder of the database file \"%1\" does not exist.").arg(path));
            return false;
        }
        if (!KyDatabaseFile::createPrivate(path, &reason)) {
            fail(tr("The database file \"%1\" cannot be created: %2.").arg(path, reason));
            return false;
        }
        createdHere = true;
        break;
    case KyDatabaseFile::NotRegular:
        fail(tr("The database cannot be opened: %1.").arg(reason));
        return false;
    case KyDatabaseFile::NotSQLite:
    case KyDatabaseFile::Unreadable:
        fail(tr("The database file \"%1\" cannot be used: %2.").arg(path, reason));
        return false;
    case KyDatabaseFile::Empty:
        // SQLite takes an empty file beside a log for a new database and removes the
        // log: the file was emptied (a copy over it cut short, say) and the log holds
        // the last pages written to it.
        if (QFileInfo(path + QStringLiteral("-wal")).size() > 0) {
            fail(tr("The database file \"%1\" is empty, but the write-ahead log beside it, \"%1-wal\", holds "
                    "pages written to it before it was emptied. Merivon leaves both as they are. Put a whole "
                    "copy of the file (a backup) in its place, or move the log away to start a new database "
                    "in this file.")
                     .arg(path));
            return false;
        }
        Q_FALLTHROUGH();
    case KyDatabaseFile::SQLite: {
        // Refused before anything is read: a database in WAL mode cannot even be
        // read where its folder is read-only.
        const QString problem = KyDatabaseFile::writeProblem(path);
        if (!problem.isEmpty()) {
            fail(problem);
            return false;
        }
        break;
    }
    }

    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        db.setConnectOptions(KySQLiteTuning::connectOptions());
        if (!db.open()) {
            fail(tr("The database file \"%1\" cannot be opened: %2.").arg(path, sqlErrorText(db.lastError())));
        } else {
            kyDebug() << "DB connection opened to: " << path
                      << (db.driver()->hasFeature(QSqlDriver::LastInsertId) ? "LastInsertID supported."
                                                                             : "LastInsertID not supported.");
            const QString where = tr("The database file \"%1\"").arg(path);
            // Before the first statement of the program's own path, which reads through the driver.
            const QString library = KySQLiteLibrary::mismatch(db);
            if (!library.isEmpty())
                fail(library);
            ok = library.isEmpty() && waitOutLock(db, where) && prepareOpenedDatabase(db, where);
        }
    }
    if (!ok) {
        removeConnection(connectionName, Closing::Refused);
        if (createdHere)
            KyDatabaseFile::removeWithCompanions(path);
        else if (m_refusedItsPages && KyStrayLog::spoils(path))
            fail(KyStrayLog::refusalText(path));
        return false;
    }
    m_location = path;
    return true;
}

bool DBHandler::prepareOpenedDatabase(QSqlDatabase db, const QString& where)
{
    m_refusedItsPages = false;
    const bool postgres = db.driverName() == QLatin1String("QPSQL");
    KySqlRunner runner(db);
    // Nothing may be written before the file is known to be ours.
    if (!postgres) {
        runner.select(QStringLiteral("pragma query_only = 1"));
        // Damaged pages are found before anything is written: here, or beside
        // the first reads when opening writes nothing.
        if (m_checkInBackground && db.connectionName() == masterConnectionName() && opensWithoutWrites(db)) {
            KyIntegrityCheck::begin(db, [handler = QPointer<DBHandler>(this)] {
                // Told through the application, which outlives any handler.
                if (QCoreApplication* app = QCoreApplication::instance()) {
                    QMetaObject::invokeMethod(
                        app,
                        [handler] {
                            if (handler)
                                emit handler->masterIntegrityChecked();
                        },
                        Qt::QueuedConnection);
                }
            });
        } else {
            const QString damage = KyIntegrityCheck::damage(db);
            if (!damage.isEmpty()) {
                m_refusedItsPages = !KyIntegrityCheck::isDiskFailure(damage);
                fail(KyIntegrityCheck::refusalText(where, damage));
                return false;
            }
        }
    }
    KySchemaCheck schema;
    const KySchemaCheck::State state = schema.check(db);
    if (!postgres)
        runner.select(QStringLiteral("pragma query_only = 0"));
    switch (state) {
    case KySchemaCheck::Failed:
        m_refusedItsPages = schema.errorText().contains(QLatin1String("malformed"))
            || schema.errorText().contains(QLatin1String("not a database"));
        fail(tr("%1 cannot be read: %2.").arg(where, schema.errorText()));
        return false;
    case KySchemaCheck::NoTables:
        if (postgres) {
            fail(tr("The PostgreSQL database \"%1\" holds no Merivon tables. "
                    "Load merivon-postgresql.sql into it first.").arg(db.databaseName()));
            return false;
        }
        kyDebug() << "DB connection does not contain Taskling tables. Creating tables.\n\n";
        break;
    case KySchemaCheck::Foreign:
    case KySchemaCheck::Incomplete:
        m_refusedItsPages = true;
        fail(schema.refusalText(where));
        return false;
    case KySchemaCheck::Complete:
        kyDebug() << "Taskling tables found at DB connection";
        break;
    }

    if (!postgres) {
        QString error;
        if (!KySQLiteTuning::apply(db, &error)) {
            fail(error);
            return false;
        }
    }
    const QString problem = KyWriteCheck::problem(db, where);
    if (!problem.isEmpty()) {
        fail(problem);
        return false;
    }
    if (state == KySchemaCheck::NoTables) {
        if (!createSchemaAndFixedRows(db))
            return false;
    } else {
        ensureLookupIndexes(db);
        if (postgres)
            ensureLongContextNames(runner);
        // A file of an earlier version gets the columns it lacks. Sync says why
        // it cannot run where one could not be added; everything else works.
        KyAddedColumns::ensure(db);
    }
    // Task dates in one offset, so that lists compare instants. A user who may
    // not create it still gets a working database; the reason is traced.
    KyUtcDates::ensure(db);
    // Back to query-only (the write check lifted it) until the check's verdict.
    if (KyIntegrityCheck::isPending(db))
        runner.select(QStringLiteral("pragma query_only = 1"));
    return true;
}

bool DBHandler::opensWithoutWrites(QSqlDatabase db)
{
    KySqlRunner runner(db);
    bool ok = false;
    const QString mode = runner.value(QStringLiteral("pragma journal_mode"), {}, &ok).toString();
    if (!ok || mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return false;
    return KySchemaCheck::hasIndexes(runner, KySchema::lookupIndexNames()) && KyUtcDates::isInstalled(db)
        && KyAddedColumns::present(db);
}

bool DBHandler::confirmMasterIntegrity()
{
    const QSqlDatabase db = QSqlDatabase::database(masterConnectionName(), false);
    if (!db.isValid())
        return true;
    const QString damage = KyIntegrityCheck::verdict(db);
    if (damage.isEmpty())
        return true;
    if (!KyIntegrityCheck::isDiskFailure(damage) && db.driverName() == QLatin1String("QSQLITE")
        && KyStrayLog::spoils(db.databaseName()))
        fail(KyStrayLog::refusalText(db.databaseName()));
    else
        fail(KyIntegrityCheck::refusalText(tr("The database file \"%1\"").arg(db.databaseName()), damage));
    return false;
}

void DBHandler::closeMasterDBConnection()
{
    KyDBErrorNotifier::instance()->setReportsReadsOn(masterConnectionName(), false);
    removeConnection(masterConnectionName(), Closing::Refused);
    m_location.clear();
}

void DBHandler::closeMasterAtEnd()
{
    Closing closing = Closing::AsUsual;
    {
        const QSqlDatabase db = QSqlDatabase::database(masterConnectionName(), false);
        // What a file held from writes keeps in its log stays there: folded into a file
        // cut short under the program, or into damaged pages, it would be lost.
        if (db.isOpen() && db.driverName() == QLatin1String("QSQLITE")
            && (!KyIntegrityCheck::beforeWrite(db).isEmpty() || !KySideConnection::cutShortText(db).isEmpty()))
            closing = Closing::Refused;
    }
    KyDBErrorNotifier::instance()->setReportsReadsOn(masterConnectionName(), false);
    removeConnection(masterConnectionName(), closing);
    m_location.clear();
}

bool DBHandler::waitOutLock(QSqlDatabase db, const QString& where)
{
    // Another program may hold the file for a while. The wait is taken in short
    // steps, each followed by waitingForLock(), so that whoever opens the
    // database can keep its window painted meanwhile.
    KySqlRunner runner(db);
    runner.select(QStringLiteral("pragma busy_timeout = %1").arg(kLockStepMs));
    const QDeadlineTimer deadline(KySQLiteTuning::BusyTimeoutMs);
    bool ok = true;
    for (;;) {
        // Takes the write lock and gives it back at once: nothing is written.
        KySqlRows begin = runner.select(QStringLiteral("begin immediate"));
        if (begin.ok()) {
            runner.select(QStringLiteral("rollback"));
            break;
        }
        // Any other refusal is met, and told, by the checks that follow.
        if (!begin.errorText().contains(QLatin1String("locked")))
            break;
        if (deadline.hasExpired()) {
            fail(tr("%1 is in use: another program holds its write lock and did not let it go within %2 "
                    "seconds. Quit that program, or let it finish what it is writing, and open the file again.")
                     .arg(where)
                     .arg(KySQLiteTuning::BusyTimeoutMs / 1000));
            ok = false;
            break;
        }
        emit waitingForLock();
    }
    runner.select(QStringLiteral("pragma busy_timeout = %1").arg(KySQLiteTuning::BusyTimeoutMs));
    return ok;
}

bool DBHandler::openPostgreSQLDatabase(const QString& host, const QString& databaseName,
                                       const QString& user)
{
    kyDebug() << "DBHandler::openPostgreSQLDatabase" << host << databaseName << user;
    removeConnection(masterConnectionName());
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        fail(tr("The PostgreSQL driver (QPSQL) is not installed."));
        return false;
    }

    QString password;
    QString storeError;
    if (!readDatabasePassword(&password, &storeError))
        password.clear();

    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), masterConnectionName());
        // The server's notices ("relation ... already exists, skipping") would reach
        // standard error through the client library; they tell the user nothing.
        db.setConnectOptions(QStringLiteral("options='-c client_min_messages=warning'"));
        db.setHostName(host);
        db.setDatabaseName(databaseName);
        db.setUserName(user);
        db.setPassword(password);
        if (!db.open()) {
            // What happened in our words, libpq's lines (what failed) as sentences after
            // them, and what to check.
            QStringList words { tr("The PostgreSQL database \"%1\" on \"%2\" cannot be opened.").arg(databaseName, host) };
            const QString reason = KySqlErrors::sentences(KySqlErrors::userText(db.lastError()));
            if (!reason.isEmpty())
                words << reason;
            words << tr("Check that the database server is running and can be reached, and that the database "
                        "and the user exist on it.");
            QString text = words.join(QLatin1Char(' '));
            if (!storeError.isEmpty())
                text += QLatin1Char('\n') + tr("The database password could not be read. %1").arg(storeError);
            fail(text);
        } else {
            kyDebug() << "DB connection opened to: " << host << "/" << databaseName
                      << (db.driver()->hasFeature(QSqlDriver::LastInsertId) ? "LastInsertID supported."
                                                                             : "LastInsertID not supported.");
            ok = prepareOpenedDatabase(db, tr("The PostgreSQL database \"%1\" on \"%2\"").arg(databaseName, host));
        }
    }
    if (!ok) {
        removeConnection(masterConnectionName());
        return false;
    }
    m_location = tr("PostgreSQL database \"%1\" on \"%2\" as \"%3\"").arg(databaseName, host, user);
    return true;
}

void DBHandler::ensureLookupIndexes(QSqlDatabase db)
{
    KySqlRunner runner(db);
    // SQLite checks "if not exists" under its write lock: a second program finds
    // the first one's index.
    if (!runner.isPostgres()) {
        createLookupIndexes(runner);
        return;
    }
    // The server does not: two programs opening one database at once both make
    // the same index, the second fails on the catalog's unique name and keeps
    // the retired index. The second waits here for the first, and then finds
    // every index in place. A lock of the session, not of a transaction, so that
    // an index refused still leaves the others made; it goes with the connection
    // should the program end meanwhile.
    if (lookupIndexesInPlace(runner))
        return;
    const QVariantList key { QString::fromLatin1(kLookupIndexLock) };
    bool locked = false;
    runner.value(QStringLiteral("select pg_advisory_lock(hashtext(?))"), key, &locked);
    if (!locked)
        kyDebug() << "DBHandler::ensureLookupIndexes" << runner.lastErrorText();
    const auto unlock = qScopeGuard([&runner, &key, locked] {
        if (locked)
            runner.value(QStringLiteral("select pg_advisory_unlock(hashtext(?))"), key);
    });
    if (locked && lookupIndexesInPlace(runner))
        return;
    createLookupIndexes(runner);
}

bool DBHandler::lookupIndexesInPlace(const KySqlRunner& runner)
{
    // In the schema of the tables, where "create index" puts them.
    const QStringList lookup = KySchema::lookupIndexNames();
    const QStringList retired = KySchema::retiredIndexNames();
    bool ok = false;
    const QVariantList present =
        KySqlInList(runner, QStringLiteral("select relname from pg_class where relkind = 'i' and relnamespace = "
                                           "(select relnamespace from pg_class where oid = to_regclass('nuitems')) "
                                           "and relname in (%1)"))
            .column(lookup + retired, &ok);
    if (!ok)
        return false;
    int found = 0;
    for (const QVariant& name : present) {
        if (retired.contains(name.toString()))
            return false;
        ++found;
    }
    return found == lookup.size();
}

void DBHandler::createLookupIndexes(const KySqlRunner& runner)
{
    // A user without the right to create indexes still gets a working database,
    // so a refusal here is only traced (read calls: nothing to announce).
    bool allThere = true;
    for (const QString& statement : KySchema::lookupIndexStatements()) {
        KySqlRows done = runner.select(statement);
        if (!done.ok()) {
            kyDebug() << "DBHandler::createLookupIndexes" << done.errorText();
            allThere = false;
        }
    }
    // A replaced index only costs space and writes, but serves until its replacement is there.
    if (!allThere)
        return;
    for (const QString& name : KySchema::retiredIndexNames()) {
        KySqlRows done = runner.select(QStringLiteral("drop index if exists %1").arg(name));
        if (!done.ok())
            kyDebug() << "DBHandler::createLookupIndexes" << done.errorText();
    }
}

void DBHandler::ensureLongContextNames(const KySqlRunner& runner)
{
    // As the lookup indexes: a user who may not change the index keeps a working
    // database, where a name too long for it is refused in plain words.
    KySqlRows done = runner.select(KySchema::postgresContextNameIndexStatement());
    if (!done.ok())
        kyDebug() << "DBHandler::ensureLongContextNames" << done.errorText();
}

bool DBHandler::createSchemaAndFixedRows(QSqlDatabase db)
{
    // All or nothing: a file is either complete or left as it was.
    const bool inTransaction = db.transaction();
    bool ok = createSQLiteTablesOnConnection(db) && preloadTablesOnConnection(db);
    if (ok && inTransaction && !db.commit()) {
        fail(tr("The new database could not be written: %1.").arg(sqlErrorText(db.lastError())));
        ok = false;
    }
    if (!ok && inTransaction)
        db.rollback();
    return ok;
}

bool DBHandler::createSQLiteTablesOnConnection(QSqlDatabase db)
{
    kyDebug() << "DBHandler::createSQLiteTablesOnConnection";
    bool ok = true;
    const QStringList statements = KySchema::sqliteCreateStatements();
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        const bool ran = query.exec(statement);
        kyDebug() << query.lastError();
        if (!ran && ok) {
            fail(tr("The database tables could not be created: %1.").arg(sqlErrorText(query.lastError())));
            ok = false;
        }
    }
    return ok;
}

bool DBHandler::preloadTablesOnConnection(QSqlDatabase db)
{
    kyDebug() << "DBHandler::preloadTablesOnConnection";
    bool ok = true;
    for (const FixedProject& row : kFixedProjects) {
        QSqlQuery probe(db);
        probe.prepare(QStringLiteral("select name from nuprojects where id = ?"));
        probe.addBindValue(row.id);
        if (probe.exec() && probe.next())
            continue;
        probe.finish();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into nuprojects (id, uid, name, colorder) values (?, ?, ?, ?)"));
        insert.addBindValue(row.id);
        insert.addBindValue(QString(row.uid));
        insert.addBindValue(QLatin1String(row.name));
        insert.addBindValue(row.id);
        const bool ran = insert.exec();
        kyDebug() << insert.lastError();
        if (!ran && ok) {
            fail(tr("The fixed projects could not be stored: %1.").arg(sqlErrorText(insert.lastError())));
            ok = false;
        }
    }
    return ok;
}

bool DBHandler::resetAllTables(QSqlDatabase db)
{
    kyDebug() << "DBHandler::resetAllTables";
    m_lastErrorText.clear();
    static const char* const kOrder[] = {
        "nuitempredecessors", "nuitemprogress", "nuprojectcontext", "nuitemcontext",
        "nuattachments", "nureminders", "nucontexts", "nuitems", "nuprojects",
        "nusynclog", "nusync",
    };
    const bool inTransaction = db.transaction();
    bool ok = true;
    for (const char* table : kOrder) {
        QSqlQuery query(db);
        bool ran = false;
        if (qstrcmp(table, "nusync") == 0) {
            // Paired phones stay paired: only their sync times go with the data.
            query.prepare(QStringLiteral("delete from nusync where success is null or success <> ?"));
            query.addBindValue(KySchema::pairedMark());
            ran = query.exec();
        } else {
            ran = query.exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        }
        kyDebug() << query.lastError();
        if (!ran) {
            fail(tr("The table %1 could not be emptied: %2.")
                     .arg(QLatin1String(table), sqlErrorText(query.lastError())));
            ok = false;
            break;
        }
    }
    if (ok)
        ok = preloadTablesOnConnection(db);
    const QString moved = ok ? KySideConnection::movedText(db) : QString();
    if (!moved.isEmpty()) {
        fail(moved);
        ok = false;
    }
    if (inTransaction) {
        if (ok && !db.commit()) {
            fail(tr("The reset could not be written: %1.").arg(sqlErrorText(db.lastError())));
            ok = false;
        }
        if (!ok)
            db.rollback();
    }
    if (ok) {
        // Outside the transaction: neither driver vacuums inside one.
        QSqlQuery vacuum(db);
        vacuum.exec(QStringLiteral("vacuum"));
        kyDebug() << vacuum.lastError();
    }
    // Whatever was emptied is told, as every committed write is: counts and lists kept
    // from before read again. Outside a transaction a failure may leave some tables emptied.
    if (ok || !inTransaction)
        KyChangeFeed::instance()->publish(KyChangeBatch::ofWholeDatabase());
    return ok;
}

bool DBHandler::resetSyncWithPartner(QSqlDatabase db, const QString& syncPartnerUID)
{
    kyDebug() << "DBHandler::resetSyncWithPartner" << syncPartnerUID;
    m_lastErrorText.clear();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("delete from nusync where syncpartner = ?"));
    query.addBindValue(syncPartnerUID);
    const bool ok = query.exec();
    kyDebug() << query.lastError();
    if (!ok)
        fail(sqlErrorText(query.lastError()));
    return ok;
}

namespace {
DBHandler::SyncResetReporter g_syncResetReporter = nullptr;
}

bool DBHandler::resetSyncWithPartner(QSqlDatabase db, const QString& syncPartnerUID,
                                     QWidget* confirmDialogAttachedTo)
{
    const bool ok = resetSyncWithPartner(db, syncPartnerUID);
    if (confirmDialogAttachedTo && g_syncResetReporter)
        g_syncResetReporter(confirmDialogAttachedTo, ok);
    return ok;
}

void DBHandler::setSyncResetReporter(SyncResetReporter reporter)
{
    g_syncResetReporter = reporter;
}

bool DBHandler::storeDatabasePassword(const QString& password, QString* errorText)
{
    return KyCredentialStore::writeSecret(QLatin1String(kPasswordKey), password, errorText);
}

bool DBHandler::readDatabasePassword(QString* password, QString* errorText)
{
    return KyCredentialStore::readSecret(QLatin1String(kPasswordKey), password, errorText)
        != KyCredentialStore::Failed;
}

bool DBHandler::deleteDatabasePassword(QString* errorText)
{
    return KyCredentialStore::deleteSecret(QLatin1String(kPasswordKey), errorText);
}

bool DBHandler::migrateDatabasePasswordFromSettings(QString* errorText)
{
    QSettings settings;
    if (!settings.contains(QLatin1String(kPasswordKey)))
        return true;
    const QString password = settings.value(QLatin1String(kPasswordKey)).toString();
    if (!password.isEmpty()) {
        QString stored;
        const KyCredentialStore::ReadResult present =
            KyCredentialStore::readSecret(QLatin1String(kPasswordKey), &stored, errorText);
        if (present == KyCredentialStore::Failed)
            return false;
        // An entry already in the store wins over the left-over key.
        if (present == KyCredentialStore::NotFound && !storeDatabasePassword(password, errorText))
            return false;
    }
    settings.remove(QLatin1String(kPasswordKey));
    settings.sync();
    return true;
}
