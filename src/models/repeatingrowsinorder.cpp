/*
 * Reads the rows of the given ids with one unsorted statement and sorts them in memory. Each row
 * gives a RepeatOrderKey and a Taskling node, held at the same index in two vectors, and the
 * sorted result keeps that pairing. A key that can't be taken ends the reading and yields an empty
 * result with plain false. seriesOccurs stands apart from this: it tests the series on the current
 * row against a window.
 */
#include "models/repeatingrowsinorder.h"

#include "models/tasklistcomposer.h"
#include "models/taskrowreader.h"
#include "storage/kydebug.h"
#include "storage/kyrepeatwindow.h"
#include "storage/kysqlrows.h"
#include "storage/kysqlrunner.h"

#include <algorithm>

RepeatingRowsInOrder RepeatingRowsInOrder::read(const QSqlDatabase& db, const QList<qint64>& ids)
{
    const TaskListStatement st = TaskListComposer::byIdStatement(ids, -1, TaskListComposer::Database::SQLite, true);
    kyDebug() << QVariant(st.sql);
    KySqlRows rows = KySqlRunner(db).select(st.sql, st.values);
    if (!rows.ok())
        kyDebug() << QVariant(rows.errorText());
    std::vector<RepeatOrderKey> keys;
    std::vector<std::unique_ptr<Taskling>> nodes;
    keys.reserve(size_t(ids.size()));
    nodes.reserve(size_t(ids.size()));
    Taskling::RowTexts shared;
    RepeatingRowsInOrder inOrder;
    while (inOrder.plain && rows.next()) {
        RepeatOrderKey key;
        inOrder.plain = key.take(rows);
        if (inOrder.plain) {
            keys.push_back(key);
            nodes.emplace_back(TaskRowReader::nodeFromRow(rows, nullptr, &shared));
        }
    }
    // The keys and nodes read so far are local and go here, so the caller gets no partial list.
    if (!inOrder.plain)
        return inOrder;
    // A statement that fails midway still returns the rows read before it, sorted, with failure
    // set.
    if (!rows.ok())
        inOrder.failure = rows.errorText();
    // The row numbers are sorted, not the keys and nodes themselves.
    std::vector<int> order(keys.size());
    for (size_t row = 0; row < order.size(); ++row)
        order[row] = int(row);
    // std::sort isn't stable; the id, compared last, settles ties between rows otherwise equal.
    std::sort(order.begin(), order.end(),
              [&keys](int a, int b) { return RepeatOrderKey::precedes(keys[size_t(a)], keys[size_t(b)]); });
    inOrder.keys.reserve(order.size());
    inOrder.nodes.reserve(order.size());
    for (int row : order) {
        inOrder.keys.push_back(keys[size_t(row)]);
        inOrder.nodes.push_back(std::move(nodes[size_t(row)]));
    }
    return inOrder;
}

// The texts are tested as stored, without a string made of each.
bool RepeatingRowsInOrder::seriesOccurs(KyRepeatWindow& window, const KySqlRows& rows)
{
    const KySqlRows::Stored start = rows.stored(1);
    const KySqlRows::Stored due = rows.stored(2);
    const KySqlRows::Stored rule = rows.stored(3);
    const auto plain = [](const KySqlRows::Stored& value) {
        return value.kind == KySqlRows::Stored::Text || value.kind == KySqlRows::Stored::Null;
    };
    // One value of another kind, such as a number, sends all three through text().
    if (plain(start) && plain(due) && plain(rule))
        return window.occurs(start.utf8, due.utf8, rule.utf8);
    return window.occurs(rows.text(1), rows.text(2), rows.text(3));
}
