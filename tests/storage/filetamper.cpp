// Another program at a database file the storage tests have open. Whatever it does to
// the file is done here, in a process of its own: a descriptor of the test's process
// opened on the file (or its log) and closed again would drop every lock SQLite holds
// on it there.
//
//   filetamper hash <file>
//       prints the SHA-256 of the file's bytes, or "missing"
//   filetamper cut <file> <size>
//       shortens the file to size bytes
//   filetamper put <source> <file>
//       copies source over the file as cp does: the file is emptied, then written
//   filetamper checkpoint <database> <pause-ms | wait>
//       copies the database's write-ahead log into it, as SQLite's checkpoint does (it is
//       one), pausing before the first page that lengthens the file (the first page, which
//       counts the new pages, is written by then): for pause-ms, or until a line comes on
//       standard input. Prints "short" as the pause begins and "whole" once the log is
//       copied, each on a line of its own.

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int fail(const QString& why)
{
    std::fprintf(stderr, "filetamper: %s\n", qPrintable(why));
    return 1;
}

bool writeAt(int fd, const QByteArray& bytes, qint64 from, qint64 to)
{
    for (qint64 at = from; at < to;) {
        const ssize_t written = ::pwrite(fd, bytes.constData() + at, size_t(to - at), off_t(at));
        if (written <= 0)
            return false;
        at += written;
    }
    return true;
}

int hash(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        say("missing");
        return 0;
    }
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + path);
    QCryptographicHash sum(QCryptographicHash::Sha256);
    sum.addData(&file);
    say(sum.result().toHex().constData());
    return 0;
}

int cut(const QString& path, qint64 size)
{
    return ::truncate(QFile::encodeName(path).constData(), off_t(size)) == 0 ? 0 : fail(QStringLiteral("cannot cut"));
}

int put(const QString& source, const QString& path)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + source);
    const QByteArray bytes = from.readAll();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return fail(QStringLiteral("cannot open ") + path);
    const bool ok = writeAt(fd, bytes, 0, bytes.size());
    ::close(fd);
    return ok ? 0 : fail(QStringLiteral("cannot write ") + path);
}

// SQLite's own file layer, passed through, but for the first write of the database file
// past the length it had when the checkpoint began: that waits for the pause first.
struct PausingFile
{
    sqlite3_file base;
    sqlite3_file* real;
    bool database;
};

sqlite3_vfs* s_real = nullptr;
qint64 s_length = 0;
QString s_pause;
bool s_paused = false;

sqlite3_file* real(sqlite3_file* file)
{
    return reinterpret_cast<PausingFile*>(file)->real;
}

void pause()
{
    say("short");
    if (s_pause == QLatin1String("wait")) {
        char line[16];
        std::fgets(line, sizeof line, stdin);
    } else {
        QThread::msleep(s_pause.toULong());
    }
}

const sqlite3_io_methods s_methods = {
    3,
    [](sqlite3_file* f) {
        const int rc = real(f)->pMethods->xClose(real(f));
        f->pMethods = nullptr;
        return rc;
    },
    [](sqlite3_file* f, void* buffer, int amount, sqlite3_int64 at) {
        return real(f)->pMethods->xRead(real(f), buffer, amount, at);
    },
    [](sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 at) {
        if (reinterpret_cast<PausingFile*>(f)->database && !s_paused && at + amount > s_length) {
            s_paused = true;
            pause();
        }
        return real(f)->pMethods->xWrite(real(f), buffer, amount, at);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
    [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
    [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
    [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
    [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
    [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
    [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); },
    [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
    [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
    [](sqlite3_file* f, sqlite3_int64 at, int amount, void** out) {
        return real(f)->pMethods->xFetch(real(f), at, amount, out);
    },
    [](sqlite3_file* f, sqlite3_int64 at, void* page) { return real(f)->pMethods->xUnfetch(real(f), at, page); },
};

int openPausing(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* pausing = reinterpret_cast<PausingFile*>(file);
    pausing->real = reinterpret_cast<sqlite3_file*>(pausing + 1);
    pausing->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = s_real->xOpen(s_real, name, pausing->real, flags, outFlags);
    file->pMethods = pausing->real->pMethods ? &s_methods : nullptr;
    return rc;
}

// A checkpoint of another program, by SQLite itself, paused where the file is short.
int checkpoint(const QString& database, const QString& pause)
{
    struct stat info;
    if (::stat(QFile::encodeName(database).constData(), &info) != 0)
        return fail(QStringLiteral("no file at ") + database);
    s_length = info.st_size;
    s_pause = pause;
    s_real = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs pausing = *s_real;
    pausing.zName = "pausing";
    pausing.szOsFile = int(sizeof(PausingFile)) + s_real->szOsFile;
    pausing.xOpen = openPausing;
    sqlite3_vfs_register(&pausing, 0);

    sqlite3* handle = nullptr;
    int logged = -1;
    int copied = -1;
    // A first read opens the log; a checkpoint before it finds none to fold in.
    const bool ok = sqlite3_open_v2(QFile::encodeName(database).constData(), &handle, SQLITE_OPEN_READWRITE,
                                    "pausing") == SQLITE_OK
        && sqlite3_exec(handle, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_wal_checkpoint_v2(handle, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) == SQLITE_OK;
    const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_close(handle);
    if (!ok)
        return fail(QStringLiteral("cannot checkpoint: ") + error);
    if (!s_paused)
        return fail(QStringLiteral("the log does not lengthen the file"));
    if (copied != logged)
        return fail(QStringLiteral("the checkpoint copied %1 of %2 frames").arg(copied).arg(logged));
    say("whole");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QFile::decodeName(argv[i]);
        return list;
    }();
    const QString command = args.value(0);
    if (command == QLatin1String("hash") && args.size() == 2)
        return hash(args.at(1));
    if (command == QLatin1String("cut") && args.size() == 3)
        return cut(args.at(1), args.at(2).toLongLong());
    if (command == QLatin1String("put") && args.size() == 3)
        return put(args.at(1), args.at(2));
    if (command == QLatin1String("checkpoint") && args.size() == 3)
        return checkpoint(args.at(1), args.at(2));
    return fail(QStringLiteral("unknown command"));
}
