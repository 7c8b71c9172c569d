/*
 * Reads a row again just before a write and compares it with the state the user saw, giving a
 * translated sentence when they differ. The read goes through the caller's function, which decides
 * the connection and transaction. An empty answer means agreement only while ok is true, so look
 * at ok first.
 */
#include "kyseenrow.h"

#include "kyschema.h"
#include "kytrashrule.h"

KySeenRow::KySeenRow(const QString& table, const QString& uid, State state)
    : m_table(table),
      m_uid(uid),
      m_state(state)
{
}

QString KySeenRow::goneText()
{
    return tr("The item was not found: it may have been deleted meanwhile.");
}

QString KySeenRow::trashedText()
{
    return tr("The item was moved to the Trash meanwhile, by another Merivon or a sync.");
}

QString KySeenRow::restoredText()
{
    return tr("The item was taken out of the Trash meanwhile, by another Merivon or a sync.");
}

bool KySeenRow::isRefusal(const QString& text)
{
    // Matched by translated wording: a refusal must arrive unaltered, under the translation that
    // made it.
    return !text.isEmpty() && (text == goneText() || text == trashedText() || text == restoredText());
}

QString KySeenRow::refusal(const Select& select, bool lockRow, bool* ok) const
{
    *ok = true;
    if (m_state == Unchecked)
        return QString();
    // Only the schema's own names reach the statement.
    if (!KySchema::isTable(m_table) || !KySchema::isColumn(m_table, QStringLiteral("uid"))) {
        *ok = false;
        return QString();
    }
    const bool hasTrash = KySchema::isColumn(m_table, QStringLiteral("deleted_flag"));
    // Without a deleted_flag column this becomes "select 1 from <table> where uid=?", so a
    // returned row still proves the item exists.
    QString sql = QStringLiteral("select %1 from %2 where uid=?")
                      .arg(hasTrash ? QStringLiteral("deleted_flag") : QStringLiteral("1"), m_table);
    if (lockRow)
        sql += QStringLiteral(" for update");
    KySqlRows rows = select(sql, { m_uid });
    if (!rows.ok()) {
        *ok = false;
        return QString();
    }
    if (!rows.next())
        return goneText();
    // Where the table has no trash column, Live and InTrash also pass once the row is found.
    if (!hasTrash || m_state == Present)
        return QString();
    const bool trashed = KyTrashRule::isTrashed(rows.value(0));
    if (m_state == Live && trashed)
        return trashedText();
    if (m_state == InTrash && !trashed)
        return restoredText();
    return QString();
}
