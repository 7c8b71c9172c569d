#ifndef KYUTCDATES_H
#define KYUTCDATES_H

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Task dates are kept in UTC ("yyyy-MM-dd HH:mm:ss +0000"), whatever offset the
// text carried when it was written (a date typed here with the local offset, one
// typed in another zone, one received from a phone or the cloud). With one offset
// in the column, comparing the texts compares the instants, so the list
// statements, their counts and sort orders place a task by when its date falls,
// and the column's plain index serves them. The database converts every write
// itself (a trigger on nuitems), so no writer can bring another offset in; a
// text that is not a readable stored date is kept as it is. An empty start, due,
// review or completion date is stored as NULL, and so is any completion text of
// ten characters or fewer (a bare date such as 2011-06-08), which reads as open:
// sync partners send and receive both as the same empty value, and the lists,
// counts and rows then find "no date" and "open" with "is null" alone, through
// their indexes.
class KyUtcDates
{
public:
    // A task is open while its completion text has at most this many characters
    // (NULL, empty, a bare date); the database stores such a text as NULL.
    static constexpr int OpenCompletionLength = 10;

    // The dated columns of nuitems.
    static const QStringList& columns();
    // Whether an empty text in the column is stored as NULL (in the completion
    // date, any text of ten characters or fewer).
    static bool storesEmptyAsNull(const QString& column);

    // The stored date text in UTC: a readable 25-character text with another
    // offset, or a bare 19-character wall time (read as UTC), comes back with
    // +0000; every other text comes back unchanged.
    static QString toUtc(const QString& stored);

    // Creates the conversion on an opened database when it is missing, and then
    // converts the rows already stored, in one transaction; a second program
    // doing the same at once waits for it and then changes nothing. A database on
    // which the user may not create it stays usable; the reason is traced.
    static bool ensure(const QSqlDatabase& db, QString* errorText = nullptr);
    // True when the conversion is in place.
    static bool isInstalled(const QSqlDatabase& db);

    // The statements that create the conversion (also in the PostgreSQL schema file).
    static QStringList sqliteStatements();
    static QStringList postgresStatements();
};

#endif // KYUTCDATES_H
