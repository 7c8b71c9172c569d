#ifndef TESTSQLROWS_H
#define TESTSQLROWS_H

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// Rows of one table written many to a statement, in the order they are added (a statement
// per row costs a round trip each on a server). Rows still held are written by flush().
class TestSqlRows
{
public:
    // head: "insert into TABLE (COLUMNS) values"; marks: one row's values, as "(?, ?, 0)".
    TestSqlRows(QSqlDatabase db, const char* head, const char* marks);
    bool add(const QVariantList& row);
    bool flush();

private:
    QSqlDatabase m_db;
    QString m_head;
    QString m_marks;
    QVariantList m_values;
    int m_rows = 0;
};

#endif // TESTSQLROWS_H
