#include "kydatabasefile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kindOfNode(mode_t mode)
{
    if (S_ISDIR(mode))
        return KyDatabaseFile::tr("a folder");
    if (S_ISFIFO(mode))
        return KyDatabaseFile::tr("a FIFO (named pipe)");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return KyDatabaseFile::tr("a device");
    if (S_ISSOCK(mode))
        return KyDatabaseFile::tr("a socket");
    return KyDatabaseFile::tr("not a regular file");
}

QString notRegular(const QString& path, mode_t mode)
{
    return KyDatabaseFile::tr("\"%1\" is %2, not a regular file").arg(path, kindOfNode(mode));
}

// The first bytes of the file at path, read through SQLite: the file may be one this
// process has open as a database, and closing a descriptor of it would drop every lock
// SQLite holds on it, whereas SQLite keeps its descriptor of a file its other connections
// hold locks on until those go. Opened immutable: SQLite takes no lock, looks at no log
// and writes nothing beside the file.
bool readStart(const QString& path, char* bytes, int size, qint64* got, QString* reason)
{
    *got = 0;
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(QStringLiteral("immutable=1"));
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(uri.toString(QUrl::FullyEncoded).toUtf8().constData(), &handle,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    bool ok = opened == SQLITE_OK;
    sqlite3_file* file = nullptr;
    if (ok)
        ok = sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file
            && file->pMethods;
    if (ok) {
        std::memset(bytes, 0, size_t(size));
        const int read = file->pMethods->xRead(file, bytes, size, 0);
        ok = read == SQLITE_OK || read == SQLITE_IOERR_SHORT_READ;
        sqlite3_int64 length = 0;
        if (ok && read == SQLITE_IOERR_SHORT_READ)
            ok = file->pMethods->xFileSize(file, &length) == SQLITE_OK;
        *got = read == SQLITE_OK ? size : qMin<qint64>(length, size);
    }
    if (!ok) {
        const int error = handle ? sqlite3_system_errno(handle) : 0;
        *reason = error != 0 ? errnoText(error)
                             : QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(opened));
    }
    sqlite3_close(handle);
    return ok;
}

} // namespace

KyDatabaseFile::Kind KyDatabaseFile::inspect(const QString& path, QString* reason)
{
    reason->clear();
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::stat(native.constData(), &info) != 0) {
        if (errno == ENOENT)
            return Missing;
        *reason = errnoText(errno);
        return Unreadable;
    }
    // Decided on the path first, so that opening cannot start a device.
    if (!S_ISREG(info.st_mode)) {
        *reason = notRegular(path, info.st_mode);
        return NotRegular;
    }
    if (info.st_size == 0)
        return Empty;
    char header[16];
    qint64 got = 0;
    if (!readStart(path, header, sizeof header, &got, reason))
        return Unreadable;
    if (got == 0)
        return Empty;
    if (got < qint64(sizeof header) || std::memcmp(header, "SQLite format 3\0", 16) != 0) {
        *reason = tr("the file is not an SQLite database");
        return NotSQLite;
    }
    return SQLite;
}

bool KyDatabaseFile::isFileOf(const QString& path, const QSqlDatabase& db)
{
    if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE"))
        return false;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    for (const char* suffix : { "", "-wal", "-shm", "-journal" }) {
        struct stat part;
        if (::stat(QFile::encodeName(db.databaseName() + QLatin1String(suffix)).constData(), &part) == 0
            && part.st_dev == info.st_dev && part.st_ino == info.st_ino)
            return true;
    }
    return false;
}

bool KyDatabaseFile::createPrivate(const QString& path, QString* reason)
{
    // Private from the start: the file may hold personal data.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *reason = file.errorString();
        return false;
    }
    file.close();
    return true;
}

void KyDatabaseFile::removeWithCompanions(const QString& path)
{
    for (const char* suffix : { "", "-journal", "-wal", "-shm" })
        QFile::remove(path + QLatin1String(suffix));
}

QString KyDatabaseFile::writeProblem(const QString& path)
{
    // access() also sees read-only mounts and immutable files, which the mode
    // bits do not show (and which bind even root).
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0) {
        return tr("The database file \"%1\" is read-only (%2). Merivon does not open it, "
                  "since no change could be saved.")
            .arg(path, errnoText(errno));
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        return tr("The folder \"%1\" of the database file is read-only (%2). Merivon needs to "
                  "write its journal files beside the database, so it does not open it.")
            .arg(QDir::toNativeSeparators(folder), errnoText(errno));
    }
    return QString();
}
