/*
 * Copies the current statement row into column order, as a plain value list or directly into a new
 * node, both through one shared table of column positions.
 */
#include "models/taskrowreader.h"

#include "models/tasklistcomposer.h"
#include "storage/kysqlrows.h"
#include "storage/kytaskcolumns.h"

#include <array>

namespace {

// Where each column of a node stands in the list statement's row.
const std::array<int, KyTaskColumns::TaskColumnCount>& statementPositions()
{
    // Filled on the first call and then kept, so that reading a row does not ask the composer for
    // each column's position again.
    static const auto positions = [] {
        std::array<int, KyTaskColumns::TaskColumnCount> byColumn {};
        for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column)
            byColumn[size_t(column)] = TaskListComposer::statementPosition(column);
        return byColumn;
    }();
    return positions;
}

} // namespace

QList<QVariant> TaskRowReader::valuesFromRow(const KySqlRows& rows)
{
    QList<QVariant> values;
    values.reserve(KyTaskColumns::TaskColumnCount);
    for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column) {
        const int position = statementPositions()[size_t(column)];
        // NULL still adds an entry, a null text, so that the value at index n is always column n.
        if (rows.isNull(position))
            values << QVariant(QMetaType::fromType<QString>());
        else
            values << rows.text(position);
    }
    return values;
}

Taskling* TaskRowReader::nodeFromRow(const KySqlRows& rows, Taskling* parent, Taskling::RowTexts* shared)
{
    auto* node = new Taskling(KyTaskColumns::TaskColumnCount, parent);
    node->fillFromRow(rows, statementPositions().data(), shared);
    return node;
}
