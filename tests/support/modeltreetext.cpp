/*
 * Prints a model depth first, one line per row, and strips expected text to the same shape so the
 * two strings can be compared. print() gathers the lines through the recursive printRows();
 * block() undoes the indentation of a raw string in the test's source.
 */
#include "modeltreetext.h"

#include <QStringList>

namespace {
// Deeper than any tree a test builds: stops a model that reports itself as its own child.
const int kMaxDepth = 64;
}

QString ModelTreeText::print(const QAbstractItemModel& model, const QList<int>& columns, const QModelIndex& root,
                             int role)
{
    QStringList lines;
    printRows(model, columns, root, role, 0, lines);
    return lines.join(QLatin1Char('\n'));
}

void ModelTreeText::printRows(const QAbstractItemModel& model, const QList<int>& columns, const QModelIndex& parent,
                              int role, int depth, QStringList& lines)
{
    // Levels 0 to 64 are printed; at 65 a marker line takes the place of the rows.
    if (depth > kMaxDepth) {
        lines << QStringLiteral("<deeper than %1 levels>").arg(kMaxDepth);
        return;
    }
    const QString indent(depth * 2, QLatin1Char(' '));
    for (int row = 0; row < model.rowCount(parent); ++row) {
        QStringList fields;
        for (int column : columns)
            fields << model.index(row, column, parent).data(role).toString();
        lines << indent + fields.join(QStringLiteral(" | "));
        // Children are looked for under column 0 alone, whichever columns are printed.
        const QModelIndex child = model.index(row, 0, parent);
        if (model.rowCount(child) > 0)
            printRows(model, columns, child, role, depth + 1, lines);
    }
}

QString ModelTreeText::block(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    int common = -1;
    for (const QString& line : lines) {
        // A blank line inside the text must not count, or its length would pull the shared
        // indentation down to 0.
        if (line.trimmed().isEmpty())
            continue;
        int spaces = 0;
        while (spaces < line.size() && line.at(spaces) == QLatin1Char(' '))
            ++spaces;
        common = common < 0 ? spaces : qMin(common, spaces);
    }
    // Lines indented by 8, 10 and 12 spaces share 8 and keep 0, 2 and 4, the indentation print()
    // gives to three levels.
    for (QString& line : lines)
        line = line.mid(qMax(common, 0));
    return lines.join(QLatin1Char('\n'));
}
