#ifndef KYINTEGRITYCHECK_H
#define KYINTEGRITYCHECK_H

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>

// Finds damaged pages of an SQLite database before anything of it is written, so
// that a malformed file is refused with SQLite's own words instead of showing
// part of its rows and taking new writes.
class KyIntegrityCheck
{
    Q_DECLARE_TR_FUNCTIONS(KyIntegrityCheck)
public:
    // SQLite's words for the damage of db ("database disk image is malformed"
    // with the first problem the check found); empty when the pages are sound
    // or when the check could not run for another reason (a lock), which the
    // caller's own reads then meet. Reads only.
    static QString damage(const QSqlDatabase& db);
    // Why the file at where ("The database file ...") is not used, for the damage
    // found: a damaged file says what to do about it; a read the disk failed ("disk
    // I/O error") is no damage of the file, and says so.
    static QString refusalText(const QString& where, const QString& damage);
    // Whether the damage found is a read the disk failed rather than the file's pages.
    static bool isDiskFailure(const QString& damage);
    // The words for a statement's failure on db, a read's or a write's alike: a damaged
    // page says which file is damaged and what to do (or that the file was cut short,
    // when it was); a full disk names the file or server and asks for room; anything
    // else is the database's own words.
    static QString failureText(const QSqlDatabase& db, const QSqlError& error);
    // The file of db is damaged: which file, SQLite's words, that Merivon writes nothing
    // more into it, and what to do.
    static QString damagedText(const QSqlDatabase& db);

    // Checks db's file on a connection of its own in another thread, so that a
    // large file is read for the check while the window is made from it. Until
    // the verdict is taken db is query-only; a write through KySqlRunner takes
    // the verdict first (waiting for it) and is refused on damage. whenDone, if
    // given, runs on the check's thread once the check has ended.
    static void begin(const QSqlDatabase& db, std::function<void()> whenDone = {});
    static bool isPending(const QSqlDatabase& db);
    // The damage found for db by the check begun for it, waiting for the check
    // when it still runs; empty when the file is sound or no check was begun.
    // A sound file may be written again from here on; a damaged one stays
    // query-only.
    static QString verdict(const QSqlDatabase& db);
    // Drops what is kept for a connection that is removed.
    static void forget(const QString& connectionName);

    // After a statement met a damaged page (errorText carries SQLite's words for
    // it) or a file cut short, db takes no further write: each is refused with
    // words that say the file is damaged and what to do, so that nothing more is
    // written into it. Nothing happens for other errors. Met on a connection beside
    // the model's, the model's connection is held the same.
    static void holdWritesAfter(const QSqlDatabase& db, const QString& errorText);
    // Before a write on db through KySqlRunner: the words that refuse it, the
    // verdict of a check still running taken first; empty when it may go.
    static QString beforeWrite(const QSqlDatabase& db);
};

#endif // KYINTEGRITYCHECK_H
