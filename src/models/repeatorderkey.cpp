/*
 * Takes a row's sort values out of the result and compares two such keys in memory. take fills the
 * key through takeText and takeInteger and stops at the first value it can't hold, so a key is fit
 * for precedes only after take returned true. precedes then goes from column to column until one
 * differs.
 */
#include "models/repeatorderkey.h"

#include "storage/kytaskcolumns.h"
#include "models/tasklistcomposer.h"

#include <algorithm>
#include <cstring>

bool RepeatOrderKey::take(const KySqlRows& rows)
{
    // The positions are looked up once, at the first call, and serve every later row.
    static const int completedAt = TaskListComposer::statementPosition(KyTaskColumns::ColCompletedDt);
    static const int flaggedAt = TaskListComposer::statementPosition(KyTaskColumns::ColFlagged);
    static const int priorityAt = TaskListComposer::statementPosition(KyTaskColumns::ColPriority);
    static const int reviewAt = TaskListComposer::statementPosition(KyTaskColumns::ColReviewDt);
    const int idAt = KyTaskColumns::TaskColumnCount;
    return takeText(rows.stored(completedAt), &m_completed) && takeText(rows.stored(reviewAt), &m_review)
        && takeInteger(rows.stored(flaggedAt), &m_flagged) && takeInteger(rows.stored(priorityAt), &m_priority)
        && takeInteger(rows.stored(idAt), &m_id);
}

int RepeatOrderKey::compareNullFirst(const KeyText& a, const KeyText& b)
{
    if (a.null != b.null)
        return a.null ? -1 : 1;
    if (a.null)
        return 0;
    // Only the shared length is compared, then the sizes decide: "2024-01-05" against "2024-01-05
    // 09:00" ties over 10 bytes, and 10 - 16 = -6 puts the shorter first.
    if (const int c = std::memcmp(a.bytes, b.bytes, std::min(a.size, b.size)))
        return c;
    return int(a.size) - int(b.size);
}

bool RepeatOrderKey::precedes(const RepeatOrderKey& a, const RepeatOrderKey& b)
{
    if (const int c = compareNullFirst(a.m_completed, b.m_completed))
        return c < 0;
    if (a.m_flagged != b.m_flagged)
        return a.m_flagged > b.m_flagged;
    if (a.m_priority != b.m_priority)
        return a.m_priority > b.m_priority;
    if (const int c = compareNullFirst(a.m_review, b.m_review))
        return c < 0;
    return a.m_id < b.m_id;
}

bool RepeatOrderKey::takeText(const KySqlRows::Stored& value, KeyText* text)
{
    text->null = value.kind == KySqlRows::Stored::Null;
    // NULL is accepted here with bytes and size left as they were; compareNullFirst looks at null
    // before either.
    if (value.kind != KySqlRows::Stored::Text)
        return text->null;
    if (value.utf8.size() > KeyText::Capacity)
        return false;
    for (char c : value.utf8) {
        if (uchar(c) >= 0x80)
            return false;
    }
    // The size fits a quint8, as longer texts than Capacity (32) were refused above.
    text->size = quint8(value.utf8.size());
    if (text->size > 0)
        std::memcpy(text->bytes, value.utf8.data(), size_t(text->size));
    return true;
}

bool RepeatOrderKey::takeInteger(const KySqlRows::Stored& value, qint64* number)
{
    *number = value.integer;
    return value.kind == KySqlRows::Stored::Integer;
}
