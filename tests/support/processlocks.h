#ifndef PROCESSLOCKS_H
#define PROCESSLOCKS_H

#include <QString>

// The POSIX locks this process holds, as the kernel lists them in /proc/locks. SQLite
// holds some on a database it has open (in the write-ahead log, on the file and on its
// shared memory); closing any descriptor of the file in this process drops them all.
class ProcessLocks
{
public:
    // How many locks this process holds on the file at path (0 when there is none).
    static int heldOn(const QString& path);
};

#endif // PROCESSLOCKS_H
