/*
 * Checks uids against the database with a fresh statement per call, so no answer is cached; an
 * empty uid is false without a query.
 */
#include "models/payloadlookup.h"

#include "storage/kysqlrunner.h"

PayloadLookup::PayloadLookup()
    : m_master(true)
{
}

PayloadLookup::PayloadLookup(const QSqlDatabase& db)
    : m_db(db)
{
}

KySqlRunner PayloadLookup::runner() const
{
    // m_db stays default-constructed in the master case, so it must not be used there.
    return m_master ? KySqlRunner() : KySqlRunner(m_db);
}

bool PayloadLookup::isTask(const QString& uid) const
{
    return !uid.isEmpty() && runner().exists(QStringLiteral("select 1 from nuitems where uid=?"), { uid });
}

bool PayloadLookup::isLiveContext(const QString& uid) const
{
    return !uid.isEmpty()
        && runner().exists(
            QStringLiteral("select 1 from nucontexts where uid=? and (deleted_flag=0 or deleted_flag is null)"), { uid });
}
