/*
 * Splits a long value list into slices, runs the statement once per slice and combines the
 * results. The public reads share one loop, whose callback answers whether to go on. With no
 * values nothing runs: column gives an empty list with ok true, exists gives false and select
 * true.
 */
#include "storage/kysqlinlist.h"

KySqlInList::KySqlInList(const KySqlRunner& runner, const QString& sql, const QVariantList& leadingValues)
    : m_runner(runner), m_sql(sql), m_leading(leadingValues)
{
}

bool KySqlInList::forEachSlice(const QStringList& values,
                               const std::function<bool(const QString& sql, const QVariantList& bound)>& each) const
{
    // 1000 values make slices of 400, 400 and 200; leading values come on top of that.
    for (qsizetype start = 0; start < values.size(); start += kValuesPerStatement) {
        const QStringList slice = values.mid(start, kValuesPerStatement);
        QStringList marks;
        QVariantList bound = m_leading;
        for (const QString& value : slice) {
            marks << QStringLiteral("?");
            bound << value;
        }
        if (!each(m_sql.arg(marks.join(QLatin1String(", "))), bound))
            return false;
    }
    return true;
}

QVariantList KySqlInList::column(const QStringList& values, bool* ok) const
{
    QVariantList rows;
    const bool read = forEachSlice(values, [&](const QString& sql, const QVariantList& bound) {
        bool sliceRead = false;
        // A value repeated in two slices brings its rows twice.
        rows += m_runner.column(sql, bound, &sliceRead);
        return sliceRead;
    });
    if (ok)
        *ok = read;
    // One failed slice discards the earlier rows too, so no partial list gets out.
    return read ? rows : QVariantList();
}

bool KySqlInList::exists(const QStringList& values) const
{
    bool found = false;
    forEachSlice(values, [&](const QString& sql, const QVariantList& bound) {
        found = m_runner.exists(sql, bound);
        return !found;
    });
    return found;
}

bool KySqlInList::select(const QStringList& values, const std::function<bool(KySqlRows& rows)>& each) const
{
    bool read = true;
    forEachSlice(values, [&](const QString& sql, const QVariantList& bound) {
        KySqlRows rows = m_runner.select(sql, bound);
        const bool more = each(rows);
        // A failure sticks in the result, but later slices still run until each answers false.
        read = read && rows.ok();
        return more;
    });
    return read;
}
