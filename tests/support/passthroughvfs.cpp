/*
 * Registers a copy of the system's SQLite VFS whose open function wraps main database files. A
 * wrapped file carries a method table that passes calls to the system's file, after asking the
 * hook in the case of reads. Other files, such as journals, are opened by the system directly and
 * never reach the hook. The hook, the tables and the system pointer are shared by the whole
 * process.
 */
#include "passthroughvfs.h"

#include <sqlite3.h>

#include <mutex>

namespace {

// SQLite sees this struct as its sqlite3_file, so base must stay the first member; real points to
// the system's own file object.
struct File
{
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_vfs* s_system = nullptr;
sqlite3_vfs s_vfs {};
sqlite3_io_methods s_methods {};
PassThroughVfs::ReadHook s_beforeRead = nullptr;

sqlite3_file* real(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file)->real;
}

// The system's methods, each passed on to the file below.
void makeMethods(const sqlite3_io_methods& system)
{
    // Copying first keeps the system's iVersion, which tells SQLite which of the later methods it
    // may call.
    s_methods = system;
    s_methods.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
    s_methods.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
        // An error from the hook becomes the read's result, and the file below is not touched.
        const int hooked = s_beforeRead(offset, amount);
        if (hooked != SQLITE_OK)
            return hooked;
        return real(f)->pMethods->xRead(real(f), data, amount, offset);
    };
    s_methods.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    };
    s_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); };
    s_methods.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
    s_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); };
    s_methods.xLock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); };
    s_methods.xUnlock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); };
    s_methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
    };
    s_methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    };
    s_methods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    s_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
    };
    s_methods.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
    };
    s_methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    };
    s_methods.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    s_methods.xShmUnmap = [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); };
    // Pages are read, never mapped, so that every read passes the hook.
    s_methods.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** out) {
        *out = nullptr;
        return SQLITE_OK;
    };
    s_methods.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
}

int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    if (!(flags & SQLITE_OPEN_MAIN_DB))
        return s_system->xOpen(s_system, name, file, flags, outFlags);
    File* wrapped = reinterpret_cast<File*>(file);
    // The system's file object lies in the same allocation, right behind the wrapper; SQLite
    // allocates and frees both as one.
    wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
    // Stays null until the open has succeeded, because SQLite calls xClose on a file whose
    // pMethods is set, even after a failed open.
    wrapped->base.pMethods = nullptr;
    const int result = s_system->xOpen(s_system, name, wrapped->real, flags, outFlags);
    if (result != SQLITE_OK)
        return result;
    static std::once_flag made;
    // The table is filled from the first main database opened, once, as connections may open on
    // several threads.
    std::call_once(made, [wrapped] { makeMethods(*wrapped->real->pMethods); });
    wrapped->base.pMethods = &s_methods;
    return SQLITE_OK;
}

} // namespace

void PassThroughVfs::install(const char* name, ReadHook beforeRead)
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    s_beforeRead = beforeRead;
    s_system = sqlite3_vfs_find(nullptr);
    s_vfs = *s_system;
    s_vfs.zName = name;
    // SQLite allocates this many bytes per file, so it must cover the wrapper and the system's
    // object behind it.
    s_vfs.szOsFile = int(sizeof(File)) + s_system->szOsFile;
    s_vfs.xOpen = &open;
    // The 1 makes it the default VFS, so connections that name none use it. It comes last, when
    // all that open() relies on is set.
    sqlite3_vfs_register(&s_vfs, 1);
}
