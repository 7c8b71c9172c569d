#ifndef SQLITESHELL_H
#define SQLITESHELL_H

#include <QString>

// The sqlite3 program on a database file, as another program on the computer (a backup
// script, a user's shell) uses it: it opens the file, runs the statements and closes it.
// Being the last to close the file, it folds the write-ahead log into it and removes it
// with the shared memory.
class SQLiteShell
{
public:
    // Runs the statements; true with what they printed (trimmed), or false with why the
    // program could not run them (a missing program is named with its package).
    static bool run(const QString& path, const QString& statements, QString* output);
};

#endif // SQLITESHELL_H
