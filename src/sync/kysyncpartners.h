#ifndef KYSYNCPARTNERS_H
#define KYSYNCPARTNERS_H

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// What the database keeps about sync partners in nusync: the time of each
// partner's last completed sync (success "YES"), which WiFi partners have
// paired (success "PAIRED"), and for an exchange under way the time its
// changes were selected (success "SYNCING"). Forgetting a partner (the
// sync-partner reset) deletes all of them, since it deletes every row of that name.
// No list, count or partner reads these rows as data, so they are written with
// KySqlRunner::run, without change-log rows and without the change feed.
class KySyncPartners
{
public:
    explicit KySyncPartners(const QSqlDatabase& db);

    QDateTime lastSyncWithPartner(const QString& partner) const;

    // An exchange with the partner selects its changes at selectedAt. Called
    // before the selection, so that changes received from others from then on
    // are known to have missed it.
    bool beginExchange(const QString& partner, const QDateTime& selectedAt);
    // The exchange broke off: the partner's last sync stays as it was.
    bool abandonExchange(const QString& partner);
    // Records the partner's sync time: selectedAt, or earlier when changes
    // received from others during the exchange were logged before it. Updates
    // its row, or adds the first one.
    bool commitSyncWithPartner(const QString& partner, const QDateTime& selectedAt);
    // Changes received from one partner were logged at loggedAt, a time before
    // its own exchange began: every other partner whose last sync, or whose
    // exchange under way, lies after that moves back to it, so that it still
    // gets them.
    bool passOnReceived(const QString& from, const QDateTime& loggedAt);
    // Forgets the partner's sync time (not its pairing): its next sync selects every row.
    bool forgetSyncWithPartner(const QString& partner, QString* errorText = nullptr);

    bool isPaired(const QString& partner) const;
    bool storePairing(const QString& partner);

    static QString storedText(const QDateTime& time);

private:
    QSqlDatabase m_db;
};

#endif // KYSYNCPARTNERS_H
