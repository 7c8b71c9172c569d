#ifndef KYDATAVERSION_H
#define KYDATAVERSION_H

#include <QSqlDatabase>
#include <QString>

// Whether anyone but a connection itself has committed to its database since it last
// looked: what is kept from earlier reads of a database (and followed through the change
// feed, which tells only of this program's own commits) holds only while nobody else
// wrote.
class KyDataVersion
{
public:
    // The same text asked again later means that nobody but db committed to db's database
    // in between: no other program on the file, no other connection of this one. db's own
    // commits leave it as it is. Empty where that cannot be told: on a server (another
    // client's commits are not told apart from db's own), inside a transaction (what db
    // sees then may yet be taken back), on a closed connection or from another thread.
    static QString othersMark(const QSqlDatabase& db);
};

#endif // KYDATAVERSION_H
