#ifndef KYSEENROW_H
#define KYSEENROW_H

#include "kysqlrows.h"

#include <QCoreApplication>
#include <QString>
#include <QVariantList>

#include <functional>

// What the user saw of the task, project or context a write is aimed at: that
// it is there, and whether it is in the Trash. A write carries it, and the
// statement path checks it inside the write's transaction, so a command aimed at
// a row that another program (a second Merivon, a sync) has deleted, trashed or
// restored since the view read it is refused instead of written into that row.
class KySeenRow
{
    Q_DECLARE_TR_FUNCTIONS(KySeenRow)
public:
    enum State {
        Unchecked, // no row aimed at: nothing to check
        Present,   // the row is there, in the Trash or not
        Live,      // the row is there and not in the Trash
        InTrash    // the row is there and in the Trash
    };

    KySeenRow() = default;
    KySeenRow(const QString& table, const QString& uid, State state);

    QString table() const { return m_table; }
    QString uid() const { return m_uid; }
    State state() const { return m_state; }
    bool isChecked() const { return m_state != Unchecked; }

    // Runs the read of the row on the write's connection.
    using Select = std::function<KySqlRows(const QString& sql, const QVariantList& values)>;
    // Why a write aimed at the row must be refused; empty when the row is as
    // it was seen. Read inside the caller's transaction with lockRow on
    // PostgreSQL: the row stays locked until that ends, so another program's
    // change of it waits (on SQLite the write lock taken when the transaction
    // began does that). ok is false when the read failed.
    QString refusal(const Select& select, bool lockRow, bool* ok) const;

    // The refusal for a row that is not there at all.
    static QString goneText();
    // Whether text is one of the refusals: the write's row was no longer as seen.
    static bool isRefusal(const QString& text);

private:
    static QString trashedText();
    static QString restoredText();

    QString m_table;
    QString m_uid;
    State m_state = Unchecked;
};

#endif // KYSEENROW_H
