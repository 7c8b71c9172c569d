/*
 * Hashes the contexts by the UTF-8 bytes of their uid, then answers each link's lookup from that
 * hash, so the contexts must be taken before joined is called.
 */
#include "models/contextlinkjoin.h"

#include "storage/kysqlrunner.h"

bool ContextLinkJoin::read(const QSqlDatabase& db)
{
    KySqlRows rows = KySqlRunner(db).select(QStringLiteral("select uid, subject from nucontexts order by rowid"));
    while (rows.next()) {
        if (!take(rows, 0, 1))
            return false;
    }
    return rows.ok();
}

bool ContextLinkJoin::take(const KySqlRows& rows, int uidColumn, int nameColumn)
{
    const KySqlRows::Stored uid = rows.stored(uidColumn);
    if (uid.kind == KySqlRows::Stored::Null)
        return true;
    if (uid.kind != KySqlRows::Stored::Text)
        return false;
    // Contexts sharing a uid collect in one vector, so a link to that uid joins each of them.
    m_rows[uid.utf8.toByteArray()].push_back(m_indexOf(rows.text(uidColumn), rows.text(nameColumn)));
    return true;
}

const std::vector<qint32>* ContextLinkJoin::joined(const KySqlRows& rows, int column) const
{
    // A context uid that is not text (NULL, a blob) equals none.
    const KySqlRows::Stored context = rows.stored(column);
    if (context.kind != KySqlRows::Stored::Text)
        return nullptr;
    // The key wraps the row's bytes without copying, for this lookup only. The result points into
    // m_rows, so a later take may invalidate it.
    const auto found = m_rows.constFind(QByteArray::fromRawData(context.utf8.data(), context.utf8.size()));
    return found == m_rows.constEnd() ? nullptr : &found.value();
}
