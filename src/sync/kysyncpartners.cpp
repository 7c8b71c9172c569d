/*
 * Reads and writes the nusync rows that stand for a sync partner, where the success column tells a
 * sync time ("YES") from a pairing mark, so the two can be changed independently. Writers that
 * must look before they write do both inside one transaction and hand the runner's error text back
 * on failure. Reading the last sync time is left to KySyncDocumentWriter. A caller about to
 * exchange data asks for the refusal text first, and an empty text means it may go on.
 */
#include "sync/kysyncpartners.h"

#include "storage/kyaddedcolumns.h"
#include "storage/kyschema.h"
#include "storage/kysqlrunner.h"
#include "sync/kysyncdocument.h"
#include "sync/kysyncdocumentwriter.h"

KySyncPartners::KySyncPartners(const QSqlDatabase& db)
    : m_db(db)
{
}

// The "+0000" is quoted literal text, not a computed offset, so it is true only because toUTC()
// comes first. 14:30:05 on a clock two hours ahead of UTC becomes "12:30:05 +0000". Fractions of a
// second are dropped.
QString KySyncPartners::storedText(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000'"));
}

QDateTime KySyncPartners::lastSyncWithPartner(const QString& partner) const
{
    return KySyncDocumentWriter(m_db, KySyncDocument::WifiVersion).lastSyncWithPartner(partner);
}

bool KySyncPartners::commitSyncWithPartner(const QString& partner, const QDateTime& selectedAt, QString* errorText)
{
    KySqlRunner runner(m_db);
    const QString text = storedText(selectedAt);
    // The clean-up, the lookup and the write belong to one transaction, so the choice between
    // update and insert rests on the same state that is then written.
    const bool ok = runner.transaction([&] {
        // Rows an earlier version kept for an exchange under way ("SYNCING") end with it.
        if (!runner.run(QStringLiteral("delete from nusync where syncpartner = ? and success = 'SYNCING'"),
                        { partner }))
            return false;
        // Looking first keeps one "YES" row per partner: the first sync inserts it, later ones
        // move its time. The condition on success also leaves the partner's pairing row alone.
        if (runner.exists(QStringLiteral("select 1 from nusync where syncpartner = ? and success = 'YES'"),
                          { partner })) {
            return runner.run(QStringLiteral("update nusync set lastsync = ? where syncpartner = ? "
                                             "and success = 'YES'"),
                              { text, partner });
        }
        return runner.run(QStringLiteral("insert into nusync (syncpartner, lastsync, success) values (?, ?, 'YES')"),
                          { partner, text });
    });
    if (!ok && errorText)
        *errorText = runner.lastErrorText();
    return ok;
}

bool KySyncPartners::forgetSyncWithPartner(const QString& partner, QString* errorText)
{
    KySqlRunner runner(m_db);
    const bool ok = runner.run(QStringLiteral("delete from nusync where syncpartner = ? and success = 'YES'"),
                               { partner });
    if (!ok && errorText)
        *errorText = runner.lastErrorText();
    return ok;
}

bool KySyncPartners::isPaired(const QString& partner) const
{
    // A device without a name never counts as paired, and storePairing refuses to store one, so
    // the two agree.
    if (partner.isEmpty())
        return false;
    KySqlRunner runner(m_db);
    return runner.exists(QStringLiteral("select 1 from nusync where syncpartner = ? and success = ?"),
                         { partner, KySchema::pairedMark() });
}

bool KySyncPartners::storePairing(const QString& partner, QString* errorText)
{
    // This refusal comes before any query, so errorText stays as the caller left it.
    if (partner.isEmpty())
        return false;
    KySqlRunner runner(m_db);
    const bool ok = runner.transaction([&] {
        // Pairing again is a success that adds nothing, so a partner paired twice still has one
        // pairing row.
        if (runner.exists(QStringLiteral("select 1 from nusync where syncpartner = ? and success = ?"),
                          { partner, KySchema::pairedMark() }))
            return true;
        return runner.run(QStringLiteral("insert into nusync (syncpartner, success) values (?, ?)"),
                          { partner, KySchema::pairedMark() });
    });
    if (!ok && errorText)
        *errorText = runner.lastErrorText();
    return ok;
}

QString KySyncPartners::exchangeRefusal() const
{
    if (KyAddedColumns::present(m_db))
        return QString();
    const QString why = KyAddedColumns::refusal(m_db);
    // The %1 takes an optional clause. With the reason "permission denied" the text reads "is
    // missing and could not be added (permission denied)."; without a reason it simply ends at "is
    // missing."
    return tr("Nothing was synchronised: this database cannot note which device sent a change, so changes could "
              "go back over newer ones. The column syncpartner of the table nusynclog is missing%1. The database's "
              "owner can add it with: alter table nusynclog add column syncpartner text")
        .arg(why.isEmpty() ? QString() : tr(" and could not be added (%1)").arg(why));
}
