#ifndef KYSQLROWS_H
#define KYSQLROWS_H

#include <QString>
#include <QVariant>

#include <memory>

class QSqlQuery;

// The rows one statement of KySqlRunner returned, read forward only. Holds the
// statement open until it goes out of scope.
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

private:
    friend class KySqlRunner;
    std::unique_ptr<QSqlQuery> m_query;
    bool m_ok = false;
    QString m_errorText;
    QString m_connectionName;
};

#endif // KYSQLROWS_H
