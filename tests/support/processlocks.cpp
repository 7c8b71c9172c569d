/*
 * Turns the file's path into the device and inode key used in /proc/locks and counts the lines
 * that pair it with this process's pid. The file is looked up with stat and not opened, since
 * closing a descriptor of it here would drop the very locks being counted.
 */
#include "processlocks.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

int ProcessLocks::heldOn(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The kernel names a file by its device and inode: "08:01:1234".
    const QByteArray key = QByteArray::number(major(info.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(minor(info.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(qulonglong(info.st_ino));
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    // "1: POSIX  ADVISORY  READ 4711 08:01:1234 128 128"; a waiting lock has "->" before its kind.
    int held = 0;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 1 && fields.at(1) == "->")
            continue;
        // The pid stands right before the file key, so the pair is sought side by side, and a line
        // counts once.
        for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
            if (fields.at(i) == pid && fields.at(i + 1) == key) {
                ++held;
                break;
            }
        }
    }
    return held;
}
