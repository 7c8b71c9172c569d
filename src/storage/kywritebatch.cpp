/*
 * Ties one runner transaction to an object's lifetime: the constructor begins it, and commit,
 * rollback or the destructor finishes it through end, at most once.
 */
#include "kywritebatch.h"

#include "kysqlrunner.h"

#include <utility>

KyWriteBatch::KyWriteBatch(const QSqlDatabase& db)
    : m_db(db)
{
    KySqlRunner runner(m_db);
    m_open = runner.begin();
    if (!m_open)
        m_errorText = runner.lastErrorText();
}

KyWriteBatch::~KyWriteBatch()
{
    if (m_open)
        end(false);
}

// The source is marked closed, so its destructor does not end the batch now held here.
KyWriteBatch::KyWriteBatch(KyWriteBatch&& other) noexcept
    : m_db(std::move(other.m_db)),
      m_open(std::exchange(other.m_open, false)),
      m_errorText(std::move(other.m_errorText))
{
}

bool KyWriteBatch::commit()
{
    return end(true);
}

void KyWriteBatch::rollback()
{
    end(false);
}

bool KyWriteBatch::end(bool commit)
{
    if (!m_open)
        return false;
    // Cleared before the outcome is known, so the destructor does not end a failed batch again.
    m_open = false;
    KySqlRunner runner(m_db);
    const bool ok = runner.endBatch(commit);
    if (!ok)
        m_errorText = runner.lastErrorText();
    return ok;
}
