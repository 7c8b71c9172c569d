#ifndef TASKLING_H
#define TASKLING_H

#include "models/kytreenode.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

class KySqlRows;

// One node of the task tree: its column values, its children (owned) and its parent.
//
// A loaded list holds many thousands of these, so the values are kept by kind rather
// than as one variant per column: the frequent texts as strings (shared where equal),
// numbers as integers and stored dates packed into one integer each. data() hands back
// the very text that was stored. Anything that does not fit its column's kind (another
// type, a date in another form, a number with leading zeros, an invalid variant) is
// kept as given, in a small list of its own.
class Taskling : public KyTreeNode
{
public:
    Taskling(const QList<QVariant>& values, Taskling* parent = nullptr);
    // An empty task row of columnCount null texts; the loader fills it.
    explicit Taskling(int columnCount, Taskling* parent = nullptr);
    ~Taskling() override;

    void appendChild(Taskling* child) { KyTreeNode::appendChild(child); }
    bool removeChild(Taskling* child) { return KyTreeNode::removeChild(child); }
    using KyTreeNode::clearChildren;
    using KyTreeNode::insertChild;
    using KyTreeNode::childCount;
    using KyTreeNode::row;

    Taskling* child(int row) const { return static_cast<Taskling*>(childNode(row)); }
    Taskling* parent() const { return static_cast<Taskling*>(parentNode()); }
    int columnCount() const override;
    QVariant data(int column) const override;
    // Replaces the value of an existing column; false for a column the row does not hold.
    bool setData(int column, const QVariant& value) override;

    // The value of a column as text (a null text for NULL), without a variant.
    QString text(int column) const;
    // Whether a column's text is text, without making a copy of it (for walks over
    // every row of a long list).
    bool textEquals(int column, QStringView text) const;
    // Stores a database value of a column as its text would read (null for NULL).
    void setFromDatabase(int column, const QVariant& value);
    // The same, straight from the current row of rows (its column position).
    void setFromRow(int column, const KySqlRows& rows, int position);
    // Stores a text; a null text is NULL.
    void setText(int column, const QString& text);

    // The previous row's texts of the columns many rows repeat (the project uid, the
    // parent uid): a row whose text is equal shares it rather than holding its own.
    struct RowTexts {
        QString project;
        QString parent;
    };
    // Fills a node that holds no value yet (made with a column count) from the current
    // row of rows, each value as setFromRow stores it; positions: where each column
    // stands in the row. With shared, equal project and parent uids share one text.
    void fillFromRow(const KySqlRows& rows, const int* positions, RowTexts* shared);

private:
    enum class Slot : quint8 { Text, Number, Date, Other };
    struct SlotInfo { Slot kind; quint8 index; };
    static SlotInfo slotOf(int column);
    static bool packDate(const QString& text, qint64* packed);
    static bool packDate(QByteArrayView utf8, qint64* packed);
    bool storeNumber(int column, int index, qint64 number);
    static QString unpackDate(qint64 packed);
    static bool packNumber(const QString& text, qint16* number);

    void clearColumn(int column);
    const QVariant* otherValue(int column) const;
    void setOther(int column, const QVariant& value);
    bool isSet(int column) const { return column < 32 && (m_set >> column) & 1u; }
    void markSet(int column, bool set);

    // Ordered so that the node fits the smallest allocation it can.
    quint32 m_set = 0;          // number and date columns that hold a value
    QString m_texts[5];
    qint64 m_dates[4] = {};
    qint16 m_numbers[7] = {};   // flags, levels, priorities and percentages are small
    quint32 m_other = 0;        // columns whose value lives in m_others
    int m_columnCount = 0;
    std::unique_ptr<std::vector<std::pair<int, QVariant>>> m_others;
};

#endif // TASKLING_H
