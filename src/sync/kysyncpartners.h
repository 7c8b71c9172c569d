#ifndef KYSYNCPARTNERS_H
#define KYSYNCPARTNERS_H

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// What the database keeps about sync partners in nusync: the time of each
// partner's last completed sync (success "YES") and which WiFi partners have
// paired (success "PAIRED"). Forgetting a partner (the sync-partner reset)
// deletes both, since it deletes every row of that name. No list, count or
// partner reads these rows as data, so they are written with KySqlRunner::run,
// without change-log rows and without the change feed.
class KySyncPartners
{
public:
    explicit KySyncPartners(const QSqlDatabase& db);

    QDateTime lastSyncWithPartner(const QString& partner) const;
    // Records the partner's sync time: updates its row, or adds the first one.
    bool commitSyncWithPartner(const QString& partner, const QDateTime& syncTime);
    // Forgets the partner's sync time (not its pairing): its next sync selects every row.
    bool forgetSyncWithPartner(const QString& partner, QString* errorText = nullptr);

    bool isPaired(const QString& partner) const;
    bool storePairing(const QString& partner);

    static QString storedText(const QDateTime& time);

private:
    QSqlDatabase m_db;
};

#endif // KYSYNCPARTNERS_H
