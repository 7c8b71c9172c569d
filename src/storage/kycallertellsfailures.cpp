#include "kycallertellsfailures.h"

#include <QHash>

namespace {
// How many live on each connection of this thread; a connection belongs to
// the thread that opened it.
QHash<QString, int>& liveOnConnection()
{
    thread_local QHash<QString, int> counts;
    return counts;
}
} // namespace

KyCallerTellsFailures::KyCallerTellsFailures(const QSqlDatabase& db)
    : m_connection(db.connectionName())
{
    ++liveOnConnection()[m_connection];
}

KyCallerTellsFailures::~KyCallerTellsFailures()
{
    auto it = liveOnConnection().find(m_connection);
    if (it != liveOnConnection().end() && --*it <= 0)
        liveOnConnection().erase(it);
}

bool KyCallerTellsFailures::isActive(const QString& connectionName)
{
    return liveOnConnection().contains(connectionName);
}
