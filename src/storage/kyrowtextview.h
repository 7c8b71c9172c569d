#ifndef KYROWTEXTVIEW_H
#define KYROWTEXTVIEW_H

#include <QString>
#include <QStringView>

class KySqlRows;

// A column of the current row as a view of its text, for look-ups over every row of a
// long read: short ASCII bytes as stored (most uids) are widened in place, without a
// text made of them; anything else reads as KySqlRows::text gives it.
class KyRowTextView
{
public:
    KyRowTextView() = default;
    KyRowTextView(const KySqlRows& rows, int column) { read(rows, column); }
    KyRowTextView(const KyRowTextView&) = delete;
    KyRowTextView& operator=(const KyRowTextView&) = delete;

    // Reads the column of rows' current row, in place of what was read before.
    void read(const KySqlRows& rows, int column);
    // Valid while this lives and reads nothing else; null for NULL.
    QStringView view() const { return m_view; }

private:
    static constexpr qsizetype Units = 64;
    char16_t m_units[Units];
    QString m_text;
    QStringView m_view;
};

#endif // KYROWTEXTVIEW_H
