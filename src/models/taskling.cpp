/*
 * Stores a task row's values in compact typed slots and turns them back into the text they came
 * from. slotOf assigns a column to a slot; a value its slot cannot reproduce exactly goes to
 * m_others instead. The single-column setters empty a column before filling it, so a value lives
 * in one place, and the readers look in m_others first, then in the slot. A number or date slot
 * counts only while the column's bit in m_set is on. fillFromRow writes into the slots without
 * emptying them first and so needs a fresh node.
 */
#include "models/taskling.h"

#include "storage/kytaskcolumns.h"
#include "storage/kysqlrows.h"

#include <algorithm>
#include <limits>

namespace {

// A valid variant of type QString holding a null text, shared by the empty columns that data()
// reads. It differs from the invalid variant data() gives for a column outside the row.
const QVariant& nullTextVariant()
{
    static const QVariant value(QMetaType::fromType<QString>());
    return value;
}

// ASCII digits only: QChar::isDigit also accepts other scripts' digits, which QString::number
// would not give back.
bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Stored dates: "yyyy-MM-dd HH:mm:ss +hhmm" or the 19 characters without the offset.
// The digits are kept as one decimal number, the sign and the short form as two bits.
constexpr int kDateDigitPositions[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 21, 22, 23, 24};
// 'd' stands for a digit and 's' for the sign; any other character must match as it is. The first
// 19 characters are the short form.
constexpr char kDateSeparators[] = "dddd-dd-dd dd:dd:dd sdddd";
// Eighteen decimal digits reach at most 999999999999999999, which is below 2^60 (about 1.15e18),
// so the two flag bits never collide with the number.
constexpr qint64 kNegativeOffset = qint64(1) << 60;
constexpr qint64 kShortForm = qint64(1) << 61;

} // namespace

// The index is the place in m_texts, m_dates or m_numbers. It must be unique within its kind, or
// two columns would overwrite each other, and below that array's size in the header.
Taskling::SlotInfo Taskling::slotOf(int column)
{
    switch (column) {
    case KyTaskColumns::ColName: return {Slot::Text, 0};
    case KyTaskColumns::ColUid: return {Slot::Text, 1};
    case KyTaskColumns::ColProjectUid: return {Slot::Text, 2};
    case KyTaskColumns::ColComment: return {Slot::Text, 3};
    case KyTaskColumns::ColSuperUid: return {Slot::Text, 4};
    case KyTaskColumns::ColStartDt: return {Slot::Date, 0};
    case KyTaskColumns::ColEndDt: return {Slot::Date, 1};
    case KyTaskColumns::ColCompletedDt: return {Slot::Date, 2};
    case KyTaskColumns::ColReviewDt: return {Slot::Date, 3};
    case KyTaskColumns::ColPriority: return {Slot::Number, 0};
    case KyTaskColumns::ColFlagged: return {Slot::Number, 1};
    case KyTaskColumns::ColCategory: return {Slot::Number, 2};
    case KyTaskColumns::ColTaskType: return {Slot::Number, 3};
    case KyTaskColumns::ColDeletedFlag: return {Slot::Number, 4};
    case KyTaskColumns::ColProtectionLevel: return {Slot::Number, 5};
    case KyTaskColumns::ColProgressPercent: return {Slot::Number, 6};
    // A column without a slot still works: its value is kept in m_others.
    default: return {Slot::Other, 0};
    }
}

namespace {

// Texts and stored UTF-8 alike: a date is ASCII, so any other unit fails it.
template<typename Unit>
bool packDateUnits(const Unit* text, qsizetype length, qint64* packed)
{
    // The length is tested before the loop because the pattern holds just 25 characters to compare
    // with.
    if (length != 25 && length != 19)
        return false;
    qint64 digits = 0;
    qint64 flags = length == 19 ? kShortForm : 0;
    for (int i = 0; i < length; ++i) {
        const char16_t c = char16_t(text[i]);
        const char expected = kDateSeparators[i];
        if (expected == 'd') {
            if (c < u'0' || c > u'9')
                return false;
            digits = digits * 10 + (c - u'0');
        } else if (expected == 's') {
            // The sign is kept as a bit of its own, so "-0000" and "+0000" stay different although
            // their digits are equal.
            if (c == u'-')
                flags |= kNegativeOffset;
            else if (c != u'+')
                return false;
        } else if (c != char16_t(expected)) {
            return false;
        }
    }
    // Shifts the 14 digits of the short form to where the long form has them, so unpackDate can
    // walk one position table for both. "2024-03-05 14:30:00" gives 20240305143000, then
    // 202403051430000000 with the short-form bit; with " +0100" it is 202403051430000100 and no
    // bit.
    if (length == 19)
        digits *= 10000;
    *packed = digits | flags;
    return true;
}

} // namespace

bool Taskling::packDate(const QString& text, qint64* packed)
{
    return packDateUnits(text.utf16(), text.size(), packed);
}

bool Taskling::packDate(QByteArrayView utf8, qint64* packed)
{
    // Bytes from 0x80 on (any non-ASCII) are no digit nor separator as unsigned units.
    return packDateUnits(reinterpret_cast<const uchar*>(utf8.data()), utf8.size(), packed);
}

// Copies the pattern with the sign put in, then overwrites each 'd' with its digit. The value must
// come from packDate.
QString Taskling::unpackDate(qint64 packed)
{
    const bool shortForm = packed & kShortForm;
    const bool negative = packed & kNegativeOffset;
    qint64 digits = packed & ~(kShortForm | kNegativeOffset);
    QString text(shortForm ? 19 : 25, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < (shortForm ? 19 : 25); ++i)
        out[i] = QLatin1Char(kDateSeparators[i] == 's' ? (negative ? '-' : '+') : kDateSeparators[i]);
    // The last digit comes off first, so the positions are walked backwards. In the short form the
    // four offset positions lie past the end: nothing is written there, but the division must
    // still drop their zeros.
    for (int i = int(std::size(kDateDigitPositions)) - 1; i >= 0; --i) {
        const int position = kDateDigitPositions[i];
        if (position < text.size())
            out[position] = QLatin1Char(char('0' + digits % 10));
        digits /= 10;
    }
    return text;
}

// Only the text QString::number gives back for the same value.
bool Taskling::packNumber(const QString& text, qint16* number)
{
    const int length = text.size();
    // The longest text that can fit is "-32768", six characters; the limit also keeps the sum
    // below from overflowing.
    if (length == 0 || length > 6)
        return false;
    int i = text.at(0) == QLatin1Char('-') ? 1 : 0;
    // Refuses a lone "-", leading zeros such as "007", and "-0", which would come back as "0". A
    // plain "0" passes.
    if (i == length || (text.at(i) == QLatin1Char('0') && (length > i + 1 || i == 1)))
        return false;
    qint64 value = 0;
    for (; i < length; ++i) {
        if (!isDigit(text.at(i)))
            return false;
        value = value * 10 + (text.at(i).unicode() - '0');
    }
    if (text.at(0) == QLatin1Char('-'))
        value = -value;
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return false;
    *number = qint16(value);
    return true;
}

// m_columnCount is set before the body runs, as setData refuses columns beyond it.
Taskling::Taskling(const QList<QVariant>& values, Taskling* parent)
    : KyTreeNode(parent), m_columnCount(int(values.size()))
{
    for (int column = 0; column < m_columnCount; ++column)
        setData(column, values.at(column));
}

Taskling::Taskling(int columnCount, Taskling* parent)
    : KyTreeNode(parent), m_columnCount(columnCount)
{
}

Taskling::~Taskling() = default;

int Taskling::columnCount() const
{
    return m_columnCount;
}

// For the first 32 columns the bit in m_other answers without a search; later columns have no bit
// and are looked up in the list. The pointer goes into the vector, so it holds only until m_others
// next changes.
const QVariant* Taskling::otherValue(int column) const
{
    if (!m_others || (column < 32 && !((m_other >> column) & 1u)))
        return nullptr;
    for (const auto& entry : *m_others) {
        if (entry.first == column)
            return &entry.second;
    }
    return nullptr;
}

// Columns from 32 on have no bit, and shifting a 32-bit value that far is undefined. Their numbers
// and dates are therefore kept in m_others.
void Taskling::markSet(int column, bool set)
{
    if (column >= 32)
        return;
    if (set)
        m_set |= 1u << column;
    else
        m_set &= ~(1u << column);
}

// Brings a column back to NULL wherever its value was. An old number or date stays in its array,
// but is not read once the bit is off.
void Taskling::clearColumn(int column)
{
    if (m_others) {
        auto& others = *m_others;
        others.erase(std::remove_if(others.begin(), others.end(),
                                    [column](const auto& e) { return e.first == column; }),
                     others.end());
        if (others.empty())
            m_others.reset();
        if (column < 32)
            m_other &= ~(1u << column);
    }
    const SlotInfo slot = slotOf(column);
    if (slot.kind == Slot::Text)
        m_texts[slot.index] = QString();
    markSet(column, false);
}

// Appends without looking for an earlier entry, and otherValue returns the first match. The column
// must therefore be empty already, or the old value would keep showing.
void Taskling::setOther(int column, const QVariant& value)
{
    if (!m_others)
        m_others = std::make_unique<std::vector<std::pair<int, QVariant>>>();
    m_others->emplace_back(column, value);
    if (column < 32)
        m_other |= 1u << column;
}

QVariant Taskling::data(int column) const
{
    if (column < 0 || column >= m_columnCount)
        return QVariant();
    // Must come before the slot: a date in an unusual form lives here while its slot's bit is off,
    // and would otherwise read as NULL.
    if (const QVariant* other = otherValue(column))
        return *other;
    const SlotInfo slot = slotOf(column);
    switch (slot.kind) {
    case Slot::Text:
        // Only a null text is NULL; an empty one comes back as an empty text.
        return m_texts[slot.index].isNull() ? nullTextVariant() : QVariant(m_texts[slot.index]);
    case Slot::Number:
        return isSet(column) ? QVariant(QString::number(m_numbers[slot.index])) : nullTextVariant();
    case Slot::Date:
        return isSet(column) ? QVariant(unpackDate(m_dates[slot.index])) : nullTextVariant();
    case Slot::Other:
        break;
    }
    return nullTextVariant();
}

// Looks the value up as data() does, but a value of another type kept in m_others is converted to
// text.
QString Taskling::text(int column) const
{
    if (column < 0 || column >= m_columnCount)
        return QString();
    if (const QVariant* other = otherValue(column))
        return other->toString();
    const SlotInfo slot = slotOf(column);
    switch (slot.kind) {
    case Slot::Text:
        return m_texts[slot.index];
    case Slot::Number:
        return isSet(column) ? QString::number(m_numbers[slot.index]) : QString();
    case Slot::Date:
        return isSet(column) ? unpackDate(m_dates[slot.index]) : QString();
    case Slot::Other:
        break;
    }
    return QString();
}

// Inside the row the characters are compared, so a null and an empty text count as equal. Only a
// text column held in its slot is compared in place; the others go through text().
bool Taskling::textEquals(int column, QStringView text) const
{
    if (column < 0 || column >= m_columnCount)
        return text.isNull();
    const SlotInfo slot = slotOf(column);
    if (slot.kind == Slot::Text && !otherValue(column))
        return m_texts[slot.index] == text;
    return this->text(column) == text;
}

bool Taskling::setData(int column, const QVariant& value)
{
    if (column < 0 || column >= m_columnCount)
        return false;
    // Only text variants are packed. An int 5 set here comes back as an int, while a 5 from the
    // database comes back as the text "5".
    if (value.metaType().id() == QMetaType::QString) {
        setText(column, value.toString());
    } else {
        clearColumn(column);
        setOther(column, value);
    }
    return true;
}

void Taskling::setText(int column, const QString& text)
{
    if (column < 0 || column >= m_columnCount)
        return;
    clearColumn(column);
    // The column has just been cleared, which is how NULL is represented.
    if (text.isNull())
        return;
    const SlotInfo slot = slotOf(column);
    switch (slot.kind) {
    case Slot::Text:
        m_texts[slot.index] = text;
        return;
    case Slot::Number:
        if (column < 32 && packNumber(text, &m_numbers[slot.index])) {
            markSet(column, true);
            return;
        }
        break;
    case Slot::Date:
        if (column < 32 && packDate(text, &m_dates[slot.index])) {
            markSet(column, true);
            return;
        }
        break;
    case Slot::Other:
        break;
    }
    // Reached by columns without a slot and by texts that do not pack: "007" or "40000" in a
    // number column is kept, and returned, letter for letter.
    setOther(column, QVariant(text));
}

// Numbers that fit the column's small integer; false leaves the column as it was.
bool Taskling::storeNumber(int column, int index, qint64 number)
{
    if (number < std::numeric_limits<qint16>::min() || number > std::numeric_limits<qint16>::max())
        return false;
    clearColumn(column);
    m_numbers[index] = qint16(number);
    markSet(column, true);
    return true;
}

void Taskling::setFromDatabase(int column, const QVariant& value)
{
    if (value.isNull()) {
        setText(column, QString());
        return;
    }
    const SlotInfo slot = slotOf(column);
    const int type = value.metaType().id();
    // An unsigned 64-bit value is checked before it is converted to signed, where a huge one could
    // wrap into the small range: 2^64-1 would become -1. Numbers that do not fit, such as 40000,
    // go on as text.
    if (slot.kind == Slot::Number && column < 32
        && (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
            || (type == QMetaType::ULongLong && value.toULongLong() <= quint64(std::numeric_limits<qint16>::max())))
        && storeNumber(column, slot.index, value.toLongLong()))
        return;
    setText(column, value.toString());
}

void Taskling::setFromRow(int column, const KySqlRows& rows, int position)
{
    if (column < 0 || column >= m_columnCount)
        return;
    // NULL reads as no number, no date and a null text, which clears the column.
    const SlotInfo slot = slotOf(column);
    if (column < 32 && slot.kind == Slot::Number) {
        qint64 number = 0;
        // When the value is no integer or is out of range, the text below is stored instead.
        if (rows.integer(position, &number) && storeNumber(column, slot.index, number))
            return;
    } else if (column < 32 && slot.kind == Slot::Date) {
        // A stored date is packed from its bytes, without a text made of it.
        qint64 packed = 0;
        // Packed into a local first, so the column is cleared only once the date is known to fit.
        // The clearing also removes an earlier entry in m_others, which would hide the new date.
        if (packDate(rows.utf8(position), &packed)) {
            clearColumn(column);
            m_dates[slot.index] = packed;
            markSet(column, true);
            return;
        }
    }
    setText(column, rows.text(position));
}

// Reads each value's stored kind once and writes straight to the slot where kind and slot agree;
// the rest takes the slower setters at the end of the loop. positions needs an entry for each of
// the node's columns.
void Taskling::fillFromRow(const KySqlRows& rows, const int* positions, RowTexts* shared)
{
    for (int column = 0; column < m_columnCount; ++column) {
        const int position = positions[column];
        const KySqlRows::Stored value = rows.stored(position);
        // Nothing is set yet, so NULL leaves the column as it is.
        if (value.kind == KySqlRows::Stored::Null)
            continue;
        // Columns without a bit in m_set are treated as having no slot, since a number or date
        // there could not be marked as set.
        const SlotInfo slot = column < 32 ? slotOf(column) : SlotInfo { Slot::Other, 0 };
        if (value.kind == KySqlRows::Stored::Text) {
            switch (slot.kind) {
            case Slot::Text:
                if (shared && (column == KyTaskColumns::ColProjectUid || column == KyTaskColumns::ColSuperUid)) {
                    QString& previous = column == KyTaskColumns::ColProjectUid ? shared->project : shared->parent;
                    // The result becomes the text the next row is compared with. A NULL has
                    // already been skipped and leaves it alone, so in a run P, NULL, P the third
                    // row can still share the first one's text.
                    previous = KySqlRows::textSharing(value.utf8, previous);
                    m_texts[slot.index] = previous;
                } else {
                    m_texts[slot.index] = QString::fromUtf8(value.utf8);
                }
                continue;
            case Slot::Date:
                if (packDate(value.utf8, &m_dates[slot.index])) {
                    markSet(column, true);
                    continue;
                }
                // A text that is no packable date falls through to setFromRow, which ends up
                // keeping it as given in m_others.
                break;
            case Slot::Other:
                setOther(column, QVariant(QString::fromUtf8(value.utf8)));
                continue;
            case Slot::Number:
                break;
            }
        } else if (value.kind == KySqlRows::Stored::Integer && slot.kind == Slot::Number
                   && value.integer >= std::numeric_limits<qint16>::min()
                   && value.integer <= std::numeric_limits<qint16>::max()) {
            m_numbers[slot.index] = qint16(value.integer);
            markSet(column, true);
            continue;
        }
        // Any other value (a text in a number's column, a real, another driver's).
        if (shared && slot.kind == Slot::Text
            && (column == KyTaskColumns::ColProjectUid || column == KyTaskColumns::ColSuperUid)) {
            QString& previous = column == KyTaskColumns::ColProjectUid ? shared->project : shared->parent;
            const QString text = rows.text(position, previous);
            // A null text is not remembered, so the rows after it can still share the last real
            // one.
            if (!text.isNull())
                previous = text;
            setText(column, text);
        } else {
            setFromRow(column, rows, position);
        }
    }
}
