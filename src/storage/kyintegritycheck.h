#ifndef KYINTEGRITYCHECK_H
#define KYINTEGRITYCHECK_H

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>

// Finds damaged pages of an SQLite database before anything of it is used, so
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

    // After a statement met a damaged page (errorText carries SQLite's words for
    // it), db takes no further write: each is refused and told, so that nothing
    // more is written into a malformed file. Nothing happens for other errors.
    static void holdWritesAfter(const QSqlDatabase& db, const QString& errorText);
};

#endif // KYINTEGRITYCHECK_H
