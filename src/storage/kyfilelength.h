#ifndef KYFILELENGTH_H
#define KYFILELENGTH_H

#include <QString>

struct sqlite3;

// Whether an SQLite connection's file holds every page its first page counts, looked at
// through SQLite's own handles (a descriptor of ours opened on the file and closed would
// drop every lock SQLite holds on it).
//
// A file can be short and sound: a checkpoint, this program's or another's, copies the
// log's pages into the file in page order, the first page (which counts the new pages)
// before those that lengthen the file, and the log keeps every page copied until it has
// ended. The log's index, which SQLite shares between the connections to the file,
// tells that a copy is under way. A file short while no copy is under way, or shorter
// than it was last seen whole with the same first page, was cut short (a copy over it
// empties it first, a tool shortens it); so was one emptied beside its log. A cut stays
// so for that file, whatever is written into it afterwards: another database copied
// over it would take this one's log as its own.
//
// What was last seen of a file is kept under the name of the connection it belongs to;
// the connections beside it share it.
class KyFileLength
{
public:
    enum class State {
        Whole,        // every page there, or a new database that has none yet
        Lengthening,  // short while the log is copied into it (or not told yet, see of())
        Cut,          // cut short under the program
    };

    // handle's file, kept under the connection named model. Whole for a database in memory
    // or a file whose size cannot be told (its reads tell then). A short file that handle
    // has not opened the log of yet is not told apart (Lengthening): a first read opens
    // the log of a file that has pages, and takes only an emptied one for a new database.
    static State of(sqlite3* handle, const QString& model);
    // Whether handle has opened its file's write-ahead log (or the rollback journal of a
    // write under way). Until it has, its first read looks for the log beside the file and
    // takes a file without pages for a new database: the log goes.
    static bool hasOpenedLog(sqlite3* handle);
    // Drops what is kept under a connection that is removed.
    static void forget(const QString& model);
};

#endif // KYFILELENGTH_H
