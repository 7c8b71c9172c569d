#ifndef KYSQLJSONLIST_H
#define KYSQLJSONLIST_H

#include <QString>
#include <QStringList>

class KySqlRunner;

// Any number of texts bound as one value, a JSON array that the database unpacks
// itself: one short statement for any length of list, where "in (?, ?, ...)" needs
// one statement per slice of values.
namespace KySqlJsonList {

// A subquery of the array's texts, one per row, to follow "in": it holds one mark,
// bound to array().
QString set(const KySqlRunner& runner);
// The texts as one JSON array, written straight into one text (for a long list the
// document classes cost as much as the statement that reads it).
QString array(const QStringList& texts);

} // namespace KySqlJsonList

#endif // KYSQLJSONLIST_H
