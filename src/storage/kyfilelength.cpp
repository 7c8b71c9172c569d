#include "kyfilelength.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>

namespace {

constexpr int kHeaderBytes = 100;

// What was last seen of one connection's file.
struct Kept
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 wholeSize = -1; // not seen whole yet
    QByteArray wholeHeader; // its first page's header then
    bool cut = false;
};

struct Memory
{
    QMutex mutex;
    QHash<QString, Kept> files;
};

Memory& memory()
{
    static Memory m;
    return m;
}

// The file an SQLite connection has open, reached through SQLite's own handle.
sqlite3_file* openFile(sqlite3* handle)
{
    sqlite3_file* file = nullptr;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK)
        return nullptr;
    // A database in memory has no file of its own.
    return file && file->pMethods ? file : nullptr;
}

quint32 bigEndian(const unsigned char* bytes)
{
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

enum class Pages { Whole, None, Short };

struct Look
{
    Pages pages = Pages::Whole;
    qint64 size = 0;
    QByteArray header;
    bool walFormat = false; // the file is one in the write-ahead log's format
};

// Whether the file holds every page its first page counts; false when its size cannot be told.
bool look(sqlite3_file* file, Look* seen)
{
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return false;
    seen->size = size;
    unsigned char header[kHeaderBytes];
    if (size < kHeaderBytes || file->pMethods->xRead(file, header, kHeaderBytes, 0) != SQLITE_OK
        || std::memcmp(header, "SQLite format 3", 16) != 0) {
        seen->pages = Pages::None;
        return true;
    }
    seen->header = QByteArray(reinterpret_cast<const char*>(header), kHeaderBytes);
    seen->walFormat = header[18] == 2 && header[19] == 2;
    qint64 pageSize = (qint64(header[16]) << 8) | header[17];
    if (pageSize == 1)
        pageSize = 65536;
    qint64 pages = bigEndian(header + 28);
    // Writers before SQLite 3.7.0 left the count stale; the change counter shows it.
    if (pages == 0 || std::memcmp(header + 24, header + 92, 4) != 0)
        pages = 1;
    seen->pages = size >= pages * pageSize ? Pages::Whole : Pages::Short;
    return true;
}

// A write-ahead log that holds pages lies beside the connection's file.
bool logBeside(sqlite3* handle)
{
    const char* log = sqlite3_filename_wal(sqlite3_db_filename(handle, "main"));
    struct stat info;
    return log && *log && ::stat(log, &info) == 0 && info.st_size > 0;
}

// Whether a checkpoint is copying the log into the file: the index of the log counts more
// frames tried than copied (so it does too after a copy broken off, or after the index was
// made anew from the log; the log then holds every page not yet copied either way). Read
// through SQLite's own mapping of the index, shared by the connections to the file: the
// first page of it holds, after two copies of its header (48 bytes each), the frames
// copied (offset 96) and, after the readers' marks and the locks, the frames tried
// (offset 128), in the machine's own byte order.
bool copyUnderWay(sqlite3_file* file)
{
    const sqlite3_io_methods* methods = file->pMethods;
    if (methods->iVersion < 2 || !methods->xShmMap)
        return false;
    volatile void* index = nullptr;
    if (methods->xShmMap(file, 0, 32768, 0, &index) != SQLITE_OK || !index)
        return false;
    const volatile quint32* words = static_cast<const volatile quint32*>(index);
    const quint32 copied = words[96 / 4];
    const quint32 tried = words[128 / 4];
    return tried > copied;
}

// The device and inode of the file at the connection's path; false when there is none.
bool identity(sqlite3* handle, quint64* device, quint64* inode)
{
    const char* path = sqlite3_db_filename(handle, "main");
    struct stat info;
    if (!path || !*path || ::stat(path, &info) != 0)
        return false;
    *device = quint64(info.st_dev);
    *inode = quint64(info.st_ino);
    return true;
}

// One look at the file, judged against what is kept of it (null: nothing is, as for a file
// no longer at its path), which it updates.
KyFileLength::State judge(sqlite3* handle, sqlite3_file* file, Kept* kept)
{
    using State = KyFileLength::State;
    if (kept && kept->cut)
        return State::Cut;
    Look seen;
    if (!look(file, &seen))
        return State::Whole; // nothing known against it: its reads tell
    const bool shrunk = kept && kept->wholeSize >= 0 && seen.size < kept->wholeSize;
    State state = State::Whole;
    switch (seen.pages) {
    case Pages::Whole:
        if (kept) {
            kept->wholeSize = seen.size;
            kept->wholeHeader = seen.header;
        }
        return State::Whole;
    // A new database has no page yet. An emptied one has none either, but it is smaller
    // than it was, or the log of its last pages lies beside it (in WAL mode the first page
    // is written at once).
    case Pages::None:
        state = shrunk || logBeside(handle) ? State::Cut : State::Whole;
        break;
    case Pages::Short:
        // The copy writes the first page before the file grows: one shorter than it was
        // with that page as it was then lost pages, copy or not.
        if (shrunk && seen.header == kept->wholeHeader)
            state = State::Cut;
        else if (seen.walFormat && KyFileLength::hasOpenedLog(handle))
            state = copyUnderWay(file) ? State::Lengthening : State::Cut;
        else
            state = State::Lengthening;
        break;
    }
    if (kept && state == State::Cut)
        kept->cut = true;
    return state;
}

} // namespace

KyFileLength::State KyFileLength::of(sqlite3* handle, const QString& model)
{
    sqlite3_file* file = openFile(handle);
    if (!file)
        return State::Whole;
    quint64 device = 0;
    quint64 inode = 0;
    const bool known = identity(handle, &device, &inode);
    Memory& m = memory();
    // Looked at and kept in one step: a look that saw the file whole before another saw it
    // cut never overwrites what the later one kept.
    QMutexLocker lock(&m.mutex);
    Kept* kept = nullptr;
    if (known) {
        kept = &m.files[model];
        // Another file under the same connection (opened anew on another path, or one put at
        // the path since): nothing kept of the last one holds for it.
        if (kept->device != device || kept->inode != inode)
            *kept = Kept { device, inode };
    }
    return judge(handle, file, kept);
}

bool KyFileLength::hasOpenedLog(sqlite3* handle)
{
    sqlite3_file* log = nullptr;
    return handle && sqlite3_file_control(handle, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log
        && log->pMethods;
}

void KyFileLength::forget(const QString& model)
{
    Memory& m = memory();
    QMutexLocker lock(&m.mutex);
    m.files.remove(model);
}
