#ifndef KYSQLROWS_H
#define KYSQLROWS_H

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class KyStatementCache;
class QSqlQuery;
struct sqlite3_stmt;

// The rows one statement of KySqlRunner returned, read forward only. Holds the
// statement open until it goes out of scope.
//
// On SQLite the rows are stepped on the driver's own statement and each value is
// read straight from it, without a variant per value: a long list reads every
// column of hundreds of thousands of rows. Elsewhere they come through Qt's query.
class KySqlRows
{
public:
    KySqlRows();
    KySqlRows(KySqlRows&& other) noexcept;
    KySqlRows& operator=(KySqlRows&& other) noexcept;
    ~KySqlRows();

    // False also when a row could not be read after the statement started: check
    // it again after the last next() where a cut-short read matters.
    bool ok() const { return m_ok; }
    // Why the statement failed, fit to show the user; empty after success.
    QString errorText() const { return m_errorText; }

    // Moves to the next row; false after the last one, on a failed statement and
    // when the row could not be read (ok() turns false).
    bool next();
    QVariant value(int column) const;
    int columnCount() const;

    // The value of a column of the current row without a variant, for reads of many rows.
    bool isNull(int column) const;
    // The value as value(column).toString() gives it; a null text for NULL.
    QString text(int column) const;
    // The same, but previous itself (shared, not a second copy) where the texts are equal.
    QString text(int column, const QString& previous) const;
    // The text of stored UTF-8: previous itself where it spells the same text.
    static QString textSharing(QByteArrayView utf8, const QString& previous);
    // An integer value; false for NULL, a text or a real.
    bool integer(int column, qint64* value) const;
    // The value's text as UTF-8, valid until the next call on these rows; empty for NULL.
    QByteArrayView utf8(int column) const;

    // A value as the database stores it, read with one look at its kind: for reads of
    // every column of many rows. Unknown where these rows cannot tell (another driver,
    // a real, a blob); the readers above serve then.
    struct Stored {
        enum Kind : quint8 { Unknown, Null, Integer, Text };
        Kind kind = Unknown;
        qint64 integer = 0;
        QByteArrayView utf8;   // Text: its bytes, valid until the next call on these rows
    };
    Stored stored(int column) const;

private:
    friend class KySqlRunner;
    void adoptStatement();
    bool stepStatement();
    void failRead(const class QSqlError& error);
    // The query back to the connection's statement cache, or gone.
    void release();

    std::unique_ptr<QSqlQuery> m_query;
    // SQLite: the query's own statement, stepped here. The query ran its first step.
    sqlite3_stmt* m_statement = nullptr;
    int m_columns = 0;           // the statement's result columns
    enum class Step : quint8 { First, Rows, Done };
    Step m_step = Step::First;
    bool m_ok = false;
    QString m_errorText;
    QString m_connectionName;
    mutable QByteArray m_utf8;   // utf8() where the driver hands over no bytes
    // Where the query goes when the rows do, and the text it was kept by.
    QPointer<KyStatementCache> m_cache;
    QString m_sql;
};

#endif // KYSQLROWS_H
