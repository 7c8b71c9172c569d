#ifndef REPEATORDERKEY_H
#define REPEATORDERKEY_H

#include "storage/kysqlrows.h"

#include <QtGlobal>

// A repeating row's place in the default order as SQLite sorts it: open first (NULL before
// any text), flagged and priority descending, the review date ascending with NULL first,
// then the id. Texts compare by their bytes, as SQLite's own collation does. The occurring
// rows are few and wide: sorted here by this key, SQLite need not sort whole rows.
class RepeatOrderKey
{
public:
    // A text of the key, held in place: the dates it holds are short, and a row costs no
    // allocation for them.
    struct KeyText
    {
        static constexpr qsizetype Capacity = 32;
        char bytes[Capacity];
        quint8 size = 0;
        bool null = true;
    };

    // The key of the row rows stand on: a repeat statement's row with the id after the
    // task's columns. False where a value is of a kind only SQLite orders (see takeText);
    // the rows are then left to SQLite's sort.
    bool take(const KySqlRows& rows);

    static bool precedes(const RepeatOrderKey& a, const RepeatOrderKey& b);

    // Below, equal or above as a text or NULL column sorts ascending: NULL first, texts by
    // their bytes, a text before a longer one it begins.
    static int compareNullFirst(const KeyText& a, const KeyText& b);
    // A text or NULL column into the key; false for a value of another kind (a number
    // stored in a date column sorts apart in SQLite), a text beyond ASCII (whose bytes
    // depend on the file's encoding) or one longer than the key holds.
    static bool takeText(const KySqlRows::Stored& value, KeyText* text);
    static bool takeInteger(const KySqlRows::Stored& value, qint64* number);

    qint64 id() const { return m_id; }

private:
    KeyText m_completed;
    KeyText m_review;
    qint64 m_flagged = 0;
    qint64 m_priority = 0;
    qint64 m_id = 0;
};

#endif // REPEATORDERKEY_H
