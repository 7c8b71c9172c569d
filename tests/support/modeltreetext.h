#ifndef MODELTREETEXT_H
#define MODELTREETEXT_H

#include <QAbstractItemModel>
#include <QList>
#include <QString>

// An item model printed as indented text, so that a test compares a whole tree
// at once and a failure shows both trees:
//     QCOMPARE(ModelTreeText::print(model, { 0, 3 }), ModelTreeText::block(R"(
//         PROJECTS | 2
//           Alpha | 1
//             Alpha child | 0
//     )"));
// One line per row, two spaces deeper per level; the listed columns' texts
// joined by " | ".
class ModelTreeText
{
public:
    static QString print(const QAbstractItemModel& model, const QList<int>& columns = { 0 },
                         const QModelIndex& root = QModelIndex(), int role = Qt::DisplayRole);
    // Written text without its first and last empty lines and the indentation
    // all its lines share.
    static QString block(const QString& text);

private:
    static void printRows(const QAbstractItemModel& model, const QList<int>& columns, const QModelIndex& parent,
                          int role, int depth, QStringList& lines);
};

#endif // MODELTREETEXT_H
