#ifndef REPEATINGROWSINORDER_H
#define REPEATINGROWSINORDER_H

#include "models/repeatorderkey.h"
#include "models/taskling.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <vector>

class KyRepeatWindow;
class KySqlRows;

// Repeating tasks read by id (sorted ids: in the table's order) and put in the default
// order here: the occurring rows are few and wide, and SQLite need not sort whole rows.
// On SQLite only; plain is false where a row's key is of a kind only SQLite orders.
class RepeatingRowsInOrder
{
public:
    std::vector<RepeatOrderKey> keys;
    std::vector<std::unique_ptr<Taskling>> nodes;
    bool plain = true;
    QString failure; // the database's words where the statement failed

    static RepeatingRowsInOrder read(const QSqlDatabase& db, const QList<qint64>& ids);
    // Does the series on the rows (uid, start, due, rule and id in columns 0 to 4, as the
    // composer's series statement reads them) occur in the window?
    static bool seriesOccurs(KyRepeatWindow& window, const KySqlRows& rows);
};

#endif // REPEATINGROWSINORDER_H
