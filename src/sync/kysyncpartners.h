#ifndef KYSYNCPARTNERS_H
#define KYSYNCPARTNERS_H

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// What the database keeps about sync partners in nusync: the time of each
// partner's last completed sync (success "YES") and which WiFi partners have
// paired (success "PAIRED"). Forgetting a partner (the sync-partner reset)
// deletes both, since it deletes every row of that name.
// No list, count or partner reads these rows as data, so they are written with
// KySqlRunner::run, without change-log rows and without the change feed.
class KySyncPartners
{
    Q_DECLARE_TR_FUNCTIONS(KySyncPartners)
public:
    explicit KySyncPartners(const QSqlDatabase& db);

    QDateTime lastSyncWithPartner(const QString& partner) const;

    // Records the partner's sync time: selectedAt, the moment its changes were
    // selected, so that whatever was logged after it goes next time. Updates
    // its row, or adds the first one.
    bool commitSyncWithPartner(const QString& partner, const QDateTime& selectedAt, QString* errorText = nullptr);
    // Forgets the partner's sync time (not its pairing): its next sync selects every row.
    bool forgetSyncWithPartner(const QString& partner, QString* errorText = nullptr);

    bool isPaired(const QString& partner) const;
    bool storePairing(const QString& partner, QString* errorText = nullptr);

    // Why no exchange may start on this database, fit for the user; empty when
    // one may. Received changes are logged with their sender so that they never
    // go back to it; a database that cannot note the sender (an earlier version's,
    // whose user may not add the column) would send them back over newer copies.
    QString exchangeRefusal() const;

    static QString storedText(const QDateTime& time);

private:
    QSqlDatabase m_db;
};

#endif // KYSYNCPARTNERS_H
