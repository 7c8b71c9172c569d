#ifndef PASSTHROUGHVFS_H
#define PASSTHROUGHVFS_H

#include <QtGlobal>

// The file layer of this process's SQLite connections, made the default: the system's
// own, each call passed on, but every read of a database file is first shown to a hook,
// and pages are read, never mapped, so that every read passes the hook.
class PassThroughVfs
{
public:
    // Called before each read of a database file; SQLITE_OK lets the read go on,
    // anything else is what the read returns instead.
    using ReadHook = int (*)(qint64 offset, int amount);

    // Once per process (name must outlive it); later calls change nothing.
    static void install(const char* name, ReadHook beforeRead);
};

#endif // PASSTHROUGHVFS_H
