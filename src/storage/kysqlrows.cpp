#include "kysqlrows.h"

#include <QSqlQuery>
#include <QSqlRecord>

KySqlRows::KySqlRows() = default;
KySqlRows::KySqlRows(KySqlRows&& other) noexcept = default;
KySqlRows& KySqlRows::operator=(KySqlRows&& other) noexcept = default;
KySqlRows::~KySqlRows() = default;

bool KySqlRows::next()
{
    return m_ok && m_query && m_query->next();
}

QVariant KySqlRows::value(int column) const
{
    return m_query ? m_query->value(column) : QVariant();
}

int KySqlRows::columnCount() const
{
    return m_query ? m_query->record().count() : 0;
}

int KySqlRows::rowsAffected() const
{
    return m_query ? m_query->numRowsAffected() : -1;
}
