#include "sync/kysyncpartners.h"

#include "storage/kyschema.h"
#include "storage/kysqlrunner.h"
#include "sync/kysyncdocument.h"
#include "sync/kysyncdocumentwriter.h"

namespace {

// The row of an exchange under way.
QString exchangeMark()
{
    return QStringLiteral("SYNCING");
}

} // namespace

KySyncPartners::KySyncPartners(const QSqlDatabase& db)
    : m_db(db)
{
}

QString KySyncPartners::storedText(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000'"));
}

QDateTime KySyncPartners::lastSyncWithPartner(const QString& partner) const
{
    return KySyncDocumentWriter(m_db, KySyncDocument::WifiVersion).lastSyncWithPartner(partner);
}

bool KySyncPartners::beginExchange(const QString& partner, const QDateTime& selectedAt)
{
    KySqlRunner runner(m_db);
    return runner.transaction([&] {
        return runner.run(QStringLiteral("delete from nusync where syncpartner = ? and success = ?"),
                          { partner, exchangeMark() })
            && runner.run(QStringLiteral("insert into nusync (syncpartner, lastsync, success) values (?, ?, ?)"),
                          { partner, storedText(selectedAt), exchangeMark() });
    });
}

bool KySyncPartners::abandonExchange(const QString& partner)
{
    KySqlRunner runner(m_db);
    return runner.run(QStringLiteral("delete from nusync where syncpartner = ? and success = ?"),
                      { partner, exchangeMark() });
}

bool KySyncPartners::commitSyncWithPartner(const QString& partner, const QDateTime& selectedAt)
{
    KySqlRunner runner(m_db);
    QString text = storedText(selectedAt);
    return runner.transaction([&] {
        bool ok = false;
        const QVariant held = runner.value(QStringLiteral("select lastsync from nusync where syncpartner = ? "
                                                          "and success = ?"),
                                           { partner, exchangeMark() }, &ok);
        if (!ok)
            return false;
        // Moved back while the exchange ran: what others sent meanwhile goes next time.
        if (!held.isNull() && held.toString() < text)
            text = held.toString();
        if (!abandonExchange(partner))
            return false;
        if (runner.exists(QStringLiteral("select 1 from nusync where syncpartner = ? and success = 'YES'"),
                          { partner })) {
            return runner.run(QStringLiteral("update nusync set lastsync = ? where syncpartner = ? "
                                             "and success = 'YES'"),
                              { text, partner });
        }
        return runner.run(QStringLiteral("insert into nusync (syncpartner, lastsync, success) values (?, ?, 'YES')"),
                          { partner, text });
    });
}

bool KySyncPartners::passOnReceived(const QString& from, const QDateTime& loggedAt)
{
    // Texts of one form: their order is the order of the times.
    const QString text = storedText(loggedAt);
    KySqlRunner runner(m_db);
    return runner.run(QStringLiteral("update nusync set lastsync = ? where syncpartner <> ? "
                                     "and success in ('YES', ?) and lastsync > ?"),
                      { text, from, exchangeMark(), text });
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
    if (partner.isEmpty())
        return false;
    KySqlRunner runner(m_db);
    return runner.exists(QStringLiteral("select 1 from nusync where syncpartner = ? and success = ?"),
                         { partner, KySchema::pairedMark() });
}

bool KySyncPartners::storePairing(const QString& partner)
{
    if (partner.isEmpty())
        return false;
    KySqlRunner runner(m_db);
    return runner.transaction([&] {
        if (runner.exists(QStringLiteral("select 1 from nusync where syncpartner = ? and success = ?"),
                          { partner, KySchema::pairedMark() }))
            return true;
        return runner.run(QStringLiteral("insert into nusync (syncpartner, success) values (?, ?)"),
                          { partner, KySchema::pairedMark() });
    });
}
