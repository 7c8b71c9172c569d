#include "testsqlrows.h"

#include "testsql.h"

#include <QStringList>

namespace {
// Qt's SQLite driver looks each bound value's name up among all of the statement's: many
// more values to a statement cost more than the round trips they save.
constexpr int kRowsAtOnce = 64;
} // namespace

TestSqlRows::TestSqlRows(QSqlDatabase db, const char* head, const char* marks)
    : m_db(db), m_head(QString::fromLatin1(head)), m_marks(QString::fromLatin1(marks))
{
}

bool TestSqlRows::add(const QVariantList& row)
{
    m_values += row;
    return ++m_rows < kRowsAtOnce || flush();
}

bool TestSqlRows::flush()
{
    if (m_rows == 0)
        return true;
    const QStringList rows(m_rows, m_marks);
    const bool ok = TestSql::exec(m_db, m_head + QLatin1Char(' ') + rows.join(QStringLiteral(", ")), m_values);
    m_values.clear();
    m_rows = 0;
    return ok;
}
