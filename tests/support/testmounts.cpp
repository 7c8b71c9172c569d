/*
 * Wraps the Linux mount calls and the immutable file attribute for tests. enterPrivateNamespace()
 * decides once whether mounting is possible and keeps the reason if not; mountTmpfs() and
 * bindReadOnly() check that before they touch anything. The functions that can fail return false
 * and write the reason to *error, so error must not be null.
 */
#include "testmounts.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
// Empty means mounts can be made. It starts out filled, so a test whose main() skipped the call is
// told so.
QString s_unavailable = QStringLiteral("TestMounts::enterPrivateNamespace() was not called in main()");

// Reads errno, so call it before anything else can change the value.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}
} // namespace

void TestMounts::enterPrivateNamespace()
{
    if (::geteuid() != 0) {
        s_unavailable = QStringLiteral("mounting a test file system needs root (run the tests with scripts/test)");
        return;
    }
    // Only the calling thread moves to the new namespace; threads already running would stay in
    // the old one.
    if (::unshare(CLONE_NEWNS) != 0) {
        s_unavailable = QStringLiteral("cannot enter a private mount namespace: %1").arg(errnoText());
        return;
    }
    // Private from here down: no mount made here propagates back out.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        s_unavailable = QStringLiteral("cannot make the mounts private: %1").arg(errnoText());
        return;
    }
    s_unavailable.clear();
}

bool TestMounts::available()
{
    return s_unavailable.isEmpty();
}

QString TestMounts::unavailableReason()
{
    return s_unavailable;
}

bool TestMounts::mountTmpfs(const QString& folder, int sizeKiB, QString* error)
{
    if (!available()) {
        *error = s_unavailable;
        return false;
    }
    // A sizeKiB of 64 gives "size=64k,mode=700".
    const QByteArray options = QByteArray("size=") + QByteArray::number(sizeKiB) + "k,mode=700";
    if (::mount("tmpfs", native(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        *error = QStringLiteral("cannot mount a tmpfs at %1: %2").arg(folder, errnoText());
        return false;
    }
    return true;
}

// Without MS_BIND the remount changes the file system itself, so it turns read-only wherever else
// it is mounted too. bindReadOnly() limits this to one path.
bool TestMounts::remountReadOnly(const QString& target, QString* error)
{
    if (::mount(nullptr, native(target).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        *error = QStringLiteral("cannot remount %1 read-only: %2").arg(target, errnoText());
        return false;
    }
    return true;
}

bool TestMounts::bindReadOnly(const QString& path, QString* error)
{
    if (!available()) {
        *error = s_unavailable;
        return false;
    }
    // Two steps are needed because Linux ignores MS_RDONLY while making a bind. If the second
    // fails, the still writable bind is taken off again.
    const QByteArray p = native(path);
    if (::mount(p.constData(), p.constData(), nullptr, MS_BIND, nullptr) != 0) {
        *error = QStringLiteral("cannot bind %1: %2").arg(path, errnoText());
        return false;
    }
    if (::mount(nullptr, p.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        *error = QStringLiteral("cannot make the bind of %1 read-only: %2").arg(path, errnoText());
        ::umount2(p.constData(), MNT_DETACH);
        return false;
    }
    return true;
}

bool TestMounts::unmount(const QString& target, QString* error)
{
    // MNT_DETACH removes the mount from the tree at once, even with files open on it, and the
    // kernel finishes when the last is closed.
    if (::umount2(native(target).constData(), MNT_DETACH) != 0) {
        *error = QStringLiteral("cannot unmount %1: %2").arg(target, errnoText());
        return false;
    }
    return true;
}

bool TestMounts::setImmutable(const QString& path, bool immutable, QString* error)
{
    // Reading is enough for the ioctl and still works on an immutable file, which could not be
    // opened for writing to clear the flag. O_NONBLOCK keeps a FIFO from blocking the open.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, errnoText());
        return false;
    }
    // The flags are read first and only one bit is changed, so other attributes stay. Clear the
    // attribute before the file's folder is to be deleted.
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (!ok)
        *error = QStringLiteral("cannot set the immutable attribute of %1 (the file system must support it): %2")
                     .arg(path, errnoText());
    ::close(fd);
    return ok;
}
