/*
 * Reads and updates single columns of a project or context row. Both directions first check the
 * table against two constants and each column against the schema, since those names become part of
 * the SQL text while uid and value are bound. A name that fails the check ends the call before a
 * statement runs.
 */
#include "collectionfields.h"

#include "storage/kyschema.h"

namespace {
const char* const kProjects = "nuprojects";
const char* const kContexts = "nucontexts";
} // namespace

CollectionFields::CollectionFields(const KySqlRunner& runner)
    : m_runner(runner)
{
}

QVariantHash CollectionFields::fields(const QString& table, const QString& uid, const QStringList& columns) const
{
    if ((table != QLatin1String(kProjects) && table != QLatin1String(kContexts)) || columns.isEmpty())
        return QVariantHash();
    // Only the schema's own names reach the statement.
    for (const QString& column : columns) {
        if (!KySchema::isColumn(table, column))
            return QVariantHash();
    }
    KySqlRows rows =
        m_runner.select(QStringLiteral("select %1 from %2 where uid=?").arg(columns.join(QLatin1String(", ")), table),
                        { uid });
    QVariantHash values;
    if (!rows.next())
        return values;
    // Value i belongs to columns[i], because the select list was joined in that same order.
    for (int i = 0; i < columns.size(); ++i)
        values.insert(columns.at(i), rows.value(i));
    return values;
}

bool CollectionFields::writeField(const QString& table, const QString& column, const QString& value,
                                  const QString& uid)
{
    if ((table != QLatin1String(kProjects) && table != QLatin1String(kContexts)) || !KySchema::isColumn(table, column))
        return false;
    // Only an empty value for a column ending in _dt becomes a null variant; in another column,
    // such as subject, it stays an empty text.
    const QVariant bound = value.isEmpty() && column.endsWith(QLatin1String("_dt"))
        ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
    // The panel shows a row of the library, which shows live rows only.
    return m_runner.write(QStringLiteral("update %1 set %2=? where uid=?").arg(table, column), { bound, uid },
                          QStringLiteral("UPDATE"), table, uid, KySeenRow(table, uid, KySeenRow::Live));
}
