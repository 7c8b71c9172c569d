#include "kysqlrows.h"

#include "kydberrornotifier.h"
#include "kyintegritycheck.h"
#include "kysqlerrors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

KySqlRows::KySqlRows() = default;
KySqlRows::KySqlRows(KySqlRows&& other) noexcept = default;
KySqlRows& KySqlRows::operator=(KySqlRows&& other) noexcept = default;
KySqlRows::~KySqlRows() = default;

bool KySqlRows::next()
{
    if (!m_ok || !m_query)
        return false;
    if (m_query->next())
        return true;
    // A row that cannot be read (a damaged page met halfway) ends the rows as a
    // failure, never as a shorter list.
    const QSqlError error = m_query->lastError();
    if (error.isValid()) {
        m_ok = false;
        m_errorText = KySqlErrors::userText(error);
        KyIntegrityCheck::holdWritesAfter(QSqlDatabase::database(m_connectionName, false), m_errorText);
        if (KyDBErrorNotifier::instance()->reportsReadsOn(m_connectionName))
            KyDBErrorNotifier::instance()->reportReadFailure(m_errorText);
    }
    return false;
}

QVariant KySqlRows::value(int column) const
{
    return m_query ? m_query->value(column) : QVariant();
}

int KySqlRows::columnCount() const
{
    return m_query ? m_query->record().count() : 0;
}
