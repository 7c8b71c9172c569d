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

QVariantList CollectionFields::firstRow(const QString& sql, const QString& uid) const
{
    KySqlRows rows = m_runner.select(sql, { uid });
    QVariantList values;
    if (!rows.next())
        return values;
    for (int i = 0; i < rows.columnCount(); ++i)
        values << rows.value(i);
    return values;
}

QVariantList CollectionFields::project(const QString& uid) const
{
    return firstRow(QStringLiteral("select name, category, flagged, status, runstatus, start_dt, end_dt, task_priority, "
                                   "task_type, protectionlevel from nuprojects where uid=?"),
                    uid);
}

QVariantList CollectionFields::context(const QString& uid, const QStringList& columns) const
{
    if (columns.isEmpty())
        return QVariantList();
    for (const QString& column : columns) {
        if (!KySchema::isColumn(QLatin1String(kContexts), column))
            return QVariantList();
    }
    return firstRow(QStringLiteral("select %1 from nucontexts where uid=?").arg(columns.join(QLatin1String(", "))), uid);
}

bool CollectionFields::writeField(const QString& table, const QString& column, const QString& value,
                                  const QString& uid)
{
    if ((table != QLatin1String(kProjects) && table != QLatin1String(kContexts)) || !KySchema::isColumn(table, column))
        return false;
    const QVariant bound = value.isEmpty() && column.endsWith(QLatin1String("_dt"))
        ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
    // The panel shows a row of the library, which shows live rows only.
    return m_runner.write(QStringLiteral("update %1 set %2=? where uid=?").arg(table, column), { bound, uid },
                          QStringLiteral("UPDATE"), table, uid, KySeenRow(table, uid, KySeenRow::Live));
}
