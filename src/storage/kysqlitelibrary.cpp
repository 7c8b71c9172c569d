#include "kysqlitelibrary.h"

#include "kydriverhandle.h"

#include <QSqlQuery>
#include <QVariant>

#include <dlfcn.h>
#include <sqlite3.h>

namespace {

// The file system layer the connection's main database runs on: an object of the library
// that opened the connection, never shared between two copies of SQLite.
sqlite3_vfs* layerOf(sqlite3* handle)
{
    sqlite3_vfs* layer = nullptr;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_VFS_POINTER, &layer) != SQLITE_OK)
        return nullptr;
    return layer;
}

// The library file that holds address, for the message; empty when the loader cannot tell.
QString libraryFileOf(const void* address)
{
    Dl_info info {};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname)
        return QString();
    return QString::fromLocal8Bit(info.dli_fname);
}

// "3.40.1 (2022-12-28 14:03:47)": the version and the date of its sources, which tell two
// builds of one version apart.
QString named(const KySQLiteLibrary::Build& build)
{
    return QStringLiteral("%1 (%2)").arg(build.version, build.sourceId.left(19));
}

} // namespace

KySQLiteLibrary::Build KySQLiteLibrary::own()
{
    return { QString::fromLatin1(sqlite3_libversion()), QString::fromLatin1(sqlite3_sourceid()) };
}

KySQLiteLibrary::Build KySQLiteLibrary::ofDriver(const QSqlDatabase& db)
{
    if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE"))
        return {};
    // Through Qt's driver alone: the program's statement path would step this statement
    // with the very library in question.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select sqlite_version(), sqlite_source_id()")) || !query.next())
        return {};
    return { query.value(0).toString(), query.value(1).toString() };
}

QString KySQLiteLibrary::buildMismatch(const Build& driver, const Build& own)
{
    const QString remedy = tr("Install the Qt SQLite driver of your system (on Debian the package "
                              "libqt6sql6-sqlite), which uses the system's SQLite, or use a PostgreSQL database.");
    if (driver.version.isEmpty() || driver.sourceId.isEmpty())
        return tr("Qt's SQLite driver does not say which SQLite it runs on, and Merivon reads its statements "
                  "with SQLite %1. %2")
            .arg(named(own), remedy);
    if (driver.version == own.version && driver.sourceId == own.sourceId)
        return QString();
    return tr("Qt's SQLite driver runs on SQLite %1, and Merivon, which reads the driver's statements itself, "
              "on SQLite %2: the two must be one library. %3")
        .arg(named(driver), named(own), remedy);
}

bool KySQLiteLibrary::opensWithOwnLibrary(sqlite3* handle)
{
    // Sets up the program's library where only the driver's has been used so far.
    if (!handle || sqlite3_initialize() != SQLITE_OK)
        return false;
    sqlite3_vfs* layer = layerOf(handle);
    return layer && sqlite3_vfs_find(layer->zName) == layer;
}

QString KySQLiteLibrary::mismatch(const QSqlDatabase& db)
{
    const Build ownBuild = own();
    const QString build = buildMismatch(ofDriver(db), ownBuild);
    if (!build.isEmpty())
        return build;
    sqlite3* handle = KyDriverHandle::sqlite(db);
    if (!handle)
        return tr("Qt's SQLite driver does not hand out its connection, which Merivon reads statements "
                  "through. Install the Qt SQLite driver of your system (on Debian the package "
                  "libqt6sql6-sqlite), or use a PostgreSQL database.");
    if (opensWithOwnLibrary(handle))
        return QString();
    const QString driverFile = libraryFileOf(layerOf(handle));
    const QString ownFile = libraryFileOf(reinterpret_cast<const void*>(&sqlite3_libversion));
    return tr("Qt's SQLite driver runs on a copy of SQLite %1 of its own (%2), and Merivon, which reads the "
              "driver's statements itself, on another (%3): the two must be one library. Install the Qt "
              "SQLite driver of your system (on Debian the package libqt6sql6-sqlite), which uses the "
              "system's SQLite, or use a PostgreSQL database.")
        .arg(named(ownBuild), driverFile.isEmpty() ? tr("unknown file") : driverFile,
             ownFile.isEmpty() ? tr("unknown file") : ownFile);
}
