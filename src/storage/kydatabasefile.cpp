#include "kydatabasefile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

} // namespace

KyDatabaseFile::Kind KyDatabaseFile::inspect(const QString& path, QString* reason)
{
    reason->clear();
    const QByteArray native = QFile::encodeName(path);
    struct stat before;
    if (::stat(native.constData(), &before) != 0) {
        if (errno == ENOENT)
            return Missing;
        *reason = errnoText(errno);
        return Unreadable;
    }
    // Decided on the path first, so that opening cannot start a device.
    if (!S_ISREG(before.st_mode)) {
        *reason = notRegular(path, before.st_mode);
        return NotRegular;
    }
    // Non-blocking: should a FIFO have been put there meanwhile, open returns at once.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *reason = errnoText(errno);
        return Unreadable;
    }
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        *reason = notRegular(path, opened.st_mode);
        ::close(fd);
        return NotRegular;
    }
    char header[16];
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof header)) {
        const ssize_t n = ::read(fd, header + got, sizeof header - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *reason = errnoText(errno);
            ::close(fd);
            return Unreadable;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got == 0)
        return Empty;
    if (got < static_cast<ssize_t>(sizeof header) || std::memcmp(header, "SQLite format 3\0", 16) != 0) {
        *reason = tr("the file is not an SQLite database");
        return NotSQLite;
    }
    return SQLite;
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
