#ifndef CONTEXTLINKJOIN_H
#define CONTEXTLINKJOIN_H

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

class KySqlRows;

// The context table's rows, for joining context links to them as the links are read:
// SQLite looks each link's context up in the table's index, which costs more than one
// pass over the few contexts of a file. On SQLite only, while every context's uid is text
// or NULL (as SQL's join compares them).
class ContextLinkJoin
{
public:
    // Where a context (uid, name) is held by the caller.
    using IndexOf = std::function<qint32(const QString& uid, const QString& name)>;

    explicit ContextLinkJoin(IndexOf indexOf) : m_indexOf(std::move(indexOf)) {}

    // Reads the whole table on db; false where a read or a row was not taken.
    bool read(const QSqlDatabase& db);
    // Takes the context of the row's columns, in the order of the table's rows; false where
    // its uid is neither text nor NULL.
    bool take(const KySqlRows& rows, int uidColumn, int nameColumn);
    // The caller's indexes of the contexts whose uid the row's column holds, in the order of
    // their rows (as SQL's join finds them through the uid's index); none for a uid that is
    // no text or names no context.
    const std::vector<qint32>* joined(const KySqlRows& rows, int column) const;

private:
    IndexOf m_indexOf;
    QHash<QByteArray, std::vector<qint32>> m_rows;
};

#endif // CONTEXTLINKJOIN_H
